#include "startup.h"

#include "autostart.h"
#include "bookcontroller.h"
#include "mainform.h"
#include "datamodule/zavoraguarder.h"
#include "zavoraapplication.h"

#include <QAction>
#include <QTimer>

#include <cstdio>
#include <cstring>

int runZavora(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Zavora %s\n", ZAVORA_VERSION);
            return 0;
        }
    }

    ZavoraApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "-A") == 0)
        Autostart::registerProgram();
    TZavoraGuarder guarder;
    TMainForm mainForm(guarder);
    mainForm.show();
    // Within the message loop, so that errors reach the application-wide handler.
    QTimer::singleShot(0, &mainForm, [&mainForm] {
        if (!mainForm.books()->OpenRecentBook())
            mainForm.action(QStringLiteral("atnFileOpen"))->trigger();
    });
    return app.exec();
}
