// Speed of the replication service on a large book:
//     bench_replication BOOK [changed-rows] [folder] [--sync-only] [--keep]
// BOOK is a sample book (zavora-samplebook … --visits 1000000); it is copied, never
// changed. Measures making it replicable, a full replica, a sync carrying
// `changed-rows` (default 100000) changed visits each way, an office database of
// one office, and what capture adds to saving 10,000 visits one by one.
#include "replication.h"
#include "book/bookconnection.h"
#include "sqliteconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

} // namespace

int main(int argc, char **argv)
{
    BookConnection::configureEngine();
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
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
        // The time of each step of the sync, so that a slow one shows.
        SyncOptions timed;
        QElapsedTimer stepTimer;
        stepTimer.start();
        QStringList steps;
        std::clock_t cpu = std::clock();
        timed.onStep = [&](SyncStep step) {
            // Wall time, and in brackets the processor time of this program (which a
            // loaded machine does not stretch).
            const std::clock_t now = std::clock();
            steps << u"%1:%2(%3)"_s.arg(int(step))
                         .arg(stepTimer.nsecsElapsed() / 1e9, 0, 'f', 2)
                         .arg(double(now - cpu) / CLOCKS_PER_SEC, 0, 'f', 2);
            cpu = now;
            stepTimer.restart();
        };
        const SyncResult result = synchronize(a, b, SyncMode::Both, timed);
        std::printf("  steps (step:seconds) %s\n", qPrintable(steps.join(u' ')));
        const double syncing = seconds(timer);
        std::printf("sync both ways: %.2f s, target 3 s; %.1f times the editing (%d rows in, %d rows out, %d conflicts)\n",
                    syncing, syncing / editing, result.rowsIn, result.rowsOut, result.conflicts);
        steps.clear();
        stepTimer.restart();
        cpu = std::clock();
        synchronize(a, b, SyncMode::Both, timed);
        std::printf("  steps (step:seconds) %s\n", qPrintable(steps.join(u' ')));
        std::printf("sync again, nothing changed: %.2f s\n", seconds(timer));
        if (syncOnly)
            return 0;

        // The office with the most units.
        SqliteConnection da(a, 5000);
        const QString office = da.scalar(u"SELECT DepartmentID FROM Departments WHERE Type = 'O' AND OfficeID IS NOT NULL "
                                         u"ORDER BY DepartmentID LIMIT 1"_s).toString();
        ReplicaOptions options;
        options.partial = true;
        options.filters = storedFilters(a);
        options.departments = departmentScope(a, office);
        options.ownDepartment = office;
        timer.restart();
        const QString officeBook = temporary.filePath(u"office.zvr"_s);
        createReplica(a, officeBook, options);
        const double officeTime = seconds(timer);
        SqliteConnection dOffice(officeBook, 5000);
        std::printf("office database (%lld of %lld visits): %.2f s, target 30 s (%.0f MB)\n",
                    dOffice.scalar(u"SELECT count(*) FROM Visits"_s).toLongLong(),
                    da.scalar(u"SELECT count(*) FROM Visits"_s).toLongLong(), officeTime,
                    QFileInfo(officeBook).size() / 1e6);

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
