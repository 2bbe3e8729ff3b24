// The list framework on a book of many visits: the visit list exported to
// .xlsx and .csv beside the sqlite3 shell's `.mode csv` export of the same
// columns, a filter of two conditions, the grid (select all, sort by a title
// click, scroll to the end) and the lookup dialog's search on the linkmans.
//
//   bench_framework [book file]
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM is set.
//
// The book is the one bench_datamodule makes (bench_datamodule 1000000
// /tmp/bench1m.zvr makes a book of 1,000,000 visits); default /tmp/bench1m.zvr.

#include "../data/benchsupport.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "filterdialog.h"
#include "listexport.h"
#include "lookupdialog.h"
#include "zavoraapplication.h"
#include "rowsourcemodel.h"
#include "zvrdbgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

using namespace Qt::StringLiterals;
using BenchSupport::residentKilobytes;

int main(int argc, char **argv)
{
    // Runs offscreen only when QT_QPA_PLATFORM is empty or unset; any value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZavoraApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/bench1m.zvr"_s;
    // The book is never made here; without it the program stops with exit code 1.
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "no book %s: make one with bench_datamodule first\n", qPrintable(path));
        return 1;
    }
    QTextStream out(stdout);

    // The visit list's columns, as the shell writes them with the view's joins.
    const QString shellSql =
        u"SELECT E.Name, V.Date, P.Name, H.Name, HD.Description, L.Name, V.Expense / 10000.0, EE.Description, "
        "VC.Description, V.Remark FROM Visits AS V LEFT JOIN Employees AS E ON E.EmployeeID = V.EmployeeID "
        "LEFT JOIN Hospitals AS H ON H.HospitalID = V.HospitalID "
        "LEFT JOIN SHspDepartments AS HD ON HD.DepartmentID = V.HspDepartmentID "
        "LEFT JOIN Linkmans AS L ON L.LinkmanID = V.LinkmanID LEFT JOIN Products AS P ON P.ProductID = V.ProductID "
        "LEFT JOIN SEffectEvaluates AS EE ON EE.EffectEvaluateID = V.EffectEvaluateID "
        "LEFT JOIN SVouchers AS VC ON VC.VoucherID = V.VoucherID"_s;
    QProcess shell;
    // The shell's CSV goes straight to a file, so no output collects in this process.
    shell.setStandardOutputFile(u"/tmp/bench_export_shell.csv"_s);
    QElapsedTimer timer;
    timer.start();
    // The SQL is passed as the last argument and the sqlite3 shell opens the book read-only; the
    // time includes starting the process.
    shell.start(u"sqlite3"_s, {u"-batch"_s, u"-readonly"_s, u"-csv"_s, u"-header"_s, path, shellSql});
    // The program waits at most 600000 ms, ten minutes; a timeout or any exit code other than 0
    // prints the shell's errors and ends with 1.
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return 1;
    }
    // shellMs is the yardstick that each export time below is divided by.
    const qint64 shellMs = timer.elapsed();
    out << "sqlite3 shell, .mode csv of the visit list's 10 columns: " << shellMs << " ms\n";

    TZavoraGuarder guarder;
    // The login callback returns the administrator choice for whatever department it is given.
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(path);
    RowSource &visits = data.adsVisits;
    timer.restart();
    visits.open();
    out << "open adsVisits (" << visits.recordCount() << " rows): " << timer.elapsed() << " ms\n";
    // The ten field names are given in one semicolon-separated string, matching the shell query's
    // ten columns.
    const QList<Field *> fields = visits.fields().fieldsByNames(
        u"Employee; Date; Product; Hospital; HspDepartment; Linkman; Expense; EffectEvaluate; Voucher; Remark"_s);

    for (const QString &file : {u"/tmp/bench_export.xlsx"_s, u"/tmp/bench_export.csv"_s}) {
        const long before = residentKilobytes();
        // peak starts at the baseline, so if the callback never runs the reported growth is 0 MB.
        long peak = before;
        timer.restart();
        // The progress callback samples resident memory each time it is called, keeps the highest
        // value and returns true.
        ListExport::write(visits, fields, file, [&peak](qint64, qint64) {
            peak = std::max(peak, residentKilobytes());
            return true;
        });
        const qint64 ms = timer.elapsed();
        // std::max with 1 keeps the division defined when the shell took 0 ms; an export of 4500
        // ms against a shell time of 1500 ms prints 3.00x.
        out << "export to " << file << ": " << ms << " ms = "
            << QString::number(double(ms) / std::max<qint64>(1, shellMs), 'f', 2) << "x the shell; memory +"
            << (peak - before) / 1024 << " MB at most; " << QFile(file).size() / (1024 * 1024) << " MB file\n";
    }

    TDBFilterDialog filter;
    filter.setDataSource(&visits);
    filter.setSelectedFields(u"Employee; Date; Product; Hospital; Expense"_s);
    timer.restart();
    // Timing covers setConditions, and the row count printed after it is the source's recordCount
    // with these conditions set.
    filter.setConditions({u"0;1;3;2021-01-01"_s, u"0;4;2;5000"_s});
    out << "filter Date >= 2021-01-01 AND Expense > 5000: " << timer.elapsed() << " ms, " << visits.recordCount()
        << " rows pass\n";
    timer.restart();
    filter.setConditions({u"0;3;10;1"_s, u"1;0;6;张"_s});
    out << "filter Hospital contains \"1\" OR Employee begins with \"张\" (lookups): " << timer.elapsed() << " ms, "
        << visits.recordCount() << " rows pass\n";
    filter.setConditions({});

    {
        // The grid lives in its own scope, so it is destroyed before the lookup part starts.
        TZvrDBGrid grid;
        grid.resize(1000, 700);
        grid.setRowSource(&visits);
        grid.show();
        // Pending events from show are handled before the timer starts, so the setup is not
        // counted in the select-all time.
        QApplication::processEvents();
        timer.restart();
        grid.selectAll();
        const int selected = int(grid.selectedRowPositions().size());
        out << "grid: select all " << selected << " rows and list them: " << timer.elapsed() << " ms\n";
        timer.restart();
        // The column is looked up by field name through the grid's model, not by a fixed position.
        grid.sortByColumn(grid.rowSourceModel()->columnOf(u"Date"_s));
        // repaint paints at once, not later, so the painting falls inside the timed span.
        grid.repaint();
        out << "grid: sort by the Date title and paint: " << timer.elapsed() << " ms\n";
        timer.restart();
        // A jump to the end and then to half the scroll range, with each position painted before
        // moving on.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        grid.repaint();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
        grid.repaint();
        out << "grid: scroll to the end and to the middle, painting each: " << timer.elapsed() << " ms\n";
    }

    {
        RowSource &linkmans = data.adsLinkmans;
        linkmans.open();
        TLookupForm form(&linkmans, {u"Name"_s, u"Spell"_s});
        // Index 0 of cbFields is selected before any text is typed.
        form.cbFields->setCurrentIndex(0);
        // The first four texts grow by one character each, as when typing; the last is a different
        // text.
        const QStringList typed{u"赵"_s, u"赵9"_s, u"赵99"_s, u"赵999"_s, u"无"_s};
        qint64 worst = 0;
        for (const QString &text : typed) {
            timer.restart();
            form.edtValue->setText(text);
            // Only the slowest keystroke is kept, in nanoseconds; it is printed divided by 1000,
            // as microseconds.
            worst = std::max(worst, timer.nsecsElapsed());
        }
        out << "lookup on " << linkmans.recordCount() << " linkmans: slowest keystroke " << worst / 1000
            << " us (a text no name begins with scans them all)\n";
    }
    out << "resident memory at the end: " << residentKilobytes() / 1024 << " MB\n";
    return 0;
}
