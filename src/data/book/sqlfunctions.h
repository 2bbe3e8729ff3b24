#pragma once

struct sqlite3;

// Registers on one SQLite connection the functions that statements of the
// system use as Jet wrote them, with Jet's results:
//
//   DateDiff(interval, date1, date2)  boundaries crossed from date1 to date2
//                                     ("yyyy", "q", "m", "y"/"d", "w", "ww", "h", "n", "s")
//   DatePart(interval, date)          the part of date ("yyyy", "q" 1-4, "m", "y", "d",
//                                     "w" 1 = Sunday, "ww", "h", "n", "s")
//   InStr([start,] s1, s2[, compare]) 1-based position of s2 in s1 from start, 0 if absent;
//                                     compare 1 (the default, as Jet's text compare) ignores
//                                     case, 0 compares exactly
//   Now()                             the local date-time as "YYYY-MM-DD HH:MM:SS"
//
// Intervals are matched without regard to case. A date is ISO text
// ("YYYY-MM-DD", optionally followed by " HH:MM[:SS]") or a serial number
// (days since 1899-12-30, the fraction being the time of day). A NULL argument
// gives NULL; an unknown interval or a value that is no date is an SQL error.
void registerSqlFunctions(sqlite3 *db);
