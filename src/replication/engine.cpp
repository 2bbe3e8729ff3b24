#include "engine.h"

#include "filtercondition.h"

#include "book/bookconnection.h"
#include "book/guid.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Replication::Engine {

int compare(const Stamp &a, const Stamp &b)
{
    if (a.ver != b.ver)
        return a.ver < b.ver ? -1 : 1;
    if (a.prio != b.prio)
        return a.prio < b.prio ? -1 : 1;
    if (a.rid != b.rid)
        return a.rid < b.rid ? 1 : -1; // the lower replica GUID wins
    if (a.ctr != b.ctr)
        return a.ctr < b.ctr ? -1 : 1;
    return 0;
}

bool concurrent(const Stamp &a, const Stamp &b)
{
    return a.ver == b.ver && a.ver > 0 && a.rid != b.rid;
}

QString keyText(const QVariant &pk)
{
    return pk.typeId() == QMetaType::LongLong ? QString::number(pk.toLongLong()) : pk.toString();
}

QString newGuid()
{
    return Guid::create().toString();
}

bool isReplicable(const SqliteConnection &db)
{
    return db.hasTable(u"repl_info"_s);
}

void requireBook(const SqliteConnection &db)
{
    bool book = false;
    try {
        // The program's books carry its application id; books made before that are
        // known by their version and tables.
        const qint64 application = db.scalar(u"PRAGMA application_id"_s).toLongLong();
        const int version = db.scalar(u"PRAGMA user_version"_s).toInt();
        book = application == BookConnection::ApplicationId
            || (application == 0 && version >= 1 && version <= 2 && db.hasTable(u"USysTables"_s));
    } catch (const DatabaseError &error) {
        // Only a file that is no database is no book; a book that cannot be
        // read now (locked, unreadable, damaged) is said to be so.
        if (!error.engineText().contains(u"not a database"_s, Qt::CaseInsensitive)
            && !error.engineText().contains(u"encrypted"_s, Qt::CaseInsensitive))
            throw;
        book = false;
    }
    if (!book)
        throw ReplicationError(u"文件 %1 不是账套，不能用于复制或同步。"_s.arg(db.path()));
}

Info readInfo(const SqliteConnection &db)
{
    Statement query(db, u"SELECT set_guid, replica_guid, design_master, priority, partial, schema_version, "
                        u"ctr, seq, description, departments FROM repl_info WHERE id = 1"_s);
    if (!query.step())
        throw ReplicationError(u"文件 %1 的复制信息已损坏。"_s.arg(db.path()));
    Info info;
    info.setGuid = query.text(0);
    info.replicaGuid = query.text(1);
    info.designMaster = query.int64(2) != 0;
    info.priority = int(query.int64(3));
    info.partial = query.int64(4) != 0;
    info.schemaVersion = int(query.int64(5));
    info.ctr = query.int64(6);
    info.seq = query.int64(7);
    info.description = query.text(8);
    for (const QJsonValue &value : QJsonDocument::fromJson(query.text(9).toUtf8()).array())
        info.departments << value.toString();
    return info;
}

// ---- Side -------------------------------------------------------------------------

namespace {

Stamp stampArguments(sqlite3_value **argv)
{
    const auto text = [](sqlite3_value *value) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return utf8 ? QString::fromUtf8(utf8, sqlite3_value_bytes(value)) : QString();
    };
    return Stamp{ sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), text(argv[2]),
                  sqlite3_value_int64(argv[3]) };
}

// repl_cmp(ver, prio, rid, ctr, ver, prio, rid, ctr): compare() of two stamps in SQL;
// a stamp of NULLs is the common base.
void compareFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, compare(stampArguments(argv), stampArguments(argv + 4)));
}

// repl_concurrent(...): concurrent() of two stamps.
void concurrentFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, concurrent(stampArguments(argv), stampArguments(argv + 4)) ? 1 : 0);
}

} // namespace

Side::Side(const QString &path, int busyTimeoutMs, bool create)
    : db(path, busyTimeoutMs, create)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db.handle(), "repl_cmp", 8, flags, nullptr, compareFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "repl_concurrent", 8, flags, nullptr, concurrentFunction, nullptr, nullptr,
                               nullptr);
}

void Side::loadState()
{
    catalogue = Catalogue::load(db);
    info = readInfo(db);
}

void Side::saveCounters()
{
    statement(u"UPDATE repl_info SET ctr = ?1, seq = ?2, replica_guid = ?3 WHERE id = 1"_s)
        .bindInt(1, info.ctr)
        .bindInt(2, info.seq)
        .bindText(3, info.replicaGuid)
        .run();
}

Statement &Side::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<Statement>(db, sql));
    (*it)->reset();
    return **it;
}

void Side::releaseStatements()
{
    for (const auto &statement : std::as_const(m_statements))
        statement->reset();
}

bool Side::rowExists(const TableDef &table, const QVariant &pk)
{
    Statement &query = statement(u"SELECT 1 FROM main.%1 WHERE %2"_s.arg(quoted(table.name), table.pkCondition()));
    query.bind(1, pk);
    return query.step();
}

namespace {

Stamp readStamp(Statement &query, int first)
{
    return Stamp{ query.int64(first), query.int64(first + 1), query.text(first + 2), query.int64(first + 3) };
}

QString rowText(const TableDef &table, const QVariantList &values)
{
    if (values.isEmpty())
        return QString();
    const QStringList columns = table.allColumns();
    QStringList parts;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        if (columns.at(i) == u"s_guid")
            continue;
        const QVariant &value = values.at(i);
        // A password hash is no value to show in a list of conflicts.
        const bool secret = table.name == QLatin1String(SecretTable) && columns.at(i) == QLatin1String(SecretColumn);
        const QString text = secret ? u"<已隐藏>"_s
            : value.typeId() == QMetaType::QByteArray
            ? u"<%1 字节>"_s.arg(value.toByteArray().size())
            : value.isNull() ? u"(空)"_s : value.toString();
        parts << columns.at(i) + u'=' + text;
    }
    return parts.join(u"; "_s);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() != b.typeId())
        return false;
    return a == b;
}

} // namespace

std::optional<RowRegister> Side::row(const TableDef &table, const QVariant &pk)
{
    Statement &query = statement(u"SELECT alive, ver, prio, rid, ctr FROM repl_row WHERE tbl = ?1 AND pk = ?2"_s);
    query.bindText(1, table.name).bind(2, pk);
    if (!query.step())
        return std::nullopt;
    return RowRegister{ query.int64(0) != 0, readStamp(query, 1) };
}

void Side::putRow(const TableDef &table, const QVariant &pk, const RowRegister &reg, qint64 seq)
{
    wroteApplied = wroteApplied || seq == applySeq;
    statement(u"INSERT OR REPLACE INTO repl_row (tbl, pk, alive, ver, prio, rid, ctr, seq) "
              u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"_s)
        .bindText(1, table.name)
        .bind(2, pk)
        .bindInt(3, reg.alive ? 1 : 0)
        .bindInt(4, reg.stamp.ver)
        .bindInt(5, reg.stamp.prio)
        .bindText(6, reg.stamp.rid)
        .bindInt(7, reg.stamp.ctr)
        .bindInt(8, seq)
        .run();
}

std::optional<CellRegister> Side::cell(const TableDef &table, const QVariant &pk, const QString &column)
{
    Statement &query = statement(
        u"SELECT ver, prio, rid, ctr, val FROM repl_cell WHERE tbl = ?1 AND pk = ?2 AND col = ?3"_s);
    query.bindText(1, table.name).bind(2, pk).bindText(3, column);
    if (!query.step())
        return std::nullopt;
    return CellRegister{ readStamp(query, 0), query.value(4) };
}

QHash<QString, CellRegister> Side::cells(const TableDef &table, const QVariant &pk)
{
    Statement &query = statement(
        u"SELECT col, ver, prio, rid, ctr, val FROM repl_cell WHERE tbl = ?1 AND pk = ?2"_s);
    query.bindText(1, table.name).bind(2, pk);
    QHash<QString, CellRegister> result;
    while (query.step())
        result.insert(query.text(0), CellRegister{ readStamp(query, 1), query.value(5) });
    return result;
}

void Side::putCell(const TableDef &table, const QVariant &pk, const QString &column,
                   const CellRegister &reg, qint64 seq)
{
    wroteApplied = wroteApplied || seq == applySeq;
    statement(u"INSERT OR REPLACE INTO repl_cell (tbl, pk, col, ver, prio, rid, ctr, seq, val) "
              u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"_s)
        .bindText(1, table.name)
        .bind(2, pk)
        .bindText(3, column)
        .bindInt(4, reg.stamp.ver)
        .bindInt(5, reg.stamp.prio)
        .bindText(6, reg.stamp.rid)
        .bindInt(7, reg.stamp.ctr)
        .bindInt(8, seq)
        .bind(9, reg.value)
        .run();
}

QVariantList Side::rowValues(const TableDef &table, const QVariant &pk)
{
    QStringList columns;
    for (const QString &column : table.allColumns())
        columns << quoted(column);
    Statement &query = statement(u"SELECT %1 FROM main.%2 WHERE %3"_s.arg(
        columns.join(u", "_s), quoted(table.name), table.pkCondition()));
    query.bind(1, pk);
    QVariantList values;
    if (query.step())
        for (int i = 0; i < columns.size(); ++i)
            values << query.value(i);
    return values;
}

qint64 Side::checkpoint(const QString &partner)
{
    Statement &query = statement(u"SELECT recv_seq FROM repl_checkpoint WHERE partner = ?1"_s);
    query.bindText(1, partner);
    return query.step() ? query.int64(0) : 0;
}

void Side::setCheckpoint(const QString &partner, qint64 seq)
{
    statement(u"INSERT OR REPLACE INTO repl_checkpoint (partner, recv_seq) VALUES (?1, ?2)"_s)
        .bindText(1, partner)
        .bindInt(2, seq)
        .run();
}

void Side::setApplying(bool on)
{
    statement(u"UPDATE repl_info SET applying = ?1 WHERE id = 1"_s).bindInt(1, on ? 1 : 0).run();
}

void Side::recordConflict(const TableDef &table, const QVariant &pk, const QString &column,
                          const QString &kind, const QVariant &winner, const QVariant &loser)
{
    statement(u"INSERT INTO repl_conflict (at, tbl, pk, col, kind, winner_val, loser_val) "
              u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"_s)
        .bindText(1, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
        .bindText(2, table.name)
        .bindText(3, keyText(pk))
        .bind(4, column.isEmpty() ? QVariant() : QVariant(column))
        .bindText(5, kind)
        .bind(6, winner)
        .bind(7, loser)
        .run();
    ++conflicts;
}

// ---- Stamping -----------------------------------------------------------------------

namespace {

// New rows of integer-keyed tables get a random key before they are first published,
// so that two replicas never hand out the same number. References to them follow.
void renumberNewKeys(Side &side)
{
    for (const TableDef &table : side.catalogue.tables()) {
        if (table.kind != KeyKind::Integer)
            continue;
        Statement &fresh = side.statement(
            u"SELECT d.pk FROM repl_dirty AS d WHERE d.tbl = ?1 AND d.col = '+' "
            u"AND NOT EXISTS (SELECT 1 FROM repl_row AS r WHERE r.tbl = d.tbl AND r.pk = d.pk) "
            u"AND NOT EXISTS (SELECT 1 FROM repl_dirty AS m WHERE m.tbl = d.tbl AND m.pk = d.pk AND m.col = '-')"_s);
        fresh.bindText(1, table.name);
        QList<qint64> keys;
        while (fresh.step())
            keys << fresh.int64(0);
        const QString key = quoted(table.keyColumns.first());
        for (const qint64 old : keys) {
            if (old <= table.baseMax || !side.rowExists(table, old))
                continue;
            qint64 renewed = 0;
            do {
                renewed = QRandomGenerator::global()->bounded(qint64(1) << 24, qint64(0x7fffffff));
            } while (side.rowExists(table, renewed));
            side.statement(u"UPDATE main.%1 SET %2 = ?2 WHERE %2 = ?1"_s.arg(quoted(table.name), key))
                .bindInt(1, old)
                .bindInt(2, renewed)
                .run();
            for (const Reference &ref : table.referencedBy)
                side.statement(u"UPDATE main.%1 SET %2 = ?2 WHERE %2 = ?1"_s.arg(quoted(ref.table), quoted(ref.column)))
                    .bindInt(1, old)
                    .bindInt(2, renewed)
                    .run();
            // The old number was never published: nothing to tell the others about it.
            side.statement(u"DELETE FROM repl_dirty WHERE tbl = ?1 AND pk = ?2"_s)
                .bindText(1, table.name)
                .bindInt(2, old)
                .run();
        }
    }
}

} // namespace

namespace {

// A text as an SQL literal.
QString literal(const QString &text)
{
    QString copy = text;
    return u'\'' + copy.replace(u'\'', u"''"_s) + u'\'';
}

// The value of the cell named by the SQL expression `column` in row `alias`: one CASE
// over the table's tracked columns, so that a statement can read any cell of a row.
QString cellOf(const TableDef &table, const QString &alias, const QString &column)
{
    QString sql = u"CASE "_s + column;
    for (const QString &name : table.columns)
        sql += u" WHEN %1 THEN %2.%3"_s.arg(literal(name), alias, quoted(name));
    return sql + u" END"_s;
}

QString columnList(const TableDef &table)
{
    QStringList names;
    for (const QString &name : table.columns)
        names << literal(name);
    return names.join(u", "_s);
}

// Stamps are written in place: an upsert changes the stored row instead of deleting it
// and inserting it again, as INSERT OR REPLACE would.
// `version` is the stored version's successor: excluded.ver for a stamp that comes as it
// is, the stored version + 1 for one that this book publishes.
QString rowUpsert(const QString &version = u"excluded.ver"_s)
{
    return u" ON CONFLICT (tbl, pk) DO UPDATE SET alive = excluded.alive, ver = %1, prio = excluded.prio, "
           u"rid = excluded.rid, ctr = excluded.ctr, seq = excluded.seq"_s.arg(version);
}

QString cellUpsert(const QString &version = u"excluded.ver"_s)
{
    return u" ON CONFLICT (tbl, pk, col) DO UPDATE SET ver = %1, prio = excluded.prio, rid = excluded.rid, "
           u"ctr = excluded.ctr, seq = excluded.seq, val = excluded.val"_s.arg(version);
}

QString columnsJson(const TableDef &table)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(table.columns)).toJson(QJsonDocument::Compact));
}

} // namespace

// Set-based: per table one statement works out the dirty rows' new stamps, one writes
// them and one or two write the changed cells' stamps with their values.
void stamp(Side &side, bool randomizeKeys)
{
    if (randomizeKeys)
        renumberNewKeys(side);
    side.setApplying(true);
    side.db.exec(u"CREATE TEMP TABLE IF NOT EXISTS stamp_row (pk PRIMARY KEY, ins INTEGER, alive INTEGER, "
                 u"ctr INTEGER) WITHOUT ROWID; DELETE FROM temp.stamp_row"_s);

    // Everything stamped now is published with the next seq.
    const qint64 seq = side.info.seq + 1;
    bool any = false;
    for (const TableDef &table : side.catalogue.tables()) {
        {
            Statement &dirty = side.statement(u"SELECT 1 FROM repl_dirty WHERE tbl = ?1 LIMIT 1"_s);
            const bool has = dirty.bindText(1, table.name).step();
            dirty.reset();
            if (!has)
                continue;
        }
        const QString name = quoted(table.name);
        // A row inserted and gone again before it was ever published gets no stamp.
        side.statement(u"INSERT INTO temp.stamp_row (pk, ins, alive, ctr) "
                       u"SELECT g.pk, g.ins, g.alive, ?2 + row_number() OVER (ORDER BY g.pk) FROM ("
                       u"SELECT d.pk AS pk, max(d.col = '+') AS ins, "
                       u"EXISTS (SELECT 1 FROM main.%1 AS t WHERE %2) AS alive "
                       u"FROM repl_dirty AS d WHERE d.tbl = ?1 GROUP BY d.pk) AS g "
                       u"WHERE g.alive OR NOT g.ins OR EXISTS (SELECT 1 FROM repl_row AS r WHERE r.tbl = ?1 AND r.pk = g.pk)"_s
                           .arg(name, table.pkMatch(u"t"_s, u"d.pk"_s)))
            .bindText(1, table.name)
            .bindInt(2, side.info.ctr)
            .run();
        const int stamped = sqlite3_changes(side.db.handle());
        if (stamped == 0)
            continue;
        side.info.ctr += stamped;
        any = true;
        // A row's version counts on from its own stamp (1 for its first).
        side.statement(u"INSERT INTO repl_row (tbl, pk, alive, ver, prio, rid, ctr, seq) "
                       u"SELECT ?1, pk, alive, 1, ?2, ?3, ctr, ?4 FROM temp.stamp_row WHERE true"_s
                       + rowUpsert(u"repl_row.ver + 1"_s))
            .bindText(1, table.name)
            .bindInt(2, side.info.priority)
            .bindText(3, side.info.replicaGuid)
            .bindInt(4, seq)
            .run();
        if (!table.columns.isEmpty()) {
            // Each cell's version counts on from its own; its order is the row's.
            const QString cells = u"INSERT INTO repl_cell (tbl, pk, col, ver, prio, rid, ctr, seq, val) "
                                  u"SELECT ?1, s.pk, %1 AS col, 1, ?2, ?3, s.ctr, ?4, %2 "
                                  u"FROM temp.stamp_row AS s %3 JOIN main.%4 AS t ON %5 "
                                  u"WHERE s.alive AND %6"_s + cellUpsert(u"repl_cell.ver + 1"_s);
            const QString rowMatch = table.pkMatch(u"t"_s, u"s.pk"_s);
            // Updated rows: the columns that changed.
            side.statement(cells.arg(u"d.col"_s, cellOf(table, u"t"_s, u"d.col"_s),
                                     u"JOIN repl_dirty AS d ON d.tbl = ?1 AND d.pk = s.pk"_s, name, rowMatch,
                                     u"NOT s.ins AND d.col IN (%1)"_s.arg(columnList(table))))
                .bindText(1, table.name)
                .bindInt(2, side.info.priority)
                .bindText(3, side.info.replicaGuid)
                .bindInt(4, seq)
                .run();
            // New rows: every column.
            Statement &inserted = side.statement(u"SELECT 1 FROM temp.stamp_row WHERE ins AND alive LIMIT 1"_s);
            const bool anyInserted = inserted.step();
            inserted.reset();
            if (anyInserted) {
                side.statement(cells.arg(u"k.value"_s, cellOf(table, u"t"_s, u"k.value"_s),
                                         u"CROSS JOIN json_each(?5) AS k"_s, name, rowMatch, u"s.ins"_s))
                    .bindText(1, table.name)
                    .bindInt(2, side.info.priority)
                    .bindText(3, side.info.replicaGuid)
                    .bindInt(4, seq)
                    .bindText(5, columnsJson(table))
                    .run();
            }
        }
        side.db.exec(u"DELETE FROM temp.stamp_row"_s);
    }
    side.db.exec(u"DELETE FROM repl_dirty"_s);
    if (any)
        side.info.seq = seq;
    side.saveCounters();
}

// ---- Membership ---------------------------------------------------------------------

namespace {

void bindDepartments(Statement &statement, const QStringList &departments)
{
    const int index = sqlite3_bind_parameter_index(statement.handle(), ":departments");
    if (index > 0)
        statement.bindText(index, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(departments))
                                                        .toJson(QJsonDocument::Compact)));
}

// The conditions of the filters per table, as the program rebuilds them: filters of one
// table are OR-ed.
QHash<QString, QString> conditionsOf(const Catalogue &catalogue, const QList<Filter> &filters)
{
    QHash<QString, QStringList> parts;
    for (const Filter &filter : filters)
        parts[filter.table] << u"(%1)"_s.arg(filterSql(catalogue, filter));
    QHash<QString, QString> conditions;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        conditions.insert(it.key(), it->join(u" OR "_s));
    return conditions;
}

// A list of texts as a JSON array, for json_each().
QString jsonList(const QStringList &texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QSet<QString> readKeys(const SqliteConnection &db, const TableDef &table, const QString &schema)
{
    QSet<QString> keys;
    Statement read(db, u"SELECT %1 FROM %2.%3"_s.arg(table.pkExpression(), schema, quoted(table.name)));
    while (read.step())
        keys.insert(keyText(read.value(0)));
    return keys;
}

// Where the members of a partial replica are gathered, and from where.
struct MemberSpace
{
    QString members; // the schema whose tables of the filtered tables' names hold the members
    QString book;    // the schema of the full book
    // A sync: temporary tables, which hide the book's own from the statements that follow.
    // Making an office database: its own tables, from the book attached.
    bool temporary() const { return members == u"temp"; }
};

// The stored columns of a table for INSERT … SELECT, its rowid first where it has one, so
// that a copied row keeps the rowid (and so the order) it has in the book.
QString copiedColumns(const SqliteConnection &db, const QString &schema, const QString &table)
{
    QStringList columns;
    if (db.scalar(u"SELECT wr FROM pragma_table_list WHERE schema = ?1 AND name = ?2"_s, { schema, table }).toInt() == 0)
        columns << u"rowid"_s;
    Statement read(db, u"SELECT name FROM pragma_table_info(?1, ?2)"_s);
    read.bindText(1, table).bindText(2, schema);
    while (read.step())
        columns << quoted(read.text(0));
    return columns.join(u", "_s);
}

// The members of a partial replica, each filtered table's in the table of its name in
// `space.members`. Type 2 filters name their master unqualified, and so see its members.
// Returns the filtered tables; in a sync the caller drops their temporary tables with
// dropMemberTables(). `members` receives the withheld users, and in a sync the keys.
QStringList buildMemberTables(const SqliteConnection &db, const Catalogue &catalogue, const QList<Filter> &filters,
                              const QStringList &departments, const MemberSpace &space, Membership &members)
{
    QHash<QString, QString> conditions = conditionsOf(catalogue, filters);
    QStringList shadows;
    // Copies the rows of the book's table that `rest` (its alias and condition) selects into the members.
    auto gather = [&](const QString &table, const QString &rest) {
        const QString name = quoted(table);
        if (space.temporary() && !shadows.contains(table))
            return u"CREATE TEMP TABLE %1 AS SELECT * FROM %2.%1%3"_s.arg(name, space.book, rest);
        if (space.temporary())
            return u"INSERT INTO temp.%1 SELECT * FROM %2.%1%3"_s.arg(name, space.book, rest);
        const QString columns = copiedColumns(db, space.book, table);
        return u"INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1%4"_s.arg(name, columns, space.book, rest);
    };
    try {
        // Filters first, masters before details: a type 2 filter naming its master then
        // sees the master's own rows in the replica.
        for (const TableDef &table : catalogue.tables()) {
            auto it = conditions.constFind(table.name);
            if (it == conditions.cend() && table.name == QLatin1String(SecretTable))
                it = conditions.insert(table.name, u"1"_s); // whole, but with the hashes withheld below
            if (it == conditions.cend())
                continue;
            // The bare condition (a null is no member), so that an index of its columns serves it.
            Statement create(db, gather(table.name, u" WHERE %1"_s.arg(*it)));
            bindDepartments(create, departments);
            create.run();
            shadows << table.name;
            if (space.temporary())
                members.m_owned.insert(table.name, readKeys(db, table, space.members));
        }
        // Users of other units stay theirs.
        if (const TableDef *users = catalogue.find(QString::fromLatin1(SecretTable)); users && shadows.contains(users->name)) {
            Statement others(db, u"SELECT %1 FROM %2.%3 WHERE DepartmentID IS NULL OR DepartmentID NOT IN "
                                 u"(SELECT value FROM json_each(?1))"_s.arg(users->pkExpression(), space.members,
                                                                          quoted(users->name)));
            others.bindText(1, jsonList(departments));
            while (others.step())
                members.m_withheld.insert(keyText(others.value(0)));
            if (space.temporary()) {
                QSet<QString> &owned = members.m_owned[users->name];
                for (const QString &key : std::as_const(members.m_withheld))
                    owned.remove(key);
            }
        }
        // Then every row a member refers to, however far up, until nothing more comes.
        for (bool more = true; more;) {
            more = false;
            for (const TableDef &parent : catalogue.tables()) {
                if (!shadows.contains(parent.name))
                    continue;
                for (const Reference &ref : parent.referencedBy) {
                    const QString from = shadows.contains(ref.table) ? space.members : space.book;
                    Statement add(db, gather(parent.name,
                                             u" AS p WHERE p.%1 IN (SELECT c.%2 FROM %3.%4 AS c WHERE c.%2 IS NOT NULL) "
                                             u"AND %5 NOT IN (SELECT %6 FROM %7.%8)"_s.arg(
                                                 quoted(ref.parentColumn), quoted(ref.column), from, quoted(ref.table),
                                                 parent.pkExpression(u"p."_s), parent.pkExpression(), space.members,
                                                 quoted(parent.name))));
                    add.run();
                    if (sqlite3_changes(db.handle()) > 0)
                        more = true;
                }
            }
        }
        if (space.temporary())
            for (const TableDef &table : catalogue.tables())
                if (shadows.contains(table.name))
                    members.m_keys.insert(table.name, readKeys(db, table, space.members));
    } catch (...) {
        if (space.temporary())
            for (const QString &name : std::as_const(shadows))
                db.exec(u"DROP TABLE IF EXISTS temp.%1"_s.arg(quoted(name)));
        throw;
    }
    return shadows;
}

void dropMemberTables(const SqliteConnection &db, const QStringList &shadows)
{
    for (const QString &name : shadows)
        db.exec(u"DROP TABLE IF EXISTS temp.%1"_s.arg(quoted(name)));
}

} // namespace

const char *const SecretTable = "ScrUsers";
const char *const SecretColumn = "Password";

bool Membership::withholds(const QString &table, const QString &column, const QString &key) const
{
    return !m_withheld.isEmpty() && column == QLatin1String(SecretColumn) && table == QLatin1String(SecretTable)
        && m_withheld.contains(key);
}

void fillOfficeDatabase(const SqliteConnection &office, const Catalogue &catalogue, const QList<Filter> &filters,
                        const QStringList &departments)
{
    // The tables buildMemberTables() fills: those with a filter, and the users (whose hashes
    // are withheld).
    QStringList filtered;
    for (const TableDef &table : catalogue.tables())
        if (table.name == QLatin1String(SecretTable)
            || std::any_of(filters.cbegin(), filters.cend(), [&](const Filter &f) { return f.table == table.name; }))
            filtered << table.name;
    const QStringList stampTables = { u"repl_row"_s, u"repl_cell"_s };

    // The tables, empty, as the book declares them; their indexes and triggers come after
    // the rows (a trigger must not see them arrive).
    QStringList tables;
    QStringList later;
    {
        Statement schema(office, u"SELECT type, name, sql FROM book.sqlite_master WHERE sql IS NOT NULL "
                                 u"AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"_s);
        QStringList created;
        while (schema.step()) {
            if (schema.text(0) == u"table") {
                created << schema.text(2);
                // A virtual table has no rows of its own to copy.
                if (office.scalar(u"SELECT type FROM pragma_table_list WHERE schema = 'book' AND name = ?1"_s,
                                  { schema.text(1) }).toString() != u"virtual")
                    tables << schema.text(1);
            } else {
                later << schema.text(2);
            }
        }
        schema.reset();
        for (const QString &sql : std::as_const(created))
            office.exec(sql);
    }
    // Tables without a filter come whole (the stamps below).
    for (const QString &table : std::as_const(tables)) {
        if (filtered.contains(table) || stampTables.contains(table))
            continue;
        const QString columns = copiedColumns(office, u"book"_s, table);
        office.exec(u"INSERT INTO main.%1 (%2) SELECT %2 FROM book.%1"_s.arg(quoted(table), columns));
    }
    if (office.scalar(u"SELECT 1 FROM book.sqlite_master WHERE name = 'sqlite_stat1'"_s).isValid())
        office.exec(u"ANALYZE main.sqlite_schema; INSERT INTO main.sqlite_stat1 SELECT * FROM book.sqlite_stat1"_s);

    // The filtered tables' members, then the stamps of the rows the office holds.
    Membership members;
    const QStringList shadows = buildMemberTables(office, catalogue, filters, departments,
                                                  MemberSpace{ u"main"_s, u"book"_s }, members);
    if (office.scalar(u"SELECT 1 FROM book.sqlite_master WHERE name = 'sqlite_sequence'"_s).isValid())
        office.exec(u"DELETE FROM main.sqlite_sequence; INSERT INTO main.sqlite_sequence SELECT * FROM book.sqlite_sequence"_s);
    for (const QString &meta : stampTables) {
        for (const TableDef &table : catalogue.tables()) {
            const QString rows = shadows.contains(table.name)
                ? u" AND pk IN (SELECT %1 FROM main.%2)"_s.arg(table.pkExpression(), quoted(table.name))
                : QString();
            office.exec(u"INSERT INTO main.%1 SELECT * FROM book.%1 WHERE tbl = %2%3"_s.arg(meta, literal(table.name), rows));
        }
    }
    // Other units' users arrive without their password hash, in the row and in its stamp.
    if (const TableDef *users = catalogue.find(QString::fromLatin1(SecretTable)); users && !members.m_withheld.isEmpty()) {
        const QString withheld = jsonList(QStringList(members.m_withheld.cbegin(), members.m_withheld.cend()));
        Statement row(office, u"UPDATE main.%1 SET %2 = NULL WHERE %3 IN (SELECT value FROM json_each(?1))"_s.arg(
                                  quoted(users->name), quoted(QString::fromLatin1(SecretColumn)), users->pkExpression()));
        row.bindText(1, withheld).run();
        Statement cell(office, u"UPDATE main.repl_cell SET val = NULL WHERE tbl = ?1 AND col = ?2 "
                               u"AND pk IN (SELECT value FROM json_each(?3))"_s);
        cell.bindText(1, users->name).bindText(2, QString::fromLatin1(SecretColumn)).bindText(3, withheld).run();
    }
    for (const QString &sql : std::as_const(later))
        office.exec(sql);
}

Membership computeMembership(const SqliteConnection &db, const Catalogue &catalogue,
                             const QList<Filter> &filters, const QStringList &departments)
{
    Membership members;
    dropMemberTables(db, buildMemberTables(db, catalogue, filters, departments, MemberSpace{ u"temp"_s, u"main"_s },
                                           members));
    return members;
}

// ---- Apply --------------------------------------------------------------------------

namespace {

const QString &tombstoneText()
{
    static const QString text = u"(已删除)"_s;
    return text;
}

// Deletes a row of dst that lost to a delete, and the rows that go with it.
void deleteWithCascade(Side &dst, const TableDef &table, const QVariant &pk, const Stamp &cause)
{
    const QVariantList values = dst.rowValues(table, pk);
    if (values.isEmpty())
        return;
    const QStringList all = table.allColumns();
    for (const Reference &ref : table.referencedBy) {
        if (!ref.cascade)
            continue;
        const TableDef *child = dst.catalogue.find(ref.table);
        const int index = all.indexOf(ref.parentColumn);
        if (!child || index < 0 || values.at(index).isNull())
            continue;
        QList<QVariant> children;
        {
            Statement &query = dst.statement(u"SELECT %1 FROM main.%2 WHERE %3 = ?1"_s.arg(
                child->pkExpression(), quoted(child->name), quoted(ref.column)));
            query.bind(1, values.at(index));
            while (query.step())
                children << query.value(0);
        }
        for (const QVariant &childPk : std::as_const(children)) {
            const std::optional<RowRegister> reg = dst.row(*child, childPk);
            const Stamp derived{ (reg ? reg->stamp.ver : 0) + 1, cause.prio, cause.rid, cause.ctr };
            if (reg && compare(derived, reg->stamp) <= 0 && !reg->alive)
                continue;
            deleteWithCascade(dst, *child, childPk, cause);
            dst.putRow(*child, childPk, RowRegister{ false, reg && compare(reg->stamp, derived) > 0 ? reg->stamp : derived },
                       dst.applySeq);
        }
    }
    dst.statement(u"DELETE FROM main.%1 WHERE %2"_s.arg(quoted(table.name), table.pkCondition())).bind(1, pk).run();
}

// A row that dst lacks arrives whole from src: every cell at the greater of the two
// stamps. Returns false when the row stays away because its master was deleted in dst.
bool materialize(Side &src, Side &dst, const TableDef &table, const QVariant &pk, const RowRegister &incoming)
{
    QVariantList values = src.rowValues(table, pk);
    if (values.isEmpty())
        return false;
    const QStringList all = table.allColumns();

    for (const Reference &ref : table.references) {
        if (!ref.cascade)
            continue;
        const TableDef *parent = dst.catalogue.find(ref.table);
        const QVariant parentKey = values.value(all.indexOf(ref.column));
        if (!parent || parentKey.isNull() || dst.rowExists(*parent, parentKey))
            continue;
        const std::optional<RowRegister> parentReg = dst.row(*parent, parentKey);
        if (parentReg && !parentReg->alive) {
            // Inserted under a master that was deleted meanwhile: it goes with its master,
            // with a stamp every replica derives alike.
            const Stamp derived{ incoming.stamp.ver + 1, parentReg->stamp.prio, parentReg->stamp.rid,
                                 parentReg->stamp.ctr };
            const std::optional<RowRegister> local = dst.row(table, pk);
            if (!local || compare(derived, local->stamp) > 0)
                dst.putRow(table, pk, RowRegister{ false, derived }, dst.applySeq);
            return false;
        }
    }

    const QHash<QString, CellRegister> srcCells = src.cells(table, pk);
    const QHash<QString, CellRegister> dstCells = dst.cells(table, pk);
    for (const QString &column : table.columns) {
        const int index = all.indexOf(column);
        const bool withheld = dst.guestMembers && dst.guestMembers->withholds(table.name, column, keyText(pk));
        const auto s = srcCells.constFind(column);
        const auto d = dstCells.constFind(column);
        const Stamp srcStamp = s == srcCells.cend() ? Stamp{} : s->stamp;
        if (d != dstCells.cend() && compare(d->stamp, srcStamp) > 0) {
            values[index] = d->value;
        } else if (s != srcCells.cend()) {
            dst.putCell(table, pk, column, withheld ? CellRegister{ s->stamp, QVariant() } : *s, dst.applySeq);
        }
        if (withheld)
            values[index] = QVariant();
    }
    QStringList columns;
    QStringList marks;
    for (int i = 0; i < all.size(); ++i) {
        columns << quoted(all.at(i));
        marks << u"?%1"_s.arg(i + 1);
    }
    Statement &insert = dst.statement(u"INSERT INTO main.%1 (%2) VALUES (%3)"_s.arg(
        quoted(table.name), columns.join(u", "_s), marks.join(u", "_s)));
    for (int i = 0; i < values.size(); ++i)
        insert.bind(i + 1, values.at(i));
    insert.run();
    if (incoming.stamp.ver > 0)
        dst.putRow(table, pk, incoming, dst.applySeq);
    return true;
}

void applyRow(Side &src, Side &dst, const TableDef &table, const QVariant &pk, const RowRegister &incoming,
              QSet<QString> &touched)
{
    const bool exists = dst.rowExists(table, pk);
    const std::optional<RowRegister> stored = dst.row(table, pk);
    const RowRegister local = stored ? *stored : RowRegister{ exists, Stamp{} };
    const int order = compare(incoming.stamp, local.stamp);
    const bool together = concurrent(incoming.stamp, local.stamp);
    // Two replicas gave the same integer key to different rows.
    const bool collision = table.kind == KeyKind::Integer && together && incoming.alive && local.alive
        && incoming.stamp.ver == 1 && exists;

    if (order > 0) {
        if (incoming.alive) {
            if (!exists) {
                if (materialize(src, dst, table, pk, incoming))
                    touched.insert(keyText(pk));
                return;
            }
            if (collision)
                dst.recordConflict(table, pk, QString(), u"key"_s, rowText(table, src.rowValues(table, pk)),
                                   rowText(table, dst.rowValues(table, pk)));
            dst.putRow(table, pk, incoming, dst.applySeq);
        } else {
            if (exists) {
                if (together && local.alive)
                    dst.recordConflict(table, pk, QString(), u"update"_s, tombstoneText(),
                                       rowText(table, dst.rowValues(table, pk)));
                deleteWithCascade(dst, table, pk, incoming.stamp);
                touched.insert(keyText(pk));
            }
            dst.putRow(table, pk, incoming, dst.applySeq);
        }
    } else if (order < 0 && together) {
        if (incoming.alive != local.alive)
            dst.recordConflict(table, pk, QString(), incoming.alive ? u"update"_s : u"delete"_s,
                               local.alive ? QVariant(rowText(table, dst.rowValues(table, pk))) : QVariant(tombstoneText()),
                               incoming.alive ? QVariant(rowText(table, src.rowValues(table, pk))) : QVariant(tombstoneText()));
        else if (collision)
            dst.recordConflict(table, pk, QString(), u"key"_s, rowText(table, dst.rowValues(table, pk)),
                               rowText(table, src.rowValues(table, pk)));
    }
}

void applyCell(Side &dst, const TableDef &table, const QVariant &pk, const QString &column,
               const CellRegister &incoming, QSet<QString> &touched)
{
    if (!table.columns.contains(column))
        return;
    std::optional<CellRegister> local = dst.cell(table, pk, column);
    // Most relayed stamps are already here: nothing more to look at.
    if (local && compare(incoming.stamp, local->stamp) <= 0 && !concurrent(incoming.stamp, local->stamp))
        return;
    // The cell as the row holds it now; no row, no value.
    Statement &current = dst.statement(u"SELECT %1 FROM main.%2 WHERE %3"_s.arg(quoted(column), quoted(table.name),
                                                                                  table.pkCondition()));
    current.bind(1, pk);
    const bool exists = current.step();
    if (!local)
        local = CellRegister{ Stamp{}, exists ? current.value(0) : QVariant() };
    const int order = compare(incoming.stamp, local->stamp);
    const bool together = concurrent(incoming.stamp, local->stamp) && !sameValue(incoming.value, local->value);
    if (order > 0) {
        if (together && exists)
            dst.recordConflict(table, pk, column, u"cell"_s, incoming.value, local->value);
        if (exists && !sameValue(incoming.value, current.value(0))) {
            dst.statement(u"UPDATE main.%1 SET %2 = ?2 WHERE %3"_s.arg(quoted(table.name), quoted(column), table.pkCondition()))
                .bind(1, pk)
                .bind(2, incoming.value)
                .run();
            touched.insert(keyText(pk));
        }
        dst.putCell(table, pk, column, incoming, dst.applySeq);
    } else if (order < 0 && together && exists) {
        dst.recordConflict(table, pk, column, u"cell"_s, local->value, incoming.value);
    }
}

} // namespace

namespace {

const QString incomingVsLocal = u"i.ver, i.prio, i.rid, i.ctr, r.ver, r.prio, r.rid, r.ctr"_s;

// Copies the rows that `query` yields (its first column a key that is never null) into
// the temporary table `into`, those that `keep` accepts when it is given. A statement
// takes many rows at a time: one statement run per row would cost about as much as the
// row itself. In the last, partly filled run the unused rows have a null key and are left out.
void copyRows(Statement &query, Side &dst, const QString &into, int columns,
              const std::function<bool(const QVariant &)> &keep)
{
    constexpr int Batch = 64;
    QStringList tuples;
    for (int row = 0; row < Batch; ++row) {
        QStringList marks;
        for (int column = 0; column < columns; ++column)
            marks << u"?%1"_s.arg(row * columns + column + 1);
        tuples << u"(%1)"_s.arg(marks.join(u", "_s));
    }
    Statement &insert = dst.statement(u"INSERT INTO temp.%1 SELECT * FROM (VALUES %2) WHERE column1 IS NOT NULL"_s.arg(
        into, tuples.join(u", "_s)));
    int filled = 0;
    auto flush = [&] {
        for (int row = filled; row < Batch; ++row)
            sqlite3_bind_null(insert.handle(), row * columns + 1);
        insert.run();
        insert.reset();
        filled = 0;
    };
    while (query.step()) {
        if (keep && !keep(query.value(0)))
            continue;
        for (int column = 0; column < columns; ++column)
            insert.bindValue(filled * columns + column + 1, query.rawValue(column));
        if (++filled == Batch)
            flush();
    }
    if (filled > 0)
        flush();
}

// src's stamps of one table with seq in (from, to] (tracked cells only; for a partial
// replica the rows it receives), copied into dst's temporary tables in_row and in_cell.
void receiveStamps(Side &src, Side &dst, const TableDef &table, qint64 from, qint64 to, const Membership *members)
{
    dst.db.exec(u"CREATE TEMP TABLE IF NOT EXISTS in_row (pk PRIMARY KEY, alive, ver, prio, rid, ctr) WITHOUT ROWID; "
                u"CREATE TEMP TABLE IF NOT EXISTS in_cell (pk, col, ver, prio, rid, ctr, val, PRIMARY KEY (pk, col)) "
                u"WITHOUT ROWID; "
                u"CREATE TEMP TABLE IF NOT EXISTS row_plan (pk PRIMARY KEY, plan, alive, ver, prio, rid, ctr) "
                u"WITHOUT ROWID; "
                u"CREATE TEMP TABLE IF NOT EXISTS cell_plan (col, pk, plan, ver, prio, rid, ctr, val, "
                u"PRIMARY KEY (col, pk)) WITHOUT ROWID; "
                u"DELETE FROM temp.in_row; DELETE FROM temp.in_cell"_s);
    const bool filtered = members && members->filtered(table.name);
    // A partial replica receives its filter's rows, and the rows outside it that it
    // still holds (kept for edits not yet sent): they stay current until they leave.
    QHash<QString, bool> held;
    auto wanted = [&](const QVariant &pk) {
        const QString key = keyText(pk);
        if (members->contains(table.name, key))
            return true;
        auto it = held.constFind(key);
        if (it == held.cend())
            it = held.insert(key, dst.rowExists(table, pk));
        return *it;
    };
    std::function<bool(const QVariant &)> keep = filtered ? wanted : std::function<bool(const QVariant &)>();
    if (dst.refused) {
        if (const auto it = dst.refused->constFind(table.name); it != dst.refused->cend() && !it->isEmpty()) {
            const QSet<QString> &refused = *it;
            keep = [&refused](const QVariant &pk) { return !refused.contains(keyText(pk)); };
        }
    }
    if (!keep && dst.readsPartner) {
        dst.statement(u"INSERT INTO temp.in_row SELECT pk, alive, ver, prio, rid, ctr FROM partner.repl_row "
                      u"WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3"_s)
            .bindText(1, table.name)
            .bindInt(2, from)
            .bindInt(3, to)
            .run();
        if (!table.columns.isEmpty())
            dst.statement(u"INSERT INTO temp.in_cell SELECT pk, col, ver, prio, rid, ctr, val FROM partner.repl_cell "
                          u"WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3 AND col IN (%1)"_s.arg(columnList(table)))
                .bindText(1, table.name)
                .bindInt(2, from)
                .bindInt(3, to)
                .run();
        return;
    }
    {
        Statement rows(src.db, u"SELECT pk, alive, ver, prio, rid, ctr FROM repl_row "
                               u"WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3"_s);
        rows.bindText(1, table.name).bindInt(2, from).bindInt(3, to);
        copyRows(rows, dst, u"in_row"_s, 6, keep);
    }
    if (table.columns.isEmpty())
        return;
    Statement cells(src.db, u"SELECT pk, col, ver, prio, rid, ctr, val FROM repl_cell "
                            u"WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3 AND col IN (%1)"_s.arg(columnList(table)));
    cells.bindText(1, table.name).bindInt(2, from).bindInt(3, to);
    copyRows(cells, dst, u"in_cell"_s, 7, keep);
    if (members && table.name == QLatin1String(SecretTable)) {
        for (const QString &key : std::as_const(members->m_withheld))
            dst.statement(u"UPDATE temp.in_cell SET val = NULL WHERE pk = ?1 AND col = ?2"_s)
                .bindText(1, key)
                .bindText(2, QString::fromLatin1(SecretColumn))
                .run();
    }
}

// Writes the stamps that won for all rows at once (`upsert`, with ?1 the table and ?2
// this sync's seq), and notes that the book now holds stamps of that seq.
void writeWinners(Side &dst, const TableDef &table, const QString &upsert)
{
    dst.statement(upsert).bindText(1, table.name).bindInt(2, dst.applySeq).run();
    if (sqlite3_changes(dst.db.handle()) > 0)
        dst.wroteApplied = true;
}

// The rows of in_row, sorted in one pass: where the incoming stamp wins and the row
// lives on both sides (an update), only the row's stamp changes, for all such rows at
// once (plan 1). New rows, deletes, concurrent versions and integer keys (which may
// collide) go row by row (plan 2); the rest needs nothing.
void applyRows(Side &src, Side &dst, const TableDef &table, QSet<QString> &touched)
{
    dst.db.exec(u"DELETE FROM temp.row_plan"_s);
    const QString wins = u"repl_cmp(%1) > 0"_s.arg(incomingVsLocal);
    dst.statement(u"INSERT INTO temp.row_plan (pk, plan, alive, ver, prio, rid, ctr) "
                  u"SELECT pk, plan, alive, ver, prio, rid, ctr FROM ("
                  u"SELECT i.*, CASE WHEN %1 AND i.alive AND ?2 AND EXISTS (SELECT 1 FROM main.%2 AS t WHERE %3) THEN 1 "
                  u"WHEN %1 OR (repl_cmp(%4) < 0 AND repl_concurrent(%4)) THEN 2 END AS plan "
                  u"FROM temp.in_row AS i LEFT JOIN repl_row AS r ON r.tbl = ?1 AND r.pk = i.pk) WHERE plan IS NOT NULL"_s
                      .arg(wins, quoted(table.name), table.pkMatch(u"t"_s, u"i.pk"_s), incomingVsLocal))
        .bindText(1, table.name)
        .bindInt(2, table.kind != KeyKind::Integer ? 1 : 0)
        .run();
    writeWinners(dst, table, u"INSERT INTO repl_row (tbl, pk, alive, ver, prio, rid, ctr, seq) "
                             u"SELECT ?1, pk, 1, ver, prio, rid, ctr, ?2 FROM temp.row_plan WHERE plan = 1"_s + rowUpsert());
    QList<std::pair<QVariant, RowRegister>> rest;
    {
        Statement &query = dst.statement(u"SELECT pk, alive, ver, prio, rid, ctr FROM temp.row_plan WHERE plan = 2"_s);
        while (query.step())
            rest.append({ query.value(0), RowRegister{ query.int64(1) != 0, readStamp(query, 2) } });
        query.reset();
    }
    for (const auto &[pk, incoming] : std::as_const(rest))
        applyRow(src, dst, table, pk, incoming, touched);
}

// The cells of in_cell, sorted in one pass: a cell whose incoming stamp wins over the
// local one without being concurrent with it cannot conflict; all such cells are
// written at once, a column at a time, where the value differs (plan 1). Concurrent
// versions go cell by cell (plan 2); the rest needs nothing. Returns how many rows
// changed.
int applyCells(Side &dst, const TableDef &table, QSet<QString> &touched)
{
    if (table.columns.isEmpty())
        return int(touched.size());
    dst.db.exec(u"DELETE FROM temp.cell_plan"_s);
    const QString name = quoted(table.name);
    dst.statement(u"INSERT INTO temp.cell_plan (col, pk, plan, ver, prio, rid, ctr, val) "
                  u"SELECT col, pk, plan, ver, prio, rid, ctr, val FROM ("
                  u"SELECT i.*, CASE WHEN NOT repl_concurrent(%1) THEN (CASE WHEN repl_cmp(%1) > 0 THEN 1 END) "
                  u"WHEN r.pk IS NOT NULL THEN 2 END AS plan "
                  u"FROM temp.in_cell AS i "
                  u"LEFT JOIN repl_cell AS r ON r.tbl = ?1 AND r.pk = i.pk AND r.col = i.col) WHERE plan IS NOT NULL"_s
                      .arg(incomingVsLocal))
        .bindText(1, table.name)
        .run();
    QStringList columns;
    {
        Statement &query = dst.statement(u"SELECT DISTINCT col FROM temp.cell_plan WHERE plan = 1"_s);
        while (query.step())
            columns << query.text(0);
        query.reset();
    }
    QList<std::tuple<QVariant, QString, CellRegister>> rest;
    {
        Statement &query = dst.statement(u"SELECT pk, col, ver, prio, rid, ctr, val FROM temp.cell_plan WHERE plan = 2"_s);
        while (query.step())
            rest.append({ query.value(0), query.text(1), CellRegister{ readStamp(query, 2), query.value(6) } });
        query.reset();
    }
    // A value is written only where it differs, in value or in type, from the stored one.
    // The rows the row pass changed (new, deleted) have no cell that wins here: their cells
    // came with them. So with one column and nothing to go cell by cell the rows written
    // add to those; otherwise the rows written are collected, as a row may be written twice.
    const bool countOnly = columns.size() == 1 && rest.isEmpty();
    int written = 0;
    const QString key = quoted(table.keyColumns.first());
    for (const QString &column : std::as_const(columns)) {
        const QString current = u"main.%1.%2"_s.arg(name, quoted(column));
        Statement &update = dst.statement(
            u"UPDATE main.%1 SET %2 = p.val FROM temp.cell_plan AS p "
            u"WHERE p.col = ?1 AND p.plan = 1 AND main.%1.%3 = p.pk "
            u"AND NOT (p.val IS %4 AND typeof(p.val) = typeof(%4))%5"_s.arg(name, quoted(column), key, current,
                                                                           countOnly ? QString() : u" RETURNING "_s + key));
        update.bindText(1, column);
        while (update.step())
            touched.insert(keyText(update.value(0)));
        update.reset();
        if (countOnly)
            written = sqlite3_changes(dst.db.handle());
    }
    writeWinners(dst, table, u"INSERT INTO repl_cell (tbl, pk, col, ver, prio, rid, ctr, seq, val) "
                             u"SELECT ?1, pk, col, ver, prio, rid, ctr, ?2, val FROM temp.cell_plan WHERE plan = 1"_s
                                 + cellUpsert());
    if (countOnly)
        return int(touched.size()) + written;
    for (const auto &[pk, column, incoming] : std::as_const(rest))
        applyCell(dst, table, pk, column, incoming, touched);
    return int(touched.size());
}

} // namespace

void apply(Side &src, Side &dst, qint64 from, qint64 to, const Membership *members)
{
    dst.guestMembers = members;
    for (const TableDef &table : dst.catalogue.tables()) {
        if (!src.catalogue.find(table.name))
            continue;
        receiveStamps(src, dst, table, from, to, members);
        QSet<QString> touched;
        applyRows(src, dst, table, touched);
        dst.rowsChanged += applyCells(dst, table, touched);
    }
}

void moveInAndEvict(Side &full, Side &partial, const Membership &members, qint64 fullReceived)
{
    partial.guestMembers = &members;
    auto keysOf = [](Side &side, const TableDef &table) {
        QHash<QString, QVariant> keys;
        Statement read(side.db, u"SELECT %1 FROM main.%2"_s.arg(table.pkExpression(), quoted(table.name)));
        while (read.step()) {
            const QVariant pk = read.value(0);
            keys.insert(keyText(pk), pk);
        }
        return keys;
    };

    // Rows of the filter that the partial replica lacks arrive whole, masters first.
    bool arrived = false;
    const QList<TableDef> &tables = partial.catalogue.tables();
    for (const TableDef &table : tables) {
        const TableDef *fullTable = full.catalogue.find(table.name);
        if (!fullTable)
            continue;
        const QHash<QString, QVariant> have = keysOf(partial, table);
        QHash<QString, QVariant> wanted;
        if (members.filtered(table.name)) {
            const QHash<QString, QVariant> all = keysOf(full, table);
            for (const QString &key : members.keys(table.name))
                if (all.contains(key))
                    wanted.insert(key, all.value(key));
        } else {
            wanted = keysOf(full, table);
        }
        QSet<QString> touched;
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            if (have.contains(it.key()))
                continue;
            const std::optional<RowRegister> fullReg = full.row(table, it.value());
            const std::optional<RowRegister> partialReg = partial.row(table, it.value());
            const RowRegister incoming = fullReg ? *fullReg : RowRegister{ true, Stamp{} };
            if (partialReg && compare(incoming.stamp, partialReg->stamp) <= 0)
                continue;
            if (materialize(full, partial, table, it.value(), incoming))
                touched.insert(it.key());
        }
        arrived = arrived || !touched.isEmpty();
        partial.rowsChanged += int(touched.size());
    }
    if (arrived) {
        QList<std::pair<QString, qint64>> checkpoints;
        {
            Statement read(partial.db, u"SELECT partner, recv_seq FROM repl_checkpoint WHERE partner <> ?1"_s);
            read.bindText(1, full.info.replicaGuid);
            while (read.step())
                checkpoints.append({ read.text(0), read.int64(1) });
        }
        for (const auto &[partner, received] : std::as_const(checkpoints))
            if (const qint64 fullHas = full.checkpoint(partner); fullHas < received)
                partial.setCheckpoint(partner, fullHas);
    }

    // Rows that left the filter leave the partial replica, details first, without a
    // tombstone; only once the full book holds every stamp of them.
    for (auto t = tables.crbegin(); t != tables.crend(); ++t) {
        const TableDef &table = *t;
        if (!members.filtered(table.name))
            continue;
        const QHash<QString, QVariant> have = keysOf(partial, table);
        for (auto it = have.cbegin(); it != have.cend(); ++it) {
            if (members.contains(table.name, it.key()))
                continue;
            // What this sync wrote came from the full book, which holds it.
            Statement &pending = partial.statement(
                u"SELECT 1 FROM repl_row WHERE tbl = ?1 AND pk = ?2 AND seq > ?3 AND seq <> ?4 "
                u"UNION ALL SELECT 1 FROM repl_cell WHERE tbl = ?1 AND pk = ?2 AND seq > ?3 AND seq <> ?4"_s);
            pending.bindText(1, table.name).bind(2, it.value()).bindInt(3, fullReceived).bindInt(4, partial.applySeq);
            if (pending.step())
                continue;
            partial.statement(u"DELETE FROM main.%1 WHERE %2"_s.arg(quoted(table.name), table.pkCondition()))
                .bind(1, it.value())
                .run();
            partial.statement(u"DELETE FROM repl_row WHERE tbl = ?1 AND pk = ?2"_s).bindText(1, table.name).bind(2, it.value()).run();
            partial.statement(u"DELETE FROM repl_cell WHERE tbl = ?1 AND pk = ?2"_s).bindText(1, table.name).bind(2, it.value()).run();
            ++partial.evicted;
        }
    }
    partial.guestMembers = nullptr;
}

namespace {

// The guest's row refused: listed as a conflict, and the full book's own version
// published over every stamp the guest holds for it (a version above the guest's, made
// here), so that the guest takes that version back. A row the full book does not hold
// goes as deleted.
void overrule(Side &guest, Side &full, const TableDef &table, const QVariant &pk)
{
    const QVariantList ours = full.rowValues(table, pk);
    const QVariantList theirs = guest.rowValues(table, pk);
    ++full.refusedRows;
    full.recordConflict(table, pk, QString(), u"guest"_s,
                        ours.isEmpty() ? QVariant(tombstoneText()) : QVariant(rowText(table, ours)),
                        theirs.isEmpty() ? QVariant(tombstoneText()) : QVariant(rowText(table, theirs)));
    // (A version made up at the very top of the range cannot be outranked; it stays below.)
    auto next = [&](qint64 above) {
        return Stamp{ std::min(above, std::numeric_limits<qint64>::max() - 1) + 1, full.info.priority,
                      full.info.replicaGuid, ++full.info.ctr };
    };
    const std::optional<RowRegister> theirRow = guest.row(table, pk);
    const std::optional<RowRegister> ourRow = full.row(table, pk);
    if (theirRow || ours.isEmpty()) {
        const qint64 above = std::max(theirRow ? theirRow->stamp.ver : 0, ourRow ? ourRow->stamp.ver : 0);
        full.putRow(table, pk, RowRegister{ !ours.isEmpty(), next(above) }, full.applySeq);
    }
    if (ours.isEmpty())
        return;
    const QStringList all = table.allColumns();
    const QHash<QString, CellRegister> theirCells = guest.cells(table, pk);
    const QHash<QString, CellRegister> ourCells = full.cells(table, pk);
    for (auto it = theirCells.cbegin(); it != theirCells.cend(); ++it) {
        if (!table.columns.contains(it.key()))
            continue;
        const auto our = ourCells.constFind(it.key());
        if (our != ourCells.cend() && compare(our->stamp, it->stamp) == 0)
            continue;
        const qint64 above = std::max(it->stamp.ver, our == ourCells.cend() ? 0 : our->stamp.ver);
        full.putCell(table, pk, it.key(), CellRegister{ next(above), ours.at(all.indexOf(it.key())) }, full.applySeq);
    }
}

// Whether a stamp the guest holds for the row would win over the full book's: only then
// does the guest change the row (stamps that came from the full book come back as they are).
bool beats(Side &guest, Side &full, const TableDef &table, const QVariant &pk)
{
    const std::optional<RowRegister> theirRow = guest.row(table, pk);
    if (theirRow) {
        const std::optional<RowRegister> ourRow = full.row(table, pk);
        if (compare(theirRow->stamp, ourRow ? ourRow->stamp : Stamp{}) > 0)
            return true;
    }
    const QHash<QString, CellRegister> theirCells = guest.cells(table, pk);
    const QHash<QString, CellRegister> ourCells = full.cells(table, pk);
    for (auto it = theirCells.cbegin(); it != theirCells.cend(); ++it) {
        const auto our = ourCells.constFind(it.key());
        if (compare(it->stamp, our == ourCells.cend() ? Stamp{} : our->stamp) > 0)
            return true;
    }
    return false;
}

} // namespace

bool applyFromGuest(Side &guest, Side &full, qint64 from, qint64 to, const GuestScope &scope)
{
    full.releaseStatements();
    const Membership before = computeMembership(full.db, full.catalogue, scope.filters, scope.departments);
    // The rows the guest sent in the tables it holds only in part, and whether the full
    // book holds each now.
    struct Sent
    {
        const TableDef *table;
        QVariant pk;
        QString key;
        bool existed;
    };
    QList<Sent> sent;
    for (const TableDef &table : full.catalogue.tables()) {
        if (!before.m_owned.contains(table.name) || !guest.catalogue.find(table.name))
            continue;
        Statement keys(guest.db, u"SELECT pk FROM repl_row WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3 "
                                 u"UNION SELECT pk FROM repl_cell WHERE tbl = ?1 AND seq > ?2 AND seq <= ?3"_s);
        keys.bindText(1, table.name).bindInt(2, from).bindInt(3, to);
        QList<QVariant> pks;
        while (keys.step())
            pks << keys.value(0);
        for (const QVariant &pk : std::as_const(pks))
            if (beats(guest, full, table, pk))
                sent.append(Sent{ &table, pk, keyText(pk), full.rowExists(table, pk) });
    }

    // Applied as sent, then looked at as the full book then holds it: a row the guest did
    // not own, or would not own once changed, is refused, and all is applied again
    // without it (refusing one row can change what another row belongs to).
    QHash<QString, QSet<QString>> refused;
    const int rowsChanged = full.rowsChanged;
    const int conflicts = full.conflicts;
    const bool wroteApplied = full.wroteApplied;
    for (;;) {
        full.releaseStatements();
        full.db.exec(u"SAVEPOINT guest"_s);
        full.refused = &refused;
        try {
            apply(guest, full, from, to, nullptr);
        } catch (...) {
            full.refused = nullptr;
            throw;
        }
        full.refused = nullptr;
        if (sent.isEmpty()) {
            full.db.exec(u"RELEASE guest"_s);
            break;
        }
        full.releaseStatements();
        const Membership after = computeMembership(full.db, full.catalogue, scope.filters, scope.departments);
        bool more = false;
        for (const Sent &row : std::as_const(sent)) {
            const QString &name = row.table->name;
            if (refused.value(name).contains(row.key))
                continue;
            if ((row.existed && !before.owns(name, row.key))
                || (full.rowExists(*row.table, row.pk) && !after.owns(name, row.key))) {
                refused[name].insert(row.key);
                more = true;
            }
        }
        full.releaseStatements();
        if (!more) {
            full.db.exec(u"RELEASE guest"_s);
            break;
        }
        full.db.exec(u"ROLLBACK TO guest; RELEASE guest"_s);
        full.rowsChanged = rowsChanged;
        full.conflicts = conflicts;
        full.wroteApplied = wroteApplied;
    }
    if (refused.isEmpty())
        return false;
    for (const Sent &row : std::as_const(sent))
        if (refused.value(row.table->name).contains(row.key))
            overrule(guest, full, *row.table, row.pk);
    return true;
}

} // namespace Replication::Engine
