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

class Membership;

// One book in a sync: its connection, tables, state and prepared statements.
class Side
{
public:
    // With `create` an empty file is made (a replica about to be built in it).
    Side(const QString &path, int busyTimeoutMs, bool create = false);

    SqliteConnection db;
    Catalogue catalogue;
    Info info;
    qint64 applySeq = 0; // the seq of everything this sync writes into the book
    int rowsChanged = 0;
    int conflicts = 0;
    int evicted = 0;
    int refusedRows = 0; // rows of a partial replica refused here
    bool wroteApplied = false; // some stamp carries applySeq: the book's seq must reach it
    // The partner book is attached read-only as schema "partner", and what this connection
    // reads there is what the source of apply() holds: its stamps are copied in SQL.
    bool readsPartner = false;
    // This book is a partial replica receiving: who its members are (and which cells it
    // does not get).
    const Membership *guestMembers = nullptr;
    // This book receives from a partial replica: the rows it refuses, by table and key.
    const QHash<QString, QSet<QString>> *refused = nullptr;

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

// Which rows of the full book belong to a partial replica with these filters: the rows
// its filters select (which it owns and may change), and every row those refer to,
// however far up (which it holds as read-only references, so that it is whole).
class Membership
{
public:
    bool filtered(const QString &table) const { return m_keys.contains(table); }
    bool contains(const QString &table, const QString &key) const
    {
        const auto it = m_keys.constFind(table);
        return it == m_keys.cend() || it->contains(key);
    }
    // Whether the partial replica may change the row: its filter selects it (tables without
    // a filter come whole and are its own), and a user row is one of its units' users.
    bool owns(const QString &table, const QString &key) const
    {
        const auto it = m_owned.constFind(table);
        return it == m_owned.cend() || it->contains(key);
    }
    // Whether the cell travels to the partial replica: a user's password hash only for
    // the replica's own users.
    bool withholds(const QString &table, const QString &column, const QString &key) const;
    const QSet<QString> &keys(const QString &table) const { return *m_keys.constFind(table); }
    QHash<QString, QSet<QString>> m_keys;
    QHash<QString, QSet<QString>> m_owned;
    QSet<QString> m_withheld; // users whose password hash stays at head office
};
Membership computeMembership(const SqliteConnection &db, const Catalogue &catalogue,
                             const QList<Filter> &filters, const QStringList &departments);

// The table and column of the users' password hashes, which a partial replica holds only
// for its own users (those of its units); other users' rows arrive without it.
extern const char *const SecretTable;
extern const char *const SecretColumn;

// A new partial replica, built on the connection `office` to an empty file inside its write
// transaction, with the full book attached as "book" (whose `catalogue` it is): the book's
// schema, the tables without a filter whole, the filtered tables' members (rows their
// filters select and every row those refer to), the stamps of the rows it holds. Other
// users' password hashes are withheld, in the row and in its stamp.
void fillOfficeDatabase(const SqliteConnection &office, const Catalogue &catalogue, const QList<Filter> &filters,
                        const QStringList &departments);

// What a full book gave a partial replica when it made it (its record, never the partial
// replica's own tables): its filters and units.
struct GuestScope
{
    QList<Filter> filters;
    QStringList departments;
};

// Applies the stamps of the partial replica `guest` with seq in (from, to] to the full book
// `full`, refusing every row outside `scope`: one that the guest does not own as the full
// book holds it, or would not own once changed. A refused row is listed as a conflict and
// the full book publishes its own version of it over the guest's, so that the guest takes
// it back. Returns whether it did so.
bool applyFromGuest(Side &guest, Side &full, qint64 from, qint64 to, const GuestScope &scope);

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
