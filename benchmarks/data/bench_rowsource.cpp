// Opens a 10-column table of a million rows in a row source and reports the
// time and memory it takes, then sorts, locates and sums over it.
//
//   bench_rowsource [rows] [book file]
//
// The book file is made (or remade when its row count differs) before timing.
// Run under /usr/bin/time -v for the peak memory of the whole process.

#include "benchsupport.h"
#include "book/guid.h"
#include "rowsource/rowsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

using BenchSupport::check;
using BenchSupport::residentKilobytes;

// Drops and remakes Visits, then fills `rows` rows inside one transaction through a single
// prepared insert; every statement goes through check, so any failure prints the engine's message
// and ends the process.
void makeBook(QSqlDatabase db, int rows)
{
    QSqlQuery q(db);
    // Dropping first means a book whose row count differs is rebuilt rather than added to.
    check(q.exec(QStringLiteral("DROP TABLE IF EXISTS Visits")), q);
    check(q.exec(QStringLiteral(
              "CREATE TABLE Visits (VisitID GUID PRIMARY KEY, Number INTEGER, EmployeeID GUID, "
              "Name TEXT, Remark TEXT, Date DATE, Created DATETIME, Expense MONEY, Active YESNO, "
              "Rate REAL)")),
          q);
    // All inserts share one transaction; in SQLite's autocommit mode each insert would otherwise
    // commit on its own.
    check(q.exec(QStringLiteral("BEGIN")), q);
    check(q.prepare(QStringLiteral("INSERT INTO Visits VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")), q);
    const QStringList surnames{QStringLiteral("张"), QStringLiteral("李"), QStringLiteral("王"),
                               QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈")};
    // The 200 employee keys are made once and reused as i % 200, so rows 0, 200 and 400 share an
    // employee and EmployeeID holds repeated values.
    QList<QString> employees;
    for (int i = 0; i < 200; ++i)
        employees.append(Guid::create().toString());
    for (int i = 0; i < rows; ++i) {
        q.bindValue(0, Guid::create().toString());
        q.bindValue(1, i);
        q.bindValue(2, employees[i % employees.size()]);
        // The six surnames cycle, followed by i % 997: row 1000 takes surnames[1000 % 6 = 4]
        // followed by "3" (1000 % 997 = 3).
        q.bindValue(3, surnames[i % surnames.size()] + QString::number(i % 997));
        q.bindValue(4, QStringLiteral("拜访医院，介绍产品 %1").arg(i));
        // Dates cycle over 1500 days from 2020-01-01, so row 1500 gets the same date as row 0.
        q.bindValue(5, QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate));
        // The day is 1 + i % 28, padded to two digits: row 30 gives 30 % 28 = 2, which is day
        // "03".
        q.bindValue(6, QStringLiteral("2024-03-%1 10:20:30").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        // Expense is stored as the integer (i % 100000) * 100: row 123456 gives 23456 * 100 =
        // 2345600.
        q.bindValue(7, qint64(i % 100000) * 100);
        q.bindValue(8, i % 2);
        q.bindValue(9, i / 7.0);
        check(q.exec(), q);
    }
    check(q.exec(QStringLiteral("COMMIT")), q);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The row count comes from the first argument, or 1,000,000 if there is none; toInt gives 0
    // for text that is not a number.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/bench_rowsource.zvr");

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    {
        QSqlQuery count(db);
        // A missing Visits table makes exec fail, and ok is false; either that or any row count
        // other than `rows` leads to remaking the book.
        const bool ok = count.exec(QStringLiteral("SELECT COUNT(*) FROM Visits")) && count.next();
        if (!ok || count.value(0).toInt() != rows) {
            // The count statement is finished first, so that no read statement is still open on
            // Visits when makeBook drops the table.
            count.finish();
            makeBook(db, rows);
        }
    }

    QTextStream out(stdout);
    {
        // The floor: the same rows read with a forward-only QSqlQuery, keeping nothing.
        QElapsedTimer bare;
        bare.start();
        QSqlQuery q(db);
        // Forward-only, so QSqlQuery keeps no rows for going back; this gives the cost of reading
        // alone, the baseline for open().
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM Visits"));
        qint64 cells = 0;
        while (q.next())
            for (int i = 0; i < 10; ++i)
                cells += q.value(i).isNull() ? 0 : 1;
        q.finish();
        out << "bare forward-only QSqlQuery read: " << bare.elapsed() << " ms (" << cells << " cells)\n";
    }
    // Memory is sampled after the bare query has finished, so the difference covers only what the
    // row source keeps after open().
    const long before = residentKilobytes();
    QElapsedTimer timer;
    RowSource visits(QStringLiteral("adsVisits"));
    visits.setTableName(QStringLiteral("Visits"));
    // Only open() is timed; construction and setting the table name come before start().
    timer.start();
    visits.open();
    const qint64 openMs = timer.elapsed();
    const long after = residentKilobytes();
    out << "rows: " << visits.recordCount() << ", fields: " << visits.fields().count() << '\n';
    // The difference in kilobytes is divided as whole numbers into MB: 150000 kB becomes 146 MB.
    out << "open: " << openMs << " ms, resident memory +" << (after - before) / 1024 << " MB\n";

    // The last record's VisitID is read first, and the source is moved back to the first record
    // before locate is timed.
    visits.last();
    const QVariant lastKey = visits.value(QStringLiteral("VisitID"));
    visits.first();
    timer.restart();
    const bool found = visits.locate(QStringLiteral("VisitID"), lastKey);
    out << "locate the last key: " << timer.elapsed() << " ms (" << (found ? "found" : "not found") << ")\n";

    timer.restart();
    const Money total = visits.sumMoney(QStringLiteral("Expense"));
    out << "sum of Expense: " << timer.elapsed() << " ms (" << total.toDisplayString() << ")\n";

    // Every date-time cell as a value and as the text a grid shows.
    const Field &created = visits.field(QStringLiteral("Created"));
    // The seconds and characters added up below are printed, so the results of both loops are
    // used.
    qint64 seconds = 0;
    timer.restart();
    for (int row = 0; row < visits.recordCount(); ++row)
        seconds += visits.valueAt(row, created).toDateTime().time().second();
    // nsecsElapsed is used because one cell takes far less than a millisecond; the total is
    // divided by recordCount below.
    const qint64 valueNs = timer.nsecsElapsed();
    qsizetype characters = 0;
    timer.restart();
    for (int row = 0; row < visits.recordCount(); ++row)
        characters += visits.displayTextAt(row, created).size();
    const qint64 textNs = timer.nsecsElapsed();
    // Each average is printed with no decimals: 250,000,000 ns over 1,000,000 rows prints 250.
    out << "date-time cells: value " << QString::number(double(valueNs) / visits.recordCount(), 'f', 0)
        << " ns, display text " << QString::number(double(textNs) / visits.recordCount(), 'f', 0) << " ns per cell ("
        << seconds + characters << ")\n";

    timer.restart();
    visits.setSort(QStringLiteral("Name"));
    out << "sort by Name (Chinese collation): " << timer.elapsed() << " ms\n";
    timer.restart();
    // The sort text carries the direction after the field name.
    visits.setSort(QStringLiteral("Expense DESC"));
    out << "sort by Expense DESC: " << timer.elapsed() << " ms\n";
    out << "resident memory at the end: " << residentKilobytes() / 1024 << " MB\n";
    return 0;
}
