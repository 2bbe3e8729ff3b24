#include "startup.h"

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
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
