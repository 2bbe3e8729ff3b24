#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Runs one statement on `db` with `values` bound to its "?" placeholders, as a
// forward-only query ready to be read. Throws DatabaseError with the engine's
// message when the statement cannot be prepared or run. Read the result to its
// end (or let the query go) promptly: a half-read statement holds a read lock.
QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// The first column of the first row; an invalid QVariant when there is no row.
QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
