/*
 * Writes an XDG autostart desktop entry that runs the current executable when the user logs on.
 * The entry sits in the autostart folder of the user's config location. Its file name and Name
 * combine a fixed prefix with the executable's base name, and its Exec holds the full path, quoted
 * and escaped.
 */
#include "autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Autostart {

namespace {
QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Quotes a path for the Exec key of a desktop entry.
QString quoted(QString path)
{
    // The backslash is escaped first, so the backslashes added before ", ` and $ are not doubled
    // again. For example, /opt/a$b becomes "/opt/a\$b".
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"));
    return QLatin1Char('"') + path + QLatin1Char('"');
}
} // namespace

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/VORSK ") + programName() + QStringLiteral(".desktop");
}

bool registerProgram()
{
    const QString path = entryPath();
    // The result of mkpath is not checked. A folder that cannot be made shows up as open failing
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the entry only on commit. So a failed
    // write leaves any earlier entry as it was.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=VORSK %1\n"
                                        "Exec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(programName(), quoted(QCoreApplication::applicationFilePath()));
    entry.write(text.toUtf8());
    return entry.commit();
}

} // namespace Autostart
