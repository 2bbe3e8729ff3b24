// Opening a book: refusals, the connection's settings, the department scope
// held per connection, and migrations.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/errors.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <optional>

using namespace Qt::StringLiterals;
using BookTest::column;
using BookTest::run;
using BookTest::value;

namespace {

// Two fixed department ids that the tests insert as departments and put into a connection's scope,
// so which HospitalsView rows a connection sees shows which scope it holds.
const QString unitA = u"{00000000-0000-0000-0000-00000000000A}"_s;
const QString unitB = u"{00000000-0000-0000-0000-00000000000B}"_s;

// Sets PRAGMA user_version of a closed book file directly.
void setUserVersion(const QString &path, int version)
{
    // Uses a raw sqlite3 handle rather than BookConnection, so the version can be set to values
    // that BookConnection::open refuses, such as 0 or SchemaVersion + 1. With the default open
    // flags, a path with no file gets a new SQLite file, which is how the "empty" case gets its
    // database.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(version);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

// Before each test, init gives it a fresh TempProgramFolder. Afterwards, cleanup closes the
// connection names "one" and "two" whether or not the test opened them, and only then drops the
// folder.
class TestBookConnection : public QObject
{
    Q_OBJECT

private:
    // Held in an optional so that init can build a new folder before each test and cleanup can
    // destroy it after the connections on its books are closed.
    std::optional<TempProgramFolder> m_folder;

    // Gives the DatabaseError message from opening path, or an empty string when the open succeeds
    // (the connection is then closed again). It gives a fixed marker text when a refused open
    // still leaves a connection named "refused" registered, so a leaked connection also fails the
    // message check.
    QString refusalOf(const QString &path)
    {
        try {
            BookConnection::open(path, u"refused"_s);
        } catch (const DatabaseError &error) {
            // This is checked inside the catch: a refusal must not leave its connection name
            // behind, and the marker text contains none of the expected messages.
            if (QSqlDatabase::contains(u"refused"_s))
                return u"connection left behind"_s;
            return error.message();
        }
        BookConnection::close(u"refused"_s);
        return QString();
    }

private slots:
    void init() { m_folder.emplace(); }
    void cleanup()
    {
        // Both names are closed even when the test threw before closing them, or never opened
        // "two".
        BookConnection::close(u"one"_s);
        BookConnection::close(u"two"_s);
        // The folder is reset only after the connections are closed, so no open connection still
        // holds its book files when it is removed.
        m_folder.reset();
    }

    // Each row gives a kind of path and a piece of the expected refusal text. A plain text file
    // and an SQLite file without book contents are refused with the same words.
    void refusesWhatIsNotAnOpenableBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << u"missing"_s << u"不存在"_s;
        QTest::newRow("text file") << u"text"_s << u"不是账簿"_s;
        QTest::newRow("empty database") << u"empty"_s << u"不是账簿"_s;
        QTest::newRow("newer book") << u"newer"_s << u"较新版本"_s;
    }

    void refusesWhatIsNotAnOpenableBook()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // For "missing", the path is only a name in the folder with no file behind it. The other
        // kinds put a file there below.
        QString path = m_folder->bookPath(kind);
        if (kind == u"text"_s) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Fills the file with bytes that are not an SQLite header.
            file.write(QByteArray(4096, 'x'));
        } else if (kind == u"empty"_s) {
            // Makes an SQLite file with user_version 0 and no tables.
            setUserVersion(path, 0);
        } else if (kind == u"newer"_s) {
            // Starts from a real book, so that only the version, one above SchemaVersion, makes it
            // unopenable.
            path = m_folder->makeBook(kind);
            setUserVersion(path, BookConnection::SchemaVersion + 1);
        }
        // refusalOf runs a second time only to put the actual message into the failure output.
        QVERIFY2(refusalOf(path).contains(message), qPrintable(refusalOf(path)));
        // A refused missing file is not created on the way.
        if (kind == u"missing"_s)
            QVERIFY(!QFile::exists(path));
    }

    void preparesTheConnection()
    {
        // Checks what BookConnection::open sets on every connection: the WAL journal, foreign keys
        // on, and a busy timeout of 5000, which SQLite reports in milliseconds.
        const QSqlDatabase db = BookConnection::open(m_folder->makeBook(u"book"_s), u"one"_s);
        QVERIFY(db.isOpen());
        QCOMPARE(value(db, u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
        QCOMPARE(value(db, u"PRAGMA foreign_keys"_s).toInt(), 1);
        QCOMPARE(value(db, u"PRAGMA busy_timeout"_s).toInt(), 5000);
    }

    // Both connections see the same tables, because the rows are written to the file through
    // "one". Only CurrentDepartments differs between them.
    void keepsTheScopePerConnection()
    {
        const QString path = m_folder->makeBook(u"book"_s);
        const QSqlDatabase one = BookConnection::open(path, u"one"_s);
        const QSqlDatabase two = BookConnection::open(path, u"two"_s);
        run(one,
            u"INSERT INTO Departments (DepartmentID, Name, Type) VALUES (?, 'A', 'O'), (?, 'B', 'O')"_s,
            { unitA, unitB });
        // HA and HB belong to units A and B. HN has no unit, so it should show under any scope.
        run(one,
            u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES "
            u"('{HA}', 'HA', ?), ('{HB}', 'HB', ?), ('{HN}', 'HN', NULL)"_s,
            { unitA, unitB });
        run(one,
            u"INSERT INTO Employees (EmployeeID, Name, DepartmentID) VALUES ('{EA}', 'EA', ?), ('{EB}', 'EB', ?)"_s,
            { unitA, unitB });
        // Visit VA belongs to employee EA of unit A, VB to EB of unit B, and VN has no employee at
        // all.
        run(one,
            u"INSERT INTO Visits (VisitID, EmployeeID) VALUES ('{VA}', '{EA}'), ('{VB}', '{EB}'), ('{VN}', NULL)"_s);

        // A fresh connection has an empty scope: only rows without a unit show.
        QCOMPARE(column(two, u"SELECT Name FROM HospitalsView ORDER BY Name"_s),
                 (QStringList { u"HN"_s }));

        // The scope of "one" is cleared first, so it holds exactly unit A. Connection "two" uses
        // the insert form that names the column, so both INSERT forms are exercised.
        run(one, u"DELETE FROM CurrentDepartments"_s);
        run(one, u"INSERT INTO CurrentDepartments VALUES (?)"_s, { unitA });
        run(two, u"INSERT INTO CurrentDepartments (DepartmentID) VALUES (?)"_s, { unitB });

        // Each view shows its own connection's unit plus the rows without a unit: HA and HN for
        // "one", HB and HN for "two".
        QCOMPARE(column(one, u"SELECT Name FROM HospitalsView ORDER BY Name"_s),
                 (QStringList { u"HA"_s, u"HN"_s }));
        QCOMPARE(column(two, u"SELECT Name FROM HospitalsView ORDER BY Name"_s),
                 (QStringList { u"HB"_s, u"HN"_s }));
        // Visits follow their employee's unit.
        QCOMPARE(column(one, u"SELECT VisitID FROM VisitsView ORDER BY VisitID"_s),
                 (QStringList { u"{VA}"_s, u"{VN}"_s }));
        QCOMPARE(column(two, u"SELECT VisitID FROM VisitsView ORDER BY VisitID"_s),
                 (QStringList { u"{VB}"_s, u"{VN}"_s }));

        // Clearing one scope leaves the other alone.
        run(one, u"DELETE FROM CurrentDepartments"_s);
        // Emptying the scope of "one" leaves "two" still holding unit B.
        QCOMPARE(column(one, u"SELECT DepartmentID FROM CurrentDepartments"_s), QStringList());
        QCOMPARE(column(two, u"SELECT DepartmentID FROM CurrentDepartments"_s),
                 (QStringList { unitB }));
    }

    // The scope table must take plain INSERT, DELETE and UPDATE statements and keep its rows in
    // the order they were added.
    void scopeTableTakesThePlainStatements()
    {
        const QSqlDatabase db = BookConnection::open(m_folder->makeBook(u"book"_s), u"one"_s);
        const QString c = u"{00000000-0000-0000-0000-00000000000C}"_s;
        // The ids go in as B, A, C, which is not sorted order, so reading back B, A, C proves
        // insertion order rather than key order.
        for (const QString &id : { unitB, unitA, c })
            run(db, u"INSERT INTO CurrentDepartments VALUES (?)"_s, { id });
        // Rows read back in the order they were added.
        QCOMPARE(column(db, u"SELECT DepartmentID FROM CurrentDepartments"_s),
                 (QStringList { unitB, unitA, c }));
        // After A is deleted and C is renamed to A, the rows read B, A. The renamed row keeps C's
        // place after B.
        run(db, u"DELETE FROM CurrentDepartments WHERE DepartmentID = ?"_s, { unitA });
        run(db, u"UPDATE CurrentDepartments SET DepartmentID = ? WHERE DepartmentID = ?"_s,
            { unitA, c });
        QCOMPARE(column(db, u"SELECT DepartmentID FROM CurrentDepartments"_s),
                 (QStringList { unitB, unitA }));
        // A NULL department id is refused with a DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 run(db, u"INSERT INTO CurrentDepartments VALUES (NULL)"_s));
    }

    // The steps run only when their version is above the book's current one, and a step may hold
    // several statements. user_version ends at the last applied step's version.
    void migratesAnOlderBookInOneStep()
    {
        QSqlDatabase db = BookConnection::open(m_folder->makeBook(u"book"_s), u"one"_s);
        // A freshly made book already stands at SchemaVersion, so the first step is skipped and
        // its table must never appear. Step +2 alters the table that step +1 creates.
        const BookConnection::Migration steps[] = {
            { BookConnection::SchemaVersion, "CREATE TABLE Skipped (x)" },
            { BookConnection::SchemaVersion + 1,
              "CREATE TABLE Extra (x); INSERT INTO Extra VALUES (1)" },
            { BookConnection::SchemaVersion + 2, "ALTER TABLE Extra ADD COLUMN y" },
        };
        BookConnection::migrate(db, steps);
        QCOMPARE(value(db, u"PRAGMA user_version"_s).toInt(), BookConnection::SchemaVersion + 2);
        QCOMPARE(column(db, u"SELECT name FROM pragma_table_info('Extra')"_s),
                 (QStringList { u"x"_s, u"y"_s }));
        // An invalid value means the query found no row, so the table named Skipped does not
        // exist.
        QVERIFY(!value(db, u"SELECT 1 FROM sqlite_master WHERE name = 'Skipped'"_s).isValid());

        // A failing step leaves the book as it was.
        const BookConnection::Migration failing[] = {
            { BookConnection::SchemaVersion + 3, "CREATE TABLE Another (x)" },
            { BookConnection::SchemaVersion + 4, "THIS IS NOT SQL" },
        };
        // Step +3 succeeds and step +4 fails, yet the whole run is undone. The version stays at +2
        // and the table Another is absent.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, BookConnection::migrate(db, failing));
        QCOMPARE(value(db, u"PRAGMA user_version"_s).toInt(), BookConnection::SchemaVersion + 2);
        QVERIFY(!value(db, u"SELECT 1 FROM sqlite_master WHERE name = 'Another'"_s).isValid());
    }

    // A book of the first version had display names joined into its views.
    void bringsABookOfTheFirstVersionUpToDate()
    {
        // Builds a version-1 book by hand. VisitsView is swapped for the old shape, which joins
        // the employee's name in as column Employee, and user_version is set to 1.
        const QString path = m_folder->makeBook(u"old"_s);
        {
            // The inner block ends db's life before the name is closed, so no QSqlDatabase copy
            // still refers to the connection.
            QSqlDatabase db = BookConnection::open(path, u"old"_s);
            run(db, u"DROP VIEW VisitsView"_s);
            run(db, u"CREATE VIEW VisitsView AS SELECT V.*, E.Name AS Employee FROM Visits AS V "
                    u"LEFT JOIN Employees AS E ON E.EmployeeID = V.EmployeeID"_s);
            run(db, u"PRAGMA user_version = 1"_s);
            BookConnection::close(u"old"_s);
        }
        // Reopening migrates the book. The version is SchemaVersion again, the joined Employee
        // column is gone, and the current column Expense is present.
        QSqlDatabase db = BookConnection::open(path, u"old"_s);
        QCOMPARE(value(db, u"PRAGMA user_version"_s).toInt(), BookConnection::SchemaVersion);
        const QStringList columns = column(db, u"SELECT name FROM pragma_table_info('VisitsView')"_s);
        QVERIFY(!columns.contains(u"Employee"_s));
        QVERIFY(columns.contains(u"Expense"_s));
        // The write triggers came back with the views.
        run(db, u"INSERT INTO VisitsView (VisitID, Remark) VALUES ('{00000000-0000-0000-0000-0000000000A1}', '新')"_s);
        // The insert went through the view and landed in Visits, which shows that the INSTEAD OF
        // triggers dropped along with the old view were created again.
        QCOMPARE(value(db, u"SELECT Remark FROM Visits"_s).toString(), u"新"_s);
    }
};

ZAVORA_TEST_MAIN(TestBookConnection)
#include "tst_bookconnection.moc"
