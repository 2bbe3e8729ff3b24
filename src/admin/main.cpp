// zavora-admin: the program without windows, for nightly jobs and scripts.
// See AdminTool and adminCommands().

#include "admintool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
