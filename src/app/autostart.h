#pragma once

#include <QString>

// Starting the program when the user logs on: an XDG autostart entry
// (~/.config/autostart) named "VORSK " + the program's name, running the
// program by its full path.
namespace Autostart {

// The entry's path for the running program.
QString entryPath();
// Writes (or rewrites) the entry. Returns false when it cannot be written.
bool registerProgram();

} // namespace Autostart
