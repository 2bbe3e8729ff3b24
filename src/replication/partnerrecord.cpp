/*
 * Keeps partner records in the book's repl_partner table, one row per replica GUID. Filters and
 * departments are stored as compact JSON text, and booleans as 0 or 1. find and addAll do nothing
 * when the table is absent, while add creates it on first write. add never overwrites an existing
 * row, so addAll and renew only fill in records that are missing.
 */
#include "partnerrecord.h"

#include "sqliteconnection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace Replication::PartnerRecords {

namespace {

// Books made replicable before records were kept get the table when they first need it.
void ensureTable(const SqliteConnection &db)
{
    // replica_guid is the primary key, which is what lets add ignore a second record for the same
    // replica.
    db.exec(u"CREATE TABLE IF NOT EXISTS repl_partner (replica_guid TEXT PRIMARY KEY, partial INTEGER NOT NULL, "
            u"filters TEXT NOT NULL, departments TEXT NOT NULL, unit TEXT, adopted INTEGER NOT NULL, "
            u"made_at TEXT NOT NULL)"_s);
}

// Each filter becomes an object with table, type and text keys; filtersFromJson reads the same
// keys back.
QString filtersJson(const QList<Filter> &filters)
{
    QJsonArray array;
    for (const Filter &filter : filters)
        array.append(QJsonObject{ { u"table"_s, filter.table }, { u"type"_s, filter.type }, { u"text"_s, filter.text } });
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array yields no filters; a missing key gives an empty string or 0.
QList<Filter> filtersFromJson(const QString &text)
{
    QList<Filter> filters;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject object = value.toObject();
        filters << Filter{ object.value(u"table"_s).toString(), object.value(u"type"_s).toInt(),
                           object.value(u"text"_s).toString() };
    }
    return filters;
}

} // namespace

std::optional<PartnerRecord> find(const SqliteConnection &db, const QString &replicaGuid)
{
    // Checked first, so reading a book without records neither fails nor creates the table.
    if (!db.hasTable(u"repl_partner"_s))
        return std::nullopt;
    Statement query(db, u"SELECT partial, filters, departments, unit, adopted FROM repl_partner "
                        u"WHERE replica_guid = ?1"_s);
    query.bindText(1, replicaGuid);
    if (!query.step())
        return std::nullopt;
    PartnerRecord record;
    record.replicaGuid = replicaGuid;
    record.partial = query.int64(0) != 0;
    record.filters = filtersFromJson(query.text(1));
    // Departments are stored as a JSON array of strings; an entry that is not a string reads back
    // as an empty string.
    for (const QJsonValue &value : QJsonDocument::fromJson(query.text(2).toUtf8()).array())
        record.departments << value.toString();
    record.unit = query.text(3);
    record.adopted = query.int64(4) != 0;
    return record;
}

// INSERT OR IGNORE: when the GUID already has a row, that row and its made_at stay as they are.
void add(const SqliteConnection &db, const PartnerRecord &record)
{
    ensureTable(db);
    Statement insert(db, u"INSERT OR IGNORE INTO repl_partner (replica_guid, partial, filters, departments, unit, "
                         u"adopted, made_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"_s);
    // An empty unit is written as NULL; made_at is the local time in yyyy-MM-dd HH:mm:ss form.
    insert.bindText(1, record.replicaGuid)
        .bindInt(2, record.partial ? 1 : 0)
        .bindText(3, filtersJson(record.filters))
        .bindText(4, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(record.departments))
                                           .toJson(QJsonDocument::Compact)))
        .bind(5, record.unit.isEmpty() ? QVariant() : QVariant(record.unit))
        .bindInt(6, record.adopted ? 1 : 0)
        .bindText(7, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
        .run();
}

// Lists all GUIDs before reading any record, then reads each one with find and passes it to add,
// which keeps any record `to` already holds.
void addAll(const SqliteConnection &from, const SqliteConnection &to)
{
    if (!from.hasTable(u"repl_partner"_s))
        return;
    Statement query(from, u"SELECT replica_guid FROM repl_partner"_s);
    QStringList guids;
    while (query.step())
        guids << query.text(0);
    for (const QString &guid : std::as_const(guids))
        if (const std::optional<PartnerRecord> record = find(from, guid))
            add(to, *record);
}

// Copies the old record under the new GUID while the old row stays; nothing changes when oldGuid
// has no record or newGuid already has one.
void renew(const SqliteConnection &db, const QString &oldGuid, const QString &newGuid)
{
    if (std::optional<PartnerRecord> record = find(db, oldGuid)) {
        record->replicaGuid = newGuid;
        add(db, *record);
    }
}

void clear(const SqliteConnection &db)
{
    // Drops the table itself; a later add recreates it empty.
    db.exec(u"DROP TABLE IF EXISTS repl_partner"_s);
}

} // namespace Replication::PartnerRecords
