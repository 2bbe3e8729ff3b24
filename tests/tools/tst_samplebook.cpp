// The sample book generator, run as a program: a small book with a fixed seed
// must be consistent (references, spell codes, promotion shares, dates), the
// same arguments must make the same book, its users must log in with the
// documented password, and the command line must refuse what it cannot do.
// The organisation of the largest book is made in process, without its visits.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/passwordhash.h"
#include "book/spellcodes.h"
#include "bulkinsert.h"
#include "samplebookcontext.h"
#include "samplebookgenerator.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using BookTest::column;
using BookTest::run;
using BookTest::value;

namespace {

// Arguments for a small book: 300 visits over 2023 and 2024, the years that datesLieInTheYears
// checks. Tests that compare two books add their own --seed to these.
const QStringList smallBook = { u"--visits"_s, u"300"_s, u"--years"_s, u"2023-2024"_s };

// What one generator run returned. exitCode is -1 when the program timed out or crashed; output
// holds stdout and stderr merged together.
struct Result
{
    int exitCode;
    QString output;
};

// Runs the built generator with the given arguments and always appends --model with the build's
// model book, so the book is copied from that file and not from one beside the program. A run
// still going after two minutes yields -1 and the text "did not finish".
Result runGenerator(const QStringList &arguments)
{
    QProcess process;
    // Merging the channels puts error messages written to stderr into output, which makeBook and
    // commandLine print when a run fails.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZAVORA_SAMPLEBOOK),
                  QStringList(arguments) << u"--model"_s << QStringLiteral(ZAVORA_MODEL_BOOK));
    if (!process.waitForFinished(120'000))
        return { -1, u"did not finish"_s };
    // A crash counts as -1 whatever its code, so it can never pass for an expected exit code of 0
    // or 1.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromLocal8Bit(process.readAll()) };
}

// A digest of the rows of some tables, in insertion order, leaving out the
// password hashes (salted afresh on every run).
QByteArray digest(const QSqlDatabase &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &table :
         { u"Departments"_s, u"Offices"_s, u"Employees"_s, u"EmployeeChanges"_s, u"Hospitals"_s,
           u"Linkmans"_s, u"LinkmanFamily"_s, u"Visits"_s, u"Ploies"_s, u"PloyEmployees"_s,
           u"DailyExpenses"_s, u"ProductSales"_s, u"BusinessSales"_s, u"Trains"_s }) {
        // ORDER BY rowid makes the digest depend on the order the rows were written, not only on
        // which rows exist.
        QSqlQuery query = run(db, u"SELECT * FROM %1 ORDER BY rowid"_s.arg(table));
        // Each value is followed by a 0x1f byte so neighbouring values cannot run together. For
        // example, "ab","c" and "a","bc" would otherwise feed the same bytes into the hash.
        while (query.next())
            for (int c = 0; c < query.record().count(); ++c)
                hash.addData(query.value(c).toString().toUtf8() + '\x1f');
    }
    QSqlQuery users
        = run(db, u"SELECT UserID, UserName, DepartmentID FROM ScrUsers ORDER BY rowid"_s);
    while (users.next())
        hash.addData(
            (users.value(0).toString() + users.value(1).toString() + users.value(2).toString())
                .toUtf8());
    // The raw 32-byte SHA-256, which sameArgumentsMakeTheSameBook compares byte for byte.
    return hash.result();
}

} // namespace

// Each generated book lives in m_dir for the whole run and is removed with it. m_db is the seed-5
// small book, opened once and shared by every check that only reads.
class TestSampleBook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;

    // Makes a book called name inside m_dir. Returns its path, or an empty string when the
    // generator exits non-zero. On failure the generator's output is printed as a warning so the
    // reason shows in the test log. Callers must check for the empty result.
    QString makeBook(const QString &name, const QStringList &arguments)
    {
        const QString path = m_dir.filePath(name);
        const Result result = runGenerator(QStringList { path } + arguments);
        if (result.exitCode != 0)
            qWarning().noquote() << result.output;
        return result.exitCode == 0 ? path : QString();
    }

private slots:
    // Builds the shared book with seed 5. sameArgumentsMakeTheSameBook rebuilds with exactly these
    // arguments and compares the two, so both places must stay in step.
    void initTestCase()
    {
        const QString path
            = makeBook(u"small.zvr"_s, smallBook + QStringList { u"--seed"_s, u"5"_s });
        QVERIFY(!path.isEmpty());
        // The connection name "sample" is the one cleanupTestCase closes.
        m_db = BookConnection::open(path, u"sample"_s);
    }

    // The generator refuses to touch an existing name without --force. With --force it must
    // produce a book that passes integrity_check and has no -wal beside it. It must also lack the
    // table named Leftover, so nothing from the earlier book's log is carried into the new one.
    void forceReplacesABookWithALeftoverWal()
    {
        const QString path = makeBook(u"forced.zvr"_s, smallBook);
        QVERIFY(!path.isEmpty());
        // The earlier book's program was killed: its -wal stays beside it.
        BookTest::leaveHotWal(path);
        QVERIFY(QFile::exists(path + u"-wal"_s));
        QVERIFY(!makeBook(u"forced.zvr"_s, smallBook + QStringList { u"--force"_s }).isEmpty());
        QVERIFY(!QFile::exists(path + u"-wal"_s));
        {
            // The inner block ends db's lifetime before the connection is closed by name.
            const QSqlDatabase db = BookConnection::open(path, u"forced"_s);
            QCOMPARE(value(db, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            QVERIFY(!value(db, u"SELECT 1 FROM sqlite_master WHERE name = 'Leftover'"_s).isValid());
        }
        BookConnection::close(u"forced"_s);
    }

    void cleanupTestCase()
    {
        // m_db is dropped first, so no QSqlDatabase copy still holds "sample" when it is closed.
        m_db = QSqlDatabase();
        BookConnection::close(u"sample"_s);
    }

    // Each row pairs a table with a least row count. Visits must match exactly the 300 asked for
    // in smallBook; every other table needs at least one row.
    void fillsEveryPart_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("least");
        // The exact visit count asked for; every other part at least present.
        QTest::newRow("visits") << u"Visits"_s << 300;
        for (const char *table : { "Corporations",
                                   "Offices",
                                   "ScrUsers",
                                   "Employees",
                                   "EmployeeChanges",
                                   "Trains",
                                   "EmployeeTrains",
                                   "Hospitals",
                                   "HspSpecialDepartments",
                                   "HospitalProducts",
                                   "HspCompetitiveProducts",
                                   "Linkmans",
                                   "LinkmanLikes",
                                   "LinkmanFamily",
                                   "LmReadPublications",
                                   "LinkmanJoinAcademies",
                                   "Products",
                                   "BusinessCorps",
                                   "Ploies",
                                   "PloyEmployees",
                                   "DailyExpenses",
                                   "ProductSales",
                                   "BusinessSales" })
            QTest::newRow(table) << QString::fromLatin1(table) << 1;
    }
    void fillsEveryPart()
    {
        QFETCH(QString, table);
        QFETCH(int, least);
        // The table name comes from the data rows above and is pasted into the SQL as it stands.
        const int rows = value(m_db, u"SELECT count(*) FROM %1"_s.arg(table)).toInt();
        if (table == u"Visits")
            QCOMPARE(rows, least);
        else
            QVERIFY2(rows >= least, qPrintable(table));
    }

    // Each row is a query that counts violations, so a consistent book returns 0 for all of them.
    void everyReferenceHolds_data()
    {
        QTest::addColumn<QString>("violations");
        QTest::newRow("declared foreign keys")
            << u"SELECT count(*) FROM pragma_foreign_key_check"_s;
        // References the schema leaves undeclared, each to the unit tree.
        for (const char *table :
             { "Hospitals", "Linkmans", "Employees", "EmployeeChanges", "Ploies", "ProductSales",
               "BusinessSales", "Trains", "ScrUsers" })
            QTest::newRow(table) << u"SELECT count(*) FROM %1 WHERE DepartmentID IS NULL OR "
                                    u"DepartmentID NOT IN (SELECT DepartmentID FROM Departments)"_s
                                        .arg(QString::fromLatin1(table));
        // A unit's OfficeID, when set, must name a Departments row of Type 'O'.
        QTest::newRow("unit above")
            << u"SELECT count(*) FROM Departments WHERE OfficeID IS NOT NULL "
               u"AND OfficeID NOT IN (SELECT DepartmentID FROM Departments "
               u"WHERE Type = 'O')"_s;
        // Subtracting 1 turns "exactly one root unit" into 0. No root gives -1 and two roots give
        // 1, and both fail the comparison with 0.
        QTest::newRow("one head office")
            << u"SELECT count(*) - 1 FROM Departments WHERE OfficeID IS NULL"_s;
        QTest::newRow("office data")
            << u"SELECT count(*) FROM Offices WHERE OfficeID NOT IN (SELECT "
               u"DepartmentID FROM Departments WHERE Type = 'O')"_s;
        QTest::newRow("special departments")
            << u"SELECT count(*) FROM HspSpecialDepartments WHERE HspSpecialDepartmenttID NOT IN "
               u"(SELECT DepartmentID FROM SHspDepartments)"_s;
        // An employee's EmployeeChangeID must point to a posting of that same employee, not of
        // someone else.
        QTest::newRow("first posting")
            << u"SELECT count(*) FROM Employees E WHERE NOT EXISTS (SELECT 1 "
               u"FROM EmployeeChanges C WHERE C.EmployeeChangeID = "
               u"E.EmployeeChangeID AND C.EmployeeID = E.EmployeeID)"_s;
        // For each audited table: creator and modifier are existing users, the creation time is
        // set, and no row was modified before it was created.
        for (const char *table :
             { "Hospitals", "Linkmans", "Employees", "Products", "BusinessCorps" })
            QTest::newRow(qPrintable(u"%1 audit"_s.arg(QString::fromLatin1(table))))
                << u"SELECT count(*) FROM %1 WHERE Creation_UserID NOT IN (SELECT UserID FROM "
                   u"ScrUsers) "
                   u"OR Modification_UserID NOT IN (SELECT UserID FROM ScrUsers) OR "
                   u"Creation_DateTime IS NULL OR Modification_DateTime < Creation_DateTime"_s.arg(
                       QString::fromLatin1(table));
        // A visit is whole: its contact works at its hospital, in its clinical department.
        QTest::newRow("visits complete")
            << u"SELECT count(*) FROM Visits WHERE EmployeeID IS NULL OR "
               u"HospitalID IS NULL OR LinkmanID IS NULL OR ProductID IS NULL"_s;
        // IS NOT treats two NULL clinical departments as equal, while NULL against a value counts
        // as a mismatch.
        QTest::newRow("visited contact")
            << u"SELECT count(*) FROM Visits V JOIN Linkmans L ON "
               u"L.LinkmanID = V.LinkmanID WHERE L.HospitalID <> V.HospitalID "
               u"OR L.HspDepartmentID IS NOT V.HspDepartmentID"_s;
        // The dates compare as text, which orders ISO dates correctly.
        QTest::newRow("visit after joining")
            << u"SELECT count(*) FROM Visits V JOIN Employees E ON "
               u"E.EmployeeID = V.EmployeeID WHERE V.Date < E.JoinDate"_s;
        // No daily expense may use an item whose ExpenseTypeID is 1 or 2.
        QTest::newRow("daily items")
            << u"SELECT count(*) FROM DailyExpenses X JOIN SExpenses S ON "
               u"S.ExpenseID = X.ExpenseTypeID WHERE S.ExpenseTypeID IN (1, 2)"_s;
    }
    void everyReferenceHolds()
    {
        QFETCH(QString, violations);
        QCOMPARE(value(m_db, violations).toInt(), 0);
    }

    void spellCodesMatchNames_data()
    {
        QTest::addColumn<QString>("table");
        for (const char *table :
             { "Hospitals", "Linkmans", "Employees", "Products", "BusinessCorps", "Departments" })
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    // Each Spell is recomputed from its Name with the book's own SpellCodes for that table. The
    // rows > 0 check stops an empty table from passing without comparing anything.
    void spellCodesMatchNames()
    {
        QFETCH(QString, table);
        SpellCodes spell(m_db);
        QSqlQuery query = run(m_db, u"SELECT Name, Spell FROM %1"_s.arg(table));
        int rows = 0;
        while (query.next()) {
            ++rows;
            QCOMPARE(query.value(1).toString(), spell.makeSpell(query.value(0).toString(), table));
        }
        QVERIFY(rows > 0);
    }

    void promotionSharesAddUp()
    {
        // The sum over no participants is NULL, and coalesce turns it into -1, so a promotion
        // without participants counts as a mismatch instead of slipping through a NULL comparison.
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM Ploies P WHERE P.Expense <> (SELECT "
                       u"coalesce(sum(Expense), -1) FROM PloyEmployees WHERE PloyID = P.PloyID)"_s)
                     .toInt(),
                 0);
        // No employee may appear twice in one promotion.
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM (SELECT PloyID FROM PloyEmployees GROUP BY PloyID, "
                       u"EmployeeID HAVING count(*) > 1)"_s)
                     .toInt(),
                 0);
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM PloyEmployees WHERE Expense < 0 OR EmployeeID NOT IN "
                       u"(SELECT EmployeeID FROM Employees)"_s)
                     .toInt(),
                 0);
    }

    // Audit columns hold date-times, so datesLieInTheYears parses only their first ten characters.
    void datesLieInTheYears_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("dateColumn");
        QTest::newRow("visits") << u"Visits"_s << u"Date"_s;
        QTest::newRow("daily expenses") << u"DailyExpenses"_s << u"Date"_s;
        QTest::newRow("promotion start") << u"Ploies"_s << u"BeginDate"_s;
        QTest::newRow("promotion end") << u"Ploies"_s << u"EndDate"_s;
        QTest::newRow("product sales") << u"ProductSales"_s << u"Date"_s;
        QTest::newRow("business sales") << u"BusinessSales"_s << u"Date"_s;
        QTest::newRow("trainings") << u"Trains"_s << u"StartDate"_s;
        QTest::newRow("hospital audit") << u"Hospitals"_s << u"Modification_DateTime"_s;
        QTest::newRow("employee audit") << u"Employees"_s << u"Creation_DateTime"_s;
    }
    void datesLieInTheYears()
    {
        QFETCH(QString, table);
        QFETCH(QString, dateColumn);
        QSqlQuery query = run(m_db, u"SELECT %1 FROM %2"_s.arg(dateColumn, table));
        while (query.next()) {
            const QString text = query.value(0).toString();
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            // Every date must parse and fall in 2023 or 2024, the years smallBook asks for.
            QVERIFY2(date.isValid() && date.year() >= 2023 && date.year() <= 2024,
                     qPrintable(text));
            // Each date must be a weekday (Monday to Friday). Promotion end dates are exempt,
            // since SampleActivityWriter may put them up to two days after a working day.
            if (table != u"Ploies" || dateColumn == u"BeginDate")
                QVERIFY2(date.dayOfWeek() <= 5, qPrintable(text));
        }
        // Postings come no later than the book's last day, never before joining.
        QCOMPARE(
            value(m_db,
                  u"SELECT count(*) FROM EmployeeChanges C JOIN Employees E ON E.EmployeeID = "
                  u"C.EmployeeID WHERE C.Date > '2024-12-31 23:59:59' OR substr(C.Date, 1, 10) "
                  u"< E.JoinDate"_s)
                .toInt(),
            0);
    }

    void sameArgumentsMakeTheSameBook()
    {
        // Seed 5 repeats initTestCase's arguments and must reproduce m_db exactly. Seed 6 changes
        // only the seed and must differ.
        const QString again
            = makeBook(u"again.zvr"_s, smallBook + QStringList { u"--seed"_s, u"5"_s });
        const QString other
            = makeBook(u"other.zvr"_s, smallBook + QStringList { u"--seed"_s, u"6"_s });
        QVERIFY(!again.isEmpty() && !other.isEmpty());
        const QByteArray mine = digest(m_db);
        QByteArray same, different;
        {
            QSqlDatabase db = BookConnection::open(again, u"again"_s);
            same = digest(db);
            // Assigning to db releases the "again" handle before "other" is opened. The block ends
            // before either name is closed.
            db = BookConnection::open(other, u"other"_s);
            different = digest(db);
        }
        BookConnection::close(u"again"_s);
        BookConnection::close(u"other"_s);
        QCOMPARE(same, mine);
        QVERIFY(different != mine);
    }

    void usersLogInWithTheDocumentedPassword()
    {
        // Each user must accept the right password and reject "wrong".
        QSqlQuery query = run(m_db, u"SELECT UserName, Password FROM ScrUsers"_s);
        int users = 0;
        while (query.next()) {
            const QString name = query.value(0).toString();
            const QString hash = query.value(1).toString();
            ++users;
            // The administrator keeps the model book's empty password.
            const QString password = name == u"管理员" ? QString() : u"zavora"_s;
            QVERIFY2(PasswordHash::verify(hash, password), qPrintable(name));
            QVERIFY(!PasswordHash::verify(hash, u"wrong"_s));
        }
        // There must be at least three users.
        QVERIFY(users >= 3);
        // count(DISTINCT) minus count(*) is 0 only when no user name repeats.
        QCOMPARE(value(m_db, u"SELECT count(DISTINCT UserName) - count(*) FROM ScrUsers"_s).toInt(),
                 0);
    }

    // The largest book has more representatives in some provinces than those
    // provinces have hospitals; every one of them must still have hospitals
    // with contacts and products to visit, and every office a hospital for
    // its promotions.
    void everyRepresentativeOfTheLargestBookCanVisit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"large.zvr"_s);
        // Works on a private copy of the model book, so the model itself stays unchanged.
        QVERIFY(QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), path));
        // QFile::copy keeps the source's permissions, so owner write access is set to let the copy
        // be written.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            const QSqlDatabase db = BookConnection::open(path, u"large"_s);
            sqlite3 *handle = BookConnection::nativeHandle(db);
            // As the generator writes: references are checked once at the end.
            execScript(handle, "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; BEGIN");
            SampleBookOptions options;
            // Only writeOrganisation runs here, so the visit count shapes the options but no visit
            // row is written.
            options.visits = 10'000'000;
            SampleBookContext book(db, handle, options.seed, options.firstYear, options.lastYear);
            SampleBookGenerator::writeOrganisation(book, options);
            std::size_t reps = 0;
            for (const SampleBookContext::Office &office : book.offices) {
                QVERIFY2(!office.hospitals.empty() && !office.staff.empty(),
                         qPrintable(office.name));
                for (int e : office.reps) {
                    const SampleBookContext::Employee &rep = book.employees[std::size_t(e)];
                    ++reps;
                    // SampleActivityWriter::visits draws from 0 to back() - 1 and picks a hospital
                    // with upper_bound, so the weights act as running totals. A positive front
                    // keeps the first hospital reachable and the draw range non-empty.
                    QVERIFY2(!rep.hospitals.empty()
                                 && rep.hospitalWeights.size() == rep.hospitals.size()
                                 && rep.hospitalWeights.front() > 0,
                             qPrintable(rep.name));
                    for (int h : rep.hospitals) {
                        const SampleBookContext::Hospital &hospital
                            = book.hospitals[std::size_t(h)];
                        // A representative's hospitals all belong to the representative's own
                        // office.
                        QVERIFY(hospital.office == rep.office);
                        QVERIFY(!hospital.linkmans.empty() && !hospital.products.empty());
                    }
                }
            }
            // About two and a half visits a working day each over five years.
            QVERIFY2(reps > 3000, qPrintable(QString::number(reps)));
            execScript(handle, "ROLLBACK");
        }
        BookConnection::close(u"large"_s);
    }

    // Each case copies the model book to an existing name, runs the generator on it and expects an
    // exit code. bookKept says whether the file's bytes must be unchanged. Argument errors are
    // expected to fail before anything is written, even with --force.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("bookKept");
        // The book in the first argument exists already (a copy of the model book).
        QTest::newRow("refuses to overwrite") << QStringList {} << 1 << true;
        QTest::newRow("if missing: leaves it") << QStringList { u"--if-missing"_s } << 0 << true;
        QTest::newRow("force: replaces it")
            << QStringList { u"--force"_s, u"--visits"_s, u"10"_s } << 0 << false;
        QTest::newRow("years reversed")
            << QStringList { u"--force"_s, u"--years"_s, u"2025-2022"_s } << 1 << true;
        QTest::newRow("scale zero")
            << QStringList { u"--force"_s, u"--scale"_s, u"0"_s } << 1 << true;
        QTest::newRow("scale and visits")
            << QStringList { u"--force"_s, u"--scale"_s, u"1"_s, u"--visits"_s, u"5"_s } << 1
            << true;
        QTest::newRow("unknown option") << QStringList { u"--force"_s, u"--fast"_s } << 1 << true;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, bookKept);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"existing.zvr"_s);
        QVERIFY(QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), path));
        const QByteArray before = QCryptographicHash::hash(
            [&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }(),
            QCryptographicHash::Sha256);

        // The book's hash before and after the run must agree exactly when bookKept is true.
        const Result result = runGenerator(QStringList { path } + arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) == before,
                 bookKept);
        // Whether the run succeeded or failed, no file named after the book with ".tmp-" may
        // remain beside it.
        QCOMPARE(QFileInfo(path).dir().entryList({ QFileInfo(path).fileName() + u".tmp-*"_s }, QDir::Files),
                 QStringList());
    }
};

ZAVORA_TEST_MAIN(TestSampleBook)
#include "tst_samplebook.moc"
