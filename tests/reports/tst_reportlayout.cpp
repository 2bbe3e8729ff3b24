// The layout pass, checked on its display list: page and column breaks with
// repeated column headers, group and sub-detail sums that restart, growing
// memos, newspaper columns, page numbers, a report without rows, and the
// layout a piece at a time giving the same pages as the layout at once.

#include "listsource.h"
#include "reportlayout.h"
#include "tablereportsource.h"

#include "book/money.h"
#include "rowsource/fieldvalue.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

// Parses the text into Money and wraps it in a QVariant. The result is dereferenced without a
// check, so only literal, valid amounts are passed here.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::fromString(QString::fromLatin1(text)));
}

// Rows 行0 to 行(count−1), each with an amount equal to its index, so page counts and row positions
// can be worked out from the index alone.
QList<QVariantMap> numberedRows(int count)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i)
        rows.append({ { u"name"_s, u"行%1"_s.arg(i) }, { u"amount"_s, i } });
    return rows;
}

// A4 portrait, 10 mm margins; a 7 mm column header, a 6 mm detail of name and
// amount, and a 6 mm page footer "第{PAGE}页，共{PAGES}页".
ReportDefinition listReport(std::shared_ptr<ReportSource> source)
{
    ReportDefinition report;
    report.title = u"清单"_s;
    ReportBand header(BandKind::ColumnHeader, mm(7));
    header.add(ReportItem::label(u"名称"_s, 0, 0, mm(40), mm(7)));
    header.add(ReportItem::label(u"金额"_s, mm(50), 0, mm(30), mm(7)));
    report.columnHeader = header;
    report.master.name = u"list"_s;
    report.master.source = std::move(source);
    report.master.detail = ReportBand(BandKind::Detail, mm(6));
    // Only the name item is named "name", so counting items with that name counts each row once
    // rather than twice.
    report.master.detail.add(ReportItem::data(u"name"_s, 0, 0, mm(40), mm(6))).name = u"name"_s;
    report.master.detail.add(ReportItem::data(u"amount"_s, mm(50), 0, mm(30), mm(6)));
    ReportBand footer(BandKind::PageFooter, mm(6));
    // {PAGE} and {PAGES} are placeholders filled by the layout. {PAGES} needs the final page
    // count, which the piece-by-piece test shows is only the pages so far until the layout ends.
    footer
        .add(ReportItem::label(u"第{PAGE}页，共{PAGES}页"_s, 0, 0, mm(190), mm(6), {},
                               Qt::AlignCenter))
        .name
        = u"page"_s;
    report.pageFooter = footer;
    return report;
}

// The texts of the named items, page after page.
QStringList namedTexts(const ReportDocument &document, const QString &name)
{
    QStringList texts;
    for (const DisplayPage &page : document.pages)
        for (const DisplayItem &item : page.items)
            if (item.name == name)
                texts << item.text();
    return texts;
}

// Every text of one band kind, page after page.
QStringList bandTexts(const ReportDocument &document, BandKind band)
{
    QStringList texts;
    for (const DisplayPage &page : document.pages)
        for (const DisplayItem *item : page.textsOf(band))
            texts << item->text();
    return texts;
}

// Every item of every page (kind, place, text, band, name, logical row) and
// every logical row, one line each: what two layouts must agree on.
QStringList describe(const ReportDocument &document, int pages = -1)
{
    QStringList lines;
    // When a page count is given, only those first pages are described and the logical rows are
    // left out, because a partial layout does not yet hold them all. With −1 the whole document
    // and its rows are described.
    for (int p = 0; p < (pages < 0 ? document.pageCount() : pages); ++p)
        for (const DisplayItem &item : document.pages[p].items)
            lines << u"%1 %2 %3,%4 %5x%6 %7 %8 %9 %10"_s.arg(p)
                         .arg(int(item.kind))
                         .arg(item.rect.x())
                         .arg(item.rect.y())
                         .arg(item.rect.width())
                         .arg(item.rect.height())
                         .arg(item.text(), item.name)
                         .arg(int(item.band))
                         .arg(item.row);
    if (pages < 0)
        for (const LogicalRow &row : document.rows) {
            QStringList cells;
            for (const LogicalCell &cell : row.cells)
                cells << cell.text;
            lines << u"row %1: %2"_s.arg(int(row.band)).arg(cells.join(u'|'));
        }
    return lines;
}

// Groups of employees, each with a sub-detail of expenses summed in its footer,
// a grand total and "第{PAGE}页，共{PAGES}页": over several pages.
ReportDefinition groupsWithSubDetails()
{
    QList<QVariantMap> employees;
    // Sixty employees in departments of seven (i / 7) make nine groups; the last holds only ids 56
    // to 59.
    for (int i = 0; i < 60; ++i)
        employees.append({ { u"dept"_s, u"部门%1"_s.arg(i / 7) }, { u"id"_s, i }, { u"name"_s, u"员工%1"_s.arg(i) } });
    auto master = std::make_shared<ListSource>(employees);
    auto expenses = std::make_shared<ListSource>();
    ReportDefinition report = listReport(master);
    report.master.name = u"employees"_s;
    report.master.groupField = u"dept"_s;
    report.master.groupHeader = ReportBand(BandKind::GroupHeader, mm(6));
    report.master.groupHeader->keepWithNext = true;
    report.master.groupHeader->add(ReportItem::data(u"dept"_s, 0, 0, mm(40), mm(6)));
    report.master.groupFooter = ReportBand(BandKind::GroupFooter, mm(6));
    report.master.groupFooter->add(ReportItem::sum(u"expenses"_s, u"expense"_s, 0, 0, mm(40), mm(6))).text
        = u"部门合计:"_s;
    ReportSection child;
    child.name = u"expenses"_s;
    child.source = expenses;
    // Captures the shared pointers by value, so the closure stays valid after this function
    // returns. Before each employee's sub-detail it reads the current id and refills the expenses
    // with id % 4 rows of 12.5, so every fourth employee has none.
    child.beforeRows = [master, expenses] {
        QList<QVariantMap> rows;
        for (int i = 0; i < master->value(u"id"_s).toInt() % 4; ++i)
            rows.append({ { u"role"_s, u"角色%1"_s.arg(i) }, { u"expense"_s, money("12.5") } });
        expenses->setRows(rows);
    };
    child.detail.add(ReportItem::data(u"role"_s, mm(10), 0, mm(40), mm(6)));
    child.detail.add(ReportItem::data(u"expense"_s, mm(60), 0, mm(30), mm(6)));
    report.master.children.push_back(std::move(child));
    report.summary = ReportBand(BandKind::Summary, mm(6));
    ReportItem &total = report.summary->add(ReportItem::sum(u"expenses"_s, u"expense"_s, 0, 0, mm(40), mm(6)));
    total.text = u"总计:"_s;
    // resetAfterPrint false lets the grand total keep adding across groups, while the group footer
    // sum starts again after each print.
    total.resetAfterPrint = false;
    return report;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test builds rows with money values.
    void initTestCase() { FieldValue::registerTypes(); }

    void pageBreaksRepeatColumnHeaders()
    {
        ReportDefinition report = listReport(std::make_shared<ListSource>(numberedRows(100)));
        const ReportDocument document = ReportLayout::run(report);

        // 277 mm between the margins, less the 6 mm footer and the 7 mm header,
        // holds 44 rows of 6 mm.
        QCOMPARE(document.pageCount(), 3);
        // Lowest bottom allowed for a detail item: the page height less the 10 mm bottom margin
        // and the 6 mm footer.
        const int bottom = document.pageHeight - mm(10) - mm(6);
        QList<int> rowsPerPage;
        for (const DisplayPage &page : document.pages) {
            const auto headers = page.textsOf(BandKind::ColumnHeader);
            // Two header labels on every page, starting at the top margin, show that the column
            // header is repeated after each page break.
            QCOMPARE(headers.size(), 2);
            QCOMPARE(headers.first()->text(), u"名称"_s);
            QCOMPARE(headers.first()->rect.top(), mm(10));
            int rows = 0;
            for (const DisplayItem *item : page.textsOf(BandKind::Detail)) {
                QVERIFY(item->rect.top() >= headers.first()->rect.top() + mm(7));
                QVERIFY2(item->rect.top() + item->rect.height() <= bottom,
                         qPrintable(item->text()));
                // Adding the bool counts one per row, through the name item only.
                rows += item->name == u"name"_s;
            }
            rowsPerPage << rows;
        }
        // 44 + 44 + 12 = 100, every row once.
        QCOMPARE(rowsPerPage, (QList<int> { 44, 44, 12 }));

        // Every row once, in order; the exports see the column header once.
        QStringList expected;
        for (int i = 0; i < 100; ++i)
            expected << u"行%1"_s.arg(i);
        QCOMPARE(namedTexts(document, u"name"_s), expected);
        // 100 data rows plus a single column-header row: the logical rows used by the exports hold
        // the header once, even though it prints on every page.
        QCOMPARE(document.rows.size(), 101);
        QCOMPARE(document.rows.first().band, BandKind::ColumnHeader);
    }

    void groupFooterSumRestartsPerGroup()
    {
        // The group field changes at 外科 and at 儿科, and the last row has no amount at all, so its
        // group's sum has nothing to add.
        auto source = std::make_shared<ListSource>(QList<QVariantMap> {
            { { u"dept"_s, u"内科"_s }, { u"amount"_s, money("1.5") } },
            { { u"dept"_s, u"内科"_s }, { u"amount"_s, money("2.25") } },
            { { u"dept"_s, u"外科"_s }, { u"amount"_s, money("10") } },
            { { u"dept"_s, u"儿科"_s }, { u"amount"_s, QVariant() } },
        });
        ReportDefinition report;
        report.master.name = u"rows"_s;
        report.master.source = source;
        report.master.groupField = u"dept"_s;
        report.master.groupHeader = ReportBand(BandKind::GroupHeader, mm(6));
        report.master.groupHeader->add(ReportItem::data(u"dept"_s, 0, 0, mm(40), mm(6)));
        report.master.detail.add(ReportItem::data(u"amount"_s, 0, 0, mm(40), mm(6)));
        report.master.groupFooter = ReportBand(BandKind::GroupFooter, mm(6));
        // The sum item prints its text "合计:" followed by the formatted total.
        report.master.groupFooter->add(ReportItem::sum(u"rows"_s, u"amount"_s, 0, 0, mm(40), mm(6)))
            .text
            = u"合计:"_s;
        // A data text in the footer shows its own group, not the next one.
        report.master.groupFooter->add(ReportItem::data(u"dept"_s, mm(50), 0, mm(40), mm(6)));
        report.summary = ReportBand(BandKind::Summary, mm(6));
        ReportItem &total
            = report.summary->add(ReportItem::sum(u"rows"_s, u"amount"_s, 0, 0, mm(40), mm(6)));
        total.text = u"总计:"_s;
        total.resetAfterPrint = false;

        const ReportDocument document = ReportLayout::run(report);
        // A group header prints once each time dept changes, in the order of the source rows.
        QCOMPARE(bandTexts(document, BandKind::GroupHeader),
                 (QStringList { u"内科"_s, u"外科"_s, u"儿科"_s }));
        // A group with no amounts prints an empty sum, not the last group's.
        QCOMPARE(bandTexts(document, BandKind::GroupFooter),
                 (QStringList { u"合计:3.75"_s, u"内科"_s, u"合计:10.00"_s, u"外科"_s, u"合计:"_s,
                                u"儿科"_s }));
        // 1.5 + 2.25 + 10 = 13.75, with the null amount adding nothing. Totals print with two
        // decimals, as 3.75 and 10.00 in the group footers show.
        QCOMPARE(bandTexts(document, BandKind::Summary), QStringList { u"总计:13.75"_s });
    }

    void subDetailIsReadAgainForEachMasterRow()
    {
        // Three employees, of whom only ids 1 and 3 have expenses.
        auto employees = std::make_shared<ListSource>(QList<QVariantMap> {
            { { u"id"_s, 1 }, { u"name"_s, u"张三"_s } },
            { { u"id"_s, 2 }, { u"name"_s, u"李四"_s } },
            { { u"id"_s, 3 }, { u"name"_s, u"王五"_s } },
        });
        const QMap<int, QList<QVariantMap>> expensesOf = {
            { 1,
              { { { u"role"_s, u"主持"_s }, { u"expense"_s, money("100") } },
                { { u"role"_s, u"参加"_s }, { u"expense"_s, money("50.5") } } } },
            { 3, { { { u"role"_s, u"参加"_s }, { u"expense"_s, money("7") } } } },
        };
        auto expenses = std::make_shared<ListSource>();

        ReportDefinition report;
        report.master.name = u"employees"_s;
        report.master.source = employees;
        report.master.detail.add(ReportItem::data(u"name"_s, 0, 0, mm(40), mm(6)));
        ReportSection child;
        child.name = u"expenses"_s;
        child.source = expenses;
        // Captures by reference, which holds because the layout runs before this function returns.
        // Each call replaces the expense rows with those of the current employee; QMap::value
        // gives an empty list for id 2.
        child.beforeRows
            = [&] { expenses->setRows(expensesOf.value(employees->value(u"id"_s).toInt())); };
        // The child's header and footer print for every master row, even one without expense rows,
        // as the expected 李四 lines show.
        child.groupHeader = ReportBand(BandKind::GroupHeader, mm(6));
        child.groupHeader->add(ReportItem::label(u"角色 开支"_s, 0, 0, mm(40), mm(6)));
        child.detail.add(ReportItem::data(u"role"_s, 0, 0, mm(40), mm(6)));
        child.groupFooter = ReportBand(BandKind::GroupFooter, mm(6));
        child.groupFooter->add(ReportItem::sum(u"expenses"_s, u"expense"_s, 0, 0, mm(40), mm(6)))
            .text
            = u"合计："_s;
        report.master.children.push_back(std::move(child));

        const ReportDocument document = ReportLayout::run(report);
        QStringList printed;
        // Takes the first cell's text of every logical row; value(0) gives an empty cell for a row
        // without cells.
        for (const LogicalRow &row : document.rows)
            printed << row.cells.value(0).text;
        // Without participants the headings and an empty "合计：" still print;
        // the third employee's sum holds only his own expense.
        QCOMPARE(printed,
                 (QStringList { u"张三"_s, u"角色 开支"_s, u"主持"_s, u"参加"_s, u"合计：150.50"_s,
                                u"李四"_s, u"角色 开支"_s, u"合计："_s, u"王五"_s, u"角色 开支"_s,
                                u"参加"_s, u"合计：7.00"_s }));
        // Expects three reads of the expense source, one for each employee.
        QCOMPARE(expenses->readings, 3);
    }

    void growingMemoPushesTheBand()
    {
        // Three repeats make the memo much wider than 40 mm, so it must break into several lines.
        const QString memo
            = QString(u"这是一段很长的备注，用来检查备注会在宽度以内换行并把带区撑高。"_s)
                  .repeated(3);
        auto source = std::make_shared<ListSource>(QList<QVariantMap> {
            { { u"memo"_s, memo } },
            { { u"memo"_s, u"短"_s } },
        });
        ReportDefinition report;
        report.master.name = u"rows"_s;
        report.master.source = source;
        // A 10 mm detail band: the memo takes the upper 5 mm and the label the lower 5 mm.
        report.master.detail = ReportBand(BandKind::Detail, mm(10));
        ReportItem &memoItem
            = report.master.detail.add(ReportItem::data(u"memo"_s, 0, 0, mm(40), mm(5)));
        memoItem.name = u"memo"_s;
        // canGrow lets the memo's height follow its broken lines, pushing the items below it and
        // the band itself downwards.
        memoItem.canGrow = true;
        report.master.detail.add(ReportItem::label(u"下方"_s, 0, mm(5), mm(40), mm(5))).name
            = u"below"_s;

        const ReportDocument document = ReportLayout::run(report);
        QCOMPARE(document.pageCount(), 1);
        const QList<const DisplayItem *> memos = [&] {
            QList<const DisplayItem *> found;
            for (const DisplayItem &item : document.pages[0].items)
                if (item.name == u"memo"_s)
                    found << &item;
            return found;
        }();
        QCOMPARE(memos.size(), 2);
        const DisplayItem &grown = *memos[0];
        QVERIFY(grown.lines.size() > 3);
        // Broken between characters, nothing lost, every line within the width.
        QCOMPARE(grown.lines.join(QString()), memo);
        TextMeasurer measurer;
        for (const QString &line : grown.lines)
            QVERIFY(measurer.textWidth(line, grown.font) <= mm(40));
        // The growth is the height of the lines beyond the 5 mm design height; for example, six
        // lines of lineHeight L grow by 6L − 5 mm.
        const int growth = int(grown.lines.size()) * grown.lineHeight - mm(5);
        QCOMPARE(grown.rect.height(), mm(5) + growth);

        const QStringList below = namedTexts(document, u"below"_s);
        QCOMPARE(below.size(), 2);
        const DisplayItem *firstBelow = nullptr;
        for (const DisplayItem &item : document.pages[0].items)
            if (item.name == u"below"_s && !firstBelow)
                firstBelow = &item;
        // The label's design top of 5 mm moves down by exactly the memo's growth.
        QCOMPARE(firstBelow->rect.top(), grown.rect.top() + mm(5) + growth);
        // The next row starts below the grown band; a short memo does not grow.
        QCOMPARE(memos[1]->rect.top(), grown.rect.top() + mm(10) + growth);
        QCOMPARE(memos[1]->rect.height(), mm(5));
    }

    // Broken texts are kept by font, width and text: asking again at another
    // width or in another font breaks afresh.
    void keptLinesFollowWidthAndFont()
    {
        // A name with no spaces, so breaking must happen between characters.
        const QString text = u"第一人民医院心血管内科门诊部"_s;
        ReportFont bold;
        bold.bold = true;
        bold.pointSize = 14;
        TextMeasurer measurer;
        // The same text is broken at two widths and in two fonts; the checks that follow show that
        // results kept from earlier calls never stand in for another width or font.
        const QStringList wide = measurer.breakLines(text, ReportFont(), mm(100));
        const QStringList narrow = measurer.breakLines(text, ReportFont(), mm(15));
        const QStringList large = measurer.breakLines(text, bold, mm(100));
        QCOMPARE(wide.size(), 1);
        QVERIFY(narrow.size() > 1);
        // Asking again with the same text, font and width returns the same lines.
        QCOMPARE(measurer.breakLines(text, ReportFont(), mm(100)), wide);
        // A fresh measurer gives the same lines as the one that already broke this text, so
        // keeping results changes nothing in the output.
        QCOMPARE(TextMeasurer().breakLines(text, bold, mm(100)), large);
        QCOMPARE(narrow.join(QString()), text);
        // A larger bold font at the same narrow width needs more lines than the default font.
        QVERIFY(measurer.breakLines(text, bold, mm(15)).size() > narrow.size());
    }

    void memoTallerThanAPageGoesOnOverPages()
    {
        // 120 repeats make the memo taller than a whole page, so its row has to continue over at
        // least three pages.
        const QString memo
            = QString(u"很长的备注要分到几页上打印，一个字也不能丢。"_s).repeated(120);
        auto source = std::make_shared<ListSource>(QList<QVariantMap> {
            { { u"memo"_s, u"前"_s } }, { { u"memo"_s, memo } }, { { u"memo"_s, u"后"_s } } });
        ReportDefinition report = listReport(source);
        // Replaces the detail band from listReport; its column header and page footer stay, and
        // they bound each piece of the memo.
        report.master.detail = ReportBand(BandKind::Detail, mm(10));
        ReportItem &memoItem
            = report.master.detail.add(ReportItem::data(u"memo"_s, 0, 0, mm(60), mm(5)));
        memoItem.name = u"memo"_s;
        memoItem.canGrow = true;
        report.master.detail.add(ReportItem::label(u"下方"_s, 0, mm(5), mm(40), mm(5))).name
            = u"below"_s;
        const ReportDocument document = ReportLayout::run(report);

        QVERIFY(document.pageCount() >= 3);
        const int bottom = document.pageHeight - mm(10) - mm(6);
        QStringList pieces;
        QList<int> belowPages;
        const DisplayItem *lastPiece = nullptr;
        for (int p = 0; p < document.pageCount(); ++p) {
            for (const DisplayItem *item : document.pages[p].textsOf(BandKind::Detail)) {
                // Every detail item, including each piece of the memo, must end above the page
                // footer.
                QVERIFY2(item->rect.bottom() < bottom, qPrintable(item->text().left(20)));
                if (item->name == u"memo"_s) {
                    // Each piece of the memo is its own display item with its own lines. Joining
                    // all pieces between the first and last rows must give back the memo without a
                    // character lost.
                    pieces << item->lines.join(QString());
                    lastPiece = item;
                }
                if (item->name == u"below"_s) {
                    belowPages << p;
                    // The second "below" label belongs to the long memo's row and must follow the
                    // memo's last piece, on the last page.
                    if (belowPages.size() == 2) {
                        // Below the memo's last lines, on the page they end on.
                        QCOMPARE(item->rect.top(),
                                 lastPiece->rect.top() + lastPiece->rect.height());
                        QCOMPARE(p, document.pageCount() - 1);
                    }
                }
            }
        }
        QCOMPARE(pieces.first(), u"前"_s);
        QCOMPARE(pieces.last(), u"后"_s);
        QCOMPARE(pieces.mid(1, pieces.size() - 2).join(QString()), memo);
        // One "below" label per row, three rows in all.
        QCOMPARE(belowPages.size(), 3);
    }

    void newspaperColumns()
    {
        ReportDefinition report = listReport(std::make_shared<ListSource>(numberedRows(100)));
        // Without the page footer, the column's whole height between the margins is free for the
        // header, the rows and the summary.
        report.pageFooter.reset();
        // Two columns with a 10 mm gap: (190 − 10) / 2 = 90 mm each, where 190 mm is the width
        // between the margins that the footer label spans.
        report.columns = 2;
        report.columnGap = mm(10);
        report.summary = ReportBand(BandKind::Summary, mm(6));
        report.summary->add(ReportItem::label(u"完"_s, 0, 0, mm(20), mm(6))).name = u"end"_s;
        const ReportDocument document = ReportLayout::run(report);

        QCOMPARE(report.columnWidth(), mm(90));
        // 277 mm less the 7 mm header and the 6 mm kept for the summary holds 44 rows a column.
        QCOMPARE(document.pageCount(), 2);
        struct Expected
        {
            int page, first, last, left;
        };
        // The second column starts at 10 + 90 + 10 = 110 mm, and the second page's first column
        // takes rows 88 to 99.
        const Expected columns[]
            = { { 0, 0, 43, mm(10) }, { 0, 44, 87, mm(110) }, { 1, 88, 99, mm(10) } };
        for (const Expected &column : columns) {
            QStringList names;
            for (const DisplayItem *item : document.pages[column.page].textsOf(BandKind::Detail))
                if (item->name == u"name"_s && item->rect.left() == column.left)
                    names << item->text();
            QCOMPARE(names.first(), u"行%1"_s.arg(column.first));
            QCOMPARE(names.last(), u"行%1"_s.arg(column.last));
            QCOMPARE(names.size(), column.last - column.first + 1);
        }
        // Each column has its own header; the summary stands at the left below the last row.
        QCOMPARE(document.pages[0].textsOf(BandKind::ColumnHeader).size(), 4);
        const DisplayItem *end = document.pages[1].findItem(u"end"_s);
        QVERIFY(end);
        QCOMPARE(end->rect.left(), mm(10));
        // The summary's top is the 10 mm margin, plus the 7 mm header, plus 12 rows of 6 mm.
        QCOMPARE(end->rect.top(), mm(10) + mm(7) + 12 * mm(6));
    }

    void pageNumberOfPageCount()
    {
        // One hundred rows give three pages, as in the first test, so every footer reads 共3页.
        ReportDefinition report = listReport(std::make_shared<ListSource>(numberedRows(100)));
        const ReportDocument document = ReportLayout::run(report);
        QCOMPARE(namedTexts(document, u"page"_s),
                 (QStringList { u"第1页，共3页"_s, u"第2页，共3页"_s, u"第3页，共3页"_s }));
        for (const DisplayPage &page : document.pages)
            QCOMPARE(page.findItem(u"page"_s)->rect.top(), document.pageHeight - mm(10) - mm(6));
    }

    void reportWithoutRowsPrintsTitleAndSummary()
    {
        ReportDefinition report = listReport(std::make_shared<ListSource>());
        // A 12 mm title band, which prints above the column header.
        report.titleBand = ReportBand(BandKind::Title, mm(12));
        report.titleBand->add(ReportItem::label(u"{TITLE}"_s, 0, 0, mm(190), mm(10))).name
            = u"title"_s;
        report.summary = ReportBand(BandKind::Summary, mm(6));
        ReportItem &total
            = report.summary->add(ReportItem::sum(u"list"_s, u"amount"_s, 0, 0, mm(40), mm(6)));
        total.name = u"total"_s;
        total.text = u"合计："_s;
        total.resetAfterPrint = false;
        ReportItem &count
            = report.summary->add(ReportItem::count(u"list"_s, mm(50), 0, mm(20), mm(6)));
        count.name = u"count"_s;

        const ReportDocument document = ReportLayout::run(report);
        QCOMPARE(document.pageCount(), 1);
        const DisplayPage &page = document.pages[0];
        QCOMPARE(page.findItem(u"title"_s)->text(), u"清单"_s);
        QCOMPARE(page.findItem(u"total"_s)->text(), u"合计："_s);
        // With no rows the count prints 0, while the sum prints only its text with no amount.
        QCOMPARE(page.findItem(u"count"_s)->text(), u"0"_s);
        QCOMPARE(page.findItem(u"page"_s)->text(), u"第1页，共1页"_s);
        QVERIFY(page.textsOf(BandKind::Detail).isEmpty());
        // Title, then the column header below it, then the summary.
        QCOMPARE(page.textsOf(BandKind::ColumnHeader).first()->rect.top(), mm(10) + mm(12));
        // 10 + 12 + 7 mm: the summary follows the column header directly because there are no
        // detail rows.
        QCOMPARE(page.findItem(u"total"_s)->rect.top(), mm(10) + mm(12) + mm(7));
    }

    // The summary ("制表人") never gets a page of its own under a column
    // header: whatever the number of rows, in one column or two, every page
    // holds rows, and the summary is on the last.
    void noPageWithoutRows_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("two columns") << 2;
    }
    void noPageWithoutRows()
    {
        QFETCH(int, columns);
        // Trying every count from 1 to 200 passes every boundary where the 7 mm summary would fall
        // alone onto a new page.
        for (int count = 1; count <= 200; ++count) {
            ReportDefinition report = listReport(std::make_shared<ListSource>(numberedRows(count)));
            report.columns = columns;
            report.columnGap = mm(10);
            report.summary = ReportBand(BandKind::Summary, mm(7));
            report.summary->add(ReportItem::label(u"制表人：管理员"_s, 0, 0, mm(60), mm(7))).name = u"preparer"_s;
            const ReportDocument document = ReportLayout::run(report);
            for (int page = 0; page < document.pageCount(); ++page)
                QVERIFY2(!document.pages[page].textsOf(BandKind::Detail).isEmpty(),
                         qPrintable(u"%1 rows, page %2"_s.arg(count).arg(page + 1)));
            // The summary has to appear on the last page.
            QVERIFY(document.pages.last().findItem(u"preparer"_s));
        }
    }

    void headerKeptWithItsFirstRow()
    {
        // One-row groups of a 6 mm header and an 8 mm row: after 19 groups
        // (266 mm of 277 mm) a header would fit, but not with its row.
        QList<QVariantMap> rows;
        // Thirty groups of one row each.
        for (int i = 0; i < 30; ++i)
            rows.append({ { u"group"_s, i }, { u"name"_s, u"行%1"_s.arg(i) } });
        ReportDefinition report;
        report.master.name = u"rows"_s;
        report.master.source = std::make_shared<ListSource>(rows);
        report.master.groupField = u"group"_s;
        report.master.groupHeader = ReportBand(BandKind::GroupHeader, mm(6));
        // keepWithNext moves the 20th header to the next page together with its row, instead of
        // leaving it alone at the foot of the page.
        report.master.groupHeader->keepWithNext = true;
        report.master.groupHeader->add(ReportItem::data(u"group"_s, 0, 0, mm(20), mm(6)));
        report.master.detail = ReportBand(BandKind::Detail, mm(8));
        report.master.detail.add(ReportItem::data(u"name"_s, 0, 0, mm(20), mm(8)));
        const ReportDocument document = ReportLayout::run(report);

        // Nineteen groups on the first page and the remaining eleven on the second.
        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(document.pages[0].textsOf(BandKind::GroupHeader).size(), 19);
        QCOMPARE(document.pages[0].textsOf(BandKind::Detail).size(), 19);
        // The second page opens with group 19, the 20th group, whose header was carried over with
        // its row.
        QCOMPARE(document.pages[1].textsOf(BandKind::GroupHeader).first()->text(), u"19"_s);
    }

    void laidOutPieceByPieceAsAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("list") << 0;
        QTest::newRow("groups and sub-details") << 1;
        QTest::newRow("newspaper columns") << 2;
        QTest::newRow("a memo over pages beside its page number") << 3;
    }

    void laidOutPieceByPieceAsAtOnce()
    {
        QFETCH(int, kind);
        // Kinds 0 and 3 use 150 rows, kind 2 uses 300 rows over two columns, and kind 1 uses the
        // grouped report with sub-details.
        ReportDefinition report = kind == 1 ? groupsWithSubDetails()
                                            : listReport(std::make_shared<ListSource>(numberedRows(kind == 2 ? 300 : 150)));
        if (kind == 2)
            report.columns = 2;
        if (kind == 3) {
            const QString memo = QString(u"很长的备注要分到几页上打印，一个字也不能丢。"_s).repeated(150);
            QList<QVariantMap> rows { { { u"name"_s, memo } } };
            rows += numberedRows(60);
            // Kind 3 replaces the report with a growing memo in the first row that spans pages. A
            // {PAGE} label sits in the same detail band, so the split band also carries a page
            // number.
            report = listReport(std::make_shared<ListSource>(rows));
            report.master.detail.items.front().canGrow = true;
            report.master.detail.add(ReportItem::label(u"页{PAGE}"_s, mm(100), 0, mm(30), mm(6)));
        }
        const ReportDocument whole = ReportLayout::run(report);
        QVERIFY(whole.pageCount() >= 3);

        int done = 0;
        ReportLayoutJob job(report);
        // The callback counts completions; it must run exactly once, when the job ends.
        job.setWhenDone([&] { ++done; });
        // Lays out until at least one page is complete. Only the minimum is pinned: the job may
        // have gone further, but it must still be short of the full layout.
        job.layOutPages(1);
        // The first page is there before the rest is laid out, as it will be
        // printed but for the page count, which is the pages so far.
        QVERIFY(job.completePages() >= 1);
        QVERIFY(!job.isFinished());
        QVERIFY(job.document().pageCount() < whole.pageCount());
        QCOMPARE(namedTexts(job.document(), u"page"_s).first(), u"第1页，共1页"_s);
        // Before the end, {PAGES} resolves to the pages laid out so far. The full layout's 共N页 is
        // therefore rewritten as 共1页 before it is compared with the first page.
        const QStringList firstPage = describe(whole, 1).replaceInStrings(
            u"共%1页"_s.arg(whole.pageCount()), u"共1页"_s);
        QCOMPARE(describe(job.document(), 1), firstPage);
        QCOMPARE(done, 0);

        // The rest a page at a time: the same pages, page numbers and rows.
        while (!job.isFinished())
            job.layOutPages(job.completePages() + 1);
        QCOMPARE(job.completePages(), whole.pageCount());
        // The full description, including the logical rows, must match the layout done all at
        // once.
        QCOMPARE(describe(job.document()), describe(whole));
        QCOMPARE(done, 1);

        // A layout dropped half-way still says it is done (the report closes its sources).
        int dropped = 0;
        {
            ReportLayoutJob abandoned(report);
            abandoned.setWhenDone([&] { ++dropped; });
            // The job is started and then destroyed at the end of the scope before it finishes;
            // the done callback must still run once.
            abandoned.layOutFor(0);
        }
        QCOMPARE(dropped, 1);
    }

    // A table fed row by row is read as far as the layout has gone: the first
    // page reads its own rows only, and the whole report is as from a full table.
    void fedTableIsReadAsTheLayoutGoes()
    {
        const QStringList fields { u"name"_s, u"amount"_s };
        // The full table holds all 150 rows from the start; the fed one begins empty and gets its
        // rows only through the feed callback.
        auto full = std::make_shared<TableReportSource>(fields);
        auto fed = std::make_shared<TableReportSource>(fields);
        for (int i = 0; i < 150; ++i)
            full->append({ u"行%1"_s.arg(i), i });
        int fedRows = 0;
        // Each call of the feed appends one row and returns true; after 150 rows it returns false,
        // telling the source there are no more.
        fed->setFeed([&] {
            if (fedRows == 150)
                return false;
            fed->append({ u"行%1"_s.arg(fedRows), fedRows });
            ++fedRows;
            return true;
        });
        ReportDefinition wholeReport = listReport(full);
        const ReportDocument whole = ReportLayout::run(wholeReport);
        QVERIFY(whole.pageCount() >= 3);

        ReportDefinition report = listReport(fed);
        ReportLayoutJob job(report);
        job.layOutPages(1);
        const int firstPageRows = int(namedTexts(job.document(), u"name"_s).size());
        QVERIFY(fedRows < 150);
        // At most one row beyond those printed on the first page may have been fed.
        QVERIFY(fedRows <= firstPageRows + 1);
        // While the feed has not run out, rowCount reports −1, since the total is not yet known.
        QCOMPARE(fed->rowCount(), -1);
        // finish lays out the rest of the report, which drains the feed.
        job.finish();
        QCOMPARE(fedRows, 150);
        QCOMPARE(describe(job.document()), describe(whole));

        // Cleared, the table drops its feed with its rows.
        fed->clear();
        fed->first();
        QVERIFY(fed->atEnd());
        QCOMPARE(fed->rowCount(), 0);
    }
};

ZAVORA_TEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
