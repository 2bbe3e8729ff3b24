#pragma once

#include <QString>

// The folder that holds the program file, and the paths built from it. Every
// path of the system is built from here, never from the current directory.
// Tests point it at a temporary folder with setProgramFolder().
namespace ProgramFolder {

// Absolute path without a trailing separator.
QString path();
// The folder of the account books: path() + "/Data" where the program folder
// can be written, otherwise (an installed program) "Data" in the user's
// application-data folder. The folder is created when missing.
QString bookFolder();
// The model book every new book is copied from: path() + "/model.zvr".
QString modelBookPath();

// Overrides the folder (tests); an empty path returns to the program's own folder.
void setPath(const QString &folder);

} // namespace ProgramFolder
