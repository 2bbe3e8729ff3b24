#pragma once

#include <QFile>
#include <QString>

#include <sqlite3.h>

// Runs `sql` in one transaction on the book file at `path`. Returns the
// engine's message on failure, nothing on success.
inline QString runBookSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    QString error;
    char *message = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
        || sqlite3_exec(db, ("PRAGMA foreign_keys = ON; BEGIN; " + sql + " COMMIT;").constData(), nullptr,
                        nullptr, &message)
            != SQLITE_OK)
        error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

// Adds the rows of fixtures/expenses.sql (a small book of visits, promotions
// and daily expenses with hand-computed report figures) to the book file at
// `path`, a copy of the model book. Returns the engine's message on failure,
// nothing on success.
inline QString fillExpenseBook(const QString &path)
{
    QFile file(QStringLiteral(EXPENSE_FIXTURE_SQL));
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return runBookSql(path, file.readAll());
}
