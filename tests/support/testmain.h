#pragma once

#include "book/bookconnection.h"
#include "scriptedprompter.h"
#include "zavoraapplication.h"

#include <QTest>

// Like QTEST_MAIN, on the program's own application object, so that tests run
// with Qt's Chinese texts and the application-wide error handler. A prompt that
// no test's ScriptedPrompter expects fails the running test instead of waiting
// for a real dialog to be answered.
#define ZAVORA_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        BookConnection::configureEngine();                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        ZavoraApplication app(argc, argv);                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        ScriptedPrompter unexpectedPrompts;                                                        \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
