/*
 * Builds and runs the one-row INSERT, UPDATE and DELETE statements for the table or view given to
 * load, with every value bound as a positional parameter. Each statement is prepared by the engine
 * and cached under its SQL text, so writes of the same column set reuse one statement; clear drops
 * the cache together with the engine, connection, name and schema. All writes pass through run,
 * which finishes pending reads on the connection, binds, steps once and, for an update or delete,
 * throws DatabaseError when no row was matched.
 */
#include "rowsource/updatetarget.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/pendingreads.h"
#include "book/sqltext.h"

#include <QSqlError>

// Made on first call and shared, this empty schema gives m_schema an object to read before load
// and after clear.
std::shared_ptr<const TableSchema> UpdateTarget::noSchema()
{
    static const auto none = std::make_shared<const TableSchema>();
    return none;
}

void UpdateTarget::clear()
{
    m_statements.clear();
    m_engine.reset();
    m_db = QSqlDatabase();
    m_name.clear();
    m_schema = noSchema();
}

// Clearing first stops statements prepared for an earlier target or connection from being reused;
// an empty name keeps the empty schema.
void UpdateTarget::load(const QSqlDatabase &db, const QString &name)
{
    clear();
    m_db = db;
    m_engine = BookEngine::of(db);
    m_name = name;
    if (!name.isEmpty())
        m_schema = TableSchema::of(db, name);
}

bool UpdateTarget::hasColumn(const QString &column) const
{
    // Compared case-insensitively, so "Amount" matches a schema column "amount".
    return m_schema->columns.contains(column, Qt::CaseInsensitive);
}

EngineStatement &UpdateTarget::prepared(const QString &sql)
{
    // Needs a prior load, which sets m_engine. The key is the whole SQL text: an update of another
    // set of changed columns gives other text and prepares another statement.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::shared_ptr<EngineStatement>(m_engine->prepare(sql)));
    return **it;
}

qint64 UpdateTarget::run(EngineStatement &statement, const QVariantList &values, bool mustFindRow)
{
    // Reads still pending on this connection, found by its name, are finished before the statement
    // runs; bind indices start at 1, so values[0] fills the first "?".
    PendingReads::finishAll(m_db.connectionName());
    statement.reset();
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    // A view writes through its INSTEAD OF triggers, whose changes count only
    // in the connection's total; a trigger that fires found its row.
    const qint64 totalBefore = m_engine->totalChanges();
    statement.step();
    statement.reset();
    const int affected = m_engine->changes();
    const qint64 rowId = m_engine->lastInsertKey();
    // For a table, an UPDATE whose WHERE matches nothing gives changes() 0, so found is false and,
    // with mustFindRow, the write throws.
    const bool found = isView() ? m_engine->totalChanges() > totalBefore : affected > 0;
    if (mustFindRow && !found)
        throw DatabaseError(QStringLiteral("记录已被其他用户修改或删除，请刷新后重试。"));
    return rowId;
}

// Each key column becomes the engine's null-safe equality on its quoted name, joined with AND;
// keys [ID, Code] give two terms, each taking one bound value.
QString UpdateTarget::whereClause(const QStringList &keyColumns) const
{
    QStringList terms;
    for (const QString &column : keyColumns)
        terms.append(m_engine->nullSafeEquals(SqlText::quoteIdentifier(column)));
    return terms.join(QLatin1String(" AND "));
}

qint64 UpdateTarget::insert(const QStringList &columns, const QVariantList &values)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(SqlText::quoteIdentifier(column));
    // No columns gives DEFAULT VALUES; otherwise there is one "?" per column, e.g. [Name, Qty]
    // gives "(Name, Qty) VALUES (?, ?)" with quoted names.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlText::quoteIdentifier(m_name))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(SqlText::quoteIdentifier(m_name), quoted.join(QLatin1String(", ")),
                   QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    // mustFindRow is false for an insert; the returned row id is the engine's last insert key.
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
    // Values are bound in order, the SET placeholders first and the WHERE key placeholders after,
    // matching values + keyValues.
    run(prepared(sql), values + keyValues, true);
}

void UpdateTarget::remove(const QStringList &keyColumns, const QVariantList &keyValues)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(SqlText::quoteIdentifier(m_name), whereClause(keyColumns));
    // A delete that matches no row throws, like an update.
    run(prepared(sql), keyValues, true);
}
