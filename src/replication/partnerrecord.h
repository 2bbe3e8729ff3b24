#pragma once

#include "replication.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Replication {

class SqliteConnection;

// What a full book knows of another replica of its set: whether it is a full replica
// (a peer) or a partial one (a guest), and what a partial one was given when it was
// made: its filters and units. A full book keeps these records in repl_partner, its
// own table, and decides every sync from them, never from what the other file says of
// itself. Records are made when a replica is made and shared between full books when
// they synchronise; a partial replica holds none.
struct PartnerRecord
{
    QString replicaGuid;
    bool partial = false;
    QList<Filter> filters;
    QStringList departments;
    QString unit;
    bool adopted = false; // taken from the replica itself once (one made before records were kept)
};

namespace PartnerRecords {

// The record of `replicaGuid` in the book, if it has one.
std::optional<PartnerRecord> find(const SqliteConnection &db, const QString &replicaGuid);
// Adds the record unless the book has one for that replica already; inside the caller's
// write transaction.
void add(const SqliteConnection &db, const PartnerRecord &record);
// Every record of `from` that `to` lacks; inside the caller's write transaction of `to`.
void addAll(const SqliteConnection &from, const SqliteConnection &to);
// A replica that took a new GUID (it went back to an older state) keeps its record.
void renew(const SqliteConnection &db, const QString &oldGuid, const QString &newGuid);
// Removes every record (a partial replica keeps none).
void clear(const SqliteConnection &db);

} // namespace PartnerRecords

} // namespace Replication
