#include "startup.h"

#include "autostart.h"
#include "mainform.h"
#include "zavoraapplication.h"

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
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
