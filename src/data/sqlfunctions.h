#pragma once

struct sqlite3;

// Registers on one SQLite connection the functions that statements of the
// system use as Jet wrote them: DateDiff, DatePart, InStr and Now.
void registerSqlFunctions(sqlite3 *db);
