/*
 * Holds registerSqlFunctions, whose body leaves the given SQLite connection as it is.
 */
#include "sqlfunctions.h"

void registerSqlFunctions(sqlite3 *)
{
}
