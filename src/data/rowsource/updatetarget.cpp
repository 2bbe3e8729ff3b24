#include "rowsource/updatetarget.h"

#include "book/errors.h"
#include "book/pendingreads.h"
#include "book/sqltext.h"

#include <QSqlError>

static DatabaseError engineError(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    return DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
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
    if (!query.exec()) {
        const DatabaseError error = engineError(query);
        query.finish();
        throw error;
    }
    const int affected = query.numRowsAffected();
    const qint64 rowId = query.lastInsertId().toLongLong(); // only while the query is active
    query.finish();
    // A view writes through its INSTEAD OF triggers, whose changes the engine does not count.
    if (mustFindRow && !isView() && affected == 0)
        throw DatabaseError(QStringLiteral("Row cannot be located for updating. Some values may "
                                           "have been changed since it was last read."));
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
