/*
 * Builds the books the replication tests use, changes them, and judges them. makeSampleBook copies
 * a model book and fills it with a small organisation through a Writer, the connection type used
 * for every direct edit here, with foreign keys on. randomEdit and tamper change a book the way a
 * user or a hand-edited office file would, and publish stamps a book's recorded changes.
 * dataFingerprint, fullFingerprint and outsideFingerprint turn a book's rows, optionally cut to a
 * partial replica's membership, into SHA-1 hex text that can be compared across books, and
 * checkInvariants reports broken replication metadata. runConvergence ties these together in one
 * seeded run over a master, two office databases and three full replicas.
 */
#include "replicationharness.h"

#include "catalogue.h"
#include "engine.h"
#include "partnerrecord.h"

#include "book/errors.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace Replication;

namespace ReplicationHarness {

Writer::Writer(const QString &path)
    : m_db(path, 5000)
{
    // SQLite keeps foreign_keys per connection and off by default, so each Writer switches it on;
    // without it the cascades to detail rows that the tests and randomEdit expect would not
    // happen, and deletes the book should refuse would pass.
    m_db.exec(u"PRAGMA foreign_keys = ON"_s);
}

// Values are bound in order to ?1, ?2 and on, since SQLite numbers parameters from 1; a statement
// may use one number several times, as makeSampleBook's ?1 and ?4 are, with one value per number.
// The statement runs once and any rows it yields are dropped.
void Writer::exec(const QString &sql, const QVariantList &values) const
{
    Statement statement(m_db, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    statement.run();
}

QVariant Writer::scalar(const QString &sql, const QVariantList &values) const
{
    // Passes straight to the connection; tamper, randomEdit and the tests treat an invalid
    // QVariant as no row found.
    return m_db.scalar(sql, values);
}

QStringList Writer::column(const QString &sql, const QVariantList &values) const
{
    // Binding follows the same 1-based rule as exec; every row is stepped and only its first
    // column kept as text, so further columns of the query are ignored.
    Statement statement(m_db, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    QStringList result;
    while (statement.step())
        result << statement.text(0);
    return result;
}

QString hospitalId(int n)
{
    // The number fills the last GUID group, zero-padded to 12 digits: n = 7 gives
    // {AAAAAAAA-0000-0000-0000-000000000007}. linkmanId below has its own first group, so linkman
    // n and hospital n never share a key.
    return u"{AAAAAAAA-0000-0000-0000-%1}"_s.arg(n, 12, 10, QLatin1Char('0'));
}

QString linkmanId(int n)
{
    return u"{BBBBBBBB-0000-0000-0000-%1}"_s.arg(n, 12, 10, QLatin1Char('0'));
}

void makeSampleBook(const QString &modelBook, const QString &path)
{
    // QFile::copy does not overwrite an existing file, so an earlier book at the path is removed
    // first; a failed copy throws before anything is written.
    QFile::remove(path);
    if (!QFile::copy(modelBook, path))
        throw ZavoraError(u"cannot copy the model book to "_s + path);
    // The copy keeps the model file's permissions, which may be read-only; owner read and write
    // are set so the Writer below can change it.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Writer book(path);
    // All sample rows go in under one transaction, so a half-filled book is never committed.
    book.exec(u"BEGIN"_s);
    // Three units: the north office, its sales department whose OfficeID (?1) is the north office,
    // and the south office; both offices have head office (?4) as their OfficeID.
    book.exec(u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES "
              u"(?1, '北方办事处', 'O', ?4), (?2, '北方销售部', 'D', ?1), (?3, '南方办事处', 'O', ?4)"_s,
              { OfficeNorth, OfficeNorthSales, OfficeSouth, HeadOffice });
    // Products 1 to 4 with codes P1 to P4 and price p × 10000, so product 3 costs 30000.
    for (int p = 1; p <= 4; ++p)
        book.exec(u"INSERT INTO Products (ProductID, Code, Name, Price) VALUES (?1, ?2, ?3, ?4)"_s,
                  { p, u"P%1"_s.arg(p), u"产品%1"_s.arg(p), p * 10000 });
    for (int h = 1; h <= 12; ++h) {
        // Hospitals 1-4 belong to head office, 5-6 to north sales, 7-8 to the north office itself
        // and 9-12 to the south office; each hospital's linkman takes the same unit.
        const QString unit = h <= 4 ? HeadOffice : h <= 6 ? OfficeNorthSales : h <= 8 ? OfficeNorth : OfficeSouth;
        book.exec(u"INSERT INTO Hospitals (HospitalID, Code, Name, BedNum, DepartmentID) VALUES (?1, ?2, ?3, ?4, ?5)"_s,
                  { hospitalId(h), u"H%1"_s.arg(h), u"医院%1"_s.arg(h), h * 100, unit });
        // Each hospital uses one product, 1 + h % 4: hospital 4 uses product 1, hospital 5 product
        // 2, hospital 12 product 1.
        book.exec(u"INSERT INTO HospitalProducts (HospitalID, ProductID) VALUES (?1, ?2)"_s, { hospitalId(h), 1 + h % 4 });
        // One competitive product, one linkman and one family row per hospital, twelve of each, so
        // the counts per unit in the tests can be worked out from the hospital numbers.
        book.exec(u"INSERT INTO HspCompetitiveProducts (HospitalID, Product, CompCorp) VALUES (?1, ?2, '对手')"_s,
                  { hospitalId(h), u"竞品%1"_s.arg(h) });
        book.exec(u"INSERT INTO Linkmans (LinkmanID, Name, HospitalID, DepartmentID) VALUES (?1, ?2, ?3, ?4)"_s,
                  { linkmanId(h), u"医生%1"_s.arg(h), hospitalId(h), unit });
        book.exec(u"INSERT INTO LinkmanFamily (LinkmanID, Family) VALUES (?1, '家人')"_s, { linkmanId(h) });
    }
    book.exec(u"COMMIT"_s);
}

namespace {

// Renders one cell for a fingerprint: NULL as ∅, a blob as hex, anything else as its text followed
// by its QMetaType id, so integer 1 and text '1' give different fingerprints.
QString cellText(const Statement &statement, int column)
{
    const QVariant value = statement.value(column);
    if (value.isNull())
        return u"∅"_s;
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString() + u':' + QString::number(value.typeId());
}

// `withheld`: rows whose password hash a partial replica does not get.
QString tableData(const SqliteConnection &db, const TableDef &table, const QSet<QString> *keys,
                  const Engine::Membership *members = nullptr, bool outside = false)
{
    QStringList columns;
    for (const QString &column : table.allColumns())
        columns << quoted(column);
    // The key expression comes first and the columns after it; ORDER BY 1 sorts by key, so two
    // books holding the same rows in a different physical order give the same text.
    Statement query(db, u"SELECT DISTINCT %1, %2 FROM main.%3 ORDER BY 1"_s.arg(
                            table.pkExpression(), columns.join(u", "_s), quoted(table.name)));
    const QStringList all = table.allColumns();
    QString text;
    while (query.step()) {
        // keyText renders the key the way the membership sets hold it, so the lookups below
        // compare like with like.
        const QString key = Engine::keyText(query.value(0));
        // With outside false, rows whose key is missing from keys are skipped and members kept;
        // with outside true, rows whose key is in keys are skipped. A null keys keeps every row.
        if (keys && keys->contains(key) == outside)
            continue;
        text += cellText(query, 0) + u'|';
        // Query column i is all[i - 1], since column 0 is the key; a cell the membership withholds
        // prints as ∅, the same text the NULL a partial replica holds there gives.
        for (int i = 1; i < query.columnCount(); ++i)
            text += (members && members->withholds(table.name, all.at(i - 1), key) ? u"∅"_s : cellText(query, i)) + u'|';
        text += u'\n';
    }
    return text;
}

QString hash(const QString &text)
{
    // SHA-1 of the UTF-8 text as 40 hex characters; callers only compare these for equality.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

QList<Filter> partialFilters(const QString &path, QStringList *departments)
{
    // Reads the filters stored inside the replica file itself, which a hand-edited office file may
    // have changed, and its departments from its replica info when asked for.
    SqliteConnection db(path, 5000);
    QList<Filter> filters;
    Statement query(db, u"SELECT tbl, kind, expr FROM repl_filter"_s);
    while (query.step())
        filters << Filter{ query.text(0), int(query.int64(1)), query.text(2) };
    if (departments)
        *departments = Engine::readInfo(db).departments;
    return filters;
}

QString dataFingerprint(const QString &path, const QList<Filter> *filters, const QStringList &departments)
{
    SqliteConnection db(path, 5000);
    const auto catalogue = Catalogue::load(db);
    std::optional<Engine::Membership> members;
    // With filters, the membership is computed on this book, so passing the master with an
    // office's filters gives the rows that office should hold; without them, every table is
    // written whole.
    if (filters)
        members = Engine::computeMembership(db, catalogue, *filters, departments);
    QString text;
    for (const auto &table : catalogue.tables()) {
        // Only tables the membership filters are cut to its keys; the others stay whole even when
        // filters are given, though withheld cells are still blanked.
        const QSet<QString> *keys = members && members->filtered(table.name) ? &members->keys(table.name) : nullptr;
        // Each table's name heads its block, so an empty table still shows in the text and rows
        // cannot move between tables unnoticed.
        text += table.name + u'\n' + tableData(db, table, keys, members ? &*members : nullptr);
    }
    return hash(text);
}

QList<Filter> recordedFilters(const QString &full, const QString &office, QStringList *departments)
{
    SqliteConnection db(full, 5000);
    // The office is looked up by replica GUID in the full book's partner records, not in the
    // office file; with no record the call throws.
    const std::optional<PartnerRecord> record = PartnerRecords::find(db, office);
    if (!record)
        throw ZavoraError(u"no record of "_s + office);
    if (departments)
        *departments = record->departments;
    return record->filters;
}

QString outsideFingerprint(const QString &path, const QList<Filter> &filters, const QStringList &departments,
                           ScopeState *state)
{
    SqliteConnection db(path, 5000);
    const auto catalogue = Catalogue::load(db);
    // The rows the scope owns now, computed on this full book.
    const auto now = Engine::computeMembership(db, catalogue, filters, departments).m_owned;
    // A call is the first one while state->owned is still empty; that call fixes the owned rows
    // for every later call with the same state.
    const bool first = state->owned.isEmpty();
    if (first)
        state->owned = now;
    QString text;
    for (const auto &table : catalogue.tables()) {
        const auto it = state->owned.constFind(table.name);
        // Tables the scope owned nothing of at the first call contribute nothing.
        if (it == state->owned.cend())
            continue;
        QSet<QString> skip = *it;
        if (first) {
            // On the first call every key present in an owned table is remembered, member or not.
            Statement keys(db, u"SELECT %1 FROM main.%2"_s.arg(table.pkExpression(), quoted(table.name)));
            QSet<QString> &existing = state->existing[table.name];
            while (keys.step())
                existing.insert(Engine::keyText(keys.value(0)));
        } else {
            // On later calls a key owned now that did not exist at the first call is a row made
            // since, which the office may have sent lawfully, so it is left out too; a row that
            // existed but was not owned then still counts.
            for (const QString &key : now.value(table.name))
                if (!state->existing.value(table.name).contains(key))
                    skip.insert(key);
        }
        // outside = true keeps only rows not in skip; no membership is passed, so no cell is
        // blanked.
        text += table.name + u'\n' + tableData(db, table, &skip, nullptr, true);
    }
    return hash(text);
}

void tamper(const QString &office, const QStringList &foreign, QRandomGenerator &random)
{
    Writer book(office);
    // The target row is a random key from foreign, or hospital 1 when the list is empty.
    const QString key = foreign.isEmpty() ? hospitalId(1) : foreign.at(random.bounded(foreign.size()));
    // Seven equally likely changes made straight in the office file, as plain SQL with foreign
    // keys on, outside the sync.
    switch (random.bounded(7)) {
    case 0: // see everything
        book.exec(random.bounded(2) ? u"UPDATE repl_filter SET expr = '1'"_s : u"DELETE FROM repl_filter"_s);
        break;
    case 1: // claim every unit, or to be a full replica
        // Both statements get the same four values; the second needs them only to make its WHERE
        // true, since four non-null texts concatenated are never NULL.
        book.exec(random.bounded(2) ? u"UPDATE repl_info SET departments = json_array(?1, ?2, ?3, ?4)"_s
                                    : u"UPDATE repl_info SET partial = 0 WHERE ?1 || ?2 || ?3 || ?4 IS NOT NULL"_s,
                  { HeadOffice, OfficeNorth, OfficeNorthSales, OfficeSouth });
        break;
    case 2: // delete another office's hospital at head office
        book.exec(u"INSERT OR IGNORE INTO repl_dirty VALUES ('Hospitals', ?1, '-')"_s, { key });
        break;
    case 3: // overwrite it with a row of the same key
        book.exec(u"INSERT OR REPLACE INTO Hospitals (HospitalID, Name, DepartmentID) VALUES (?1, '篡改', ?2)"_s,
                  { key, random.bounded(2) ? OfficeSouth : HeadOffice });
        break;
    case 4: // change it with a made-up change record
        book.exec(u"INSERT OR IGNORE INTO repl_dirty VALUES ('Hospitals', ?1, 'Name')"_s, { key });
        break;
    case 5: { // its own hospital given to another unit
        // Picks one hospital the office holds; with none, scalar gives an invalid value and
        // nothing changes.
        const QVariant own = book.scalar(u"SELECT HospitalID FROM Hospitals ORDER BY random() LIMIT 1"_s);
        if (own.isValid())
            book.exec(u"UPDATE Hospitals SET DepartmentID = ?2, Name = '送出' WHERE HospitalID = ?1"_s, { own, HeadOffice });
        break;
    }
    default: // a users' password hash changed
        book.exec(u"UPDATE ScrUsers SET Password = 'x' WHERE DepartmentID IS NULL"_s);
        break;
    }
}

QString fullFingerprint(const QString &path)
{
    SqliteConnection db(path, 5000);
    // Starts from the data fingerprint, already a hex hash, then appends every row and cell stamp
    // in key order, so two books agree only when data and stamps both match.
    QString text = dataFingerprint(path);
    for (const QString &sql : { u"SELECT tbl, pk, alive, ver, prio, rid, ctr FROM repl_row ORDER BY tbl, pk"_s,
                                u"SELECT tbl, pk, col, ver, prio, rid, ctr, val FROM repl_cell ORDER BY tbl, pk, col"_s }) {
        Statement query(db, sql);
        while (query.step()) {
            for (int i = 0; i < query.columnCount(); ++i)
                text += cellText(query, i) + u'|';
            text += u'\n';
        }
    }
    return hash(text);
}

QString checkInvariants(const QString &path)
{
    SqliteConnection db(path, 5000);
    QStringList problems;
    // Rows still in repl_dirty are changes captured but never stamped.
    if (db.scalar(u"SELECT count(*) FROM repl_dirty"_s).toInt() > 0)
        problems << u"changes left unstamped"_s;
    if (db.scalar(u"SELECT applying FROM repl_info"_s).toInt() != 0)
        problems << u"applying flag left on"_s;
    // An empty result means every check passed; otherwise each problem is named, joined with
    // semicolons.
    const auto catalogue = Catalogue::load(db);
    for (const auto &table : catalogue.tables()) {
        // A correlated test of whether the row a register names exists, matching the table's key
        // expression against r.pk.
        const QString exists = u"EXISTS (SELECT 1 FROM main.%1 WHERE %2 = r.pk)"_s.arg(quoted(table.name),
                                                                                     table.pkExpression());
        // A register with alive = 0 whose row exists is a deletion that did not happen; one with
        // alive = 1 whose row is missing is a lost row.
        const int deadPresent = db.scalar(u"SELECT count(*) FROM repl_row AS r WHERE r.tbl = ?1 AND r.alive = 0 AND %1"_s.arg(exists),
                                          { QVariant(table.name) })
                                    .toInt();
        const int alivMissing = db.scalar(u"SELECT count(*) FROM repl_row AS r WHERE r.tbl = ?1 AND r.alive = 1 AND NOT %1"_s.arg(exists),
                                          { QVariant(table.name) })
                                    .toInt();
        if (deadPresent)
            problems << u"%1: %2 deleted rows still present"_s.arg(table.name).arg(deadPresent);
        if (alivMissing)
            problems << u"%1: %2 live rows missing"_s.arg(table.name).arg(alivMissing);
    }
    return problems.join(u"; "_s);
}

void randomEdit(const QString &path, QRandomGenerator &random)
{
    Writer book(path);
    // Counts the rows of sql, then fetches the one at a random offset; the ORDER BY in each query
    // keeps the choice the same for the same seed. With no rows it returns an invalid value
    // without drawing from random.
    auto pick = [&](const QString &sql) -> QVariant {
        const int count = book.scalar(u"SELECT count(*) FROM (%1)"_s.arg(sql)).toInt();
        if (count == 0)
            return {};
        return book.scalar(sql + u" LIMIT 1 OFFSET ?1"_s, { int(random.bounded(count)) });
    };
    static const QStringList units = { HeadOffice, OfficeNorth, OfficeNorthSales, OfficeSouth };
    // Drawn before the case is chosen, so every edit uses up one number here; the order of draws
    // fixes what a seed replays, and an added draw shifts every later choice.
    const int word = int(random.bounded(1000));
    try {
        // Twelve cases with 0 and 1 sharing one edit, so a shared-cell edit comes up 2 times in 12
        // and each other edit once.
        switch (random.bounded(12)) {
        case 0:
        case 1: { // edit a shared cell
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals ORDER BY HospitalID"_s);
            // Two independent draws, one choosing the column and one the value, so Name may get an
            // integer and BedNum a text.
            if (h.isValid())
                book.exec(random.bounded(2) ? u"UPDATE Hospitals SET Name = ?2 WHERE HospitalID = ?1"_s
                                            : u"UPDATE Hospitals SET BedNum = ?2 WHERE HospitalID = ?1"_s,
                          { h, random.bounded(2) ? QVariant(u"名%1"_s.arg(word)) : QVariant(word) });
            break;
        }
        case 2: { // a hospital moves to another unit: in or out of an office's filter
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals ORDER BY HospitalID"_s);
            if (h.isValid())
                book.exec(u"UPDATE Hospitals SET DepartmentID = ?2 WHERE HospitalID = ?1"_s,
                          { h, units.at(random.bounded(units.size())) });
            break;
        }
        case 3: // a new hospital
            book.exec(u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES (?1, ?2, ?3)"_s,
                      { Engine::newGuid(), u"新%1"_s.arg(word), units.at(random.bounded(units.size())) });
            break;
        case 4: { // a hospital goes, with its details (unless visits or linkmans hold it)
            // Hospitals a linkman refers to are left out, since that reference would make the book
            // refuse the delete.
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals WHERE HospitalID NOT IN "
                                    u"(SELECT HospitalID FROM Linkmans WHERE HospitalID IS NOT NULL) ORDER BY HospitalID"_s);
            if (h.isValid())
                book.exec(u"DELETE FROM Hospitals WHERE HospitalID = ?1"_s, { h });
            break;
        }
        case 5: { // link rows: a product used at a hospital
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals ORDER BY HospitalID"_s);
            const QVariant p = pick(u"SELECT ProductID FROM Products ORDER BY ProductID"_s);
            // The link is inserted only when the pair is not there yet; with no hospital or no
            // product nothing happens.
            if (h.isValid() && p.isValid()
                && !book.scalar(u"SELECT 1 FROM HospitalProducts WHERE HospitalID = ?1 AND ProductID = ?2"_s, { h, p }).isValid())
                book.exec(u"INSERT INTO HospitalProducts (HospitalID, ProductID) VALUES (?1, ?2)"_s, { h, p });
            break;
        }
        case 6: { // details with payload
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals ORDER BY HospitalID"_s);
            if (h.isValid())
                book.exec(u"INSERT INTO HspCompetitiveProducts (HospitalID, Product, CompCorp) VALUES (?1, ?2, '某公司')"_s,
                          { h, u"竞%1"_s.arg(word) });
            break;
        }
        case 7: {
            const QVariant g = pick(u"SELECT s_guid FROM HspCompetitiveProducts ORDER BY s_guid"_s);
            if (g.isValid())
                book.exec(random.bounded(2) ? u"DELETE FROM HspCompetitiveProducts WHERE s_guid = ?1"_s
                                            : u"UPDATE HspCompetitiveProducts SET CompCorp = ?2 WHERE s_guid = ?1"_s,
                          { g, u"公司%1"_s.arg(word) });
            break;
        }
        case 8: { // integer keys: a new product, a new price
            // Without a ProductID the book picks the new product's key.
            if (random.bounded(2))
                book.exec(u"INSERT INTO Products (Name, Price) VALUES (?1, ?2)"_s, { u"新品%1"_s.arg(word), word });
            else if (const QVariant p = pick(u"SELECT ProductID FROM Products ORDER BY ProductID"_s); p.isValid())
                book.exec(u"UPDATE Products SET Price = ?2 WHERE ProductID = ?1"_s, { p, word });
            break;
        }
        case 9: { // a linkman and the hospital it works at
            const QVariant l = pick(u"SELECT LinkmanID FROM Linkmans ORDER BY LinkmanID"_s);
            if (l.isValid())
                book.exec(u"UPDATE Linkmans SET Telephone = ?2 WHERE LinkmanID = ?1"_s, { l, QString::number(word) });
            break;
        }
        case 10: {
            const QVariant h = pick(u"SELECT HospitalID FROM Hospitals ORDER BY HospitalID"_s);
            if (h.isValid())
                book.exec(u"DELETE FROM HospitalProducts WHERE HospitalID = ?1"_s, { h });
            break;
        }
        // Deleting the linkman cascades to its family rows through the foreign keys the Writer
        // switched on.
        default: { // a linkman goes with its family rows
            const QVariant l = pick(u"SELECT LinkmanID FROM Linkmans ORDER BY LinkmanID"_s);
            if (l.isValid())
                book.exec(u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { l });
            break;
        }
        }
    } catch (const DatabaseError &) {
        // Refused by the book (a reference still held): the user would see the refusal.
    }
}

void publish(const QString &path)
{
    Engine::Side side(path, 5000);
    // Takes the write lock at once or throws when another connection holds it; under that lock the
    // engine state is loaded, the recorded changes stamped, the applying flag cleared, and
    // everything committed together.
    if (!side.db.tryBeginImmediate())
        throw ZavoraError(u"book in use: "_s + path);
    side.loadState();
    Engine::stamp(side, true);
    side.setApplying(false);
    side.releaseStatements();
    side.db.exec(u"COMMIT"_s);
}

QString runConvergence(const QString &modelBook, const QString &folder, quint32 seed, int rounds)
{
    QRandomGenerator random(seed);
    // Every file name carries the seed, so runs of different seeds in one folder never share a
    // file.
    auto file = [&](const QString &name) { return folder + u'/' + name + u"-%1.zvr"_s.arg(seed); };
    const QString head = file(u"master"_s);
    makeSampleBook(modelBook, head);
    makeReplicable(head);
    // The offices first, so that the full replicas are made knowing them.
    QStringList partial;
    QStringList partialGuids;
    for (const QString &unit : { OfficeNorth, OfficeSouth }) {
        const QString path = file(u"office%1"_s.arg(partial.size()));
        QFile::remove(path);
        ReplicaOptions options;
        options.partial = true;
        // Offices are made with the master's stored filters; the master keeps a record of each,
        // which recordedFilters reads back later.
        options.filters = storedFilters(head);
        options.departments = departmentScope(head, unit);
        createReplica(head, path, options);
        partial << path;
        // The GUIDs are kept to find each office's record in the master after the run.
        partialGuids << replicaInfo(path).replicaGuid;
    }
    QStringList full = { head };
    for (int i = 0; i < 3; ++i) {
        const QString path = file(u"full%1"_s.arg(i));
        QFile::remove(path);
        ReplicaOptions options;
        // Priority 100 for the first replica, 90 for the other two.
        options.priority = i == 0 ? 100 : 90; // one replica as strong as the master
        createReplica(head, path, options);
        full << path;
    }
    // Each replica learns of the others from the master before it meets them.
    for (const QString &path : full.mid(1))
        synchronize(path, head, SyncMode::Both);
    // The south office is the attacker's.
    const QString attacked = partial.at(1);
    QStringList scopeUnits;
    // The south office's scope as the master recorded it, read once before any tampering, so a
    // changed office file cannot move the yardstick.
    const QList<Filter> scopeFilters = recordedFilters(head, partialGuids.at(1), &scopeUnits);
    // Edits and syncs pick from all six books, head included.
    const QStringList all = full + partial;
    for (int round = 0; round < rounds; ++round) {
        // Two rounds in three edit and one in three syncs; of the edits one in eight tampers with
        // the south office, so a round tampers with chance 1/12.
        if (random.bounded(3) > 0) {
            if (random.bounded(8) == 0) {
                Writer master(head);
                // The foreign keys are the master's hospitals outside the south office; IS NOT
                // also takes hospitals with no unit.
                tamper(attacked, master.column(u"SELECT HospitalID FROM Hospitals WHERE DepartmentID IS NOT ?1 "
                                               u"ORDER BY HospitalID"_s, { OfficeSouth }), random);
            } else {
                randomEdit(all.at(random.bounded(all.size())), random);
            }
            continue;
        }
        const QString a = all.at(random.bounded(all.size()));
        const QString b = all.at(random.bounded(all.size()));
        // A book is never paired with itself, nor two offices with each other.
        if (a == b || (partial.contains(a) && partial.contains(b)))
            continue;
        // other is the full book synced with the tampered office, or empty when that office is not
        // in the pair.
        const QString other = a == attacked ? b : b == attacked ? a : QString();
        // The full book's own edits are published first (new products take random keys,
        // and references follow), as the sync would: what changes after that is the office's.
        if (!other.isEmpty())
            publish(other);
        // A fresh state per sync: the first outsideFingerprint call fixes the scope, the second
        // after the sync compares against it.
        ScopeState owned;
        const QString outside = other.isEmpty() ? QString() : outsideFingerprint(other, scopeFilters, scopeUnits, &owned);
        bool refused = false;
        try {
            // SyncMode(0..2) picks one of the three modes; an error in a pair without the south
            // office propagates and ends the run.
            synchronize(a, b, SyncMode(random.bounded(3)));
        } catch (const ReplicationError &) {
            // The attacker's file, claiming to be full, does not know the other book: refused.
            if (other.isEmpty())
                throw;
            refused = true;
        }
        if (!other.isEmpty() && outsideFingerprint(other, scopeFilters, scopeUnits, &owned) != outside)
            return u"seed %1, round %2: %3 changed outside the office's scope"_s.arg(seed).arg(round).arg(other);
        // After a refused sync the invariants are not checked.
        for (const QString &book : { a, b })
            if (const QString problems = refused ? QString() : checkInvariants(book); !problems.isEmpty())
                return u"seed %1, round %2, %3: %4"_s.arg(seed).arg(round).arg(book, problems);
    }
    // The final round: every book syncs both ways with the master, pass after pass,
    // until a pass changes nothing. Two passes carry every change everywhere; a third
    // is needed when the second made a new stamp somewhere (a detail row going with a
    // master deleted elsewhere).
    QStringList previous;
    // Each pass syncs every book both ways with the master and stops when no full fingerprint
    // moved since the last pass; previous starts empty, so at least two passes run.
    for (int pass = 0;; ++pass) {
        if (pass == 6)
            return u"seed %1: no quiet state after six final passes"_s.arg(seed);
        for (const QString &book : all)
            if (book != head)
                synchronize(book, head, SyncMode::Both);
        QStringList now;
        for (const QString &book : all)
            now << fullFingerprint(book);
        if (now == previous)
            break;
        previous = now;
    }
    const QString expected = fullFingerprint(head);
    // Head is in full and compared with itself; every other full replica must match data and
    // stamps, and the message says whether only stamps differ.
    for (const QString &book : full)
        if (fullFingerprint(book) != expected)
            return u"seed %1: %2 differs from the master (%3)"_s.arg(seed).arg(book).arg(
                dataFingerprint(book) == dataFingerprint(head) ? u"stamps only"_s : u"data"_s);
    for (int i = 0; i < partial.size(); ++i) {
        const QString &book = partial.at(i);
        QStringList departments;
        // Each office is judged against the master's record of its filters and units, so a changed
        // filter in the office file cannot make it pass.
        const QList<Filter> filters = recordedFilters(head, partialGuids.at(i), &departments);
        if (dataFingerprint(book) != dataFingerprint(head, &filters, departments))
            return u"seed %1: office %2 differs from its filter of the master"_s.arg(seed).arg(book);
        if (const QString problems = checkInvariants(book); !problems.isEmpty())
            return u"seed %1, %2: %3"_s.arg(seed).arg(book, problems);
    }
    // Empty means every full replica matched the master and every office its filter.
    return {};
}

} // namespace ReplicationHarness
