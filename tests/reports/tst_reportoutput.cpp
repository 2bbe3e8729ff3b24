// What leaves the report engine: CSV, HTML and Excel files from the logical
// rows, PDF pages, failures reported rather than half-written files, and the
// preview window's pages, zoom and saving.

#include "listsource.h"
#include "reportexport.h"
#include "reportlayout.h"
#include "reportpagestore.h"
#include "reportpreviewform.h"
#include "reportrenderer.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/money.h"
#include "rowsource/fieldvalue.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

// Wraps a parsed Money in a QVariant; the parse result is dereferenced unchecked, so callers pass
// only literal amounts that parse, such as "1234.5" or "-2".
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::fromString(QString::fromLatin1(text)));
}

// Title "费用/清单", column titles, `rows` rows of a name and an amount, a
// summary sum and a page footer with the page number.
ReportDefinition definition(const QList<QVariantMap> &rows)
{
    ReportDefinition report;
    report.title = u"费用/清单"_s;
    // The title band is 10 mm tall; its label spans 190 mm, the 210 mm A4 width less two 10 mm
    // margins.
    report.titleBand = ReportBand(BandKind::Title, mm(10));
    report.titleBand->add(ReportItem::label(u"{TITLE}"_s, 0, 0, mm(190), mm(10)));
    ReportBand header(BandKind::ColumnHeader, mm(6));
    header.add(ReportItem::label(u"名称"_s, 0, 0, mm(60), mm(6)));
    header.add(ReportItem::label(u"金额"_s, mm(70), 0, mm(30), mm(6)));
    report.columnHeader = header;
    report.master.name = u"rows"_s;
    // The master band is named "rows" so the summary's sum can refer to it, and it reads its
    // records from a ListSource over the given maps.
    report.master.source = std::make_shared<ListSource>(rows);
    report.master.detail.add(ReportItem::data(u"name"_s, 0, 0, mm(60), mm(6)));
    // The amount is right-aligned and vertically centred; exports show 1234.5 as "1,234.50".
    report.master.detail.add(ReportItem::data(u"amount"_s, mm(70), 0, mm(30), mm(6), {},
                                              Qt::AlignRight | Qt::AlignVCenter));
    report.summary = ReportBand(BandKind::Summary, mm(6));
    // The sum totals field "amount" over band "rows", with the text set as its prefix; for the
    // small document this gives 1234.50 + (-2.00) = "合计：1,232.50".
    report.summary->add(ReportItem::sum(u"rows"_s, u"amount"_s, mm(70), 0, mm(30), mm(6))).text
        = u"合计："_s;
    report.pageFooter = ReportBand(BandKind::PageFooter, mm(6));
    // The page footer carries the {PAGE} placeholder; the CSV and HTML tests check that no
    // exported row holds it.
    report.pageFooter->add(ReportItem::label(u"页#{PAGE}"_s, 0, 0, mm(190), mm(6)));
    return report;
}

ReportDocument document(const QList<QVariantMap> &rows)
{
    ReportDefinition report = definition(rows);
    // Lays the whole definition out at once, giving the paged document that the exports and the
    // preview take.
    return ReportLayout::run(report);
}

ReportDocument smallDocument()
{
    // Two rows chosen for escaping: a quote and a comma in the first name, a line break and markup
    // in the second.
    return document({ { { u"name"_s, u"甲\"乙, 丙"_s }, { u"amount"_s, money("1234.5") } },
                      { { u"name"_s, u"多行\n备注<b>"_s }, { u"amount"_s, money("-2") } } });
}

QList<QVariantMap> longRows()
{
    QList<QVariantMap> rows;
    // One hundred rows of amount 1 give a 100.00 total and, in this layout, three pages, as the
    // preview and streaming tests expect.
    for (int i = 0; i < 100; ++i)
        rows.append({ { u"name"_s, u"行%1"_s.arg(i) }, { u"amount"_s, money("1") } });
    return rows;
}

ReportDocument longDocument()
{
    return document(longRows());
}

// The preview's "第 … 页" label.
QString pageLabel(const QWidget &form)
{
    // Scans every child label; the first whose text starts with 第 wins, and an empty string comes
    // back if none does.
    for (QLabel *l : form.findChildren<QLabel *>())
        if (l->text().startsWith(u"第"_s))
            return l->text();
    return QString();
}

// Each page's texts, for comparing two layouts.
QList<QStringList> pageTexts(const ReportDocument &document)
{
    QList<QStringList> pages;
    // Keeps the texts in page and item order, so two documents compare equal only if each page
    // holds the same texts in the same order.
    for (const DisplayPage &page : document.pages) {
        QStringList texts;
        for (const DisplayItem &item : page.items)
            texts << item.text();
        pages << texts;
    }
    return pages;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file yields empty bytes, so the checks that follow fail on content rather than
    // throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString unzipped(const QString &archive, const QString &member)
{
    QProcess unzip;
    // "unzip -p" writes the member's bytes to standard output; if the tool is missing or does not
    // finish within 30 s, the output is empty and every later contains() check fails.
    unzip.start(u"unzip"_s, { u"-p"_s, archive, member });
    unzip.waitForFinished(30'000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any other slot, ahead of any report that keeps Money values in a QVariant.
    void initTestCase() { FieldValue::registerTypes(); }

    void csvFromTheLogicalRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"清单.csv"_s);
        ReportExport::writeCsv(smallDocument(), path);
        // Amounts go out as their displayed text, so 1234.5 becomes "1,234.50" and, holding a
        // comma, is quoted, while "-2.00" is not; records end in CRLF, but the break inside the
        // quoted name stays a bare LF.
        const QByteArray bytes = readFile(path);
        // The file begins with the three-byte UTF-8 byte order mark, which the comparison below
        // skips with mid(3).
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Quotes doubled, fields with commas or line breaks quoted; no page footer.
        QCOMPARE(
            QString::fromUtf8(bytes.mid(3)),
            u"费用/清单\r\n名称,金额\r\n\"甲\"\"乙, 丙\",\"1,234.50\"\r\n\"多行\n备注<b>\",-2.00\r\n"
            "\"合计：1,232.50\"\r\n"_s);
    }

    void htmlFromTheLogicalRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"清单.html"_s);
        ReportExport::writeHtml(smallDocument(), path);
        const QString html = QString::fromUtf8(readFile(path));
        // The report title also becomes the HTML page title.
        QVERIFY(html.contains(u"<title>费用/清单</title>"_s));
        QVERIFY(html.contains(u"<tr><th>名称</th><th>金额</th></tr>"_s));
        // The quote becomes an entity while the comma stays literal, since HTML needs no field
        // quoting.
        QVERIFY(html.contains(u"<tr><td>甲&quot;乙, 丙</td><td class=\"r\">1,234.50</td></tr>"_s));
        // The line break turns into <br>, and the markup is escaped so it shows as text.
        QVERIFY(html.contains(u"多行<br>备注&lt;b&gt;"_s));
        // No page footer text appears, so the HTML holds the logical rows, not the pages.
        QVERIFY(!html.contains(u"页#"_s));
    }

    void excelKeepsNumbersAsNumbers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"清单.xlsx"_s);
        ReportExport::writeXlsx(smallDocument(), path);
        const QString sheet = unzipped(path, u"xl/worksheets/sheet1.xml"_s);
        // Amounts are stored as numeric cell values, not as formatted text; the sheet XML is
        // printed on failure.
        QVERIFY2(sheet.contains(u"<v>1234.5</v>"_s), qPrintable(sheet));
        QVERIFY(sheet.contains(u"<v>-2</v>"_s));
        QVERIFY(sheet.contains(u"名称"_s));
        // The summary stays a string because it carries the prefix.
        QVERIFY(sheet.contains(u"合计：1,232.50"_s));
        // "/" cannot stand in a sheet name.
        QVERIFY(unzipped(path, u"xl/workbook.xml"_s).contains(u"name=\"费用_清单\""_s));
        // Excel allows at most 31 characters in a sheet name, so fifty characters are cut to 31.
        QCOMPARE(ReportExport::sheetName(QString(50, u'表')).size(), 31);
        // Excel forbids brackets and an apostrophe at either end of a sheet name; this
        // four-character input comes back as two underscores.
        QCOMPARE(ReportExport::sheetName(u"'[]'"_s), u"__"_s);
        // An empty title falls back to the default sheet name.
        QCOMPARE(ReportExport::sheetName(QString()), u"Sheet1"_s);
    }

    void failedWriteIsReportedAndLeavesNoFile_data()
    {
        // The format is kept as an int and cast back with ReportExport::Format(format) in the test
        // body.
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << int(ReportExport::Format::Pdf);
        QTest::newRow("csv") << int(ReportExport::Format::Csv);
        QTest::newRow("html") << int(ReportExport::Format::Html);
        QTest::newRow("xlsx") << int(ReportExport::Format::Xlsx);
    }
    void failedWriteIsReportedAndLeavesNoFile()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        // The folder in this path is never created, so opening the target fails in every format.
        const QString path = dir.filePath(u"没有的文件夹/报表"_s);
        try {
            ReportExport::write(smallDocument(), path, ReportExport::Format(format));
            // Reaching this line means write() returned without throwing.
            QFAIL("no error");
        } catch (const ZavoraError &error) {
            QVERIFY2(error.message().startsWith(u"无法写入文件"_s), qPrintable(error.message()));
        }
        // No partly written file is left at the target.
        QVERIFY(!QFile::exists(path));
    }

    // In every format the open book and its side files are refused, and stay as they were.
    void theOpenBookIsNeverTheTarget_data() { failedWriteIsReportedAndLeavesNoFile_data(); }
    void theOpenBookIsNeverTheTarget()
    {
        QFETCH(int, format);
        // The book is created in a scratch program folder and held open under the connection name
        // "open" while the writes are tried.
        TempProgramFolder folder;
        const QString book = folder.makeBook(u"报表账套"_s);
        BookConnection::open(book, u"open"_s);
        // Takes a snapshot of the book's bytes to compare once the refused writes are done.
        const QByteArray before = [&] {
            QFile file(book);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Tries the book itself and the two side-file names beside it.
        for (const QString &target : { book, book + u"-wal"_s, book + u"-journal"_s }) {
            try {
                ReportExport::write(smallDocument(), target, ReportExport::Format(format));
                QFAIL(qPrintable(u"written onto "_s + target));
            } catch (const ZavoraError &error) {
                QVERIFY2(error.message().contains(u"会毁坏账簿"_s), qPrintable(error.message()));
            }
        }
        // The connection is closed before the comparison, so the bytes read are those the book
        // holds with no connection open.
        BookConnection::close(u"open"_s);
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // A refused write must not have created the journal side file.
        QVERIFY(!QFile::exists(book + u"-journal"_s));
    }

    void pdfHasEveryPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"清单.pdf"_s);
        const ReportDocument doc = longDocument();
        ReportRenderer::writePdf(doc, path);
        QProcess info;
        info.start(u"pdfinfo"_s, { path });
        info.waitForFinished(30'000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // Needs pdfinfo on the path; its Pages line must equal the document's page count.
        QVERIFY2(text.contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(doc.pageCount()))),
                 qPrintable(text));
        // 595 x 842 points is A4, 210 x 297 mm at 72 points per inch.
        QVERIFY2(text.contains(QRegularExpression(u"Page size:\\s+595 x 842 pts \\(A4\\)"_s)),
                 qPrintable(text));
    }

    void printsThroughThePrintDialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"printed.pdf"_s);
        const ReportDocument doc = longDocument();
        // The prompter answers the dialogs in the order they were queued; isDone() confirms that
        // each one was used.
        ScriptedPrompter prompts;
        // The dialog's own settings stay as they are; the test prints to a file.
        prompts.expectDialog<QPrintDialog>([&](QPrintDialog *dialog) {
            // Printing presets A4 and uses the report title as the document name.
            QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
            QCOMPARE(dialog->printer()->docName(), u"费用/清单"_s);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(path);
            dialog->done(QDialog::Accepted);
        });
        // The second call's dialog is rejected, so printReport returns false and nothing more is
        // printed.
        prompts.expectDialog<QPrintDialog>(
            [](QPrintDialog *dialog) { dialog->done(QDialog::Rejected); });
        QVERIFY(printReport(doc));
        QVERIFY(!printReport(doc));
        QVERIFY(prompts.isDone());
        QProcess info;
        info.start(u"pdfinfo"_s, { path });
        info.waitForFinished(30'000);
        // The long document's three pages all reach the file.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(u"Pages:\\s+3\\n"_s)));
    }

    void pagesPaintAtTheirPrintedSize_data()
    {
        QTest::addColumn<int>("dpi");
        // At 96 dpi a millimetre is about 3.78 px; at 254 dpi it is exactly 10 px.
        QTest::newRow("screen") << 96;
        QTest::newRow("fine") << 254;
    }
    void pagesPaintAtTheirPrintedSize()
    {
        QFETCH(int, dpi);
        ReportDefinition report;
        // A 60 mm band leaves room for the 10 mm text box at 10 mm and the 20 mm picture at 30 mm.
        report.titleBand = ReportBand(BandKind::Title, mm(60));
        ReportFont big;
        big.pointSize = 16;
        // Four full-width characters: 64 pt, 22.6 mm wide.
        report.titleBand->add(
            ReportItem::label(u"口口口口"_s, mm(20), mm(10), mm(100), mm(10), big));
        ReportItem picture;
        picture.kind = ReportItem::Kind::Picture;
        picture.x = mm(20);
        picture.y = mm(30);
        picture.width = picture.height = mm(20);
        // A 10 x 10 red image is drawn scaled into the 20 mm square.
        picture.picture = QImage(10, 10, QImage::Format_RGB32);
        picture.picture.fill(Qt::red);
        report.titleBand->add(picture);
        // Renders page 0 at the given resolution.
        const QImage image = ReportRenderer::pageImage(ReportLayout::run(report), 0, dpi);

        const double perMm = dpi / 25.4;
        // The image is the A4 width: 210 mm gives 794 px at 96 dpi (793.7 rounded) and 2100 px at
        // 254 dpi.
        QCOMPARE(image.width(), qRound(210 * perMm));
        // Items stand inside the 10 mm margins: the picture from (30, 40) to (50, 60) mm.
        QCOMPARE(image.pixelColor(qRound(40 * perMm), qRound(50 * perMm)), QColor(Qt::red));
        QCOMPARE(image.pixelColor(qRound(55 * perMm), qRound(50 * perMm)), QColor(Qt::white));
        // The inked width of the text, within the glyphs' side bearings.
        int left = image.width(), right = -1;
        // Scans rows 20 to 30 mm, the text box moved down by the 10 mm margin.
        for (int y = qRound(20 * perMm); y < qRound(30 * perMm); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const double inked = (right - left) / perMm;
        // Allows 18 to 23 mm around the expected 22.6 mm, since the side bearings trim the inked
        // edges.
        QVERIFY2(inked > 18 && inked < 23, qPrintable(QString::number(inked)));
        // The ink starts near 30 mm: the label's 20 mm plus the 10 mm margin.
        QVERIFY(std::abs(left / perMm - 30) < 1.5);
    }

    void previewPagesAndZoom()
    {
        TReportPreviewForm form(longDocument());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.document().pageCount(), 3);
        auto label = [&] {
            for (QLabel *l : form.findChildren<QLabel *>())
                if (l->text().startsWith(u"第"_s))
                    return l->text();
            return QString();
        };
        QCOMPARE(label(), u"第 1 页，共 3 页"_s);
        // The previous-page button is disabled on the first page.
        QVERIFY(!findButton(&form, u"上一页"_s)->isEnabled());
        clickButton(&form, u"下一页"_s);
        // currentPage() counts from zero, so the second page is 1.
        QCOMPARE(form.currentPage(), 1);
        // The page area has the focus; its page keys turn pages, not scroll.
        auto *scroll = form.findChild<QScrollArea *>();
        // Page Down moves from the second page to the last.
        QTest::keyClick(scroll, Qt::Key_PageDown);
        QCOMPARE(form.currentPage(), 2);
        QCOMPARE(label(), u"第 3 页，共 3 页"_s);
        QVERIFY(!findButton(&form, u"下一页"_s)->isEnabled());
        // Home goes back to the first page.
        QTest::keyClick(scroll, Qt::Key_Home);
        QCOMPARE(form.currentPage(), 0);

        // At fit width the page is taller than the window: the wheel scrolls
        // it first, and turns it over only at its foot.
        form.resize(1200, 700);
        auto wheel = [&](int delta) {
            // An angle delta of -120 is one wheel notch downward; a positive delta scrolls up.
            QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &event);
        };
        // Precondition: the page must be taller than the viewport, or there would be nothing to
        // scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Not yet at the foot, the notch scrolls and the page stays the same.
        wheel(-120);
        QCOMPARE(form.currentPage(), 0);
        // At the foot, the next downward notch turns the page, and the new page opens at its top.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        wheel(-120);
        QCOMPARE(form.currentPage(), 1);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // An upward notch at the top of a page returns to the previous page, shown at its foot.
        wheel(120);
        QCOMPARE(form.currentPage(), 0);
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());

        // The page is painted at the zoom's resolution: a whole portrait page
        // in a wide window is smaller than one as wide as the window.
        form.resize(1200, 700);
        form.setZoom(TReportPreviewForm::Zoom::FitWidth);
        // The resolution chosen for fit-width.
        const int widthDpi = form.pageDpi();
        // Page sizes are in units of 1/2540 inch, a hundredth of a millimetre, so 21000 units at
        // 96 dpi give 794 px.
        QCOMPARE(form.currentPixmap().width(),
                 qRound(form.document().pageWidth * widthDpi / 2540.0));
        clickButton(&form, u"整页"_s);
        QCOMPARE(form.zoom(), TReportPreviewForm::Zoom::FitPage);
        // A whole portrait page must fit the window's height, so it is painted at a lower
        // resolution than at fit-width.
        QVERIFY(form.pageDpi() < widthDpi);
        QCOMPARE(form.currentPixmap().width(),
                 qRound(form.document().pageWidth * form.pageDpi() / 2540.0));
    }

    void previewShowsTheFirstPageWhileTheRestIsLaidOut()
    {
        ReportDefinition report = definition(longRows());
        // The one-shot layout is the reference that each incremental layout must match.
        const ReportDocument whole = ReportLayout::run(report);
        QCOMPARE(whole.pageCount(), 3);
        {
            // Built from a job, the form lays out only the first page before it returns.
            TReportPreviewForm form(std::make_unique<ReportLayoutJob>(report));
            QCOMPARE(form.laidOutPages(), 1);
            QVERIFY(!form.isLaidOut());
            QVERIFY(!form.currentPixmap().isNull());
            // While layout is incomplete, the label gives the count laid out so far instead of a
            // total.
            QCOMPARE(pageLabel(form), u"第 1 页，已排版 1 页…"_s);
            // The last-page button is enabled even though the page count is not yet known.
            QVERIFY(findButton(&form, u"末页"_s)->isEnabled());
            // The next page is laid out when it is asked for.
            clickButton(&form, u"下一页"_s);
            QCOMPARE(form.currentPage(), 1);
            // Moving one page ahead lays out exactly one more.
            QCOMPARE(form.laidOutPages(), 2);
            // The last page waits for the whole report.
            QTest::keyClick(form.findChild<QScrollArea *>(), Qt::Key_End);
            QVERIFY(form.isLaidOut());
            QCOMPARE(form.currentPage(), 2);
            QCOMPARE(pageLabel(form), u"第 3 页，共 3 页"_s);
            QVERIFY(!findButton(&form, u"下一页"_s)->isEnabled());
            // The incremental pages are the same as those of the one-shot layout.
            QCOMPARE(pageTexts(form.document()), pageTexts(whole));
        }
        {
            // Left open, the preview lays out the rest by itself, and saves the whole report;
            // not before its first page is on the screen, which a slice of layout would delay.
            TReportPreviewForm form(std::make_unique<ReportLayoutJob>(report));
            QCoreApplication::processEvents();
            QCOMPARE(form.laidOutPages(), 1);
            form.show();
            // QTRY_VERIFY keeps processing events until the layout ends or its timeout passes.
            QTRY_VERIFY(form.isLaidOut());
            QCOMPARE(pageLabel(form), u"第 1 页，共 3 页"_s);
            QCOMPARE(pageTexts(form.document()), pageTexts(whole));
        }
        {
            QTemporaryDir dir;
            TReportPreviewForm form(std::make_unique<ReportLayoutJob>(report));
            ScriptedPrompter prompts;
            prompts.expectFileName(dir.filePath(u"all.csv"_s));
            // Saving right after construction first completes the layout, so the file matches the
            // CSV of the whole report.
            clickButton(&form, u"保存(S)..."_s);
            QVERIFY(prompts.isDone());
            QVERIFY(form.isLaidOut());
            ReportExport::writeCsv(whole, dir.filePath(u"whole.csv"_s));
            QCOMPARE(readFile(dir.filePath(u"all.csv"_s)), readFile(dir.filePath(u"whole.csv"_s)));
        }
    }

    // Output page by page: the layout hands over each page as it completes and
    // holds no more; the pages, their numbers, a page count and the last page's
    // total are those of the whole report.
    void pagesStreamAsTheyAreLaidOut_data()
    {
        QTest::addColumn<QString>("footer");
        // The second footer uses {PAGES}, which needs the total page count.
        QTest::newRow("page numbers") << u"页#{PAGE}"_s;
        QTest::newRow("page count") << u"第{PAGE}页，共{PAGES}页"_s;
    }

    void pagesStreamAsTheyAreLaidOut()
    {
        QFETCH(QString, footer);
        ReportDefinition report = definition(longRows());
        // Replaces the text of the footer's only label.
        report.pageFooter->items.front().text = footer;
        const ReportDocument whole = ReportLayout::run(report);
        QCOMPARE(whole.pageCount(), 3);

        ReportLayoutJob job(report);
        // With rows not kept, the job drops its logical rows, which the check after the loop
        // confirms.
        job.setKeepRows(false);
        // The feed fills a page on each call and returns false once no pages are left.
        const ReportRenderer::PageFeed pages = ReportRenderer::pagesOf(job);
        ReportDocument streamed;
        int held = 0;
        for (DisplayPage page; pages(page);) {
            streamed.pages.append(page);
            // Records the most pages the job's own document held at any point while it fed them.
            held = std::max(held, int(job.document().pages.size()));
        }
        QCOMPARE(pageTexts(streamed), pageTexts(whole));
        QVERIFY(pageTexts(streamed).last().contains(u"合计：100.00"_s));
        QVERIFY(job.document().rows.isEmpty());
        // A report that prints its page count is laid out whole before its first page goes.
        QCOMPARE(held, footer.contains(u"PAGES"_s) ? 0 : 1);

        QTemporaryDir dir;
        ReportLayoutJob again(report);
        // The feed overload of writePdf takes pages as the job produces them and returns true on
        // success.
        QVERIFY(ReportRenderer::writePdf(again.document(), ReportRenderer::pagesOf(again),
                                         dir.filePath(u"streamed.pdf"_s)));
        ReportRenderer::writePdf(whole, dir.filePath(u"whole.pdf"_s));
        QProcess text;
        auto pdfText = [&](const QString &name) {
            // pdftotext with "-layout" writes the text to standard output when given "-".
            text.start(u"pdftotext"_s, { u"-layout"_s, dir.filePath(name), u"-"_s });
            text.waitForFinished(30'000);
            return text.readAllStandardOutput();
        };
        const QByteArray streamedText = pdfText(u"streamed.pdf"_s);
        QCOMPARE(streamedText, pdfText(u"whole.pdf"_s));
        // pdftotext separates pages with form feeds, one per page.
        QCOMPARE(streamedText.count('\f'), 3);
    }

    // Texts are placed in their boxes as aligned: right-aligned ones end at the
    // box's right edge, centred ones stand in its middle, left ones start at its left.
    void textsStandAsAligned_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("centre") << int(Qt::AlignCenter);
    }

    void textsStandAsAligned()
    {
        QFETCH(int, alignment);
        ReportDocument document;
        // The page is 100 x 20 mm; the box runs from 10 to 90 mm across and from 5 to 15 mm down.
        document.pageWidth = mm(100);
        document.pageHeight = mm(20);
        DisplayItem item;
        item.rect = QRect(mm(10), mm(5), mm(80), mm(10));
        item.lines = QStringList { u"制表人：管理员"_s };
        item.lineHeight = mm(5);
        item.alignment = Qt::Alignment::fromInt(alignment);
        // The document is rendered directly with no layout pass, so the item is drawn at its rect
        // with no page margins added.
        document.pages.append(DisplayPage { { item } });
        const int dpi = 254; // a pixel a tenth of a millimetre
        const QImage image = ReportRenderer::pageImage(document, 0, dpi);
        // Finds the bounding box of every dark pixel on the page.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY(right > left);
        // Seven glyphs of 9 points: about 22 mm wide.
        QVERIFY2(right - left > 180 && right - left < 240, qPrintable(QString::number(right - left)));
        // Centred in the box's height.
        QVERIFY(std::abs((top + bottom) / 2 - 100) < 15);
        // The box edges at 10 and 90 mm are 100 and 900 px.
        const int boxLeft = 100, boxRight = 900;
        switch (alignment & Qt::AlignHorizontal_Mask) {
        case Qt::AlignLeft:
            QVERIFY2(left >= boxLeft && left < boxLeft + 15, qPrintable(QString::number(left)));
            break;
        case Qt::AlignRight:
            QVERIFY2(right <= boxRight && right > boxRight - 15, qPrintable(QString::number(right)));
            break;
        default:
            // Centred text must have its middle within 1 mm of 50 mm, 500 px.
            QVERIFY2(std::abs((left + right) / 2 - 500) < 10, qPrintable(QString::number((left + right) / 2)));
        }
    }

    // Stopped while writing, a PDF leaves nothing behind: no file, no temporary.
    void stoppedPdfLeavesNoFile()
    {
        QTemporaryDir dir;
        ReportDefinition report = definition(longRows());
        ReportLayoutJob job(report);
        QList<int> heard;
        // The callback is given each page index and returns whether to go on; it returns true for
        // 0 and false for 1, so writing stops and writePdf returns false.
        QVERIFY(!ReportRenderer::writePdf(job.document(), ReportRenderer::pagesOf(job),
                                          dir.filePath(u"清单.pdf"_s), [&](int page) {
                                              heard << page;
                                              return page < 1;
                                          }));
        QCOMPARE(heard, (QList<int> { 0, 1 }));
        // Hidden and system files are listed too, so a leftover temporary would show.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }

    // The preview keeps the pages packed and a few of them unpacked and painted,
    // however many it turns over; closed, it gives back all it held.
    void previewHoldsFewPagesAndGivesThemBack()
    {
        QList<QVariantMap> rows;
        // 1500 rows whose names cycle through 37 values.
        for (int i = 0; i < 1500; ++i)
            rows.append({ { u"name"_s, u"行%1"_s.arg(i % 37) }, { u"amount"_s, money("1") } });
        ReportDefinition report = definition(rows);
        const ReportDocument whole = ReportLayout::run(report);
        QVERIFY(whole.pageCount() > 30);
        // The count of packed bytes is shared by every store, so a baseline is taken before the
        // form exists.
        const qint64 before = ReportPageStore::packedBytesHeld();
        {
            TReportPreviewForm form(std::make_unique<ReportLayoutJob>(report));
            form.resize(800, 600);
            form.show();
            QTRY_VERIFY(form.isLaidOut());
            QCOMPARE(form.store().pageCount(), whole.pageCount());
            for (int page = 0; page < whole.pageCount(); ++page) {
                form.setCurrentPage(page);
                QVERIFY(!form.currentPixmap().isNull());
                // However many pages are visited, the unpacked pages stay within the store's limit
                // and at most four are painted.
                QVERIFY(form.store().unpackedPages() <= ReportPageStore::UnpackedPages);
                QVERIFY(form.paintedPages() <= 4);
            }
            QCOMPARE(pageLabel(form), u"第 %1 页，共 %1 页"_s.arg(whole.pageCount()));
            QVERIFY(ReportPageStore::packedBytesHeld() > before);
            // Packed, a page is a small part of what it is laid out.
            QVERIFY(form.store().packedBytes() < whole.pageCount() * 8 * 1024);
            const ReportDocument shown = form.document();
            QCOMPARE(pageTexts(shown), pageTexts(whole));
            QCOMPARE(shown.rows.size(), whole.rows.size());
            // The rows come back with their values (exports keep amounts as numbers).
            const LogicalCell &amount = shown.rows[shown.rows.size() - 2].cells.last();
            QCOMPARE(amount.value.metaType(), QMetaType::fromType<Money>());
            // An amount of 1 has a scaled value of 10000.
            QCOMPARE(amount.value.value<Money>().scaled(), 10000);
            // 1500 rows of 1 give a total of "1,500.00".
            QCOMPARE(shown.rows.last().cells.last().text, u"合计：1,500.00"_s);
        }
        // Once the form is destroyed, the shared count returns to the baseline.
        QCOMPARE(ReportPageStore::packedBytesHeld(), before);
    }

    void previewSavesInTheChosenFormat()
    {
        QTemporaryDir dir;
        TReportPreviewForm form(smallDocument());
        ScriptedPrompter prompts;
        // The extension is matched regardless of case, so "a.CSV" is written as CSV under the name
        // as given.
        prompts.expectFileName(dir.filePath(u"a.CSV"_s));
        // A name with no extension is saved as a PDF with ".pdf" added.
        prompts.expectFileName(dir.filePath(u"b"_s));
        // An unknown extension is answered with a warning, and nothing is written.
        prompts.expectFileName(dir.filePath(u"c.doc"_s));
        prompts.expectMessage(Prompter::Icon::Warning, u"不能保存为“doc”"_s);
        // A missing folder is reported as an error.
        prompts.expectFileName(dir.filePath(u"没有/d.xlsx"_s));
        prompts.expectError(u"无法写入文件"_s);
        // An empty name cancels the fifth save.
        prompts.expectFileName(QString());
        for (int i = 0; i < 5; ++i)
            clickButton(&form, u"保存(S)..."_s);
        QVERIFY(prompts.isDone());
        QVERIFY(readFile(dir.filePath(u"a.CSV"_s)).contains("1,234.50"));
        QVERIFY(readFile(dir.filePath(u"b.pdf"_s)).startsWith("%PDF"));
        // Of the five attempts, only the CSV and the PDF left files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList { u"a.CSV"_s, u"b.pdf"_s }));
    }
};

ZAVORA_TEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
