// Generates the model book: runs the schema's SQL files in the order given on
// the command line into a new SQLite file, stores the administrator's initial
// password as a hash, records the schema version and the program's
// application_id and leaves the file VACUUMed
// in rollback-journal mode, so that a byte-for-byte copy is a complete book.
//
//   modelbook OUTPUT SQLFILE...

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/passwordhash.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The UserID whose password storeAdministratorPassword sets. The SQL files must insert exactly one
// ScrUsers row with this id, or generation fails.
constexpr char administratorId[] = "{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}";

// The error this tool throws. main prints its message and exits with 1.
struct Failure
{
    QString message;
};

// Runs one or more statements. On failure the engine's message is prefixed with what (a file path
// or step name), so the output names the failing step.
void exec(sqlite3 *db, const QByteArray &sql, const QString &what)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw Failure { what + QStringLiteral(": ") + text };
    }
}

// Reads the whole file and runs it as one script. Files run in command-line order, so a file may
// use tables made by earlier ones.
void runFile(sqlite3 *db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure { path + QStringLiteral(": ") + file.errorString() };
    exec(db, file.readAll(), path);
}

// Stores the hash of PasswordHash::make for a null QString. Exactly one row must change; zero
// changes means no row has administratorId.
void storeAdministratorPassword(sqlite3 *db)
{
    const QByteArray hash = PasswordHash::make(QString()).toLatin1();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "UPDATE ScrUsers SET Password = ? WHERE UserID = ?", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, administratorId, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE || sqlite3_changes(db) != 1)
        throw Failure { QStringLiteral("cannot store the administrator's password") };
}

// Reports only the first dangling row's table, taken from column 0 of foreign_key_check.
void checkForeignKeys(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &statement, nullptr);
    const bool dangling = sqlite3_step(statement) == SQLITE_ROW;
    const QString table = dangling
        ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
        : QString();
    sqlite3_finalize(statement);
    if (dangling)
        throw Failure { QStringLiteral("a row of %1 refers to a missing row").arg(table) };
}

void generate(const QString &output, const QStringList &sqlFiles)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(output).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Failure { output + QStringLiteral(": ") + text };
    }
    try {
        BookConnection::installExtensions(db);
        // Nothing to protect while the file is being made; a failure deletes it.
        exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = ON;",
             QStringLiteral("settings"));
        for (const QString &file : sqlFiles)
            runFile(db, file);
        storeAdministratorPassword(db);
        checkForeignKeys(db);
        // Writes the schema version and the application_id into the file header, after the
        // password and foreign-key checks have passed.
        exec(db,
             QByteArray("PRAGMA user_version = ") + QByteArray::number(BookConnection::SchemaVersion)
                 + "; PRAGMA application_id = " + QByteArray::number(BookConnection::ApplicationId),
             QStringLiteral("version"));
        // VACUUM runs last, after every write, so the finished file carries no free pages left by
        // the scripts.
        exec(db, "PRAGMA journal_mode = DELETE; VACUUM;", QStringLiteral("vacuum"));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // At least an output path and one SQL file are needed; fewer print the usage and exit with 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: modelbook OUTPUT SQLFILE...\n");
        return 2;
    }
    const QString output = args.first();
    // The book is built under OUTPUT.part, and any stale part file is removed first. The old
    // output is removed only after generation succeeded, and the part file is deleted on either
    // kind of failure.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        generate(partial, args.mid(1));
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            throw Failure { QStringLiteral("cannot write ") + output };
    } catch (const Failure &failure) {
        QFile::remove(partial);
        std::fprintf(stderr, "modelbook: %s\n", qPrintable(failure.message));
        return 1;
    } catch (const std::exception &error) {
        QFile::remove(partial);
        std::fprintf(stderr, "modelbook: %s\n", qPrintable(errorMessage(error)));
        return 1;
    }
    return 0;
}
