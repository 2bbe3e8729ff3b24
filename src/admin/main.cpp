// zavora-admin: the program without windows, for nightly jobs and scripts.
// See AdminTool and adminCommands().

#include "admintool.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Reports lay out text with fonts, which needs a GUI application; a job
    // started without a display draws on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarsimo"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora"));
    const auto print = [](FILE *stream) {
        return [stream](const QString &line) {
            std::fprintf(stream, "%s\n", line.toUtf8().constData());
            std::fflush(stream);
        };
    };
    AdminTool tool({ print(stdout), print(stderr), [] { return askPasswordOnTerminal(QStringLiteral("密码：")); } });
    return tool.run(app.arguments().mid(1));
}
