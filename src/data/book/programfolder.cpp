/*
 * Resolves the program folder, or an override set by setPath, and the paths built on it. The
 * override lives in a function-local static, so it holds until the next setPath call.
 */
#include "book/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overridePath()
{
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
    const QString beside = path() + QStringLiteral("/Data");
    const QFileInfo besideInfo(beside);
    // An existing Data folder must itself be writable; a missing one only needs a writable program
    // folder to be created in.
    if (besideInfo.isDir() ? besideInfo.isWritable() : QFileInfo(path()).isWritable()) {
        QDir().mkpath(beside);
        return beside;
    }
    const QString userData =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Data");
    QDir().mkpath(userData);
    return userData;
}

QString modelBookPath()
{
    return path() + QStringLiteral("/model.zvr");
}

void setPath(const QString &folder)
{
    overridePath() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace ProgramFolder
