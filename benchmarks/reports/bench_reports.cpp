// Printing a long list: a visit list of a sample book (10,000 rows by default)
// in the model a list window shows, printed as the grid report: laid out (pages
// dropped as they complete, as printing takes them), written to a PDF page by
// page, and shown in the preview, which lays out the rest in slices while it is
// open. Prints the times of each step, the longest turn of the event loop while
// the preview lays out, and the resident memory (now and at its peak) with the
// list open, with the preview open on every page, and after it closed.
//
//   bench_reports [rows] [book] [--show]
//
// Without a book, one is made in a temporary folder. --show leaves the preview
// open on a screen (for a look or a screenshot) until it is closed.

#include "../data/benchsupport.h"

#include "gridreport.h"
#include "reportlayout.h"
#include "reportpagestore.h"
#include "reportpreviewform.h"
#include "reportrenderer.h"

#include "book/bookconnection.h"
#include "rowsource/rowsource.h"
#include "rowsourcemodel.h"
#include "samplebookgenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {
double ms(QElapsedTimer &timer)
{
    const double elapsed = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return elapsed;
}

long megabytes(long kilobytes)
{
    return kilobytes / 1024;
}
} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    bool show = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--show")
            show = true;
        else
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = arguments.size() > 0 ? arguments[0].toInt() : 10000;
    QTemporaryDir dir;
    QString book = arguments.value(1);
    if (book.isEmpty()) {
        book = dir.filePath(u"bench.zvr"_s);
        QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), book);
        QFile(book).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SampleBookOptions options;
        options.visits = rows;
        options.modelBook = QStringLiteral(ZAVORA_MODEL_BOOK);
        SampleBookGenerator(options).fill(book);
    }
    const QSqlDatabase db = BookConnection::open(book, u"bench"_s);

    // The list as a list window holds it: a row source in a grid, money right-aligned.
    QElapsedTimer timer;
    timer.start();
    RowSource visits(u"adsVisits"_s);
    visits.setDatabase(db);
    visits.setSql(u"SELECT V.Date AS 日期, E.Name AS 雇员, H.Name AS 医院, L.Name AS 目标人, "
                  "P.Name AS 产品, V.Expense AS 金额, V.Remark AS 备注 FROM Visits V "
                  "LEFT JOIN Employees E ON V.EmployeeID = E.EmployeeID "
                  "LEFT JOIN Hospitals H ON V.HospitalID = H.HospitalID "
                  "LEFT JOIN Linkmans L ON V.LinkmanID = L.LinkmanID "
                  "LEFT JOIN Products P ON V.ProductID = P.ProductID ORDER BY V.Date LIMIT "_s
                  + QString::number(rows));
    visits.open();
    RowSourceModel model;
    model.setSource(&visits);
    QTableView view;
    view.setModel(&model);
    const int widths[] = { 90, 60, 180, 70, 120, 80, 200 };
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, widths[c % 7]);
    std::printf("%d rows × %d columns (book %s), list opened in %.1f ms\n", model.rowCount(),
                model.columnCount(), qPrintable(QFileInfo(book).fileName()), ms(timer));
    malloc_trim(0);
    const long listResident = BenchSupport::residentKilobytes();
    std::printf("with the list open:   %8ld MB resident, %ld MB peak\n", megabytes(listResident),
                megabytes(BenchSupport::peakKilobytes()));

    // Laid out as printing takes it: each page dropped as it completes.
    timer.restart();
    int pages = 0;
    {
        ReportDefinition report = gridReportOf(&view, u"活动"_s);
        ReportLayoutJob layout(report);
        layout.setKeepRows(false);
        while (!layout.isFinished()) {
            layout.layOutPages(layout.completePages() + 1);
            layout.takeCompletePages();
        }
        layout.takeCompletePages();
        pages = layout.completePages();
    }
    const double laidOut = ms(timer);
    std::printf("layout:               %8.1f ms (%d pages, %.2f ms a page; peak %ld MB above the list)\n",
                laidOut, pages, laidOut / std::max(1, pages),
                megabytes(BenchSupport::peakKilobytes() - listResident));

    const QString pdf = dir.filePath(u"活动一览表.pdf"_s);
    {
        ReportDefinition report = gridReportOf(&view, u"活动"_s);
        ReportLayoutJob layout(report);
        layout.setKeepRows(false);
        ReportRenderer::writePdf(layout.document(), ReportRenderer::pagesOf(layout), pdf);
    }
    std::printf("list to PDF:          %8.1f ms (%lld KB; peak %ld MB above the list)\n", ms(timer),
                QFileInfo(pdf).size() / 1024, megabytes(BenchSupport::peakKilobytes() - listResident));
    QFile::remove(pdf);

    // The preview from the click: the first page painted at fit width, then the
    // rest laid out in slices on the event loop while it is open.
    malloc_trim(0);
    timer.restart();
    {
        ReportDefinition report = gridReportOf(&view, u"活动"_s);
        TReportPreviewForm form(std::make_unique<ReportLayoutJob>(report));
        form.resize(1280, 900);
        form.show();
        app.processEvents();
        std::printf("preview, first page:  %8.1f ms (at %d dpi)\n", ms(timer), form.pageDpi());
        double longest = 0;
        QElapsedTimer turn;
        while (!form.isLaidOut()) {
            turn.start();
            app.processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        std::printf("preview, all pages:   %8.1f ms (%d pages; longest event-loop turn %.1f ms)\n",
                    ms(timer), form.laidOutPages(), longest);
        form.setCurrentPage(form.laidOutPages() - 1);
        form.currentPixmap();
        std::printf("last page:            %8.1f ms\n", ms(timer));
        form.setCurrentPage(form.laidOutPages() / 2);
        form.currentPixmap();
        std::printf("a page in the middle: %8.1f ms\n", ms(timer));
        std::printf("preview open:         %8ld MB above the list (pages packed: %lld MB)\n",
                    megabytes(BenchSupport::residentKilobytes() - listResident),
                    form.store().packedBytes() / (1024 * 1024));
        if (show) {
            form.setCurrentPage(0);
            form.hide();
            form.exec();
        }
    }
    app.processEvents();
    std::printf("preview closed:       %8ld MB above the list; peak %ld MB above the list\n",
                megabytes(BenchSupport::residentKilobytes() - listResident),
                megabytes(BenchSupport::peakKilobytes() - listResident));
    return 0;
}
