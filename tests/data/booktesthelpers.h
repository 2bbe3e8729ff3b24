#pragma once

#include "book/errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

// Small helpers for tests that work on a book through SQL. Failures throw
// DatabaseError with the engine's message, so a test either expects the throw
// (QVERIFY_THROWS_EXCEPTION) or fails on it.
namespace BookTest {

// Runs one statement with bound values and returns the query, read to its end
// by the caller (or left to go out of scope).
inline QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    return query;
}

// The first column of the first row, or an invalid QVariant without rows.
inline QVariant value(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = run(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// The first column of every row, as text.
inline QStringList column(const QSqlDatabase &db, const QString &sql,
                          const QVariantList &values = {})
{
    QSqlQuery query = run(db, sql, values);
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

// Leaves a hot -wal beside the book file `path`, as a program killed while it
// had the file open leaves it: the -wal holds a table and rows that were never
// written back into the file.
inline void leaveHotWal(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; CREATE TABLE Leftover (x); "
                 "INSERT INTO Leftover VALUES (1), (2), (3);",
                 nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

} // namespace BookTest
