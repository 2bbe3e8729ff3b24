#pragma once

#include "replicationerror.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The replication service: books that exchange changes. A book is made
// replicable once (it stays an ordinary book for the program); full replicas
// and partial replicas (office databases restricted by the filters of
// USysFilters) are made from it; any two books of one replica set that are not
// both partial are synchronised in one of three modes.
//
// Every function works on book files through connections of its own, so the
// program may keep the book open meanwhile (it must not be inside a write
// transaction). Failures throw ReplicationError (or DatabaseError from the
// engine) with a Chinese message; a refused call changes no file.
namespace Replication {

enum class ReplicaType { NotReplicable = 0, DesignMaster = 1, Full = 2, Partial = 3 };

// Which way changes travel, seen from the open book.
enum class SyncMode {
    Import, // the target's changes come into the book
    Export, // the book's changes go to the target
    Both,
};

// A table's replica filter: type 1 a condition on the table's own rows, type 2
// rows that follow a filtered master (a condition naming the master table,
// which then means the master's rows in the replica). The marker
// "<CurrentDepartments>" (any letter case) stands for the replica's units.
struct Filter
{
    QString table;
    int type = 1;
    QString text;
};

struct ReplicaOptions
{
    QString description;
    // -1: 90 % of the creating book's priority.
    int priority = -1;
    bool partial = false;
    // Partial replicas: the filters (tables without one are copied whole) and the units
    // the marker stands for.
    QList<Filter> filters;
    QStringList departments;
    // Partial replicas: written into the new book's settings ("System", "Common",
    // "DepartmentID"), so that the new book's own department is this unit.
    QString ownDepartment;
    // An existing target is replaced only when true (the user was asked);
    // otherwise it is refused and stays as it was.
    bool replace = false;
};

// The steps of a sync, and of making a replica, for progress and for the crash tests.
enum class SyncStep {
    Validated,
    Locked,
    Stamped,
    StampsCommitted,
    Relocked,
    AppliedToFirst,
    AppliedToSecond,
    CommittedFirst,
    CommittedSecond,
    // Making a replica: its rows written under the temporary name, not yet committed;
    // then committed, not yet moved into place.
    ReplicaWritten,
    ReplicaCommitted,
};

struct SyncOptions
{
    int busyTimeoutMs = 3000;
    // New rows of integer-keyed tables (products, dictionary entries) get random keys when
    // first published, so that replicas cannot hand out the same key. Tests turn it off to
    // force a collision.
    bool randomizeNewKeys = true;
    // No statement of a sync, nor of making a replica while the source is locked, runs
    // longer: past it the work stops and every book is left as it was (so a trigger added
    // to a partner file cannot hold a book locked).
    int statementTimeLimitMs = 120000;
    std::function<void(SyncStep)> onStep;
};

struct SyncResult
{
    int rowsIn = 0;  // rows of the open book changed by the target's changes
    int rowsOut = 0; // rows of the target changed by the book's changes
    int conflicts = 0;
    int evicted = 0; // rows that left a partial replica's filter
    int refused = 0; // rows a partial replica sent beyond its scope (listed as conflicts at the full book)
};

struct Conflict
{
    qint64 id = 0;
    QDateTime at;
    QString table;
    QString tableTitle;
    QString key;
    QString column;   // empty for a whole row (update against delete, colliding keys)
    QString winner;   // the value kept
    QString loser;    // the value that lost
    QString kind;     // "cell", "delete", "update", "key", "guest" (a row a partial replica sent beyond its scope)
};

struct ReplicaInfo
{
    ReplicaType type = ReplicaType::NotReplicable;
    QString setGuid;
    QString replicaGuid;
    int priority = 0;
    QString description;
    QStringList departments;
};

// What kind of replica the file is; NotReplicable for a plain book. Throws when the
// file cannot be read as a book.
ReplicaInfo replicaInfo(const QString &path);

// Makes the book replicable, once and for good: hidden tables for change stamps, a
// hidden row GUID in detail tables without a key, triggers that record every writer's
// changes. The book becomes the design master of a new replica set, priority 100. Does
// nothing when the book is replicable already. One transaction.
void makeReplicable(const QString &path, const SyncOptions &options = {});

// Makes `target` a replica of `source` (making the source replicable first). The file is
// written under a temporary name and moved into place at the end; on failure an older file
// of that name stays as it was. Refuses the source itself or its side files, any book this
// process has open, an existing target unless `replica.replace`, and a target another program
// has open. Temporaries that an earlier, killed run left for the same target are removed.
void createReplica(const QString &source, const QString &target, const ReplicaOptions &replica,
                   const SyncOptions &options = {});

// Synchronises the open book `book` with `target`. Refuses (changing neither file) a file
// that is not a book or not a replica of the same set, the book itself, two partial
// replicas, a replica that a full book of the two has no record of, and a file another
// program is writing ("账套正被使用…"). A full book treats the other as its record says:
// a full replica as a peer, a partial one as a guest that receives and may change only
// the rows of its recorded filters and units; rows it sends beyond them are refused and
// listed as conflicts.
SyncResult synchronize(const QString &book, const QString &target, SyncMode mode,
                       const SyncOptions &options = {});

// The conflicts recorded in the book, newest first.
QList<Conflict> conflicts(const QString &book);

// `unit` and every unit below it in the book's Departments, depth first, each once.
QStringList departmentScope(const QString &book, const QString &unit);

// The book's replica filters: USysFilters joined with USysTables, in table order.
QList<Filter> storedFilters(const QString &book);


} // namespace Replication
