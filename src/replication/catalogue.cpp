/*
 * Describes each tracked table of a book for replication: how its rows are identified, which
 * columns are tracked, which tables it references or is referenced by, and its place in the write
 * order. discover works all of this out from the SQLite schema and sorts the tables so that
 * referenced ones come first. store writes the result to repl_table, and load reads it back in
 * that order. discover and load both finish with link, which rebuilds the name index and the
 * reference lists from the schema's foreign keys plus a fixed list of undeclared ones, so
 * references are never stored.
 */
#include "catalogue.h"

#include "sqliteconnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Replication {

namespace {

// References the schema leaves undeclared on purpose (a delete must not be blocked),
// which still have to follow a key that changes.
struct ExtraReference
{
    const char *table;
    const char *column;
    const char *parent;
    const char *parentColumn;
};
// link adds each entry with cascade off, and only when both of its tables are in the catalogue.
constexpr ExtraReference extraReferences[] = {
    { "HspSpecialDepartments", "HspSpecialDepartmenttID", "SHspDepartments", "DepartmentID" },
    { "rbItem", "FolderID", "rbFolder", "FolderID" },
    { "rbFolder", "ParentID", "rbFolder", "FolderID" },
};

QString kindName(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Guid:
        return u"guid"_s;
    case KeyKind::Integer:
        return u"int"_s;
    case KeyKind::Link:
        return u"link"_s;
    case KeyKind::RowGuid:
        return u"rowguid"_s;
    }
    return {};
}

KeyKind kindFromName(const QString &name)
{
    if (name == u"int")
        return KeyKind::Integer;
    if (name == u"link")
        return KeyKind::Link;
    if (name == u"rowguid")
        return KeyKind::RowGuid;
    // Any unknown or empty name, including the "guid" that kindName writes, maps to Guid.
    return KeyKind::Guid;
}

QString toJson(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QStringList fromJson(const QString &text)
{
    QStringList list;
    // Text that is not a JSON array gives an empty list; elements that are not strings become
    // empty strings.
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        list << value.toString();
    return list;
}

} // namespace

bool isUntrackedTable(const QString &name)
{
    static const QSet<QString> untracked = { u"SPinyin"_s,   u"USysTables"_s,  u"USysFilters"_s,
                                             u"IniFiles"_s,  u"IniSections"_s, u"IniKeys"_s,
                                             u"CurrentDepartments"_s };
    // Besides the named set, the service's own repl_ tables and SQLite's internal sqlite_ tables
    // are never tracked.
    return untracked.contains(name) || name.startsWith(u"repl_") || name.startsWith(u"sqlite_");
}

QString TableDef::pkExpression(const QString &prefix) const
{
    // A Link table has no single key column, so its identity is a JSON array of all its key
    // columns in order. For example, columns A and B with the prefix "NEW." give json_array(NEW.A,
    // NEW.B), with each name quoted.
    if (kind == KeyKind::Link) {
        QStringList parts;
        for (const QString &column : keyColumns)
            parts << prefix + quoted(column);
        return u"json_array(%1)"_s.arg(parts.join(u", "_s));
    }
    return prefix + quoted(keyColumns.first());
}

QString TableDef::pkCondition() const
{
    if (kind == KeyKind::Link) {
        QStringList parts;
        for (int i = 0; i < keyColumns.size(); ++i)
            parts << u"%1 IS json_extract(?1, '$[%2]')"_s.arg(quoted(keyColumns.at(i))).arg(i);
        return parts.join(u" AND "_s);
    }
    return quoted(keyColumns.first()) + u" = ?1"_s;
}

QString TableDef::pkMatch(const QString &alias, const QString &key) const
{
    if (kind == KeyKind::Link) {
        QStringList parts;
        for (int i = 0; i < keyColumns.size(); ++i)
            parts << u"%1.%2 IS json_extract(%3, '$[%4]')"_s.arg(alias, quoted(keyColumns.at(i)), key).arg(i);
        return parts.join(u" AND "_s);
    }
    return u"%1.%2 = %3"_s.arg(alias, quoted(keyColumns.first()), key);
}

QStringList TableDef::allColumns() const
{
    // A RowGuid table has s_guid as its only key column, so s_guid comes last, after the payload
    // columns, instead of first.
    if (kind == KeyKind::RowGuid)
        return columns + QStringList{ u"s_guid"_s };
    return keyColumns + columns;
}

const TableDef *Catalogue::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.cend() ? nullptr : &m_tables.at(*it);
}

Catalogue Catalogue::discover(const SqliteConnection &db)
{
    Catalogue catalogue;
    Statement tables(db, u"SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name"_s);
    QStringList names;
    while (tables.step()) {
        const QString name = tables.text(0);
        if (!isUntrackedTable(name))
            names << name;
    }
    for (const QString &name : names) {
        TableDef table;
        table.name = name;
        QStringList all;
        QStringList key;
        QHash<QString, QString> types;
        Statement info(db, u"SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid"_s);
        info.bindText(1, name);
        while (info.step()) {
            const QString column = info.text(0);
            // s_guid is left out here; for RowGuid tables it comes back as the key below.
            if (column == u"s_guid")
                continue;
            all << column;
            types.insert(column, info.text(1).toUpper());
            if (info.int64(2) > 0)
                key << column;
        }
        if (key.size() == 1) {
            table.keyColumns = key;
            // A declared type that starts with INTEGER (upper-cased above) makes the key Integer;
            // any other type, such as TEXT, is treated as a GUID key.
            table.kind = types.value(key.first()).startsWith(u"INTEGER") ? KeyKind::Integer : KeyKind::Guid;
            if (table.kind == KeyKind::Integer)
                table.baseMax = db.scalar(u"SELECT ifnull(max(%1), 0) FROM main.%2"_s.arg(quoted(key.first()), quoted(name)))
                                    .toLongLong();
            all.removeOne(key.first());
            table.columns = all;
        } else {
            // A keyless table of references only is a set of links; one with payload
            // gets a row GUID.
            const bool referencesOnly = std::all_of(all.cbegin(), all.cend(), [&](const QString &c) {
                const QString type = types.value(c);
                return type.startsWith(u"GUID") || type == u"INTEGER";
            });
            if (referencesOnly) {
                table.kind = KeyKind::Link;
                table.keyColumns = all;
            } else {
                table.kind = KeyKind::RowGuid;
                table.keyColumns = { u"s_guid"_s };
                table.columns = all;
            }
        }
        catalogue.m_tables << table;
    }
    // This first link gives the sort below each table's references. The second call rebuilds the
    // index once the list has been reordered.
    catalogue.link(db);

    // Referenced tables first, so that masters are written before their details.
    QList<TableDef> ordered;
    QSet<QString> placed;
    while (ordered.size() < catalogue.m_tables.size()) {
        bool progress = false;
        for (const TableDef &table : std::as_const(catalogue.m_tables)) {
            if (placed.contains(table.name))
                continue;
            const bool ready = std::all_of(table.references.cbegin(), table.references.cend(),
                                           [&](const Reference &r) {
                                               // A self-reference, or a reference to a table
                                               // outside the catalogue, never holds a table back.
                                               return r.table == table.name || placed.contains(r.table)
                                                   || !catalogue.find(r.table);
                                           });
            if (ready) {
                placed.insert(table.name);
                ordered << table;
                progress = true;
            }
        }
        // Each pass places at least one table or, failing that, all the rest, so the loop ends
        // after at most as many passes as there are tables.
        if (!progress) { // a cycle: keep the rest in name order
            for (const TableDef &table : std::as_const(catalogue.m_tables))
                if (!placed.contains(table.name)) {
                    placed.insert(table.name);
                    ordered << table;
                }
        }
    }
    // order is the table's position in the final list; store saves it and load sorts by it.
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i].order = i;
    catalogue.m_tables = ordered;
    catalogue.link(db);
    return catalogue;
}

Catalogue Catalogue::load(const SqliteConnection &db)
{
    Catalogue catalogue;
    // ORDER BY ord restores the dependency order that discover worked out. References are not
    // stored here; link supplies them.
    Statement rows(db, u"SELECT tbl, kind, key_cols, cols, ord, base_max FROM repl_table ORDER BY ord"_s);
    while (rows.step()) {
        TableDef table;
        table.name = rows.text(0);
        table.kind = kindFromName(rows.text(1));
        table.keyColumns = fromJson(rows.text(2));
        table.columns = fromJson(rows.text(3));
        table.order = int(rows.int64(4));
        table.baseMax = rows.int64(5);
        catalogue.m_tables << table;
    }
    catalogue.link(db);
    return catalogue;
}

void Catalogue::link(const SqliteConnection &db)
{
    // link can run more than once on the same catalogue, so the old reference lists are cleared
    // instead of appended to.
    m_index.clear();
    for (int i = 0; i < m_tables.size(); ++i) {
        m_tables[i].referencedBy.clear();
        m_tables[i].references.clear();
        m_index.insert(m_tables.at(i).name, i);
    }
    // References are read from the schema, so they follow the book.
    auto add = [this](const QString &child, const QString &column, const QString &parent,
                      const QString &parentColumn, bool cascade) {
        const auto c = m_index.constFind(child);
        const auto p = m_index.constFind(parent);
        if (c == m_index.cend() || p == m_index.cend())
            return;
        m_tables[*c].references << Reference{ parent, column, parentColumn, cascade };
        // Each reference is kept twice: on the child, with table set to the parent, and on the
        // parent, with table set to the child.
        m_tables[*p].referencedBy << Reference{ child, column, parentColumn, cascade };
    };
    Statement keys(db, u"SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list(?1)"_s);
    for (int i = 0; i < m_tables.size(); ++i) {
        const QString child = m_tables.at(i).name;
        keys.bindText(1, child);
        while (keys.step()) {
            const QString parent = keys.text(0);
            QString to = keys.isNull(2) ? QString() : keys.text(2);
            // A foreign key that names no target column refers to the parent's primary key, so the
            // parent's first key column is used. When the parent is untracked the name stays
            // empty, and add drops the reference.
            if (to.isEmpty()) {
                const TableDef *def = find(parent);
                to = def ? def->keyColumns.value(0) : QString();
            }
            // Only ON DELETE CASCADE, in any letter case, sets cascade; SET NULL, RESTRICT and the
            // other actions do not.
            add(child, keys.text(1), parent, to, keys.text(3).compare(u"CASCADE"_s, Qt::CaseInsensitive) == 0);
        }
        keys.reset();
    }
    for (const ExtraReference &extra : extraReferences)
        add(QString::fromLatin1(extra.table), QString::fromLatin1(extra.column),
            QString::fromLatin1(extra.parent), QString::fromLatin1(extra.parentColumn), false);
}

void Catalogue::store(const SqliteConnection &db) const
{
    // repl_table is rewritten whole, so tables that have left the catalogue disappear from it.
    db.exec(u"DELETE FROM repl_table"_s);
    Statement insert(db, u"INSERT INTO repl_table (tbl, kind, key_cols, cols, ord, base_max) VALUES (?, ?, ?, ?, ?, ?)"_s);
    for (const TableDef &table : m_tables) {
        insert.bindText(1, table.name)
            .bindText(2, kindName(table.kind))
            .bindText(3, toJson(table.keyColumns))
            .bindText(4, toJson(table.columns))
            .bindInt(5, table.order)
            .bindInt(6, table.baseMax);
        insert.run();
        insert.reset();
    }
}

} // namespace Replication
