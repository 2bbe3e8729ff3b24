// Opens the data module's visit list on a book of many visits as its window
// does (the first rows at once, the rest in chunks) and reports the time to the
// first screen, to every row, and the memory, beside the sqlite3 command-line
// tool reading the bare table; then resolves the lookups of every row, locates
// a key, sums the expense and sorts by every visible column.
//
//   bench_datamodule [visits] [book file]
//
// The book (a copy of the model book with employees, hospitals, linkmans,
// products and the visits) is made before timing when it is missing or holds
// another number of visits; a sample book of that many visits
// (zavora-samplebook BOOK --visits N) is used as it is.
// Defaults: 100000 visits, /tmp/bench_datamodule.zvr.

#include "benchsupport.h"
#include "book/guid.h"
#include "book/passwordhash.h"
#include "datamodule/zavoradata.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Row counts that makeBook writes into each lookup table. The number of visits comes from the
// command line instead.
constexpr int Employees = 500;
constexpr int Hospitals = 2000;
constexpr int Linkmans = 10000;
constexpr int Products = 200;

using BenchSupport::check;
using BenchSupport::residentKilobytes;

// Returns the Visits row count. It returns -1 when the file is missing, cannot be opened or the
// query fails, so a missing book never matches a requested count of zero or more.
int visitCount(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    int count = -1;
    {
        // The connection lives only inside this block, so no QSqlDatabase handle to it remains
        // when removeDatabase runs after the block.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"count"_s);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"SELECT COUNT(*) FROM Visits"_s) && q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(u"count"_s);
    return count;
}

// Inserts `rows` rows through `sql` ("?" placeholders), values made by `bind`.
template<typename Bind>
void insertRows(QSqlDatabase &db, const QString &sql, int rows, Bind bind)
{
    // Prepares the statement once, then binds and executes it for each index from 0 to rows-1.
    // With rows of 0 it only prepares.
    QSqlQuery q(db);
    check(q.prepare(sql), q);
    for (int i = 0; i < rows; ++i) {
        bind(q, i);
        check(q.exec(), q);
    }
}

// Rebuilds the book from the model book and fills it, with every row written inside one
// transaction.
void makeBook(const QString &path, int visits)
{
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), path)) {
        std::fprintf(stderr, "cannot copy the model book\n");
        std::exit(1);
    }
    // Gives the owner read and write access, so the copy can be written whatever permissions came
    // with the model book.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
        db.setDatabaseName(path);
        if (!db.open())
            std::exit(1);
        QSqlQuery q(db);
        // One BEGIN for all the inserts below, so SQLite commits once at the COMMIT rather than
        // after each row.
        check(q.exec(u"BEGIN"_s), q);
        // Every employee, hospital and linkman is placed in the head office's department.
        const QString office = TZavoraDBSetting::HeadOfficeID.toString();
        const QStringList surnames{u"张"_s, u"李"_s, u"王"_s, u"赵"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"黄"_s};
        // The surname is picked by i modulo 8 and followed by the number. For example, i = 10
        // gives index 2, so the name is 王10.
        const auto name = [&](int i) { return surnames[i % surnames.size()] + QString::number(i); };
        QStringList employees, hospitals, linkmans;
        for (int i = 0; i < Employees; ++i)
            employees << Guid::create().toString();
        for (int i = 0; i < Hospitals; ++i)
            hospitals << Guid::create().toString();
        for (int i = 0; i < Linkmans; ++i)
            linkmans << Guid::create().toString();
        insertRows(db, u"INSERT INTO Employees (EmployeeID, Name, DepartmentID) VALUES (?, ?, ?)"_s, Employees,
                   [&](QSqlQuery &r, int i) {
                       r.bindValue(0, employees[i]);
                       r.bindValue(1, name(i));
                       r.bindValue(2, office);
                   });
        insertRows(db, u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID, AreaID) VALUES (?, ?, ?, ?)"_s,
                   Hospitals, [&](QSqlQuery &r, int i) {
                       r.bindValue(0, hospitals[i]);
                       r.bindValue(1, name(i) + u"医院"_s);
                       r.bindValue(2, office);
                       // AreaID runs from 1 to 30, cycling with the hospital index.
                       r.bindValue(3, 1 + i % 30);
                   });
        insertRows(db, u"INSERT INTO Linkmans (LinkmanID, Name, HospitalID, DepartmentID) VALUES (?, ?, ?, ?)"_s,
                   Linkmans, [&](QSqlQuery &r, int i) {
                       r.bindValue(0, linkmans[i]);
                       // The name index is multiplied by 7. For example, linkman 3 gets name(21),
                       // which is 陈21.
                       r.bindValue(1, name(i * 7));
                       // Linkman i belongs to hospital i mod 2000, so each hospital gets exactly 5
                       // of the 10000 linkmans.
                       r.bindValue(2, hospitals[i % Hospitals]);
                       r.bindValue(3, office);
                   });
        insertRows(db, u"INSERT INTO Products (Name, Price) VALUES (?, ?)"_s, Products, [&](QSqlQuery &r, int i) {
            r.bindValue(0, u"产品"_s + QString::number(i));
            r.bindValue(1, qint64(i) * 10000);
        });
        // A fixed seed, so each rebuild draws the same employees, linkmans, products and expenses.
        // Only the Guids differ.
        QRandomGenerator random(42);
        insertRows(db,
                   u"INSERT INTO Visits (VisitID, EmployeeID, HospitalID, HspDepartmentID, LinkmanID, ProductID, "
                   "EffectEvaluateID, VoucherID, Date, Sale, Expense, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   visits, [&](QSqlQuery &r, int i) {
                       // The visit's hospital is derived from the same linkman index as the
                       // linkman rows use (index mod 2000). This keeps each visit's HospitalID and
                       // LinkmanID consistent with the Linkmans table.
                       const int linkman = int(random.bounded(Linkmans));
                       r.bindValue(0, Guid::create().toString());
                       r.bindValue(1, employees[random.bounded(Employees)]);
                       r.bindValue(2, hospitals[linkman % Hospitals]);
                       // HspDepartmentID cycles from 1 to 10. EffectEvaluateID and VoucherID both
                       // cycle from 1 to 3.
                       r.bindValue(3, 1 + i % 10);
                       r.bindValue(4, linkmans[linkman]);
                       r.bindValue(5, 1 + int(random.bounded(Products)));
                       r.bindValue(6, 1 + i % 3);
                       r.bindValue(7, 1 + i % 3);
                       // Dates start at 2020-01-01 and advance one day per visit, wrapping every
                       // 1500 visits.
                       r.bindValue(8, QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate));
                       r.bindValue(9, i % 50);
                       // The Expense is a random integer from 0 to 999999, times 100, plus i mod
                       // 100. For example, a draw of 5 at i = 7 stores 507.
                       r.bindValue(10, qint64(random.bounded(1000000)) * 100 + i % 100);
                       // Only every fifth visit gets a remark. The others get a null string.
                       r.bindValue(11, i % 5 == 0 ? u"拜访医院，介绍产品"_s : QString());
                   });
        // A single execution with no WHERE clause, so every ScrUsers row gets the hash of an empty
        // password.
        insertRows(db, u"UPDATE ScrUsers SET Password = ?"_s, 1,
                   [](QSqlQuery &r, int) { r.bindValue(0, PasswordHash::make(QString())); });
        check(q.exec(u"COMMIT"_s), q);
    }
    QSqlDatabase::removeDatabase(u"make"_s);
}

// The sqlite3 shell reading `sql` from the book to /dev/null; milliseconds.
qint64 shellRead(const QString &path, const QString &sql)
{
    // The timing includes starting the sqlite3 process. A run longer than 120 seconds, or a
    // nonzero exit code, returns -1.
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(u"sqlite3"_s, {u"-batch"_s, u"-readonly"_s, path, sql});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number parses as 0 visits.
    const int visits = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"/tmp/bench_datamodule.zvr"_s;
    // The book is rebuilt only when its visit count differs from the one requested. An existing
    // book of the right size is used as it is.
    if (visitCount(path) != visits)
        makeBook(path, visits);

    QTextStream out(stdout);
    {
        // A count prints as -1 when its query fails, for example when a table is absent.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"counts"_s);
        db.setDatabaseName(path);
        db.open();
        out << "book " << path << ":";
        for (const char *table : {"Visits", "Employees", "Hospitals", "Linkmans", "Products"}) {
            QSqlQuery q(db);
            q.exec(u"SELECT COUNT(*) FROM "_s + QLatin1String(table));
            out << ' ' << (q.next() ? q.value(0).toLongLong() : -1) << ' ' << QString::fromLatin1(table).toLower();
        }
        out << '\n';
    }
    QSqlDatabase::removeDatabase(u"counts"_s);

    // The first shell run only loads the file into the cache, so the timed SELECT * that follows
    // reads from memory.
    shellRead(path, u"SELECT COUNT(*) FROM Visits"_s); // warm the file cache
    const qint64 shellPlain = shellRead(path, u"SELECT * FROM Visits"_s);
    out << "sqlite3 shell, SELECT * FROM Visits to /dev/null: " << shellPlain << " ms\n";

    TZavoraGuarder guarder;
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(path);

    // The visit list as its window opens it: the lookup lists, then the first
    // rows, the first screen's names, and the rest while the event loop turns.
    RowSource &rs = data.adsVisits;
    const long start = residentKilobytes();
    QElapsedTimer timer;
    timer.start();
    // Opens in chunks, then asks for the display text of every visible field on the first rows (up
    // to 50), as the grid's first screen would.
    rs.open(RowSource::ReadMode::InChunks);
    qint64 shown = 0;
    for (int row = 0; row < std::min(rs.recordCount(), 50); ++row)
        for (const auto &field : rs.fields())
            if (field->isVisible())
                shown += rs.displayTextAt(row, *field).size();
    const qint64 firstScreenMs = timer.elapsed();
    qint64 longestTurn = 0;
    QElapsedTimer turn;
    // Each event-loop turn is timed while chunks arrive. The longest turn is how long input would
    // have gone unanswered.
    while (rs.isReading()) {
        turn.restart();
        QCoreApplication::processEvents();
        longestTurn = std::max(longestTurn, turn.elapsed());
    }
    // Summed only after the last chunk, so the total covers every row.
    const Money total = rs.sumMoney(u"Expense"_s);
    const qint64 fullMs = timer.elapsed();
    const long afterOpen = residentKilobytes();
    out << "open adsVisits, first screen (lookup lists opened, 500 rows read, 50 rows' names shown): "
        << firstScreenMs << " ms\n";
    // The divisor is at least 1. If the shell failed (-1) or took 0 ms, the ratio is taken over 1
    // ms instead of dividing by zero or by a negative number.
    out << "open adsVisits, every row (" << rs.recordCount() << " rows, count and total ready): " << fullMs
        << " ms = " << QString::number(double(fullMs) / std::max<qint64>(1, shellPlain), 'f', 2)
        << "x the shell's SELECT * FROM Visits; longest event-loop turn while reading " << longestTurn << " ms\n";
    out << "resident memory of the open list (with its lookup lists): +" << (afterOpen - start) / 1024 << " MB\n";

    // Every lookup of every row, as a grid painting all rows would ask.
    const QStringList lookups{u"Employee"_s, u"Hospital"_s, u"HspDepartment"_s, u"Linkman"_s, u"Product"_s,
                              u"EffectEvaluate"_s, u"Voucher"_s};
    QList<const Field *> lookupFields;
    for (const QString &name : lookups)
        lookupFields << &rs.field(name);
    qint64 resolved = 0;
    timer.restart();
    // The first pass pays any first-use cost of the lookups. The identical second pass shows the
    // steady cost.
    for (int row = 0; row < rs.recordCount(); ++row)
        for (const Field *field : lookupFields)
            resolved += rs.valueAt(row, *field).isValid() ? 1 : 0;
    const qint64 firstPass = timer.nsecsElapsed();
    timer.restart();
    for (int row = 0; row < rs.recordCount(); ++row)
        for (const Field *field : lookupFields)
            resolved += rs.valueAt(row, *field).isValid() ? 1 : 0;
    const qint64 secondPass = timer.nsecsElapsed();
    // The cell count is rows times lookup fields, for example 100000 × 7 = 700000, and it divides
    // the second pass's nanoseconds.
    const double cells = double(rs.recordCount()) * lookupFields.size();
    out << "resolve " << lookupFields.size() << " lookups of every row: first pass " << firstPass / 1000000
        << " ms (with index building), then " << secondPass / 1000000 << " ms = "
        << QString::number(secondPass / cells, 'f', 0) << " ns per lookup (" << resolved / 2 << " found)\n";

    // Reads the key of the last row, then moves back to the first row, so the timed locate starts
    // away from its target.
    rs.last();
    const QVariant lastKey = rs.value(u"VisitID"_s);
    rs.first();
    timer.restart();
    const bool found = rs.locate(u"VisitID"_s, lastKey);
    const qint64 locateNs = timer.nsecsElapsed();
    out << "locate the last VisitID: " << locateNs / 1000 << " us = "
        << QString::number(double(locateNs) / rs.recordCount(), 'f', 1) << " ns per row ("
        << (found ? "found" : "not found") << ")\n";

    timer.restart();
    // Timed again on its own. The printed total is the one taken after opening.
    rs.sumMoney(u"Expense"_s);
    out << "sum of Expense: " << timer.elapsed() << " ms (" << total.toString() << ")\n";
    {
        // The database's own SUM over the stored integers, converted with Money::fromScaled so it
        // can be checked against the list's total.
        QSqlQuery q(data.connection());
        q.exec(u"SELECT SUM(Expense) FROM Visits"_s);
        q.next();
        out << "  the engine's sum: " << Money::fromScaled(q.value(0).toLongLong()).toString() << '\n';
    }

    // Every column the list shows, as a click on its title sorts it.
    for (const auto &field : rs.fields()) {
        // Hidden fields are skipped. Each visible field is sorted ascending, then descending by
        // appending " DESC" to its name.
        if (!field->isVisible())
            continue;
        for (const char *direction : {"", " DESC"}) {
            const QString sort = field->name() + QLatin1String(direction);
            timer.restart();
            rs.setSort(sort);
            out << "sort by " << sort << ": " << timer.elapsed() << " ms\n";
        }
    }
    // Resident memory after all the sorts, to compare with the memory reported after opening.
    out << "resident memory at the end: " << residentKilobytes() / 1024 << " MB\n";
    return 0;
}
