/*
 * Tests replication end to end, one QtTest slot per property. Each test makes its own books in a
 * temporary folder through master, replica and office, whose names carry a counter so no two tests
 * share a file; edits them with Writer, the program's own connection, or the sqlite3 shell,
 * generator and admin tool as separate processes; syncs them; and checks the outcome with the
 * harness's fingerprints, conflict lists and verifySound. The crash tests run repl_synctool in
 * another process and have it kill itself at a chosen step.
 */
#include "filemodes.h"
#include "replicationharness.h"

#include "engine.h"
#include "replication.h"

#include "book/bookconnection.h"
#include "book/dbinifile.h"
#include "book/passwordhash.h"

#include "testmain.h"

#include "../data/booktesthelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Replication;
using namespace ReplicationHarness;

namespace {

// SHA-1 of the whole file's bytes; a path that cannot be opened, such as a folder, gives an empty
// array, so the before and after values of such a path still compare equal.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Runs call and returns the message of a std::exception it throws, or an empty text when it
// returns normally; exceptions of other types pass through.
QString thrownMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return errorMessage(error);
    }
    return {};
}

// The UserID that the refusal case setting an administrator password writes with INSERT OR
// REPLACE.
const QString Administrator = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
// The employee and training masterWithPeople inserts, linking a north employee to a head-office
// training.
const QString NorthEmployee = u"{EEEEEEEE-0000-0000-0000-000000000001}"_s;
const QString HeadTraining = u"{DDDDDDDD-0000-0000-0000-000000000001}"_s;

SyncOptions quick()
{
    SyncOptions options;
    // A 200 ms busy timeout, so refusals that meet a locked book give up quickly instead of
    // waiting.
    options.busyTimeoutMs = 200;
    return options;
}

} // namespace

class TestReplication : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised before each new name, so the helpers never hand out the same path twice.
    int m_count = 0;

    QString path(const QString &name) const { return m_dir.filePath(name + u".zvr"_s); }
    // A fresh design master with the sample organisation.
    QString master()
    {
        const QString book = path(u"master%1"_s.arg(++m_count));
        // The sample book is made and then turned into a design master; a replica can only be made
        // once makeReplicable has run.
        makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), book);
        makeReplicable(book);
        return book;
    }
    QString replica(const QString &from, int priority = -1)
    {
        const QString target = path(u"replica%1"_s.arg(++m_count));
        ReplicaOptions options;
        options.description = u"副本"_s;
        // Passed through to createReplica as given; the default -1 is what most tests use.
        options.priority = priority;
        createReplica(from, target, options);
        return target;
    }
    QString office(const QString &from, const QString &unit)
    {
        const QString target = path(u"office%1"_s.arg(++m_count));
        ReplicaOptions options;
        options.partial = true;
        options.filters = storedFilters(from);
        options.departments = departmentScope(from, unit);
        // The same options runConvergence gives its offices, plus ownDepartment, which the new
        // book stores as its own department.
        options.ownDepartment = unit;
        createReplica(from, target, options);
        return target;
    }
    // A copy of the generator's sample book (made once).
    QString sampleBook()
    {
        const QString made = m_dir.filePath(u"示例原.zvr"_s);
        // The generator writes this file once per run; later calls only copy it.
        if (!QFileInfo::exists(made)) {
            QProcess generator;
            // Scale 20 and seed 1 fix the generated data; the wait allows up to five minutes.
            generator.start(QStringLiteral(ZAVORA_SAMPLEBOOK), { made, u"--scale"_s, u"20"_s, u"--seed"_s, u"1"_s,
                                                                 u"--model"_s, QStringLiteral(ZAVORA_MODEL_BOOK_FILE) });
            // Any failure gives an empty path, which callers check with QVERIFY.
            if (!generator.waitForFinished(300000) || generator.exitCode() != 0)
                return {};
        }
        const QString copy = m_dir.filePath(u"示例%1.zvr"_s.arg(++m_count));
        // Each caller gets its own copy, so one test's edits never reach another's book.
        return QFile::copy(made, copy) ? copy : QString();
    }
    // The sample organisation with a user of each office and the administrator, each with a
    // password hash, and a north employee trained by head office.
    QString masterWithPeople()
    {
        const QString book = master();
        Writer people(book);
        // Runs before the inserts below, so it sets this one hash on the users the model book
        // already holds.
        people.exec(u"UPDATE ScrUsers SET Password = ?1"_s, { PasswordHash::make(u"总部"_s) });
        // One user in north sales and one in the south office, each with a hash of its own.
        people.exec(u"INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES "
                    u"('{FFFFFFFF-0000-0000-0000-000000000001}', '北方用户', ?1, ?2), "
                    u"('{FFFFFFFF-0000-0000-0000-000000000002}', '南方用户', ?3, ?4)"_s,
                    { PasswordHash::make(u"北"_s), OfficeNorthSales, PasswordHash::make(u"南"_s), OfficeSouth });
        // A north employee trained by a head-office training: a row in the north scope referring
        // to a row outside it.
        people.exec(u"INSERT INTO Employees (EmployeeID, Name, DepartmentID) VALUES (?1, '北方员工', ?2)"_s,
                    { NorthEmployee, OfficeNorth });
        people.exec(u"INSERT INTO Trains (TrainID, DepartmentID, Description) VALUES (?1, ?2, '总部培训')"_s,
                    { HeadTraining, HeadOffice });
        people.exec(u"INSERT INTO EmployeeTrains (EmployeeID, TrainID) VALUES (?1, ?2)"_s, { NorthEmployee, HeadTraining });
        return book;
    }
    // The book's filters with the hospitals' own condition replaced; the linkmans follow
    // their hospitals.
    static QList<Filter> hospitalFilters(const QString &book, const QString &condition)
    {
        QList<Filter> filters = storedFilters(book);
        for (Filter &filter : filters) {
            // Only two of the stored filters are swapped: the hospitals' condition, and the
            // linkmans' filter, replaced whole by a condition on the hospitals the replica holds,
            // so linkmans follow whatever the new condition keeps.
            if (filter.table == u"Hospitals")
                filter.text = condition;
            else if (filter.table == u"Linkmans")
                filter = Filter{ u"Linkmans"_s, 2, u"HospitalID IN (SELECT HospitalID FROM Hospitals)"_s };
        }
        return filters;
    }
    // Whether the office equals head office's filter of it.
    static bool officeMatches(const QString &book, const QString &office, const QString &unit)
    {
        const QList<Filter> filters = storedFilters(book);
        // Uses the book's stored filters and the unit's scope worked out on the book, never what
        // the office file stores.
        return dataFingerprint(office) == dataFingerprint(book, &filters, departmentScope(book, unit));
    }
    static QVariant value(const QString &book, const QString &sql, const QVariantList &values = {})
    {
        // Each call opens its own Writer, so every statement commits on its own and no connection
        // stays open between steps.
        return Writer(book).scalar(sql, values);
    }
    static void exec(const QString &book, const QString &sql, const QVariantList &values = {})
    {
        Writer(book).exec(sql, values);
    }
    static QString hospitalName(const QString &book, int n)
    {
        return value(book, u"SELECT Name FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(n) }).toString();
    }
    static void verifySound(const QString &book)
    {
        // The replication metadata first, then SQLite's own integrity check.
        const QString problems = checkInvariants(book);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(value(book, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void makingReplicableIsOnceAndForGood()
    {
        // A plain book first, which reports itself not replicable until makeReplicable runs.
        const QString book = path(u"plain"_s);
        makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), book);
        QCOMPARE(replicaInfo(book).type, ReplicaType::NotReplicable);
        makeReplicable(book);
        const ReplicaInfo first = replicaInfo(book);
        QCOMPARE(first.type, ReplicaType::DesignMaster);
        QCOMPARE(first.priority, 100);
        // Calling it a second time keeps the GUID the first call gave.
        makeReplicable(book);
        QCOMPARE(replicaInfo(book).replicaGuid, first.replicaGuid);
        // Still an ordinary book for the program, its rows untouched.
        QSqlDatabase db = BookConnection::open(book, u"plain"_s);
        // The twelve hospitals makeSampleBook inserts.
        QCOMPARE(BookTest::value(db, u"SELECT count(*) FROM Hospitals"_s).toInt(), 12);
        // The QSqlDatabase handle is dropped before close, since Qt warns when a connection is
        // removed while a handle to it still exists.
        db = QSqlDatabase();
        BookConnection::close(u"plain"_s);
        // Detail rows without a key got a hidden row GUID.
        QCOMPARE(value(book, u"SELECT count(*) FROM HspCompetitiveProducts WHERE s_guid IS NULL"_s).toInt(), 0);
    }

    void everyWriterIsCaptured()
    {
        const QString book = master();
        // Each entry is table and column of repl_dirty, sorted; a deleted row shows as '-' and a
        // replaced row as '+'.
        auto dirty = [&] {
            return Writer(book).column(u"SELECT tbl || ' ' || col FROM repl_dirty ORDER BY tbl, col"_s);
        };
        // The program's own connection.
        {
            QSqlDatabase db = BookConnection::open(book, u"capture"_s);
            BookTest::run(db, u"UPDATE Hospitals SET Name = '新名' WHERE HospitalID = ?"_s, { hospitalId(1) });
            // Writing the value a cell already has records nothing.
            BookTest::run(db, u"UPDATE Hospitals SET BedNum = BedNum WHERE HospitalID = ?"_s, { hospitalId(2) });
            db = QSqlDatabase();
            BookConnection::close(u"capture"_s);
        }
        // Only the Name change is recorded, not the BedNum written with its own value.
        QCOMPARE(dirty(), QStringList{ u"Hospitals Name"_s });
        // The sqlite3 shell, another process.
        QProcess shell;
        // A separate process with foreign keys on: deleting linkman 3 cascades to its family row,
        // and INSERT OR REPLACE on product 2 replaces a whole row.
        shell.start(u"sqlite3"_s, { book, u"PRAGMA foreign_keys=ON; DELETE FROM Linkmans WHERE LinkmanID = '%1'; "
                                         u"INSERT OR REPLACE INTO Products (ProductID, Name) VALUES (2, '替换');"_s
                                             .arg(linkmanId(3)) });
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        // The cascade to the linkman's family and the REPLACE are recorded too.
        QCOMPARE(dirty(), (QStringList{ u"Hospitals Name"_s, u"LinkmanFamily -"_s, u"Linkmans -"_s, u"Products +"_s }));
        // And all of it reaches a replica.
        const QString copy = replica(book);
        // The replica, made while these changes were still pending, has the replaced product and
        // lacks linkman 3.
        QCOMPARE(value(copy, u"SELECT Name FROM Products WHERE ProductID = 2"_s).toString(), u"替换"_s);
        QVERIFY(!value(copy, u"SELECT 1 FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(3) }).isValid());
        // verifySound needs the book's repl_dirty to be empty, so making the replica stamped the
        // pending changes.
        verifySound(book);
        verifySound(copy);
    }

    void modesCarryChangesOneWayOrBoth_data()
    {
        // Each side changes one row, so each direction carries at most one row.
        QTest::addColumn<SyncMode>("mode");
        QTest::addColumn<bool>("bookReceives");
        QTest::addColumn<bool>("targetReceives");
        // Import brings the target's changes into the open book, export sends the book's out.
        QTest::newRow("import") << SyncMode::Import << true << false;
        QTest::newRow("export") << SyncMode::Export << false << true;
        QTest::newRow("both") << SyncMode::Both << true << true;
    }
    void modesCarryChangesOneWayOrBoth()
    {
        QFETCH(SyncMode, mode);
        QFETCH(bool, bookReceives);
        QFETCH(bool, targetReceives);
        const QString book = master();
        const QString target = replica(book);
        // The book changes hospital 1 and the target hospital 2, so each side shows which
        // direction ran.
        exec(book, u"UPDATE Hospitals SET Name = '总部改' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        // Two columns of one row: still one row changed.
        exec(target, u"UPDATE Hospitals SET Name = '副本改', Address = '新址' WHERE HospitalID = ?1"_s, { hospitalId(2) });
        const SyncResult result = synchronize(book, target, mode);
        QCOMPARE(hospitalName(book, 2), bookReceives ? u"副本改"_s : u"医院2"_s);
        QCOMPARE(hospitalName(target, 1), targetReceives ? u"总部改"_s : u"医院1"_s);
        // rowsIn counts rows the book received and rowsOut rows sent to the target, each 1 or 0 by
        // mode.
        QCOMPARE(result.rowsIn, bookReceives ? 1 : 0);
        QCOMPARE(result.rowsOut, targetReceives ? 1 : 0);
        verifySound(book);
        verifySound(target);
    }

    // Two full books read each other attached by URI: names with the characters that end
    // or escape a URI path still sync, and the attachments leave no log file behind.
    void booksWithAnyNameSyncBothWays()
    {
        const QString book = master();
        // The name holds a space, '#', '?' and '%', characters that end or escape part of a URI.
        const QString target = m_dir.filePath(u"副本 #1?%%20.zvr"_s);
        ReplicaOptions options;
        createReplica(book, target, options);
        exec(book, u"UPDATE Hospitals SET Name = '总部改' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        exec(target, u"UPDATE Hospitals SET Name = '副本改' WHERE HospitalID = ?1"_s, { hospitalId(2) });
        const SyncResult result = synchronize(book, target, SyncMode::Both);
        // Nothing else had the books open: the sync left no log files beside them.
        for (const QString &file : { book, target })
            QVERIFY2(!QFile::exists(file + u"-wal"_s), qPrintable(file));
        QCOMPARE(result.rowsIn, 1);
        QCOMPARE(result.rowsOut, 1);
        QCOMPARE(hospitalName(book, 2), u"副本改"_s);
        QCOMPARE(hospitalName(target, 1), u"总部改"_s);
        verifySound(book);
        verifySound(target);
    }

    void conflictingCellsEndWithOneWinnerEverywhere_data()
    {
        QTest::addColumn<int>("masterPriority");
        QTest::addColumn<int>("replicaPriority");
        QTest::addColumn<bool>("replicaWins");
        // The higher priority wins; on equal priority the lower replica GUID.
        QTest::newRow("master higher") << 100 << 90 << false;
        QTest::newRow("equal") << 50 << 50 << true; // replicaWins is replaced by the GUID order below
    }
    void conflictingCellsEndWithOneWinnerEverywhere()
    {
        QFETCH(int, masterPriority);
        QFETCH(int, replicaPriority);
        QFETCH(bool, replicaWins);
        const QString book = master();
        const QString first = replica(book, masterPriority);
        const QString second = replica(book, replicaPriority);
        // On equal priority the lower replica GUID wins, so the expectation is worked out from the
        // two GUIDs.
        if (masterPriority == replicaPriority)
            replicaWins = replicaInfo(second).replicaGuid < replicaInfo(first).replicaGuid;
        exec(first, u"UPDATE Hospitals SET Name = '甲' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        exec(second, u"UPDATE Hospitals SET Name = '乙' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        // Through the master in both orders: the same winner either way.
        synchronize(book, second, SyncMode::Both);
        // Second's value already reached the master; first's meets it there, and second then syncs
        // again to learn the outcome, so each value enters the master in a different order.
        synchronize(first, book, SyncMode::Both);
        synchronize(second, book, SyncMode::Both);
        const QString winner = replicaWins ? u"乙"_s : u"甲"_s;
        for (const QString &b : { book, first, second })
            QCOMPARE(hospitalName(b, 1), winner);
        // The two replicas end with the same data and stamps.
        QCOMPARE(fullFingerprint(first), fullFingerprint(second));
        // The losing value is kept in a conflict list.
        const QList<Conflict> list = conflicts(first) + conflicts(second) + conflicts(book);
        // Only one of the books needs to hold the conflict, so the three lists are joined before
        // searching.
        QVERIFY(std::any_of(list.cbegin(), list.cend(), [&](const Conflict &c) {
            return c.table == u"Hospitals" && c.column == u"Name" && c.loser == (replicaWins ? u"甲"_s : u"乙"_s)
                && c.winner == winner && c.tableTitle == u"医院";
        }));
    }

    void editsOfDifferentColumnsMerge()
    {
        const QString book = master();
        const QString target = replica(book);
        exec(book, u"UPDATE Hospitals SET Name = '新名' WHERE HospitalID = ?1"_s, { hospitalId(3) });
        exec(target, u"UPDATE Hospitals SET BedNum = 7 WHERE HospitalID = ?1"_s, { hospitalId(3) });
        // The unsent edit of the target is kept by a sync that only receives.
        synchronize(target, book, SyncMode::Import);
        // An import only: the target takes the book's new name while its own unsent BedNum 7
        // stays.
        QCOMPARE(hospitalName(target, 3), u"新名"_s);
        QCOMPARE(value(target, u"SELECT BedNum FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(3) }).toInt(), 7);
        // Now the target sends, and the book gets BedNum 7 without losing its name.
        synchronize(target, book, SyncMode::Export);
        QCOMPARE(value(book, u"SELECT BedNum FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(3) }).toInt(), 7);
        QVERIFY(conflicts(book).isEmpty() && conflicts(target).isEmpty());
        // Different columns merge with no conflict, and both books end identical.
        QCOMPARE(fullFingerprint(book), fullFingerprint(target));
    }

    void anEditMadeAfterSeeingAVersionBeatsIt()
    {
        const QString book = master();
        // Priority 10, far below the master's 100.
        const QString low = replica(book, 10);
        exec(book, u"UPDATE Hospitals SET Name = '总部' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        // The replica first receives the master's name, so its own later edit is made knowing that
        // version.
        synchronize(book, low, SyncMode::Both);
        exec(low, u"UPDATE Hospitals SET Name = '办事处' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        synchronize(book, low, SyncMode::Both);
        // The low replica's later edit wins over the higher priority, and no conflict is recorded.
        QCOMPARE(hospitalName(book, 1), u"办事处"_s);
        QVERIFY(conflicts(book).isEmpty());
        // Syncing again changes nothing: the same data and stamps.
        const QString before = fullFingerprint(book);
        // A sync with no new edits moves no rows.
        const SyncResult again = synchronize(book, low, SyncMode::Both);
        QCOMPARE(again.rowsIn + again.rowsOut, 0);
        QCOMPARE(fullFingerprint(book), before);
        QCOMPARE(fullFingerprint(low), before);
    }

    void updateAgainstDelete_data()
    {
        QTest::addColumn<bool>("masterDeletes");
        QTest::newRow("master deletes, replica edits") << true;
        QTest::newRow("replica deletes, master edits") << false;
    }
    void updateAgainstDelete()
    {
        QFETCH(bool, masterDeletes);
        const QString book = master();
        const QString target = replica(book);
        // The roles swap by row; the other book edits the same linkman.
        const QString deleter = masterDeletes ? book : target;
        const QString editor = masterDeletes ? target : book;
        exec(deleter, u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(4) });
        exec(editor, u"UPDATE Linkmans SET Telephone = '123' WHERE LinkmanID = ?1"_s, { linkmanId(4) });
        // Synced twice both ways; the checks below hold after the second.
        synchronize(book, target, SyncMode::Both);
        synchronize(book, target, SyncMode::Both);
        // The master's priority decides; an update that wins brings the whole row back.
        for (const QString &b : { book, target }) {
            // The master's side decides: the linkman is gone when the master deleted it, otherwise
            // it returns whole with its old name and the new phone, '医生4' followed by '123'.
            QCOMPARE(value(b, u"SELECT count(*) FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(4) }).toInt(),
                     masterDeletes ? 0 : 1);
            if (!masterDeletes) {
                QCOMPARE(value(b, u"SELECT Name || Telephone FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(4) }).toString(),
                         u"医生4123"_s);
            }
            verifySound(b);
        }
        QCOMPARE(dataFingerprint(book), dataFingerprint(target));
        // The losing side is kept as a conflict in at least one book.
        QVERIFY(!(conflicts(book) + conflicts(target)).isEmpty());
    }

    void deletesAndCascadesConverge()
    {
        const QString book = master();
        const QString target = replica(book);
        // Both delete the same linkman; the master deletes a hospital under which the
        // replica adds a product row meanwhile.
        exec(book, u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(2) });
        exec(target, u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(2) });
        // Linkman 1 works at hospital 1, so it goes first; its reference would otherwise make the
        // book refuse the hospital's delete.
        exec(book, u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(1) });
        exec(book, u"DELETE FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(1) });
        // The replica adds a row under hospital 1 while the master deletes that hospital.
        exec(target, u"INSERT INTO HospitalProducts (HospitalID, ProductID) VALUES (?1, 4)"_s, { hospitalId(1) });
        synchronize(target, book, SyncMode::Both);
        synchronize(target, book, SyncMode::Both);
        for (const QString &b : { book, target }) {
            // The added row is gone on both sides, and both linkmans are gone, including the one
            // both books deleted.
            QCOMPARE(value(b, u"SELECT count(*) FROM HospitalProducts WHERE HospitalID = ?1"_s, { hospitalId(1) }).toInt(), 0);
            QCOMPARE(value(b, u"SELECT count(*) FROM Linkmans WHERE LinkmanID IN (?1, ?2)"_s, { linkmanId(1), linkmanId(2) }).toInt(), 0);
            verifySound(b);
        }
        QCOMPARE(fullFingerprint(book), fullFingerprint(target));
    }

    void integerKeysCannotCollide()
    {
        const QString book = master();
        const QString target = replica(book);
        // Neither insert names a key, so each book picks its next key and the two new products may
        // share it.
        exec(book, u"INSERT INTO Products (Name) VALUES ('总部新品')"_s);
        exec(target, u"INSERT INTO Products (Name) VALUES ('副本新品')"_s);
        // Links hospital 2 to the replica's new product by taking the highest key in the replica
        // before the sync.
        exec(target, u"INSERT INTO HospitalProducts (HospitalID, ProductID) SELECT ?1, max(ProductID) FROM Products"_s,
             { hospitalId(2) });
        synchronize(book, target, SyncMode::Both);
        for (const QString &b : { book, target }) {
            // Both new products exist on each side, and their keys are 1 << 24 = 16777216 or above
            // after the sync.
            QCOMPARE(value(b, u"SELECT count(*) FROM Products WHERE Name IN ('总部新品', '副本新品')"_s).toInt(), 2);
            // New keys are random, far from the counted ones; the reference followed its product.
            QVERIFY(value(b, u"SELECT min(ProductID) FROM Products WHERE Name LIKE '%新品'"_s).toLongLong() >= (1 << 24));
            // The link still points at the replica's product under its new key.
            QCOMPARE(value(b, u"SELECT P.Name FROM HospitalProducts AS H JOIN Products AS P ON P.ProductID = H.ProductID "
                              u"WHERE H.HospitalID = ?1 AND P.Name = '副本新品'"_s, { hospitalId(2) }).toString(),
                     u"副本新品"_s);
        }
        QCOMPARE(fullFingerprint(book), fullFingerprint(target));
    }

    void aForcedKeyCollisionKeepsOneWholeRow()
    {
        const QString book = master();
        const QString target = replica(book);
        exec(book, u"INSERT INTO Products (ProductID, Name, Unit) VALUES (500, '总部', '盒')"_s);
        exec(target, u"INSERT INTO Products (ProductID, Name, Price) VALUES (500, '副本', 9)"_s);
        // With randomizeNewKeys off both books keep key 500, so the sync meets a real collision.
        SyncOptions options;
        options.randomizeNewKeys = false;
        synchronize(target, book, SyncMode::Both, options);
        // The master's row is kept whole: its Unit '盒' and its NULL Price, not the replica's Price
        // 9 merged in.
        for (const QString &b : { book, target })
            QCOMPARE(value(b, u"SELECT Name || '/' || ifnull(Unit, '-') || '/' || ifnull(Price, '-') FROM Products "
                              u"WHERE ProductID = 500"_s).toString(),
                     u"总部/盒/-"_s);
        const QList<Conflict> list = conflicts(target);
        // The replica's row is listed as a 'key' conflict with its values in the loser text.
        QVERIFY(std::any_of(list.cbegin(), list.cend(), [](const Conflict &c) {
            return c.kind == u"key" && c.loser.contains(u"Name=副本"_s);
        }));
    }

    void officeDatabaseHoldsItsUnitsRows()
    {
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        QCOMPARE(replicaInfo(north).type, ReplicaType::Partial);
        // An office gets priority 90 although office() passes none.
        QCOMPARE(replicaInfo(north).priority, 90);
        // North and its sales department: hospitals 5 to 8, their details and linkmans.
        QCOMPARE(Writer(north).column(u"SELECT Name FROM Hospitals ORDER BY Code"_s),
                 (QStringList{ u"医院5"_s, u"医院6"_s, u"医院7"_s, u"医院8"_s }));
        // One competitive product per hospital and one family row per linkman, four each.
        QCOMPARE(value(north, u"SELECT count(*) FROM HspCompetitiveProducts"_s).toInt(), 4);
        QCOMPARE(value(north, u"SELECT count(*) FROM LinkmanFamily"_s).toInt(), 4);
        // Tables without a filter come whole.
        QCOMPARE(value(north, u"SELECT count(*) FROM Products"_s).toInt(), 4);
        // The administrator comes, without the password hash: it is no user of the office.
        QCOMPARE(value(north, u"SELECT count(*) FROM ScrUsers"_s).toInt(), 1);
        // The administrator's row arrives with its hash withheld as NULL.
        QVERIFY(value(north, u"SELECT Password FROM ScrUsers"_s).isNull());
        // The new book's own department is the unit; the book's is unchanged.
        QCOMPARE(TZavoraDBIniFile(north, u"System"_s).ReadString(u"Common"_s, u"DepartmentID"_s, {}), OfficeNorth);
        QCOMPARE(TZavoraDBIniFile(book, u"System"_s).ReadString(u"Common"_s, u"DepartmentID"_s, {}), HeadOffice);
        const QList<Filter> filters = storedFilters(book);
        // The office equals the book's filter of it.
        QCOMPARE(dataFingerprint(north), dataFingerprint(book, &filters, departmentScope(book, OfficeNorth)));
        verifySound(north);
    }

    void theMarkerIsMatchedInAnyCaseAndBound_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("hospitals");
        // Scope counts: the north office covers itself and its sales department, hospitals 5 to 8,
        // so 4; the south office hospitals 9 to 12; the sales department alone 5 and 6; with no
        // marker BedNum = h × 100 > 1000 keeps hospitals 11 and 12.
        QTest::newRow("lower case") << u"DepartmentID IN <currentdepartments>"_s << OfficeNorth << 4;
        QTest::newRow("mixed case") << u"DepartmentID in <CURRENTDepartments>"_s << OfficeSouth << 4;
        QTest::newRow("a unit without sub-units") << u"DepartmentID IN <CurrentDepartments>"_s << OfficeNorthSales << 2;
        QTest::newRow("no marker") << u"BedNum > 1000"_s << OfficeNorth << 2;
    }
    void theMarkerIsMatchedInAnyCaseAndBound()
    {
        QFETCH(QString, filter);
        QFETCH(QString, unit);
        QFETCH(int, hospitals);
        const QString book = master();
        const QString target = path(u"marker%1"_s.arg(++m_count));
        ReplicaOptions options;
        options.partial = true;
        // Only the hospitals' condition changes; the linkmans follow the hospitals kept.
        options.filters = hospitalFilters(book, filter);
        options.departments = departmentScope(book, unit);
        createReplica(book, target, options);
        QCOMPARE(value(target, u"SELECT count(*) FROM Hospitals"_s).toInt(), hospitals);
    }

    // Filters are conditions of a small language that the program writes out again itself;
    // anything more is refused before any of it runs.
    void filtersAreConditionsAndNothingMore_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("hospitals"); // -1: refused
        // NOT (BedNum < 500) keeps hospitals 5 to 12 and every name matches, so 8.
        QTest::newRow("comparisons") << u"NOT (BedNum < 500) AND Name LIKE '医院%'"_s << 8;
        // BedNum from 100 to 800 keeps hospitals 1 to 8, Code H9 adds a ninth, and H1 is already
        // in.
        QTest::newRow("lists and ranges") << u"BedNum BETWEEN 100 AND 800 OR Code IN ('H1', 'H9')"_s << 9;
        // Only hospitals 7 and 8 belong to the north office itself.
        QTest::newRow("a GUID literal") << u"DepartmentID = {guid {11111111-0000-0000-0000-000000000001}}"_s << 2;
        // 'h5' matches hospital 5 and BedNum 1200 only hospital 12.
        QTest::newRow("a function of the list") << u"lower(Code) = 'h5' OR [BedNum] >= 1200"_s << 2;
        // Each refused row breaks the language one way: a WITH, a sub-query with a WHERE or giving
        // a value, a function outside the list, a second statement, a column of no table, a
        // comment.
        QTest::newRow("a recursive query")
            << u"(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) SELECT max(x) FROM c) > 0"_s
            << -1;
        QTest::newRow("a sub-query with a condition") << u"HospitalID IN (SELECT HospitalID FROM Hospitals WHERE 1)"_s << -1;
        QTest::newRow("a sub-query of a value") << u"BedNum > (SELECT 1)"_s << -1;
        QTest::newRow("another function") << u"length(randomblob(5)) = 5"_s << -1;
        QTest::newRow("a second statement") << u"1 = 1; DELETE FROM Hospitals"_s << -1;
        QTest::newRow("a column of no table") << u"Nothing = 1"_s << -1;
        QTest::newRow("a comment") << u"1 = 1 -- OR"_s << -1;
    }
    void filtersAreConditionsAndNothingMore()
    {
        QFETCH(QString, filter);
        QFETCH(int, hospitals);
        const QString book = master();
        const QString target = path(u"language%1"_s.arg(++m_count));
        ReplicaOptions options;
        options.partial = true;
        options.filters = hospitalFilters(book, filter);
        // The counts above do not depend on the unit, as none of these conditions uses the marker.
        options.departments = departmentScope(book, OfficeNorth);
        const QString thrown = thrownMessage([&] { createReplica(book, target, options); });
        if (hospitals < 0) {
            // A refusal gives the invalid-filter message and leaves no file behind.
            QVERIFY2(thrown.contains(u"筛选条件无效"_s), qPrintable(thrown));
            QVERIFY(!QFile::exists(target));
        } else {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QCOMPARE(value(target, u"SELECT count(*) FROM Hospitals"_s).toInt(), hospitals);
        }
    }

    // The office file edited with SQL to see more than its units: head office goes by its own
    // record of the office, and the office gets its units' rows and its own users' hashes.
    void anOfficeSeesOnlyItsUnits_data()
    {
        QTest::addColumn<QString>("attack");
        QTest::newRow("filter widened") << u"UPDATE repl_filter SET expr = '1'"_s;
        QTest::newRow("filter of a recursive query")
            << u"UPDATE repl_filter SET expr = '(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
               u"WHERE x < 5) SELECT max(x) FROM c) > 0'"_s;
        QTest::newRow("filters deleted") << u"DELETE FROM repl_filter"_s;
        QTest::newRow("units widened") << u"UPDATE repl_info SET departments = json_array('%1', '%2', '%3', '%4')"_s.arg(
            HeadOffice, OfficeNorth, OfficeNorthSales, OfficeSouth);
        QTest::newRow("claims to be a full replica") << u"UPDATE repl_info SET partial = 0"_s;
    }
    void anOfficeSeesOnlyItsUnits()
    {
        QFETCH(QString, attack);
        const QString book = masterWithPeople();
        const QString north = office(book, OfficeNorth);
        // The office edits its own file with plain SQL.
        exec(north, attack);
        // Every hospital and every user name changes at head office, so every row has an edit a
        // widened office could receive.
        exec(book, u"UPDATE Hospitals SET BedNum = BedNum + 1"_s);
        exec(book, u"UPDATE ScrUsers SET UserName = UserName || '1'"_s);
        synchronize(north, book, SyncMode::Both);
        // Still only hospitals 5 to 8.
        QCOMPARE(Writer(north).column(u"SELECT Name FROM Hospitals ORDER BY Code"_s),
                 (QStringList{ u"医院5"_s, u"医院6"_s, u"医院7"_s, u"医院8"_s }));
        // Only the north user's hash arrives; the appended '1' shows its row was updated too.
        QCOMPARE(Writer(north).column(u"SELECT UserName FROM ScrUsers WHERE Password IS NOT NULL"_s),
                 QStringList{ u"北方用户1"_s });
        QVERIFY(officeMatches(book, north, OfficeNorth));
        verifySound(north);
    }

    // The office file edited with SQL to change rows beyond its units: each is refused and
    // listed, head office's book stays as it was, and the office takes head office's
    // version back (or loses the row it had no right to).
    void anOfficeChangesOnlyItsUnits_data()
    {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QVariantList>("values");
        // Hospital 9 belongs to the south office.
        QTest::newRow("another office's row deleted by a made-up change")
            << u"INSERT INTO repl_dirty VALUES ('Hospitals', ?1, '-')"_s << QVariantList{ hospitalId(9) };
        QTest::newRow("another office's key taken")
            << u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES (?1, '篡改', ?2)"_s
            << QVariantList{ hospitalId(9), OfficeNorth };
        QTest::newRow("a row made for another office")
            << u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES ('{CCCCCCCC-0000-0000-0000-000000000002}', "
               u"'南方新院', ?1)"_s
            << QVariantList{ OfficeSouth };
        QTest::newRow("its own row given away")
            << u"UPDATE Hospitals SET DepartmentID = ?2, Name = '送出' WHERE HospitalID = ?1"_s
            << QVariantList{ hospitalId(5), OfficeSouth };
        QTest::newRow("head office's training edited")
            << u"UPDATE Trains SET Description = '改' WHERE TrainID = ?1"_s << QVariantList{ HeadTraining };
        QTest::newRow("the administrator's password set")
            << u"INSERT OR REPLACE INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?1, '管理员', ?2, ?3)"_s
            << QVariantList{ Administrator, PasswordHash::make(u"偷"_s), OfficeNorth };
    }
    void anOfficeChangesOnlyItsUnits()
    {
        QFETCH(QString, attack);
        QFETCH(QVariantList, values);
        const QString book = masterWithPeople();
        const QString north = office(book, OfficeNorth);
        const QString before = dataFingerprint(book);
        // One forbidden change per row.
        exec(north, attack, values);
        const SyncResult result = synchronize(north, book, SyncMode::Both);
        // Head office's data stays as it was.
        QCOMPARE(dataFingerprint(book), before);
        // Exactly one row is refused and listed once, as a 'guest' conflict at head office.
        QCOMPARE(result.refused, 1);
        const QList<Conflict> list = conflicts(book);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().kind, u"guest"_s);
        QVERIFY(officeMatches(book, north, OfficeNorth));
        verifySound(north);
        verifySound(book);
        // Nothing of it comes back on the next sync either.
        synchronize(north, book, SyncMode::Both);
        QCOMPARE(dataFingerprint(book), before);
        QVERIFY(officeMatches(book, north, OfficeNorth));
    }

    // A statement of the office file's own that never ends (a trigger added with SQL) stops
    // the sync at its time limit: head office's book is as it was and free again.
    void aStatementThatNeverEndsStopsTheSync()
    {
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        // The trigger fires on the office's first update of Hospitals and runs a recursion with no
        // end.
        exec(north, u"CREATE TRIGGER stall AFTER UPDATE ON Hospitals BEGIN SELECT count(*) FROM "
                    u"(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c); END"_s);
        // Head office changes hospital 5, which the sync must apply to the office, firing the
        // trigger.
        exec(book, u"UPDATE Hospitals SET Name = '总部改' WHERE HospitalID = ?1"_s, { hospitalId(5) });
        const QString before = dataFingerprint(book);
        SyncOptions options = quick();
        // Two seconds per statement.
        options.statementTimeLimitMs = 2000;
        const QString thrown = thrownMessage([&] { synchronize(book, north, SyncMode::Both, options); });
        QVERIFY2(thrown.contains(u"同步已停止"_s), qPrintable(thrown));
        QCOMPARE(dataFingerprint(book), before);
        // The office keeps the old name of hospital 5.
        QCOMPARE(hospitalName(north, 5), u"医院5"_s);
        Writer other(book);
        // Taking the write lock and giving it back shows no transaction of the stopped sync still
        // holds the book.
        other.exec(u"BEGIN IMMEDIATE"_s);
        other.exec(u"ROLLBACK"_s);
        verifySound(book);
    }

    // A replica no full book of the two has a record of is refused; one made before records
    // were kept is taken for what it says once, when that is what the book would give it.
    void replicasWithoutARecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // empty: synchronised
        QTest::newRow("an office made before records were kept") << u"old"_s << QString();
        QTest::newRow("an old office claiming another unit") << u"oldwider"_s << u"重新制作"_s;
        QTest::newRow("an office under a new identity") << u"newguid"_s << u"没有"_s;
        QTest::newRow("an office copied from an office") << u"copy"_s << u"不能用它制作副本"_s;
    }
    void replicasWithoutARecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        QString thrown;
        if (kind == u"copy") {
            // A replica made from an office database is refused.
            thrown = thrownMessage([&] { replica(north); });
        } else {
            // Either the office takes a GUID no record names, or the book's partner table is
            // dropped, as in a book from before records were kept.
            if (kind == u"newguid")
                exec(north, u"UPDATE repl_info SET replica_guid = '{00000000-0000-0000-0000-000000000001}'"_s);
            else
                exec(book, u"DROP TABLE repl_partner"_s);
            // The old office also claims the south office.
            if (kind == u"oldwider")
                exec(north, u"UPDATE repl_info SET departments = json_array(?1, ?2)"_s, { OfficeSouth, OfficeNorth });
            // A change to send, so the sync gets past its checks.
            exec(book, u"UPDATE Hospitals SET Name = '总部改' WHERE HospitalID = ?1"_s, { hospitalId(5) });
            thrown = thrownMessage([&] { synchronize(book, north, SyncMode::Both, quick()); });
        }
        if (message.isEmpty()) {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QCOMPARE(hospitalName(north, 5), u"总部改"_s);
            // From now on the book holds its record.
            exec(north, u"DELETE FROM repl_filter"_s);
            // With the office's own filters deleted, still matching shows head office now goes by
            // its own record of the office.
            synchronize(book, north, SyncMode::Both);
            QVERIFY(officeMatches(book, north, OfficeNorth));
        } else {
            QVERIFY2(thrown.contains(message), qPrintable(thrown));
        }
    }

    // Every office database of the sample book passes the book check when it is made and
    // after syncs: the rows its rows refer to come along as head office holds them
    // (trainings held by head office, the hospitals and linkmans of its visits).
    void officeDatabasesOfTheSampleBookAreWhole()
    {
        const QString sample = sampleBook();
        QVERIFY(!sample.isEmpty());
        // The offices: units of type 'O' that have an OfficeID.
        const QStringList units = Writer(sample).column(
            u"SELECT DepartmentID FROM Departments WHERE Type = 'O' AND OfficeID IS NOT NULL ORDER BY Name"_s);
        // At least two, so the training and the hospital below move to different offices.
        QVERIFY(units.size() >= 2);
        // No dangling reference and a sound file.
        auto check = [](const QString &book) {
            Writer db(book);
            QCOMPARE(db.column(u"PRAGMA foreign_key_check"_s), QStringList());
            QCOMPARE(db.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        };
        QStringList offices;
        for (const QString &unit : units) {
            offices << office(sample, unit);
            check(offices.last());
        }
        // Head office hands a training and a hospital on, and edits everything.
        exec(sample, u"UPDATE Trains SET Remark = '改', DepartmentID = ?1 WHERE rowid = (SELECT min(rowid) FROM Trains)"_s,
             { units.first() });
        // The last hospital moves to the last office, as the first training moved to the first.
        exec(sample, u"UPDATE Hospitals SET DepartmentID = ?1 WHERE rowid = (SELECT max(rowid) FROM Hospitals)"_s,
             { units.last() });
        // Every hospital changes, so each office has edits to receive.
        exec(sample, u"UPDATE Hospitals SET Remark = 'r'"_s);
        for (int i = 0; i < offices.size(); ++i) {
            // Up to five visits edited in the office, sent back on the sync.
            exec(offices.at(i), u"UPDATE Visits SET Remark = '办' WHERE rowid IN (SELECT rowid FROM Visits LIMIT 5)"_s);
            synchronize(offices.at(i), sample, SyncMode::Both);
            check(offices.at(i));
            // After its sync each office still equals head office's filter of it.
            QVERIFY(officeMatches(sample, offices.at(i), units.at(i)));
        }
        // And as the administrator's tool sees it, logged in as a user of the office.
        const QString user = Writer(offices.first()).scalar(u"SELECT UserName FROM ScrUsers WHERE Password IS NOT NULL "
                                                            u"ORDER BY UserName LIMIT 1"_s).toString();
        QVERIFY(!user.isEmpty());
        QProcess admin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ZAVORA_PASSWORD"_s, u"zavora"_s);
        admin.setProcessEnvironment(env);
        // A check run by the admin tool on the first office, logged in as one of that office's
        // users.
        admin.start(QStringLiteral(ZAVORA_ADMIN), { u"check"_s, u"--book"_s, offices.first(), u"--user"_s, user });
        QVERIFY(admin.waitForFinished(120000));
        const QString said = QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError());
        // Success needs exit code 0 and the tool's wording for a sound book.
        QVERIFY2(admin.exitCode() == 0 && said.contains(u"完好"_s), qPrintable(said));
    }

    // An office database holds its scope of the book as the book has it: the book's
    // schema and settings, the tables without a filter whole, each filtered table's
    // members with the rowids they have in the book, the stamps of the rows it holds
    // (the filtered tables' tombstones stay behind), other units' password hashes withheld.
    void anOfficeDatabaseIsItsScopeOfTheBook()
    {
        const QString book = sampleBook();
        QVERIFY(!book.isEmpty());
        // Made replicable here, so the edits below are captured.
        makeReplicable(book);
        // Spread by rowid: every seventh visit changed, one in fifty deleted, every third linkman
        // like deleted, every second product changed.
        exec(book, u"UPDATE Visits SET Remark = '改' WHERE rowid % 7 = 0"_s);
        exec(book, u"DELETE FROM Visits WHERE rowid % 50 = 1"_s);
        exec(book, u"UPDATE Hospitals SET Remark = 'r'"_s);
        exec(book, u"DELETE FROM LinkmanLikes WHERE rowid % 3 = 0"_s);
        exec(book, u"UPDATE Products SET Pack = 'p' WHERE rowid % 2 = 0"_s);
        // Every user gets a hash, so withheld ones show as NULL.
        exec(book, u"UPDATE ScrUsers SET Password = ?1"_s, { PasswordHash::make(u"总部"_s) });
        // Stamped before the office is made, so the office's stamps can be compared with the
        // book's.
        publish(book);
        // The first office by name.
        const QString unit = Writer(book).scalar(u"SELECT DepartmentID FROM Departments WHERE Type = 'O' "
                                                 u"AND OfficeID IS NOT NULL ORDER BY Name"_s).toString();
        const QString made = office(book, unit);
        const QList<Filter> filters = storedFilters(book);
        const QStringList units = departmentScope(book, unit);

        Writer db(made);
        // The book is attached read-only as schema book, so each comparison below runs as one
        // query across both files.
        db.db().attachReadOnly(book, u"book"_s);
        auto count = [&](const QString &sql) { return db.scalar(sql).toLongLong(); };
        // Schema version, application id, page size and text encoding are carried over.
        for (const QString &pragma : { u"user_version"_s, u"application_id"_s, u"page_size"_s, u"encoding"_s })
            QCOMPARE(db.scalar(u"PRAGMA main.%1"_s.arg(pragma)), db.scalar(u"PRAGMA book.%1"_s.arg(pragma)));
        QCOMPARE(db.scalar(u"PRAGMA main.journal_mode"_s).toString(), u"wal"_s);
        // (A partial replica keeps no records of other replicas.)
        const QString schema = u"SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') FROM %1.sqlite_master "
                               u"WHERE tbl_name <> 'repl_partner'"_s;
        // EXCEPT in both directions: the two schema lists are equal as sets, partner table aside.
        QCOMPARE(db.column(schema.arg(u"main"_s) + u" EXCEPT "_s + schema.arg(u"book"_s)).join(u'\n'), QString());
        QCOMPARE(db.column(schema.arg(u"book"_s) + u" EXCEPT "_s + schema.arg(u"main"_s)).join(u'\n'), QString());

        // The secret table counts as filtered, so its row count is checked against the membership
        // too.
        QSet<QString> filtered{ QString::fromLatin1(Engine::SecretTable) };
        for (const Filter &filter : filters)
            filtered.insert(filter.table);
        const Catalogue catalogue = Catalogue::load(db.db());
        Writer full(book);
        // The membership the office should hold, computed on the book.
        const Engine::Membership members = Engine::computeMembership(full.db(), Catalogue::load(full.db()), filters, units);
        // Written over when the replica is made.
        const QStringList rewritten = { u"repl_info"_s, u"repl_checkpoint"_s, u"repl_filter"_s, u"repl_partner"_s, u"IniKeys"_s };
        const QStringList tables = db.column(u"SELECT name FROM book.sqlite_master WHERE type = 'table' "
                                             u"AND name NOT LIKE 'sqlite%'"_s);
        for (const QString &table : tables) {
            // Tables written over at creation are not compared.
            if (rewritten.contains(table))
                continue;
            // Columns that differ by design are left out: repl_cell's value and the secret table's
            // secret column.
            const QString secret = table == u"repl_cell" ? u"val"_s : table == QLatin1String(Engine::SecretTable) ? QString::fromLatin1(Engine::SecretColumn) : QString();
            QStringList columns = db.column(u"SELECT quote(name) FROM pragma_table_info(?1, 'book') WHERE name <> ?2"_s,
                                            { table, secret });
            // A rowid table also compares its rowid, so the office must keep the rowids the book
            // gave its rows.
            if (db.scalar(u"SELECT wr FROM pragma_table_list WHERE schema = 'book' AND name = ?1"_s, { table }).toInt() == 0)
                columns.prepend(u"rowid"_s);
            const QString rows = u"SELECT %1 FROM %2.\"%3\""_s.arg(columns.join(u", "_s), u"%1"_s, table);
            // Every row of the office appears in the book with the same values.
            QVERIFY2(count(u"SELECT count(*) FROM (%1 EXCEPT %2)"_s.arg(rows.arg(u"main"_s), rows.arg(u"book"_s))) == 0,
                     qPrintable(table));
            const qint64 held = count(u"SELECT count(*) FROM main.\"%1\""_s.arg(table));
            // Filtered tables hold exactly their members, other tables every row; the stamp tables
            // are counted below.
            if (filtered.contains(table))
                QCOMPARE(held, qint64(members.keys(table).size()));
            else if (table != u"repl_row" && table != u"repl_cell")
                QCOMPARE(held, count(u"SELECT count(*) FROM book.\"%1\""_s.arg(table)));
        }
        // The stamps: those of the tables without a filter, and of the rows the office holds.
        for (const QString &meta : { u"repl_row"_s, u"repl_cell"_s }) {
            qint64 expected = 0;
            // The expected count: every stamp of an unfiltered table, and for a filtered table
            // only those whose key the office holds.
            for (const TableDef &table : catalogue.tables())
                expected += count(filtered.contains(table.name)
                                      ? u"SELECT count(*) FROM book.%1 WHERE tbl = '%2' AND pk IN (SELECT %3 FROM main.\"%2\")"_s
                                            .arg(meta, table.name, table.pkExpression())
                                      : u"SELECT count(*) FROM book.%1 WHERE tbl = '%2'"_s.arg(meta, table.name));
            QCOMPARE(count(u"SELECT count(*) FROM main.%1"_s.arg(meta)), expected);
            // Strictly between zero and the book's count: some stamps come and some stay behind.
            QVERIFY(expected > 0 && expected < count(u"SELECT count(*) FROM book.%1"_s.arg(meta)));
        }
        // The book holds Visits tombstones; the office holds none of them.
        QVERIFY(count(u"SELECT count(*) FROM book.repl_row WHERE tbl = 'Visits' AND alive = 0"_s) > 0);
        QCOMPARE(count(u"SELECT count(*) FROM main.repl_row WHERE tbl = 'Visits' AND alive = 0"_s), 0);
        // Password hashes: the units' users' only, in the rows and in their stamps.
        const QString others = u"(DepartmentID IS NULL OR DepartmentID NOT IN (SELECT value FROM json_each(?1)))"_s;
        // The units as a JSON array for json_each; the condition above picks users of no
        // department or of a department outside them.
        const QString unitsJson = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(units)).toJson());
        // The office holds some of its units' users.
        QVERIFY(db.scalar(u"SELECT count(*) FROM main.ScrUsers WHERE NOT %1"_s.arg(others), { unitsJson }).toInt() > 0);
        // No other user's hash is there.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM main.ScrUsers WHERE Password IS NOT NULL AND %1"_s.arg(others), { unitsJson }).toInt(), 0);
        // Every own user's hash is there.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM main.ScrUsers WHERE Password IS NULL AND NOT %1"_s.arg(others), { unitsJson }).toInt(), 0);
        // The stamps of the withheld hashes hold no value either.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM main.repl_cell WHERE tbl = 'ScrUsers' AND col = 'Password' AND val IS NOT NULL "
                           u"AND pk IN (SELECT UserID FROM main.ScrUsers WHERE %1)"_s.arg(others), { unitsJson }).toInt(), 0);
        // Every other cell stamp's value matches the book's.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM main.repl_cell AS o JOIN book.repl_cell AS b USING (tbl, pk, col) "
                           u"WHERE o.val IS NOT b.val AND NOT (o.tbl = 'ScrUsers' AND o.col = 'Password')"_s).toInt(), 0);
        QVERIFY(officeMatches(book, made, unit));
        QCOMPARE(db.column(u"PRAGMA foreign_key_check"_s), QStringList());
        verifySound(made);
    }

    // Killed while the office database is being written, or after it was committed but
    // before it was moved into place: no office database, and the next run clears what
    // the killed one left.
    void aKilledBuildLeavesNoOfficeDatabase_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("written") << int(SyncStep::ReplicaWritten);
        QTest::newRow("committed") << int(SyncStep::ReplicaCommitted);
    }
    void aKilledBuildLeavesNoOfficeDatabase()
    {
        QFETCH(int, step);
        const QString book = master();
        const QString folder = m_dir.filePath(u"killed%1"_s.arg(++m_count));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + u"/北方.zvr"_s;
        // Runs the synctool with office=; true only for a normal exit with code 0, so a SIGKILL
        // counts as failure.
        auto run = [&](const QStringList &more) {
            QProcess tool;
            tool.start(QStringLiteral(REPL_SYNCTOOL), QStringList{ book, target, u"office="_s + OfficeNorth } + more);
            tool.waitForFinished(60000);
            return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        };
        // Killed at the step: no target, but a temporary file is left behind.
        QVERIFY(!run({ QString::number(step) }));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QDir(folder).entryList({ u"*.tmp-*"_s }, QDir::Files).isEmpty());
        // An uninterrupted run succeeds and clears the leftover, leaving only the target in the
        // folder.
        QVERIFY(run({}));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ u"北方.zvr"_s });
        QVERIFY(officeMatches(book, target, OfficeNorth));
        verifySound(target);
        verifySound(book);
    }

    void rowsLeaveAndEnterAnOfficeDatabase()
    {
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        const QStringList scope = departmentScope(book, OfficeNorth);
        // Hospital 9's beds change while it still belongs to the south office.
        exec(book, u"UPDATE Hospitals SET BedNum = 55 WHERE HospitalID = ?1"_s, { hospitalId(9) });
        // Hospital 5 goes south (out), hospital 9 comes north (in) with its older columns and details.
        exec(book, u"UPDATE Hospitals SET DepartmentID = ?2 WHERE HospitalID = ?1"_s, { hospitalId(5), OfficeSouth });
        // Hospital 5's linkman moves with it, so nothing in the north scope keeps the hospital
        // there.
        exec(book, u"UPDATE Linkmans SET DepartmentID = ?2 WHERE LinkmanID = ?1"_s, { linkmanId(5), OfficeSouth });
        exec(book, u"UPDATE Hospitals SET DepartmentID = ?2 WHERE HospitalID = ?1"_s, { hospitalId(9), OfficeNorth });
        const SyncResult result = synchronize(book, north, SyncMode::Export);
        QVERIFY(!value(north, u"SELECT 1 FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(5) }).isValid());
        QVERIFY(!value(north, u"SELECT 1 FROM HspCompetitiveProducts WHERE HospitalID = ?1"_s, { hospitalId(5) }).isValid());
        // Hospital 9 arrives with the earlier change: its name followed by 55.
        QCOMPARE(value(north, u"SELECT Name || BedNum FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(9) }).toString(),
                 u"医院955"_s);
        // Its one product row comes along.
        QCOMPARE(value(north, u"SELECT count(*) FROM HospitalProducts WHERE HospitalID = ?1"_s, { hospitalId(9) }).toInt(), 1);
        // evicted counts rows removed from the office; hospital 5 and what goes with it make at
        // least two.
        QVERIFY(result.evicted >= 2);
        // Leaving the filter deletes nothing at head office, even after a sync both ways.
        synchronize(north, book, SyncMode::Both);
        QCOMPARE(hospitalName(book, 5), u"医院5"_s);
        QCOMPARE(value(book, u"SELECT count(*) FROM HspCompetitiveProducts WHERE HospitalID = ?1"_s, { hospitalId(5) }).toInt(), 1);
        const QList<Filter> filters = storedFilters(book);
        QCOMPARE(dataFingerprint(north), dataFingerprint(book, &filters, scope));
        verifySound(north);
        verifySound(book);
    }

    // Rows an office makes or changes outside its units are refused at head office and
    // leave the office; the conflict list keeps what the office had written.
    void anOfficesRowsOutsideItsScopeAreRefusedAndLeave()
    {
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        // A hospital made in the office for the south office.
        exec(north, u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES ('{CCCCCCCC-0000-0000-0000-000000000001}', '南方新院', ?1)"_s,
             { OfficeSouth });
        // An edit not yet sent keeps its row in the office while it only receives, and
        // the row still takes head office's changes meanwhile.
        exec(north, u"UPDATE Hospitals SET Name = '北改' WHERE HospitalID = ?1"_s, { hospitalId(6) });
        // Meanwhile head office moves hospital 6 south and changes its beds.
        exec(book, u"UPDATE Hospitals SET DepartmentID = ?2, BedNum = 77 WHERE HospitalID = ?1"_s,
             { hospitalId(6), OfficeSouth });
        // An import only: the office's unsent name stays and BedNum 77 arrives.
        synchronize(north, book, SyncMode::Import);
        QCOMPARE(hospitalName(north, 6), u"北改"_s);
        QCOMPARE(value(north, u"SELECT BedNum FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(6) }).toInt(), 77);
        // The office's south hospital is still there.
        QCOMPARE(value(north, u"SELECT count(*) FROM Hospitals WHERE Name = '南方新院'"_s).toInt(), 1);
        // Hospital 6 belongs to the south office by now: the edit comes too late. The
        // office keeps the hospital as head office holds it, for its linkman works there,
        // but no longer its details.
        const SyncResult result = synchronize(north, book, SyncMode::Both);
        QCOMPARE(hospitalName(book, 6), u"医院6"_s);
        QCOMPARE(value(book, u"SELECT count(*) FROM Hospitals WHERE Name = '南方新院'"_s).toInt(), 0);
        QCOMPARE(hospitalName(north, 6), u"医院6"_s);
        QVERIFY(!value(north, u"SELECT 1 FROM HspCompetitiveProducts WHERE HospitalID = ?1"_s, { hospitalId(6) }).isValid());
        QCOMPARE(value(north, u"SELECT count(*) FROM Hospitals WHERE Name = '南方新院'"_s).toInt(), 0);
        // Two refusals: the late edit of hospital 6 and the south hospital.
        QCOMPARE(result.refused, 2);
        const QList<Conflict> list = conflicts(book);
        QCOMPARE(list.size(), 2);
        // Each is a 'guest' conflict with the office's values in the loser text.
        for (const Conflict &conflict : list)
            QVERIFY2(conflict.kind == u"guest" && (conflict.loser.contains(u"北改"_s) || conflict.loser.contains(u"南方新院"_s)),
                     qPrintable(conflict.loser));
        verifySound(north);
        verifySound(book);
    }

    // An office that takes a row back from a full book which lacks an edit the office
    // had received from head office still ends with head office's row.
    void anOfficeTakingARowBackFromABookBehindGetsEveryEdit()
    {
        const QString book = master();
        const QString north = office(book, OfficeNorth);
        const QString behind = replica(book);
        const QVariant hospital = hospitalId(6);
        // The hospital moves with its linkman, who would otherwise keep it in the office.
        auto move = [&](const QString &unit) {
            exec(book, u"UPDATE Hospitals SET DepartmentID = ?2 WHERE HospitalID = ?1"_s, { hospital, unit });
            exec(book, u"UPDATE Linkmans SET DepartmentID = ?2 WHERE LinkmanID = ?1"_s, { linkmanId(6), unit });
        };
        // The office's edit of hospital 6 reaches head office first.
        exec(north, u"UPDATE Hospitals SET Name = '北改' WHERE HospitalID = ?1"_s, { hospital });
        synchronize(north, book, SyncMode::Both);
        // Moved south, the hospital then leaves the office on the next sync.
        move(OfficeSouth);
        synchronize(north, book, SyncMode::Both);
        QVERIFY(!value(north, u"SELECT 1 FROM Hospitals WHERE HospitalID = ?1"_s, { hospital }).isValid());
        // The replica has seen neither change: the hospital comes back as it was.
        synchronize(north, behind, SyncMode::Both);
        // The replica, made before all of this, gives the hospital back with its old name.
        QCOMPARE(hospitalName(north, 6), u"医院6"_s);
        // Back north at head office: the sync must bring the edit, not keep the older row.
        move(OfficeNorth);
        synchronize(north, book, SyncMode::Both);
        // The office ends with head office's row.
        QCOMPARE(hospitalName(north, 6), u"北改"_s);
        const QList<Filter> filters = storedFilters(book);
        QCOMPARE(dataFingerprint(north), dataFingerprint(book, &filters, departmentScope(book, OfficeNorth)));
        verifySound(north);
    }

    void refusalsChangeNeitherFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a book") << u"text"_s << u"不是账套"_s;
        QTest::newRow("an empty file") << u"empty"_s << u"不是账套"_s;
        QTest::newRow("a database of another program") << u"foreign"_s << u"不是账套"_s;
        QTest::newRow("plain book") << u"plain"_s << u"不是副本"_s;
        QTest::newRow("plain book in rollback-journal mode") << u"plainjournal"_s << u"不是副本"_s;
        QTest::newRow("another replica set") << u"otherset"_s << u"不属于同一个副本集"_s;
        QTest::newRow("the book itself") << u"self"_s << u"自身"_s;
        QTest::newRow("a byte copy") << u"bytecopy"_s << u"副本标识相同"_s;
        QTest::newRow("two office databases") << u"partials"_s << u"部分副本"_s;
        QTest::newRow("another schema version") << u"schema"_s << u"结构版本不同"_s;
        QTest::newRow("a book in use") << u"busy"_s << u"账套正被使用"_s;
        QTest::newRow("a read-only replica") << u"readonly"_s << u"是只读的"_s;
        QTest::newRow("a folder") << u"folder"_s << u"是文件夹，不是副本文件"_s;
    }
    void refusalsChangeNeitherFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString book = master();
        QString target;
        if (kind == u"text") {
            target = path(u"text%1"_s.arg(++m_count));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some text, not a database at all\n");
        } else if (kind == u"empty") {
            target = path(u"empty%1"_s.arg(++m_count));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == u"foreign" || kind == u"plainjournal") {
            // Files in rollback-journal mode: opening them must not switch them to WAL.
            target = path(u"%1%2"_s.arg(kind).arg(++m_count));
            if (kind == u"foreign") {
                // A database with one table of notes, in rollback-journal mode, as another program
                // would write it.
                SqliteConnection(target, 5000, true)
                    .exec(u"PRAGMA journal_mode = DELETE; CREATE TABLE notes (text TEXT); "
                          u"INSERT INTO notes VALUES ('kept')"_s);
            } else {
                makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), target);
                SqliteConnection(target, 5000).exec(u"PRAGMA journal_mode = DELETE"_s);
            }
            // Checked before the sync, so an unchanged hash afterwards also shows that opening it
            // did not switch it to WAL.
            QCOMPARE(value(target, u"PRAGMA journal_mode"_s).toString(), u"delete"_s);
        } else if (kind == u"plain") {
            target = path(u"plain%1"_s.arg(++m_count));
            makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), target);
        } else if (kind == u"otherset") {
            // A second master, of a different replica set.
            target = master();
        } else if (kind == u"self") {
            target = book;
        } else if (kind == u"bytecopy") {
            target = path(u"copy%1"_s.arg(++m_count));
            // A byte copy of the master, carrying the same replica GUID.
            QVERIFY(QFile::copy(book, target));
        } else if (kind == u"partials") {
            const QString head = book;
            // Both sides are offices of the same master.
            book = office(head, OfficeNorth);
            target = office(head, OfficeSouth);
        } else if (kind == u"readonly") {
            target = replica(book);
            // Read-only for everyone.
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (kind == u"folder") {
            target = path(u"folder%1"_s.arg(++m_count));
            QVERIFY(QDir().mkpath(target));
        } else if (kind == u"schema") {
            target = replica(book);
            // A schema version the book does not have.
            exec(target, u"PRAGMA user_version = 99"_s);
        } else {
            target = replica(book);
        }
        // A pending edit in the book, so a sync that went ahead would change the files.
        exec(book, u"UPDATE Hospitals SET Name = '待同步' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        const QByteArray bookBefore = fileHash(book);
        const QByteArray targetBefore = fileHash(target);
        const FileModesApply modes; // a read-only file stays read-only also for root
        std::optional<Writer> holder;
        // A write transaction held on the target for the length of the sync.
        if (kind == u"busy") {
            holder.emplace(target);
            holder->exec(u"BEGIN IMMEDIATE"_s);
        }
        const QString thrown = thrownMessage([&] { synchronize(book, target, SyncMode::Both, quick()); });
        QVERIFY2(thrown.contains(message), qPrintable(thrown));
        // Released before the target is hashed.
        holder.reset();
        // Neither file changed by a single byte.
        QCOMPARE(fileHash(book), bookBefore);
        QCOMPARE(fileHash(target), targetBefore);
    }

    void creatingAReplicaNeverLosesAFile()
    {
        const QString book = master();
        // The open book itself is refused before anything changes.
        const QByteArray before = fileHash(book);
        // The book given as its own target.
        QVERIFY(thrownMessage([&] { createReplica(book, book, {}); }).contains(u"当前账套"_s));
        QCOMPARE(fileHash(book), before);
        // A failed creation leaves the older file of that name as it was, and no half-made file.
        const QString target = path(u"older"_s);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older file");
        file.close();
        ReplicaOptions bad;
        bad.partial = true;
        bad.replace = true;
        // A filter that tries to close the condition and start a statement; replace is on, so only
        // the refusal keeps the older file.
        bad.filters = { Filter{ u"Hospitals"_s, 1, u"1); DROP TABLE Hospitals; --"_s } };
        QVERIFY(thrownMessage([&] { createReplica(book, target, bad); }).contains(u"筛选条件无效"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("an older file"));
        file.close();
        // No temporary file left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({ u"*.tmp-*"_s }), QStringList());
        QCOMPARE(value(book, u"SELECT count(*) FROM Hospitals"_s).toInt(), 12);
        // A replica made while another program writes holds a consistent state and no pending changes.
        exec(book, u"UPDATE Hospitals SET Name = '未发布' WHERE HospitalID = ?1"_s, { hospitalId(2) });
        // Made while the book holds an edit not yet published.
        const QString made = replica(book);
        // The replica has the edit, and verifySound on both books shows it was stamped rather than
        // left pending.
        QCOMPARE(hospitalName(made, 2), u"未发布"_s);
        verifySound(made);
        verifySound(book);
    }

    void aTargetIsInUseOnlyWhileAProgramHasItOpen()
    {
        const QString book = master();
        const QString target = path(u"held%1"_s.arg(++m_count));
        makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), target);
        const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
        QVERIFY2(!sqlite.isEmpty(), "the sqlite3 shell is needed as the other program");
        QProcess other;
        // The sqlite3 shell holds the target open.
        other.start(sqlite, { target });
        QVERIFY(other.waitForStarted());
        // WAL mode and one read, so the shell answers once it has opened the file.
        other.write("PRAGMA journal_mode = WAL; SELECT count(*) FROM sqlite_master;\n");
        // Waiting for the answer makes sure the file is open before the replica is tried.
        QVERIFY(other.waitForReadyRead(30000));

        const QByteArray before = fileHash(target);
        ReplicaOptions options;
        options.description = u"副本"_s;
        options.replace = true;
        // Even with replace on, the open file is refused and left as it was.
        QVERIFY(thrownMessage([&] { createReplica(book, target, options); }).contains(u"正被其他程序打开"_s));
        QCOMPARE(fileHash(target), before);

        // Killed, the other program leaves its side files behind but holds nothing.
        other.kill();
        QVERIFY(other.waitForFinished());
        // The killed shell leaves its -wal and -shm files.
        QVERIFY(QFileInfo::exists(target + u"-wal"_s) && QFileInfo::exists(target + u"-shm"_s));
        createReplica(book, target, options);
        // Replacing the file also removed the leftover -shm.
        QVERIFY(!QFileInfo::exists(target + u"-shm"_s));
        QCOMPARE(replicaInfo(target).type, ReplicaType::Full);
        verifySound(target);
    }

    void theAdminToolMakesAndSyncsReplicas()
    {
        const QString book = path(u"admin%1"_s.arg(++m_count));
        makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), book);
        auto admin = [&](const QStringList &arguments) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // An empty password.
            env.insert(u"ZAVORA_PASSWORD"_s, QString());
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(ZAVORA_ADMIN),
                          arguments + QStringList{ u"--book"_s, book, u"--user"_s, u"管理员"_s });
            process.waitForFinished(120000);
            return std::pair{ process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()) };
        };
        const QString north = path(u"adminnorth%1"_s.arg(m_count));
        const QString full = path(u"adminfull%1"_s.arg(m_count));
        // An office database made by unit name.
        auto [code, text] = admin({ u"office-db"_s, u"--unit"_s, u"北方办事处"_s, u"--out"_s, north });
        QVERIFY2(code == 0, qPrintable(text));
        QCOMPARE(replicaInfo(north).type, ReplicaType::Partial);
        // The four hospitals of the north scope.
        QCOMPARE(value(north, u"SELECT count(*) FROM Hospitals"_s).toInt(), 4);
        std::tie(code, text) = admin({ u"replica"_s, u"--out"_s, full });
        QVERIFY2(code == 0, qPrintable(text));
        exec(book, u"UPDATE Hospitals SET Name = '改' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        exec(full, u"UPDATE Hospitals SET Name = '改' WHERE HospitalID = ?1"_s, { hospitalId(2) });
        // An export from the book: only its change to hospital 1 goes out, and the replica's
        // change stays there.
        std::tie(code, text) = admin({ u"sync"_s, u"--with"_s, full, u"--mode"_s, u"export"_s });
        QVERIFY2(code == 0, qPrintable(text));
        // The summary: 0 rows received, 1 sent, 0 conflicts.
        QVERIFY2(text.contains(u"收到 0 行，送出 1 行，记录冲突 0 个"_s), qPrintable(text));
        // An unknown mode gives exit code 2.
        std::tie(code, text) = admin({ u"sync"_s, u"--with"_s, full, u"--mode"_s, u"sideways"_s });
        QCOMPARE(code, 2);
        // An unknown unit gives exit code 1 and a message naming it.
        std::tie(code, text) = admin({ u"office-db"_s, u"--unit"_s, u"无此单位"_s, u"--out"_s, north });
        QCOMPARE(code, 1);
        QVERIFY2(text.contains(u"没有名为“无此单位”"_s), qPrintable(text));
    }

    // kill -9 at each step of a sync: both books stay sound, each is as before or as
    // after, and running the sync again gives what an uninterrupted one gives.
    void aKilledSyncLeavesEachBookBeforeOrAfter_data()
    {
        QTest::addColumn<int>("step");
        // One row per step from Validated to CommittedSecond, which relies on the steps being
        // consecutive numbers.
        for (int s = int(SyncStep::Validated); s <= int(SyncStep::CommittedSecond); ++s)
            QTest::newRow(qPrintable(u"step %1"_s.arg(s))) << s;
    }
    void aKilledSyncLeavesEachBookBeforeOrAfter()
    {
        QFETCH(int, step);
        const QString book = master();
        const QString target = replica(book);
        // Changes on both sides: a conflict on hospital 1, a delete, and a new detail row.
        exec(book, u"UPDATE Hospitals SET Name = '总部' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        exec(book, u"DELETE FROM Linkmans WHERE LinkmanID = ?1"_s, { linkmanId(3) });
        exec(target, u"UPDATE Hospitals SET Name = '副本' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        exec(target, u"INSERT INTO HspCompetitiveProducts (HospitalID, Product) VALUES (?1, '新竞品')"_s, { hospitalId(2) });

        // The same pair synced without interruption.
        const QString refBook = path(u"refbook%1"_s.arg(++m_count));
        const QString refTarget = path(u"reftarget%1"_s.arg(m_count));
        // Copies taken before any sync serve as the uninterrupted reference pair.
        QVERIFY(QFile::copy(book, refBook) && QFile::copy(target, refTarget));
        const QStringList before = { dataFingerprint(book), dataFingerprint(target) };
        auto run = [](const QStringList &args) {
            QProcess tool;
            tool.start(QStringLiteral(REPL_SYNCTOOL), args);
            tool.waitForFinished(60000);
            return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        };
        // The synctool turns randomizeNewKeys off, so the reference run and the rerun below
        // produce fingerprints that can be compared.
        QVERIFY(run({ refBook, refTarget, u"both"_s }));
        const QStringList after = { dataFingerprint(refBook), dataFingerprint(refTarget) };

        // Killed at the step, the tool cannot exit normally.
        QVERIFY(!run({ book, target, u"both"_s, QString::number(step) }));
        for (const QString &b : { book, target }) {
            QCOMPARE(value(b, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            // foreign_key_check yields no row, so no value.
            QVERIFY(!value(b, u"PRAGMA foreign_key_check"_s).isValid());
        }
        const QString nowBook = dataFingerprint(book);
        const QString nowTarget = dataFingerprint(target);
        // Each book on its own is at its before state or its after state, never in between.
        QVERIFY(nowBook == before.at(0) || nowBook == after.at(0));
        QVERIFY(nowTarget == before.at(1) || nowTarget == after.at(1));

        // The same sync again, not interrupted.
        QVERIFY(run({ book, target, u"both"_s }));
        QCOMPARE(dataFingerprint(book), after.at(0));
        QCOMPARE(dataFingerprint(target), after.at(1));
        // Data and stamps equal to the uninterrupted pair.
        QCOMPARE(fullFingerprint(book), fullFingerprint(refBook));
        QCOMPARE(fullFingerprint(target), fullFingerprint(refTarget));
        verifySound(book);
        verifySound(target);
    }

    // Random edits on several replicas, random pairs and modes, then a final round:
    // full replicas identical (data and stamps), each office equal to its filter of the master.
    void replicasConvergeInEveryOrder()
    {
        // A fixed seed and 300 rounds; the message names the seed, so a failure can be replayed.
        const QString failure = runConvergence(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), m_dir.path(), 20261213, 300);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

ZAVORA_TEST_MAIN(TestReplication)
#include "tst_replication.moc"
