/*
 * Runs one SQL statement through QSqlQuery: prepare it, bind the values in order to its
 * placeholders, then execute it, throwing DatabaseError on any engine failure. selectValue reads
 * one cell on top of execSql.
 */
#include "book/sqlexec.h"

#include "book/errors.h"

#include <QSqlError>
#include <QVariant>

QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError::fromEngine(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError::fromEngine(query.lastError());
    return query;
}

QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = execSql(db, sql, values);
    QVariant value = query.next() ? query.value(0) : QVariant();
    // finish() releases the result now, so its read lock ends here and not only when the query
    // goes.
    query.finish();
    return value;
}
