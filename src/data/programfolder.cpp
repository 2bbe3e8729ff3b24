/*
 * Resolves the program folder and the paths derived from it. setPath overrides the folder, and an
 * empty override falls back to the executable's directory.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridePath()
{
    // A function-local static, so it starts empty and is made on first use.
    static QString folder;
    return folder;
}
} // namespace

namespace ProgramFolder {

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QCoreApplication::applicationDirPath();
}

QString bookFolder()
{
    return path() + QStringLiteral("/Data");
}

QString modelBookPath()
{
    return path() + QStringLiteral("/model.zvr");
}

void setPath(const QString &folder)
{
    // Stored cleaned and absolute, so path() and the paths built from it never end in a stray
    // separator or depend on a later change of working directory.
    overridePath() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace ProgramFolder
