#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

// What the book says about one table or view: its columns, primary key,
// INTEGER PRIMARY KEY column and the widths of its text columns.
//
// A detail re-reads its rows whenever its master moves, so the schema is read
// once per connection and name and kept: it is read again when the book's
// schema changes (its schema_version moves) and dropped with the connection.
//
// Reading a schema is the engine's own business (SQLite's PRAGMAs and CHECK
// texts here), so this class speaks SQLite directly; a server engine would
// read its catalogue in a class of its own beside its BookEngine.
class TableSchema
{
public:
    // The schema of `name` (found without regard to case); a name the book
    // lacks gives one with no columns. Throws DatabaseError when the connection
    // is not an open SQLite one or the engine refuses.
    static std::shared_ptr<const TableSchema> of(const QSqlDatabase &db, const QString &name);
    static std::shared_ptr<const TableSchema> of(sqlite3 *db, const QString &name);

    bool exists() const { return !columns.isEmpty(); }

    bool view = false;
    QStringList columns;
    QStringList primaryKey;
    // The INTEGER PRIMARY KEY column, whose value the engine assigns; empty when none.
    QString autoNumber;
    // Lower-case column name → n of its CHECK (length(col) <= n).
    QHash<QString, int> widths;

private:
    static TableSchema read(sqlite3 *db, const QString &name);
};
