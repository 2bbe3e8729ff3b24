#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Replication {

class SqliteConnection;

// How rows of a tracked table are identified across replicas.
enum class KeyKind {
    Guid,    // a GUID primary key
    Integer, // an integer primary key (products, dictionary entries)
    Link,    // a keyless table of references only: the tuple is the identity (a set member)
    RowGuid, // a keyless detail table with payload: a hidden s_guid column
};

// A reference to a table from a column of another table.
struct Reference
{
    QString table;  // the referencing table
    QString column; // its column
    QString parentColumn;
    bool cascade = false; // the referencing rows go with the referenced one
};

// What the service knows about one tracked table, kept in repl_table.
struct TableDef
{
    QString name;
    KeyKind kind = KeyKind::Guid;
    QStringList keyColumns;
    QStringList columns; // the tracked cells (not the key)
    int order = 0;       // referenced tables first
    // Integer keys: the highest key when the book was made replicable. A row above it
    // that was never published is new here and gets a random key.
    qint64 baseMax = 0;
    QList<Reference> referencedBy;
    QList<Reference> references; // this table's own references (table = the referenced one)

    // The row identity as an SQL expression over the row ("NEW." or "OLD." in triggers).
    QString pkExpression(const QString &prefix = QString()) const;
    // A condition that finds the row whose identity is bound as ?1.
    QString pkCondition() const;
    // A condition that row `alias` of this table has the identity given by the SQL
    // expression `key`; it uses the table's key index.
    QString pkMatch(const QString &alias, const QString &key) const;
    // Every stored column, in insert order: key columns, tracked columns, s_guid.
    QStringList allColumns() const;
};

// The tables of a book and their order.
class Catalogue
{
public:
    // Reads repl_table of a replicable book.
    static Catalogue load(const SqliteConnection &db);
    // Works the tables out from the book's schema (for making it replicable).
    static Catalogue discover(const SqliteConnection &db);

    const QList<TableDef> &tables() const { return m_tables; }
    const TableDef *find(const QString &name) const;
    // Writes repl_table.
    void store(const SqliteConnection &db) const;

private:
    void link(const SqliteConnection &db);

    QList<TableDef> m_tables;
    QHash<QString, int> m_index;
};

// Tables that stay with each book: settings, the spell-code table, the system tables.
bool isUntrackedTable(const QString &name);

} // namespace Replication
