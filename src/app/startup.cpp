/*
 * Handles the command line, sets up the book connection and Qt message handling, and builds the
 * guarder and the main window before running the event loop. `--help`, `-h` and `--version` print
 * to stdout and return 0 before any of that set-up runs. The first book opens from a zero-delay
 * timer once the loop is running. When no recent book opens, the file-open command fires instead.
 */
#include "startup.h"

#include "autostart.h"
#include "book/bookconnection.h"
#include "book/qtmessages.h"
#include "bookcontroller.h"
#include "mainform.h"
#include "datamodule/zavoraguarder.h"
#include "zavoraapplication.h"

#include <QAction>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void printUsage()
{
    std::fputs("用法：zavora [-A] [--help] [--version]\n"
               "\n"
               "  -A         登录本机时自动启动 Zavora（写入桌面的自动启动项）\n"
               "  --help     显示本说明并退出\n"
               "  --version  显示版本号并退出\n",
               stdout);
}

} // namespace

int runZavora(int argc, char **argv)
{
    // Both answer on the terminal and end the program before any window appears.
    for (int i = 1; i < argc; ++i) {
        // Any argument position counts, so `zavora -A --help` still only prints the usage text.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Zavora %s\n", ZAVORA_VERSION);
            return 0;
        }
    }

    BookConnection::configureEngine();
    QtMessages::install();
    ZavoraApplication app(argc, argv);
    // `-A` takes effect only as the sole argument. With any other argument beside it, nothing is
    // registered.
    if (argc == 2 && std::strcmp(argv[1], "-A") == 0)
        Autostart::registerProgram();
    TZavoraGuarder guarder;
    // The main window keeps a reference to `guarder`, so the guarder is declared first and
    // outlives the window.
    TMainForm mainForm(guarder);
    mainForm.show();
    // Within the message loop, so that errors reach the application-wide handler.
    QTimer::singleShot(0, &mainForm, [&mainForm] {
        // A false result from OpenRecentBook sends the user straight to the file-open command.
        if (!mainForm.books()->OpenRecentBook())
            mainForm.action(QStringLiteral("atnFileOpen"))->trigger();
    });
    // The exit code is whatever the event loop returns once the main window's session ends.
    return app.exec();
}
