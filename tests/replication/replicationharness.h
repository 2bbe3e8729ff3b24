#pragma once

#include "replication.h"
#include "sqliteconnection.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Books for the replication tests and the convergence run: a copy of the model
// book with a small organisation (head office, two offices), hospitals with their
// details, linkmans, products; random edits as the program or the shell would make
// them; and logical fingerprints of a book's data and stamps.
namespace ReplicationHarness {

inline const QString HeadOffice = QStringLiteral("{56876C91-041F-11D4-8DC9-FB823E97A00A}");
inline const QString OfficeNorth = QStringLiteral("{11111111-0000-0000-0000-000000000001}");
inline const QString OfficeNorthSales = QStringLiteral("{11111111-0000-0000-0000-000000000002}");
inline const QString OfficeSouth = QStringLiteral("{22222222-0000-0000-0000-000000000001}");

// A connection as a writer of the book has it: foreign keys on, so deletes cascade.
class Writer
{
public:
    explicit Writer(const QString &path);
    void exec(const QString &sql, const QVariantList &values = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    QStringList column(const QString &sql, const QVariantList &values = {}) const;
    const Replication::SqliteConnection &db() const { return m_db; }

private:
    Replication::SqliteConnection m_db;
};

// Copies the model book to `path` and fills it with the small organisation.
void makeSampleBook(const QString &modelBook, const QString &path);
// The hospital with number n (1..12) of the sample book; 1-4 head office, 5-8 north
// (5, 6 in its sales department), 9-12 south.
QString hospitalId(int n);
QString linkmanId(int n);

// Data of every replicated table in key order, as text; `members` restricts it to the
// rows a partial replica with these filters should hold (computed on this book).
QString dataFingerprint(const QString &path, const QList<Replication::Filter> *filters = nullptr,
                        const QStringList &departments = {});
// Data and every stamp.
QString fullFingerprint(const QString &path);
// Empty when the book's metadata is sound: no pending changes, every row that exists
// alive or unstamped, no live register for a missing row. Otherwise what is wrong.
QString checkInvariants(const QString &path);
// The partial replica's filters and units, as stored in it.
QList<Replication::Filter> partialFilters(const QString &path, QStringList *departments);
// The filters and units the full book `full` recorded for the partial replica `office`
// when it made it (office is the replica's GUID).
QList<Replication::Filter> recordedFilters(const QString &full, const QString &office, QStringList *departments);
// The rows of a full book as a partial replica's scope divides them: what it owned and
// what existed when first looked at.
struct ScopeState
{
    QHash<QString, QSet<QString>> owned;
    QHash<QString, QSet<QString>> existing;
};
// The data of the full book's rows outside what a partial replica with these filters and
// units owns: `state` is filled by the first call; later calls leave out the rows owned
// then and the new rows owned now, so that any change outside the scope shows.
QString outsideFingerprint(const QString &path, const QList<Replication::Filter> &filters,
                           const QStringList &departments, ScopeState *state);

// Edits an office database as an attacker with the sqlite3 shell would: widens its
// filters or units, claims to be a full replica, deletes or overwrites another office's
// rows by key, moves its own rows out. `foreign` are keys of rows outside the office.
void tamper(const QString &office, const QStringList &foreign, QRandomGenerator &random);

// Publishes the book's recorded changes as a sync would first do.
void publish(const QString &path);

// One random edit on the book, as a user of some replica would make it.
void randomEdit(const QString &path, QRandomGenerator &random);

// The convergence run: a design master, two office databases and three full replicas
// made from `modelBook` in `folder`; `rounds` random edits and syncs (random pairs,
// random modes) chosen by `seed`, the invariants checked after every sync; the second
// office's file is tampered with now and then, and no sync with it may change a full
// book outside that office's recorded scope; then a final round through the master.
// Returns what went wrong, naming the seed, or an empty text when the full replicas are
// identical (data and stamps) and each office database equals the master's filter of it.
QString runConvergence(const QString &modelBook, const QString &folder, quint32 seed, int rounds);

} // namespace ReplicationHarness
