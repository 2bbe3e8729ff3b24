#pragma once

#include <QSqlDatabase>
#include <QString>

#include <span>

struct sqlite3;

// Opening an account book (a SQLite file) as a QSQLITE connection.
namespace BookConnection {

// The schema version of the books this program makes and reads, kept in the
// book as PRAGMA user_version. Raise it with every migration below.
inline constexpr int SchemaVersion = 4;

// PRAGMA application_id of every book ("ZAVR"): a file without it is not a
// book. Books of schema versions 1 and 2 were made without it and get it when migrated.
inline constexpr int ApplicationId = 0x5A415652;

// One step that brings a book of version `version - 1` to `version`: SQL
// statements separated by semicolons.
struct Migration
{
    int version;
    const char *sql;
};

// Opens the existing book `path` as the connection `connectionName` (a
// connection of that name is closed and replaced) and prepares it for the
// program: WAL journal, a 5 s busy timeout, foreign keys on, the SQL functions
// and the department scope module, and the schema at SchemaVersion (an older
// book is migrated in one transaction). The returned handle is open.
// Nothing is written before the file is known to be a book (its application_id,
// or the tables of an early book), so a foreign file is refused unchanged.
// A book that cannot be written (a read-only file, or a file in a read-only
// folder) opens for reading only; see isReadOnly().
// Throws DatabaseError with a Chinese message when the file is missing, is not
// a book, was made by a newer program, or cannot be opened or migrated; the
// connection is then removed again.
QSqlDatabase open(const QString &path, const QString &connectionName);

// True when the open book `db` can only be read.
bool isReadOnly(const QSqlDatabase &db);

// Closes and removes the connection `connectionName`, if there is one. Every
// query on it must be gone.
void close(const QString &connectionName);

// The SQLite handle beneath an open QSQLITE connection, or nullptr.
sqlite3 *nativeHandle(const QSqlDatabase &db);

// Process-wide settings of the database engine; main() calls it first, before
// anything opens a connection (later it changes nothing). The engine then counts
// no memory: counting takes one lock on every allocation of every connection, and
// a sync's two books, worked on two threads, would wait on each other for it.
void configureEngine();

// Registers on one SQLite connection what the book's SQL needs: the SQL
// functions and the department scope module. open() calls it; so does the
// model-book generator.
void installExtensions(sqlite3 *db);

// Brings the open book `db` from its user_version to the last version of
// `steps` (ascending), all steps in one transaction; on failure nothing changes
// and DatabaseError is thrown. open() runs it with the program's migrations.
void migrate(QSqlDatabase &db, std::span<const Migration> steps);

} // namespace BookConnection
