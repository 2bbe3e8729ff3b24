// zavora-admin: the program without windows, for nightly jobs and scripts.
// See AdminTool and adminCommands().

#include "admintool.h"
#include "book/bookconnection.h"
#include "book/qtmessages.h"

#include <QGuiApplication>
#include <QLocale>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // Reports lay out text with fonts, which needs a GUI application (drawing
    // on no screen: a job has no display); the other commands need none.
    BookConnection::configureEngine();
    QtMessages::install();
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (report) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Tarsimo"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora"));
    // Dates and numbers as the program's windows show them, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const auto print = [](FILE *stream) {
        return [stream](const QString &line) {
            std::fprintf(stream, "%s\n", line.toUtf8().constData());
            std::fflush(stream);
        };
    };
    AdminTool tool({ print(stdout), print(stderr), [] { return askPasswordOnTerminal(QStringLiteral("密码：")); } });
    return tool.run(QCoreApplication::arguments().mid(1));
}
