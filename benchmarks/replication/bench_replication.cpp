// Speed of the replication service on a large book:
//     bench_replication BOOK [changed-rows] [folder] [--sync-only] [--keep]
// BOOK is a sample book (zavora-samplebook … --visits 1000000); it is copied, never
// changed. Measures making it replicable, a full replica, a sync carrying
// `changed-rows` (default 100000) changed visits each way, an office database of
// one office beside the sqlite3 shell copying the same rows, and what capture adds to
// saving 10,000 visits one by one. The sync and the office database each run in a
// process of their own (this program, with --step), whose peak resident memory
// (VmHWM) is printed.
#include "../data/benchsupport.h"
#include "replication.h"
#include "book/bookconnection.h"
#include "sqliteconnection.h"

#include "catalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace Replication;

namespace {

double seconds(QElapsedTimer &timer)
{
    const double s = timer.nsecsElapsed() / 1e9;
    timer.restart();
    return s;
}

void copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Saves `count` visits one by one, each in its own transaction, through the
// visit view as the program does.
// Saves `count` new visits one transaction each; `round` keeps their keys apart from
// the rounds before.
double saveVisits(const QString &book, int count, int round)
{
    SqliteConnection db(book, 5000);
    db.exec(u"PRAGMA foreign_keys = ON"_s);
    const QString employee = db.scalar(u"SELECT EmployeeID FROM Employees LIMIT 1"_s).toString();
    const QString hospital = db.scalar(u"SELECT HospitalID FROM Hospitals LIMIT 1"_s).toString();
    Statement insert(db, u"INSERT INTO VisitsView (VisitID, EmployeeID, HospitalID, Date, Expense) "
                         u"VALUES (?1, ?2, ?3, '2026-01-02', 1000)"_s);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        db.exec(u"BEGIN IMMEDIATE"_s);
        insert.bindText(1, u"{%1-%2-0000-0000-000000000000}"_s.arg(i, 8, 16, QLatin1Char('0')).arg(round, 4, 10, QLatin1Char('0')).toUpper())
            .bindText(2, employee)
            .bindText(3, hospital)
            .run();
        insert.reset();
        db.exec(u"COMMIT"_s);
    }
    return seconds(timer);
}


double shellCopy(const QString &book, const QString &out);

// The peak resident memory of this process so far, in MB (VmHWM).
double peakMemoryMb()
{
    return BenchSupport::peakKilobytes() / 1024.0;
}

// The office with the most units.
QString officeOf(const QString &book)
{
    SqliteConnection db(book, 5000);
    return db.scalar(u"SELECT DepartmentID FROM Departments WHERE Type = 'O' AND OfficeID IS NOT NULL "
                     u"ORDER BY DepartmentID LIMIT 1"_s).toString();
}

// One measured step, run in this process: `sync A B`, `office-db BOOK OUT` or `shell BOOK
// OUT` (the shell copying the office database's rows). Prints its
// lines, the last "result SECONDS PEAK-MB …".
int runStep(const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    if (args.at(0) == u"sync") {
        // The time of each step of the sync, so that a slow one shows: wall time, and in
        // brackets the processor time of this program (which a loaded machine does not stretch).
        SyncOptions timed;
        QElapsedTimer stepTimer;
        stepTimer.start();
        QStringList steps;
        std::clock_t cpu = std::clock();
        timed.onStep = [&](SyncStep step) {
            const std::clock_t now = std::clock();
            steps << u"%1:%2(%3)"_s.arg(int(step))
                         .arg(stepTimer.nsecsElapsed() / 1e9, 0, 'f', 2)
                         .arg(double(now - cpu) / CLOCKS_PER_SEC, 0, 'f', 2);
            cpu = now;
            stepTimer.restart();
        };
        const SyncResult result = synchronize(args.at(1), args.at(2), SyncMode::Both, timed);
        const double time = seconds(timer);
        std::printf("  steps (step:seconds) %s\n", qPrintable(steps.join(u' ')));
        std::printf("result %.3f %.0f %d %d %d\n", time, peakMemoryMb(), result.rowsIn, result.rowsOut, result.conflicts);
        return 0;
    }
    const QString book = args.at(1);
    if (args.at(0) == u"shell") {
        std::printf("result %.3f\n", shellCopy(book, args.at(2)));
        return 0;
    }
    const QString office = officeOf(book);
    ReplicaOptions options;
    options.partial = true;
    options.filters = storedFilters(book);
    options.departments = departmentScope(book, office);
    options.ownDepartment = office;
    options.replace = true;
    createReplica(book, args.at(2), options);
    std::printf("result %.3f %.0f\n", seconds(timer), peakMemoryMb());
    return 0;
}

// Runs a step in a child process; its printed lines but the result are passed on.
QStringList measure(const QStringList &step)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{ u"--step"_s } + step);
    child.waitForFinished(-1);
    QStringList result;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"result "_s))
            result = line.mid(7).split(u' ');
        else
            std::printf("%s\n", qPrintable(line));
    }
    if (child.exitCode() != 0 || result.isEmpty()) {
        std::fprintf(stderr, "step %s failed\n", qPrintable(step.join(u' ')));
        std::exit(1);
    }
    return result;
}

// The sqlite3 shell copying the rows of the office database into an empty file: the
// tables without a filter whole, each filtered table's rows (masters first, so that a
// detail's filter reads its master's copied rows), and the stamps of the rows copied.
// What the program adds beside it: the rows its members refer to, the indexes and
// triggers, making the file a replica. Returns the seconds.
double shellCopy(const QString &book, const QString &out)
{
    const QString office = officeOf(book);
    const QString units = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(departmentScope(book, office))).toJson(QJsonDocument::Compact));
    SqliteConnection db(book, 5000);
    const Catalogue catalogue = Catalogue::load(db);
    QHash<QString, QStringList> conditions;
    for (const Filter &filter : storedFilters(book)) {
        QString text = filter.text;
        text.replace(QRegularExpression(u"<CurrentDepartments>"_s, QRegularExpression::CaseInsensitiveOption),
                     u"(SELECT value FROM json_each('%1'))"_s.arg(units));
        conditions[filter.table] << u"(%1)"_s.arg(text);
    }
    QString script = u"ATTACH '%1' AS book;\nBEGIN;\n"_s.arg(book);
    Statement tables(db, u"SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                         u"AND name NOT LIKE 'sqlite%' AND name NOT IN ('repl_row', 'repl_cell')"_s);
    while (tables.step())
        if (!conditions.contains(tables.text(0)))
            script += u"CREATE TABLE \"%1\" AS SELECT * FROM book.\"%1\";\n"_s.arg(tables.text(0));
    QStringList filtered;
    for (const TableDef &table : catalogue.tables()) {
        if (!conditions.contains(table.name))
            continue;
        script += u"CREATE TABLE \"%1\" AS SELECT * FROM book.\"%1\" WHERE %2;\n"_s.arg(
            table.name, conditions.value(table.name).join(u" OR "_s));
        filtered << u"'%1'"_s.arg(table.name);
    }
    for (const QString &meta : { u"repl_row"_s, u"repl_cell"_s }) {
        script += u"CREATE TABLE %1 AS SELECT * FROM book.%1 WHERE tbl NOT IN (%2);\n"_s.arg(meta, filtered.join(u", "_s));
        for (const TableDef &table : catalogue.tables())
            if (conditions.contains(table.name))
                script += u"INSERT INTO %1 SELECT * FROM book.%1 WHERE tbl = '%2' AND pk IN (SELECT %3 FROM \"%2\");\n"_s
                              .arg(meta, table.name, table.pkExpression());
    }
    script += u"COMMIT;\n"_s;
    QFile::remove(out);
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStandardPaths::findExecutable(u"sqlite3"_s), { out });
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double time = seconds(timer);
    if (shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", shell.readAllStandardError().constData());
        std::exit(1);
    }
    QFile::remove(out);
    return time;
}

} // namespace

int main(int argc, char **argv)
{
    BookConnection::configureEngine();
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    if (args.size() > 3 && args.at(1) == u"--step") {
        try {
            return runStep(args.mid(2));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", qPrintable(errorMessage(error)));
            return 1;
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_replication BOOK [changed-rows] [folder] [--sync-only] [--keep]\n");
        return 2;
    }
    const QString source = args.at(1);
    const int changed = args.size() > 2 ? args.at(2).toInt() : 100000;
    const bool syncOnly = args.contains(u"--sync-only"_s);
    QTemporaryDir temporary(args.size() > 3 && !args.at(3).startsWith(u"--"_s) ? args.at(3) + u"/bench-XXXXXX"_s
                                                                             : QString());
    // --keep leaves the books (the two synchronised ones as they were before the sync:
    // a-before.zvr, b-before.zvr) for a profiler.
    const bool keep = args.contains(u"--keep"_s);
    temporary.setAutoRemove(!keep);
    const QString a = temporary.filePath(u"a.zvr"_s);
    const QString b = temporary.filePath(u"b.zvr"_s);
    QElapsedTimer timer;
    try {
        copy(source, a);
        timer.start();
        makeReplicable(a);
        std::printf("make replicable: %.2f s\n", seconds(timer));
        createReplica(a, b, {});
        std::printf("full replica: %.2f s (%.0f MB)\n", seconds(timer), QFileInfo(b).size() / 1e6);

        {
            // Different visits changed on each side, by a writer of each book.
            SqliteConnection da(a, 5000);
            SqliteConnection db(b, 5000);
            da.exec(u"UPDATE Visits SET Expense = Expense + 1 WHERE rowid IN (SELECT rowid FROM Visits ORDER BY rowid LIMIT %1)"_s.arg(changed));
            db.exec(u"UPDATE Visits SET Sale = ifnull(Sale, 0) + 1 WHERE rowid IN (SELECT rowid FROM Visits ORDER BY rowid DESC LIMIT %1)"_s.arg(changed));
        }
        // The edits themselves, made by one statement per book: the yardstick of the sync,
        // which carries the same changes across (it does not stretch with a slow machine).
        const double editing = seconds(timer);
        std::printf("%d visits changed on each side: %.2f s\n", changed, editing);
        if (keep) {
            copy(a, temporary.filePath(u"a-before.zvr"_s));
            copy(b, temporary.filePath(u"b-before.zvr"_s));
            std::printf("books kept in %s\n", qPrintable(temporary.path()));
            timer.restart();
        }
        // Each sync in a process of its own, for its peak memory.
        timer.restart();
        QStringList result = measure({ u"sync"_s, a, b });
        const double syncing = result.at(0).toDouble();
        std::printf("sync both ways: %.2f s, target 3 s; %.1f times the editing (%s rows in, %s rows out, %s conflicts); "
                    "peak memory %s MB, target 300 MB\n",
                    syncing, syncing / editing, qPrintable(result.at(2)), qPrintable(result.at(3)),
                    qPrintable(result.at(4)), qPrintable(result.at(1)));
        result = measure({ u"sync"_s, a, b });
        std::printf("sync again, nothing changed: %.2f s; peak memory %s MB\n", result.at(0).toDouble(),
                    qPrintable(result.at(1)));
        if (syncOnly)
            return 0;

        // The office database beside the shell copying the same rows, in turn, twice.
        const QString officeBook = temporary.filePath(u"office.zvr"_s);
        const QString shellBook = temporary.filePath(u"shell.zvr"_s);
        double shellBest = 0;
        double officeBest = 0;
        for (int round = 0; round < 2; ++round) {
            const double shellTime = shellCopy(a, shellBook);
            result = measure({ u"office-db"_s, a, officeBook });
            const double officeTime = result.at(0).toDouble();
            std::printf("office database: %.2f s, the shell copying its rows %.2f s: %.1f times, target 3; "
                        "peak memory %s MB, target 300 MB\n",
                        officeTime, shellTime, officeTime / shellTime, qPrintable(result.at(1)));
            shellBest = round == 0 ? shellTime : std::min(shellBest, shellTime);
            officeBest = round == 0 ? officeTime : std::min(officeBest, officeTime);
        }
        SqliteConnection da(a, 5000);
        SqliteConnection dOffice(officeBook, 5000);
        std::printf("office database (%lld of %lld visits, %.0f MB): best %.2f s against the shell's %.2f s, %.1f times\n",
                    dOffice.scalar(u"SELECT count(*) FROM Visits"_s).toLongLong(),
                    da.scalar(u"SELECT count(*) FROM Visits"_s).toLongLong(), QFileInfo(officeBook).size() / 1e6,
                    officeBest, shellBest, officeBest / shellBest);

        // Capture: the same saves in a plain book and in a replicable one, in turn, best of
        // three (each save waits for the disk, whose time varies from one run to the next).
        const QString plain = temporary.filePath(u"plain.zvr"_s);
        copy(source, plain);
        double without = 0;
        double with = 0;
        for (int round = 0; round < 3; ++round) {
            const double plainTime = saveVisits(plain, 10000, round);
            const double replicableTime = saveVisits(a, 10000, round);
            without = round == 0 ? plainTime : std::min(without, plainTime);
            with = round == 0 ? replicableTime : std::min(with, replicableTime);
        }
        QFile::remove(plain);
        std::printf("10,000 visits saved one by one, best of 3: %.2f s plain, %.2f s replicable (%+.0f %%, limit +20 %%)\n",
                    without, with, (with / without - 1) * 100);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorMessage(error)));
        return 1;
    }
    return 0;
}
