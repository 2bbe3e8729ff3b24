// Printing a long list: a visit list of a sample book (10,000 rows by default)
// in a grid model, laid out as the grid report, written to a PDF, and shown in
// the preview. Prints the times of each step and the resident memory.
//
//   bench_reports [rows] [book] [--show]
//
// Without a book, one is made in a temporary folder. --show leaves the preview
// open on a screen (for a look or a screenshot) until it is closed.

#include "../data/benchsupport.h"

#include "gridreport.h"
#include "reportlayout.h"
#include "reportpreviewform.h"
#include "reportrenderer.h"

#include "book/bookconnection.h"
#include "rowsource/rowsource.h"
#include "samplebookgenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
double ms(QElapsedTimer &timer)
{
    const double elapsed = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return elapsed;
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

    // The list as a grid would hold it: display texts, money right-aligned.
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
    QStandardItemModel model(visits.recordCount(), visits.fields().count());
    for (int c = 0; c < visits.fields().count(); ++c) {
        const Field &field = visits.fields().at(c);
        model.setHeaderData(c, Qt::Horizontal, field.name());
        for (int r = 0; r < visits.recordCount(); ++r) {
            auto *item = new QStandardItem(visits.displayTextAt(r, field));
            if (field.type() == FieldType::Money)
                item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
            model.setItem(r, c, item);
        }
    }
    QTableView view;
    view.setModel(&model);
    const int widths[] = { 90, 60, 180, 70, 120, 80, 200 };
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, widths[c % 7]);
    std::printf("%d rows × %d columns (book %s)\n", model.rowCount(), model.columnCount(),
                qPrintable(QFileInfo(book).fileName()));
    const long before = BenchSupport::residentKilobytes();

    QElapsedTimer timer;
    timer.start();
    ReportDefinition report = gridReportOf(&view, u"活动"_s);
    ReportDocument document = ReportLayout::run(report);
    const double layout = ms(timer);
    std::printf("layout:               %8.1f ms (%d pages, +%ld MB resident)\n", layout,
                document.pageCount(), (BenchSupport::residentKilobytes() - before) / 1024);

    const QString pdf = dir.filePath(u"活动一览表.pdf"_s);
    ReportRenderer::writePdf(document, pdf);
    const double writing = ms(timer);
    std::printf("PDF:                  %8.1f ms (%lld KB)\n", writing,
                QFileInfo(pdf).size() / 1024);
    std::printf("list to PDF in all:   %8.1f ms\n", layout + writing);

    // The preview from the click: layout, then the first page painted at fit width.
    timer.restart();
    ReportDefinition again = gridReportOf(&view, u"活动"_s);
    TReportPreviewForm form(ReportLayout::run(again));
    form.resize(1280, 900);
    form.show();
    app.processEvents();
    const double preview = ms(timer);
    std::printf("preview, first page:  %8.1f ms (at %d dpi)\n", preview, form.pageDpi());
    form.setCurrentPage(form.document().pageCount() - 1);
    std::printf("another page:         %8.1f ms\n", ms(timer));
    if (show) {
        form.setCurrentPage(0);
        form.hide();
        form.exec();
    }
    return 0;
}
