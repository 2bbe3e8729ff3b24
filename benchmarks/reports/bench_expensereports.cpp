// The eight expense reports on a large book, each beside the sqlite3 shell
// running the one bare statement that gives the same figures (on the tables,
// without the department scope, which lives in the program's connection).
//
//   bench_expensereports [book] [--runs N] [--only NAME] [--no-shell] [--show NAME] [--pdf]
//
// The book defaults to /tmp/expense-bench.zvr: a copy of the 1,000,000-visit
// sample book (zavora-samplebook … --visits 1000000 --seed 1); the program
// only reads it, but opening a book for the program may change its journal
// mode, so give it a copy. For each report: the figures (the statement read
// into lines), the whole report laid out (as printing and the exports take it),
// the preview with its first page painted, and the preview with every page laid
// out ("all"; the rest is laid out while it is open); the best of N runs (default 3)
// of each. --only runs one report, --no-shell leaves the shell out (for a
// profiler); --show NAME leaves that report's preview open on a screen.
//
// --pdf measures instead each report written to a PDF as `zavora-admin report`
// writes it (laid out page by page, each page written and dropped) beside the
// shell, with the process's peak resident memory (VmHWM) after it; run one
// report at a time (--only) for the peak to be that report's. The case
// "visit-detail-year" is the whole year's visit detail.

#include "../data/benchsupport.h"

#include "expensefigures.h"
#include "expensereportkinds.h"
#include "reportlayout.h"
#include "reportpreviewform.h"
#include "reportrenderer.h"

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    QString name;
    ReportPeriodChoice period;
    // The bare statement the shell runs for the same figures.
    QString shell;
};

// One pass per source over the range, grouped by [employee,] product or item [and month].
QString groupBy(const QString &from, const QString &to, bool byEmployee, bool byMonth)
{
    auto part = [&](int kind, const QString &employee, const QString &item, const QString &date,
                    const QString &amount, const QString &tables) {
        QStringList keys;
        if (byEmployee)
            keys << u'+' + employee;
        keys << u'+' + item;
        if (byMonth)
            keys << u"substr(%1, 1, 7)"_s.arg(date);
        return u"SELECT %1, %2, SUM(%3) FROM %4 WHERE %5 >= '%6' AND %5 < '%7' GROUP BY %2"_s.arg(kind).arg(
            keys.join(u", "_s), amount, tables, date, from, to);
    };
    return part(1, u"V.EmployeeID"_s, u"V.ProductID"_s, u"V.Date"_s, u"V.Expense"_s, u"Visits V"_s)
        + u" UNION ALL "_s
        + part(2, u"PE.EmployeeID"_s, u"P.ProductID"_s, u"P.BeginDate"_s, u"PE.Expense"_s,
               u"Ploies P JOIN PloyEmployees PE ON PE.PloyID = P.PloyID"_s)
        + u" UNION ALL "_s
        + part(3, u"X.EmployeeID"_s, u"X.ExpenseTypeID"_s, u"X.Date"_s, u"X.Expense"_s, u"DailyExpenses X"_s);
}

QString visitRows(const QString &from, const QString &to)
{
    return u"SELECT E.Name, V.Date, P.Name, H.Name, HD.Description, L.Name, V.Expense, EE.Description, "
           "Vc.Description, V.Remark FROM Visits V LEFT JOIN Employees E ON V.EmployeeID = E.EmployeeID "
           "LEFT JOIN Hospitals H ON V.HospitalID = H.HospitalID "
           "LEFT JOIN SHspDepartments HD ON V.HspDepartmentID = HD.DepartmentID "
           "LEFT JOIN Linkmans L ON V.LinkmanID = L.LinkmanID LEFT JOIN Products P ON V.ProductID = P.ProductID "
           "LEFT JOIN SEffectEvaluates EE ON V.EffectEvaluateID = EE.EffectEvaluateID "
           "LEFT JOIN SVouchers Vc ON V.VoucherID = Vc.VoucherID WHERE V.Date >= '%1' AND V.Date < '%2' "
           "ORDER BY V.Date, E.Name, V.VisitID"_s.arg(from, to);
}

QString ployRows(const QString &from, const QString &to)
{
    return u"SELECT P.PloyID, P.Description, A.Description, PD.Name, PT.Description, P.BeginDate, P.EndDate, "
           "D.Name, P.Remark FROM Ploies P LEFT JOIN Products PD ON P.ProductID = PD.ProductID "
           "LEFT JOIN SPloyTypes PT ON P.PloyTypeID = PT.PloyTypeID "
           "LEFT JOIN Departments D ON P.DepartmentID = D.DepartmentID LEFT JOIN SAreas A ON P.AreaID = A.AreaID "
           "WHERE P.BeginDate >= '%1' AND P.BeginDate < '%2' ORDER BY P.BeginDate, P.Description, P.PloyID; "
           "SELECT PE.PloyID, E.Name, PR.Description, PE.Expense FROM Ploies P "
           "JOIN PloyEmployees PE ON PE.PloyID = P.PloyID LEFT JOIN Employees E ON PE.EmployeeID = E.EmployeeID "
           "LEFT JOIN SPloyRoles PR ON PE.PloyRoleID = PR.PloyRoleID "
           "WHERE P.BeginDate >= '%1' AND P.BeginDate < '%2' ORDER BY PE.PloyID, PE.rowid"_s.arg(from, to);
}

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The shell's wall time for the statement, its output thrown away.
double shellSeconds(const QString &book, const QString &sql)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(u"sqlite3"_s, { u"-readonly"_s, book, sql });
    shell.waitForFinished(600'000);
    if (shell.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", shell.readAllStandardError().constData());
    return seconds(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QString book = u"/tmp/expense-bench.zvr"_s;
    QString show;
    QString only;
    bool withShell = true;
    bool pdf = false;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--show" && i + 1 < argc)
            show = QString::fromLocal8Bit(argv[++i]);
        else if (argument == "--only" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (argument == "--pdf")
            pdf = true;
        else if (argument == "--no-shell")
            withShell = false;
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else
            book = QString::fromLocal8Bit(argument);
    }
    if (show.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo::exists(book)) {
        std::fprintf(stderr, "no book %s\n", qPrintable(book));
        return 1;
    }

    TZavoraGuarder guarder;
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(
            TZavoraGuarder::LoginChoice { department, TZavoraGuarder::AdministratorID, u"管理员"_s, {} });
    });
    TZavoraData data(guarder);
    data.ConnectBook(book);

    const QString yearFrom = u"2025-01-01"_s, yearTo = u"2026-01-01"_s;
    const QString quarterFrom = u"2025-04-01"_s, quarterTo = u"2025-07-01"_s;
    const QString monthFrom = u"2025-05-01"_s, monthTo = u"2025-06-01"_s;
    const QList<Case> cases {
        { u"year"_s, { 2025, 0, {}, {} }, groupBy(yearFrom, yearTo, false, true) },
        { u"quarter"_s, { 2025, 2, {}, {} }, groupBy(quarterFrom, quarterTo, false, true) },
        { u"month"_s, { 2025, 5, {}, {} }, groupBy(monthFrom, monthTo, false, false) },
        { u"personal"_s, { 0, 0, QDate(2025, 1, 1), QDate(2025, 12, 31) }, groupBy(yearFrom, yearTo, true, false) },
        { u"month-personal"_s, { 2025, 5, {}, {} }, groupBy(monthFrom, monthTo, true, false) },
        { u"quarter-personal"_s, { 2025, 2, {}, {} }, groupBy(quarterFrom, quarterTo, true, false) },
        { u"visit-detail"_s, { 0, 0, QDate(2025, 5, 1), QDate(2025, 5, 31) }, visitRows(monthFrom, monthTo) },
        { u"ploy-detail"_s, { 0, 0, QDate(2025, 1, 1), QDate(2025, 12, 31) }, ployRows(yearFrom, yearTo) },
        { u"visit-detail-year"_s, { 0, 0, QDate(2025, 1, 1), QDate(2025, 12, 31) }, visitRows(yearFrom, yearTo) },
    };

    if (pdf) {
        QTemporaryDir dir;
        std::printf("%s, PDF written page by page, best of %d runs; seconds\n", qPrintable(QFileInfo(book).fileName()),
                    runs);
        std::printf("%-17s %8s %8s %8s %7s %6s %9s %9s\n", "report", "shell", "layout", "pdf", "ratio", "pages",
                    "peak MB", "start MB");
        const long start = BenchSupport::peakKilobytes();
        for (const Case &c : cases) {
            if (!only.isEmpty() && c.name != only)
                continue;
            const ExpenseReportKind *kind = findExpenseReportKind(c.name.section(u'-', 0, 1));
            double shell = 1e9, laidOut = 1e9, written = 1e9;
            int pages = 0;
            for (int run = 0; run < runs; ++run) {
                if (withShell)
                    shell = std::min(shell, shellSeconds(book, c.shell));
                QElapsedTimer timer;
                timer.start();
                {
                    // The layout alone, each page dropped as it completes.
                    const std::unique_ptr<TCustomSaleReport> made
                        = makeExpenseReport(*kind, data.connection(), guarder.UserName, c.period);
                    const std::unique_ptr<ReportLayoutJob> layout = made->startLayout();
                    layout->setKeepRows(false);
                    while (!layout->isFinished()) {
                        layout->layOutPages(layout->completePages() + 1);
                        layout->takeCompletePages();
                    }
                    laidOut = std::min(laidOut, seconds(timer));
                }
                malloc_trim(0);
                timer.start();
                const std::unique_ptr<TCustomSaleReport> made
                    = makeExpenseReport(*kind, data.connection(), guarder.UserName, c.period);
                const std::unique_ptr<ReportLayoutJob> layout = made->startLayout();
                layout->setKeepRows(false);
                ReportRenderer::writePdf(layout->document(), ReportRenderer::pagesOf(*layout),
                                         dir.filePath(u"report.pdf"_s));
                written = std::min(written, seconds(timer));
                pages = layout->completePages();
            }
            std::printf("%-17s %8s %8.3f %8.3f %6sx %6d %9ld %9ld\n", qPrintable(c.name),
                        qPrintable(shell < 1e9 ? QString::number(shell, 'f', 3) : u"-"_s), laidOut, written,
                        qPrintable(shell < 1e9 ? QString::number(written / shell, 'f', 2) : u"-"_s), pages,
                        BenchSupport::peakKilobytes() / 1024, start / 1024);
        }
        return 0;
    }

    std::printf("%s, best of %d runs; seconds\n", qPrintable(QFileInfo(book).fileName()), runs);
    std::printf("%-17s %8s %8s %8s %8s %7s %8s %6s\n", "report", "shell", "figures", "report", "preview", "ratio",
                "all", "pages");
    for (const Case &c : cases) {
        if ((!only.isEmpty() && c.name != only) || (only.isEmpty() && c.name == u"visit-detail-year"_s))
            continue;
        const ExpenseReportKind *kind = findExpenseReportKind(c.name.section(u'-', 0, 1));
        double shell = 1e9, figures = 1e9, report = 1e9, preview = 1e9, laidOut = 1e9;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            if (withShell)
                shell = std::min(shell, shellSeconds(book, c.shell));

            QElapsedTimer timer;
            if (kind->period != ReportPeriodKind::DateRange || c.name == u"personal"_s) {
                timer.start();
                ExpensePeriod period = c.name == u"year"_s ? ExpensePeriod::year(c.period.year)
                    : c.name.startsWith(u"quarter"_s)      ? ExpensePeriod::quarter(c.period.year, c.period.number)
                    : c.name.startsWith(u"month"_s)        ? ExpensePeriod::month(c.period.year, c.period.number)
                                                           : ExpensePeriod::range(c.period.begin, c.period.end);
                if (c.name.contains(u"personal"_s)) {
                    // Every employee's lines, as the whole report makes them.
                    const PersonalExpenses personal(data.connection(), period);
                    for (int i = 0; i < personal.employeeCount(); ++i)
                        personal.groups(i);
                } else {
                    ExpenseFigures::summary(data.connection(), period);
                }
                figures = std::min(figures, seconds(timer));
            }

            // The whole report, as printing, the PDF and the exports take it:
            // the report made and laid out to the end.
            malloc_trim(0);
            timer.start();
            {
                const std::unique_ptr<TCustomSaleReport> made
                    = makeExpenseReport(*kind, data.connection(), guarder.UserName, c.period);
                const ReportDocument document = made->prepare();
                report = std::min(report, seconds(timer));
                pages = document.pageCount();
            }

            // From the command, as the window runs it: the preview shown with
            // its first page painted, then the rest laid out while it is open.
            // The heap the whole report left is settled first, or this run
            // would pay for freeing it.
            malloc_trim(0);
            timer.start();
            const std::unique_ptr<TCustomSaleReport> made
                = makeExpenseReport(*kind, data.connection(), guarder.UserName, c.period);
            TReportPreviewForm form(made->startLayout());
            form.resize(1280, 900);
            form.show();
            app.processEvents();
            preview = std::min(preview, seconds(timer));
            while (!form.isLaidOut())
                app.processEvents();
            laidOut = std::min(laidOut, seconds(timer));
            if (c.name == show && run == runs - 1) {
                form.hide();
                form.exec();
            }
        }
        auto column = [](double value, int decimals) {
            return value < 1e9 ? QString::number(value, 'f', decimals) : u"-"_s;
        };
        std::printf("%-17s %8s %8s %8.3f %8.3f %6sx %8.3f %6d\n", qPrintable(c.name), qPrintable(column(shell, 3)),
                    qPrintable(column(figures, 3)), report, preview,
                    qPrintable(column(withShell ? preview / shell : 1e9, 2)), laidOut, pages);
    }
    std::printf("resident: %ld MB\n", BenchSupport::residentKilobytes() / 1024);
    return 0;
}
