#pragma once

#include "catalogue.h"
#include "replication.h"
#include "sqliteconnection.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

// The inside of the replication service; replication.h is its interface.
namespace Replication::Engine {

// A version stamp of a cell or of a row's existence. The greater stamp wins:
// more published versions first, then the higher priority, then the lower
// replica GUID, then the origin's counter. Keeping the maximum of a total
// order makes every order of syncs end in the same state.
struct Stamp
{
    qint64 ver = 0;
    qint64 prio = 0;
    QString rid;
    qint64 ctr = 0;
};
int compare(const Stamp &a, const Stamp &b);
// Two versions made without seeing each other.
bool concurrent(const Stamp &a, const Stamp &b);

struct RowRegister
{
    bool alive = false;
    Stamp stamp;
};

struct CellRegister
{
    Stamp stamp;
    QVariant value;
};

struct Info
{
    QString setGuid;
    QString replicaGuid;
    bool designMaster = false;
    int priority = 0;
    bool partial = false;
    int schemaVersion = 0;
    qint64 ctr = 0;
    qint64 seq = 0;
    QString description;
    QStringList departments;
};

// One book in a sync: its connection, tables, state and prepared statements.
class Side
{
public:
    Side(const QString &path, int busyTimeoutMs);

    SqliteConnection db;
    Catalogue catalogue;
    Info info;
    qint64 applySeq = 0; // the seq of everything this sync writes into the book
    int rowsChanged = 0;
    int conflicts = 0;
    int evicted = 0;
    bool wroteApplied = false; // some stamp carries applySeq: the book's seq must reach it
    // The partner book is attached read-only as schema "partner", and what this connection
    // reads there is what the source of apply() holds: its stamps are copied in SQL.
    bool readsPartner = false;

    void loadState();
    void saveCounters();
    Statement &statement(const QString &sql);
    // Ends every cached statement's read, so that a commit leaves nothing locked.
    void releaseStatements();

    bool rowExists(const TableDef &table, const QVariant &pk);
    std::optional<RowRegister> row(const TableDef &table, const QVariant &pk);
    void putRow(const TableDef &table, const QVariant &pk, const RowRegister &reg, qint64 seq);
    std::optional<CellRegister> cell(const TableDef &table, const QVariant &pk, const QString &column);
    QHash<QString, CellRegister> cells(const TableDef &table, const QVariant &pk);
    void putCell(const TableDef &table, const QVariant &pk, const QString &column,
                 const CellRegister &reg, qint64 seq);
    // The stored columns of a row (allColumns order); empty when the row is missing.
    QVariantList rowValues(const TableDef &table, const QVariant &pk);
    qint64 checkpoint(const QString &partner);
    void setCheckpoint(const QString &partner, qint64 seq);
    void setApplying(bool on);
    void recordConflict(const TableDef &table, const QVariant &pk, const QString &column,
                        const QString &kind, const QVariant &winner, const QVariant &loser);

private:
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};

QString keyText(const QVariant &pk);
QString newGuid();
// Throws the Chinese refusal when the file is not a book of this program.
void requireBook(const SqliteConnection &db);
bool isReplicable(const SqliteConnection &db);
Info readInfo(const SqliteConnection &db);

// Turns the recorded changes of the book into published stamps (renumbering new rows
// of integer-keyed tables first when asked). Runs inside the caller's write transaction.
void stamp(Side &side, bool randomizeKeys);

// Which rows of the full book belong to a partial replica with these filters.
class Membership
{
public:
    bool filtered(const QString &table) const { return m_keys.contains(table); }
    bool contains(const QString &table, const QString &key) const
    {
        const auto it = m_keys.constFind(table);
        return it == m_keys.cend() || it->contains(key);
    }
    const QSet<QString> &keys(const QString &table) const { return *m_keys.constFind(table); }
    QHash<QString, QSet<QString>> m_keys;
};
Membership computeMembership(const SqliteConnection &db, const Catalogue &catalogue,
                             const QList<Filter> &filters, const QStringList &departments);

// A new partial replica: the rows outside the filters leave the copy of the full book,
// masters first (a type 2 filter then sees its master's remaining rows), with their stamps.
void keepOnlyMembers(Side &side, const QList<Filter> &filters, const QStringList &departments);

// Applies src's stamps with seq in (from, to] to dst. When dst is a partial replica,
// `members` (computed on src) restricts what goes and rows entering the filter arrive whole.
void apply(Side &src, Side &dst, qint64 from, qint64 to, const Membership *members);
// Partial replica `partial` after a sync with `full`: rows of the filter that it lacks
// arrive whole; rows that left the filter go, once `full` holds all their stamps
// (`fullReceived`: what full has received from partial).
// Rows that arrive whole come as `full` holds them, which may lack stamps that the
// partial replica has received from another book before; the partial replica's
// checkpoint of every other book then falls back to what `full` has received from
// it, so that the next sync with that book sends such stamps again.
void moveInAndEvict(Side &full, Side &partial, const Membership &members, qint64 fullReceived);

} // namespace Replication::Engine
