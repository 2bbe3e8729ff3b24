/*
 * BulkInsert and execScript write SQLite rows through a raw handle. The constructor prepares one
 * statement, hinted as persistent since it is reused for many rows. Each insert binds its
 * arguments by overload, then step() runs the statement and resets it. Any failure becomes a
 * DatabaseError carrying the engine's message, the code and the SQL. execScript runs parameterless
 * statements the same way.
 */
#include "bulkinsert.h"

#include "book/errors.h"

#include <sqlite3.h>

BulkInsert::BulkInsert(sqlite3 *db, const char *sql)
    : m_db(db)
    , m_sql(sql)
{
    // A failed prepare throws from the constructor with the SQL kept in m_sql for the message.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr)
        != SQLITE_OK)
        fail(sqlite3_errcode(db));
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
}

qint64 BulkInsert::lastRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void BulkInsert::bind(int index, std::nullptr_t)
{
    sqlite3_bind_null(m_statement, index);
}

void BulkInsert::bind(int index, int value)
{
    sqlite3_bind_int(m_statement, index, value);
}

void BulkInsert::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

// A RowKey of 0 is bound as NULL.
void BulkInsert::bind(int index, RowKey key)
{
    if (key.value == 0)
        sqlite3_bind_null(m_statement, index);
    else
        sqlite3_bind_int64(m_statement, index, key.value);
}

void BulkInsert::bind(int index, const QByteArray &value)
{
    if (value.isNull())
        sqlite3_bind_null(m_statement, index);
    else
        sqlite3_bind_text(m_statement, index, value.constData(), int(value.size()), SQLITE_STATIC);
}

// The byte length is size * 2 because each UTF-16 unit takes two bytes. SQLITE_STATIC means the
// string must live until step, which insert() ensures.
void BulkInsert::bind(int index, const QString &value)
{
    if (value.isNull())
        sqlite3_bind_null(m_statement, index);
    else
        sqlite3_bind_text16(m_statement, index, value.utf16(), int(value.size() * 2),
                            SQLITE_STATIC);
}

void BulkInsert::bind(int index, const char *value)
{
    sqlite3_bind_text(m_statement, index, value, -1, SQLITE_STATIC);
}

void BulkInsert::step()
{
    const int code = sqlite3_step(m_statement);
    // Resetting before the check leaves the statement ready for the next row even after a failed
    // step. SQLITE_ROW is accepted for statements that return rows.
    sqlite3_reset(m_statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW)
        fail(code);
}

void BulkInsert::fail(int code)
{
    // The message is the engine's text with the code in parentheses, then the SQL on a new line.
    throw DatabaseError(QStringLiteral("%1 (%2)\n%3")
                            .arg(QString::fromUtf8(sqlite3_errmsg(m_db)))
                            .arg(code)
                            .arg(QString::fromUtf8(m_sql)));
}

void execScript(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw DatabaseError(text + QLatin1Char('\n') + QString::fromUtf8(sql));
    }
}
