// The report base on a sample book: its bands and lines on every page, the
// company line from the book's company record (blank without one), the
// preparer, row sources opened for the print and closed after, and a PDF
// whose Chinese text comes back out and whose font is embedded.

#include "customsalereport.h"
#include "reportrenderer.h"
#include "reportsource.h"

#include "book/bookconnection.h"
#include "rowsource/rowsource.h"
#include "samplebookgenerator.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

// A list of the book's linkmans on the report base: "姓名", "电话".
class LinkmanListReport : public TCustomSaleReport
{
public:
    // Builds the report on the base with "管理员" as preparer: the column header gets the two labels,
    // and the detail band gets the Name and Telephone fields of `linkmans` at the same x
    // positions. The Name item is named "name" so the tests can count printed rows by finding it
    // on each page.
    LinkmanListReport(const QSqlDatabase &book, RowSource *linkmans)
        : TCustomSaleReport(book, u"管理员"_s)
    {
        setTitle(u"联系人一览表"_s);
        // The tests below expect the base to open this source for the print and to close it
        // afterwards, unless it was already open.
        addDataSet(linkmans);
        ReportDefinition &d = definition();
        ReportBand header(BandKind::ColumnHeader, mm(7));
        header.add(ReportItem::label(u"姓名"_s, 0, 0, mm(40), mm(7)));
        header.add(ReportItem::label(u"电话"_s, mm(50), 0, mm(40), mm(7)));
        d.columnHeader = header;
        d.master.name = u"linkmans"_s;
        d.master.source = std::make_shared<RowSourceReportSource>(linkmans);
        d.master.detail.add(ReportItem::data(u"Name"_s, 0, 0, mm(40), mm(6))).name = u"name"_s;
        d.master.detail.add(ReportItem::data(u"Telephone"_s, mm(50), 0, mm(40), mm(6)));
    }
};

// Returns an empty string if the program does not finish within 60 seconds or cannot be started.
// The callers' contains checks then fail instead of the test hanging.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestCustomSaleReport : public QObject
{
    Q_OBJECT

private slots:
    // Fills a fresh book with 200 visits in 2024 and opens it under the connection name "sample".
    // It also reads the company name that the company-line checks compare against. An empty name
    // would make those checks prove nothing, so it is rejected here.
    void initTestCase()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        const QString path = m_folder->makeBook(u"示例"_s);
        SampleBookOptions options;
        options.visits = 200;
        options.firstYear = options.lastYear = 2024;
        options.modelBook = m_folder->path() + u"/model.zvr"_s;
        SampleBookGenerator(options).fill(path);
        m_book = BookConnection::open(path, u"sample"_s);
        QSqlQuery query(m_book);
        QVERIFY(query.exec(u"SELECT Name FROM Corporations"_s) && query.next());
        m_company = query.value(0).toString();
        QVERIFY(!m_company.isEmpty());
    }

    // The member's handle is dropped first so that no copy of the connection is still held when
    // the named connection is closed.
    void cleanupTestCase()
    {
        m_book = QSqlDatabase();
        BookConnection::close(u"sample"_s);
    }

    void baseBandsOnEveryPage()
    {
        RowSource linkmans(u"adsLinkmans"_s);
        linkmans.setDatabase(m_book);
        linkmans.setTableName(u"Linkmans"_s, u"Name"_s);
        LinkmanListReport report(m_book, &linkmans);
        // A fixed print date makes the print-date line predictable: 2026-03-09.
        const QDate printed(2026, 3, 9);
        const ReportDocument document = report.prepare(printed);

        // Opened for the print, closed again.
        QVERIFY(!linkmans.isOpen());
        // At least three pages are needed so that the first, a middle and the last page are all
        // checked for which bands appear.
        QVERIFY(document.pageCount() >= 3);
        const int count = document.pageCount();
        for (int p = 0; p < count; ++p) {
            const DisplayPage &page = document.pages[p];
            const DisplayItem *product = page.findItem(u"qrlProductTitle"_s);
            QVERIFY(product);
            QCOMPARE(product->text(), u"Tarsimo Zavora"_s);
            // The product line sits 10 mm from the top and is right-aligned, with its right edge
            // at 200 mm.
            QCOMPARE(product->rect.top(), mm(10));
            QVERIFY(product->alignment & Qt::AlignRight);
            QCOMPARE(product->rect.left() + product->rect.width(), mm(200));
            QCOMPARE(page.findItem(u"qrlPageNumber"_s)->text(), u"页#%1"_s.arg(p + 1));
            // The title band prints only on page one and the preparer line only on the last page.
            // The column header repeats on every page.
            QCOMPARE(bool(page.findItem(u"qrlTitle"_s)), p == 0);
            QCOMPARE(bool(page.findItem(u"qrlLister"_s)), p == count - 1);
            QCOMPARE(page.textsOf(BandKind::ColumnHeader).size(), 2);
        }
        const DisplayPage &first = document.pages.first();
        QCOMPARE(first.findItem(u"qrlTitle"_s)->text(), u"联系人一览表"_s);
        QCOMPARE(first.findItem(u"qrlTitle"_s)->font.pointSize, 16.0);
        QCOMPARE(first.findItem(u"qrlCorporation"_s)->text(), m_company);
        QCOMPARE(first.findItem(u"qrlCorporation"_s)->font.pointSize, 9.0);
        QCOMPARE(first.findItem(u"qrlPrintDate"_s)->text(),
                 u"打印日期:2026-03-09"_s);
        QCOMPARE(document.pages.last().findItem(u"qrlLister"_s)->text(), u"制表人：管理员"_s);

        // Each row prints exactly one item named "name", so this count equals the number of detail
        // rows across all pages.
        int rows = 0;
        for (const DisplayPage &page : document.pages)
            for (const DisplayItem *item : page.textsOf(BandKind::Detail))
                rows += item->name == u"name"_s;
        // BookTestCount gives an invalid QVariant when the query fails, so a failed count cannot
        // compare equal by accident.
        QCOMPARE(QVariant(rows), BookTestCount(u"SELECT count(*) FROM Linkmans"_s));
    }

    // A source with no rows still yields one page carrying the title, the preparer, the page
    // number and no detail items.
    void emptyReportStillPrints()
    {
        RowSource none(u"adsNone"_s);
        none.setDatabase(m_book);
        none.setSql(u"SELECT Name, Telephone FROM Linkmans WHERE 0"_s);
        LinkmanListReport report(m_book, &none);
        report.setOrientation(QPageLayout::Landscape);
        const ReportDocument document = report.prepare();
        QCOMPARE(document.pageCount(), 1);
        const DisplayPage &page = document.pages[0];
        QVERIFY(page.textsOf(BandKind::Detail).isEmpty());
        QCOMPARE(page.findItem(u"qrlTitle"_s)->text(), u"联系人一览表"_s);
        QCOMPARE(page.findItem(u"qrlLister"_s)->text(), u"制表人：管理员"_s);
        QCOMPARE(page.findItem(u"qrlPageNumber"_s)->text(), u"页#1"_s);
        // The lines follow the turned page.
        QCOMPARE(page.findItem(u"qrlLister"_s)->rect.width(), mm(277));
    }

    // A source the caller opened and positioned beforehand must come back still open and on the
    // same row, which is row 5 here.
    void rowSourceOpenBeforeStaysOpen()
    {
        RowSource linkmans(u"adsLinkmans"_s);
        linkmans.setDatabase(m_book);
        linkmans.setTableName(u"Linkmans"_s, u"Name"_s);
        linkmans.open();
        linkmans.setCurrentRow(5);
        LinkmanListReport report(m_book, &linkmans);
        report.prepare();
        QVERIFY(linkmans.isOpen());
        QCOMPARE(linkmans.currentRow(), 5);
    }

    // The recursive query yields 1200 rows named 行1 to 行1200. Reading it in chunks means the
    // source is still fetching when the print starts. The checks on the count and on the last name
    // show that no rows were lost past the first chunk.
    void listStillBeingReadPrintsEveryRow()
    {
        RowSource numbers(u"adsNumbers"_s);
        numbers.setDatabase(m_book);
        numbers.setSql(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
            "SELECT '行' || i AS Name, '' AS Telephone FROM n"_s);
        numbers.open(RowSource::ReadMode::InChunks);
        QVERIFY(numbers.isReading());
        LinkmanListReport report(m_book, &numbers);
        const ReportDocument document = report.prepare();
        QStringList names;
        for (const DisplayPage &page : document.pages)
            for (const DisplayItem *item : page.textsOf(BandKind::Detail))
                if (item->name == u"name"_s)
                    names << item->text();
        QCOMPARE(names.size(), 1200);
        QCOMPARE(names.last(), u"行1200"_s);
    }

    void companyLineBlankWithoutCompany()
    {
        // The inner block destroys the `empty` handle before its connection is closed.
        const QString path = m_folder->makeBook(u"空"_s);
        {
            const QSqlDatabase empty = BookConnection::open(path, u"empty"_s);
            QCOMPARE(TCustomSaleReport::companyName(empty), QString());
        }
        BookConnection::close(u"empty"_s);
        // An invalid database handle also gives a blank company name.
        QCOMPARE(TCustomSaleReport::companyName(QSqlDatabase()), QString());
    }

    // Uses the command-line tools pdffonts and pdftotext, so both must be installed on the test
    // machine.
    void pdfHasTheChineseTextAndTheFontEmbedded()
    {
        RowSource linkmans(u"adsLinkmans"_s);
        linkmans.setDatabase(m_book);
        linkmans.setTableName(u"Linkmans"_s, u"Name"_s);
        LinkmanListReport report(m_book, &linkmans);
        const ReportDocument document = report.prepare();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"联系人.pdf"_s);
        ReportRenderer::writePdf(document, pdf);

        const QString fonts = run(u"pdffonts"_s, { pdf });
        QVERIFY2(fonts.contains(u"WenQuanYi"_s), qPrintable(fonts));
        // Every WenQuanYi font listed must be embedded with Identity-H encoding. A font that is
        // not embedded would make the Chinese text depend on the reader's fonts.
        for (const QString &line : fonts.split(u'\n'))
            if (line.contains(u"WenQuanYi"_s))
                // The column after the encoding says whether the font is embedded.
                QVERIFY2(line.contains(QRegularExpression(u"Identity-H\\s+yes "_s)),
                         qPrintable(line));

        const QString text = run(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
        QVERIFY(text.contains(u"联系人一览表"_s));
        QVERIFY(text.contains(m_company));
        QVERIFY(text.contains(u"制表人：管理员"_s));
        // The alphabetically first linkman is used as a sample to prove that detail text, not just
        // headings, survives extraction.
        QSqlQuery first(m_book);
        QVERIFY(first.exec(u"SELECT Name FROM Linkmans ORDER BY Name LIMIT 1"_s) && first.next());
        QVERIFY2(text.contains(first.value(0).toString()), qPrintable(first.value(0).toString()));
        // The product line prints once per page, so its count in the text equals the page count.
        QCOMPARE(text.count(u"Tarsimo Zavora"_s), document.pageCount());
    }

private:
    // Runs a single-value query on the shared book and returns its first column as an int, or an
    // invalid QVariant on failure.
    QVariant BookTestCount(const QString &sql) const
    {
        QSqlQuery query(m_book);
        return query.exec(sql) && query.next() ? QVariant(query.value(0).toInt()) : QVariant();
    }

    // Owns the temporary program folder where the books of these tests are created.
    std::unique_ptr<TempProgramFolder> m_folder;
    QSqlDatabase m_book;
    QString m_company;
};

ZAVORA_TEST_MAIN(TestCustomSaleReport)
#include "tst_customsalereport.moc"
