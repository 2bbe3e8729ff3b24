#pragma once

#include <QStringList>

// The program's start: handles the command line, creates the main window and
// runs the message loop. Returns the process exit code.
int runZavora(int argc, char **argv);
