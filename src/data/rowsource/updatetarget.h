#pragma once

#include "book/bookengine.h"
#include "book/tableschema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

// The table or view a row source writes to: what the book says about it
// (columns, primary key, auto-number key, table or view), and the prepared
// INSERT, UPDATE and DELETE statements that write one row, reused from row to
// row. Values are always bound. Failures throw DatabaseError with the engine's message.
class UpdateTarget
{
public:
    // Takes the schema of `name` in `db` (see TableSchema for its caching); a
    // name the book lacks leaves exists() false.
    void load(const QSqlDatabase &db, const QString &name);
    // Drops the prepared statements and what was read.
    void clear();

    const QString &name() const { return m_name; }
    bool exists() const { return m_schema->exists(); }
    bool isView() const { return m_schema->view; }
    bool hasColumn(const QString &column) const;
    const QStringList &primaryKey() const { return m_schema->primaryKey; }
    // The INTEGER PRIMARY KEY column, whose value the engine assigns; empty when none.
    const QString &autoNumberColumn() const { return m_schema->autoNumber; }
    // The width of a text column from its CHECK (length(col) <= n), 0 when none.
    int textWidth(const QString &column) const { return m_schema->widths.value(column.toLower()); }

    // Returns the row id the engine assigned (meaningful for an auto-number key of a table).
    qint64 insert(const QStringList &columns, const QVariantList &values);
    // The row is found by `keyColumns` (compared null-safely). It is an error
    // when no row matches, "记录已被其他用户修改或删除，请刷新后重试。": it
    // changed or went since it was read (or, through a view, left its scope).
    void update(const QStringList &columns, const QVariantList &values, const QStringList &keyColumns,
                const QVariantList &keyValues);
    void remove(const QStringList &keyColumns, const QVariantList &keyValues);

private:
    EngineStatement &prepared(const QString &sql);
    qint64 run(EngineStatement &statement, const QVariantList &values, bool mustFindRow);
    QString whereClause(const QStringList &keyColumns) const;
    static std::shared_ptr<const TableSchema> noSchema();

    QSqlDatabase m_db;
    QString m_name;
    std::shared_ptr<const TableSchema> m_schema = noSchema();
    std::unique_ptr<BookEngine> m_engine;
    QHash<QString, std::shared_ptr<EngineStatement>> m_statements;
};
