#include "treeimages.h"

#include "zavoraicons.h"

#include <iterator>

QIcon treeImage(int index)
{
    // The root (the head office or the login's unit), a department, an office (a place of its own), a user.
    static const char *const names[] = {"go-home", "group", "mark-location", "user"};
    if (index < 0 || index >= int(std::size(names)))
        return QIcon();
    return zavoraIcon(QString::fromLatin1(names[index]));
}
