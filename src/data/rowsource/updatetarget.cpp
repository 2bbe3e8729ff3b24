#include "rowsource/updatetarget.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/pendingreads.h"
#include "book/sqltext.h"

#include <QSqlError>

#include <sqlite3.h>

static DatabaseError engineError(const QSqlQuery &query)
{
    return DatabaseError::fromEngine(query.lastError());
}

std::shared_ptr<const TableSchema> UpdateTarget::noSchema()
{
    static const auto none = std::make_shared<const TableSchema>();
    return none;
}

void UpdateTarget::clear()
{
    m_statements.clear();
    m_db = QSqlDatabase();
    m_name.clear();
    m_schema = noSchema();
}

void UpdateTarget::load(const QSqlDatabase &db, const QString &name)
{
    clear();
    m_db = db;
    m_name = name;
    if (!name.isEmpty())
        m_schema = TableSchema::of(db, name);
}

bool UpdateTarget::hasColumn(const QString &column) const
{
    return m_schema->columns.contains(column, Qt::CaseInsensitive);
}

QSqlQuery &UpdateTarget::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(m_db);
        if (!query.prepare(sql))
            throw engineError(query);
        it = m_statements.insert(sql, query);
    }
    return *it;
}

qint64 UpdateTarget::run(QSqlQuery &query, const QVariantList &values, bool mustFindRow)
{
    PendingReads::finishAll(m_db.connectionName());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    // A view writes through its INSTEAD OF triggers, whose changes count only
    // in the connection's total; a trigger that fires found its row.
    sqlite3 *handle = BookConnection::nativeHandle(m_db);
    const sqlite3_int64 totalBefore = handle ? sqlite3_total_changes64(handle) : 0;
    if (!query.exec()) {
        const DatabaseError error = engineError(query);
        query.finish();
        throw error;
    }
    const int affected = query.numRowsAffected();
    const qint64 rowId = query.lastInsertId().toLongLong(); // only while the query is active
    query.finish();
    const bool found = isView() ? (handle && sqlite3_total_changes64(handle) > totalBefore) : affected > 0;
    if (mustFindRow && !found)
        throw DatabaseError(QStringLiteral("记录已被其他用户修改或删除，请刷新后重试。"));
    return rowId;
}

QString UpdateTarget::whereClause(const QStringList &keyColumns)
{
    QStringList terms;
    for (const QString &column : keyColumns)
        terms.append(SqlText::quoteIdentifier(column) + QStringLiteral(" IS ?"));
    return terms.join(QLatin1String(" AND "));
}

qint64 UpdateTarget::insert(const QStringList &columns, const QVariantList &values)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(SqlText::quoteIdentifier(column));
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlText::quoteIdentifier(m_name))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(SqlText::quoteIdentifier(m_name), quoted.join(QLatin1String(", ")),
                   QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    return run(prepared(sql), values, false);
}

void UpdateTarget::update(const QStringList &columns, const QVariantList &values,
                          const QStringList &keyColumns, const QVariantList &keyValues)
{
    QStringList assignments;
    for (const QString &column : columns)
        assignments.append(SqlText::quoteIdentifier(column) + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(SqlText::quoteIdentifier(m_name),
                                 assignments.join(QLatin1String(", ")), whereClause(keyColumns));
    run(prepared(sql), values + keyValues, true);
}

void UpdateTarget::remove(const QStringList &keyColumns, const QVariantList &keyValues)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(SqlText::quoteIdentifier(m_name), whereClause(keyColumns));
    run(prepared(sql), keyValues, true);
}
