#include "treeimages.h"

#include <QApplication>
#include <QStyle>

QIcon treeImage(int index)
{
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon,
                                                     QStyle::SP_DirHomeIcon,
                                                     QStyle::SP_FileDialogInfoView};
    if (index < 0 || index >= int(std::size(pixmaps)))
        return QIcon();
    return QApplication::style()->standardIcon(pixmaps[index]);
}
