/*
 * Implements BookEngine on the raw sqlite3 handle of a QSQLITE connection. Prepared statements go
 * to SqliteStatement. Plain SQL, transactions and savepoints run through sqlite3_exec, and
 * failures are thrown as DatabaseError.
 */
#include "book/sqliteengine.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/sqlitestatement.h"

#include <sqlite3.h>

std::unique_ptr<BookEngine> BookEngine::of(const QSqlDatabase &db)
{
    sqlite3 *handle = BookConnection::nativeHandle(db);
    // A connection with no native handle throws rather than building an engine on null.
    if (!handle)
        throw DatabaseError(QStringLiteral("账簿未打开。"));
    return std::make_unique<SqliteEngine>(handle);
}

SqliteEngine::SqliteEngine(sqlite3 *db)
    : m_db(db)
{
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString &sql)
{
    return std::make_unique<SqliteStatement>(m_db, sql);
}

void SqliteEngine::execute(const QString &sql)
{
    char *message = nullptr;
    // sqlite3_exec runs each statement of the text in turn; any message it allocates must be given
    // back through sqlite3_free.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw DatabaseError::fromEngine(text);
    }
}

qint64 SqliteEngine::lastInsertKey() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteEngine::changes() const
{
    return sqlite3_changes(m_db);
}

qint64 SqliteEngine::totalChanges() const
{
    return sqlite3_total_changes64(m_db);
}

bool SqliteEngine::inTransaction() const
{
    // Outside any BEGIN, SQLite is in autocommit mode, so zero means a transaction is open.
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteEngine::beginWrite()
{
    // IMMEDIATE takes the write lock at once, so a lock conflict shows here rather than at the
    // first write.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteEngine::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void SqliteEngine::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

// Savepoint names are the program's own (Transaction numbers them).
void SqliteEngine::savepoint(const QString &name)
{
    execute(QStringLiteral("SAVEPOINT ") + name);
}

void SqliteEngine::release(const QString &name)
{
    execute(QStringLiteral("RELEASE ") + name);
}

void SqliteEngine::rollbackTo(const QString &name)
{
    execute(QStringLiteral("ROLLBACK TO ") + name);
}

QString SqliteEngine::nullSafeEquals(const QString &quotedColumn) const
{
    // IS treats two NULLs as equal, so a NULL parameter matches a NULL column where = would not.
    return quotedColumn + QStringLiteral(" IS ?");
}
