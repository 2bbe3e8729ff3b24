// Printing a list as its grid shows it: visible columns in screen order and in
// proportion to their widths, alignment like the field, the rows in the view's
// order, the title, and the preview that the print handler opens.

#include "gridreport.h"
#include "reportlayout.h"
#include "reportpreviewform.h"

#include "testmain.h"
#include "widgets.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

// Columns 名称 (text), 数量 (numbers), 备注 (text), 地区 (centred by the model).
void fill(QStandardItemModel &model)
{
    // The labels give the model order 名称 0, 数量 1, 备注 2, 地区 3, and the tests refer to columns by
    // these indexes. Reordering the labels or the tuple fields changes which column each test
    // expects to be hidden, moved or aligned.
    model.setHorizontalHeaderLabels({ u"名称"_s, u"数量"_s, u"备注"_s, u"地区"_s });
    const QList<std::tuple<QString, double, QString>> rows = { { u"协和医院"_s, 12.5, u"甲"_s },
                                                               { u"同仁医院"_s, 3, u"乙"_s },
                                                               { u"安贞医院"_s, 40, u"丙"_s } };
    for (const auto &[name, count, remark] : rows) {
        // Only the region item sets TextAlignmentRole, so the AlignHCenter expected for the fourth
        // column can come only from the model and not from the kind of value.
        auto *area = new QStandardItem(u"华北"_s);
        area->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
        // The count is set only as a double under DisplayRole, with no text of its own. The report
        // has to format it and right-align it, and the exported cell later has to keep
        // QVariant(40.0).
        auto *number = new QStandardItem;
        number->setData(count, Qt::DisplayRole);
        model.appendRow({ new QStandardItem(name), number, new QStandardItem(remark), area });
    }
}

// Looks only at the first page's column-header texts and returns the first item whose text
// matches. It returns nullptr when the column was not printed, which the test uses to check that
// hidden columns are left out.
const DisplayItem *headerItem(const ReportDocument &document, const QString &text)
{
    for (const DisplayItem *item : document.pages[0].textsOf(BandKind::ColumnHeader))
        if (item->text() == text)
            return item;
    return nullptr;
}

} // namespace

class TestGridReport : public QObject
{
    Q_OBJECT

private slots:
    void columnsFollowTheScreen()
    {
        QStandardItemModel model;
        fill(model);
        QTableView view;
        view.setModel(&model);
        // Only the two visible columns are given widths, 100 and 300, a ratio of 1:3. The hidden
        // columns' widths must not count, so 备注 gets 300/400, three quarters of the band, and 名称
        // gets 100/400, a quarter.
        view.setColumnWidth(0, 100);
        view.setColumnWidth(2, 300);
        view.setColumnHidden(1, true);
        view.setColumnHidden(3, true);
        // 备注 dragged in front of 名称.
        view.horizontalHeader()->moveSection(2, 0);

        // Expected to give only the unhidden sections, in visual order, each carrying its model
        // column, which yields 2 and then 0.
        const QList<GridReportColumn> columns = visibleGridColumns(view.horizontalHeader());
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns[0].modelColumn, 2);
        QCOMPARE(columns[1].modelColumn, 0);

        ReportDefinition report = gridReportOf(&view, u"医院"_s);
        // The grid report is landscape, and the band checked next is 277 mm wide, starting at the
        // 10 mm left edge used for the column positions below.
        QCOMPARE(report.orientation, QPageLayout::Landscape);
        const ReportDocument document = ReportLayout::run(report);
        const int band = report.columnWidth();
        QCOMPARE(band, mm(277));

        const DisplayItem *remark = headerItem(document, u"备注"_s);
        const DisplayItem *name = headerItem(document, u"名称"_s);
        QVERIFY(remark && name);
        QVERIFY(!headerItem(document, u"数量"_s));
        // Three quarters, then a quarter, each less the same margins.
        const int padding = remark->rect.left() - mm(10);
        QVERIFY(padding > 0);
        // The share uses integer division of the band's units, so the layout's rounding must match
        // band * 3 / 4 exactly, not just approximately.
        QCOMPARE(remark->rect.width() + 2 * padding, band * 3 / 4);
        // The second column starts where the first share ends, at the 10 mm margin plus three
        // quarters of the band, and then adds its own padding.
        QCOMPARE(name->rect.left() - padding, mm(10) + band * 3 / 4);
        QCOMPARE(name->rect.width() + 2 * padding, band / 4);

        // A line between the columns, in the header and on every row.
        int separators = 0;
        // Counts only zero-width (vertical) lines at the boundary between the two columns. One is
        // expected in the header and one per detail row, 1 + 3 = 4 here; lines at the outer edges
        // have other x positions and are not counted.
        for (const DisplayItem &item : document.pages[0].items)
            separators += item.kind == DisplayItem::Kind::Line && item.rect.width() == 0
                && item.rect.left() == mm(10) + band * 3 / 4;
        QCOMPARE(separators, 1 + model.rowCount());

        // The title is the caption given with 一览表 appended, and it is printed at 16 pt.
        QCOMPARE(document.pages[0].findItem(u"qrlTitle"_s)->text(), u"医院一览表"_s);
        QCOMPARE(document.pages[0].findItem(u"qrlTitle"_s)->font.pointSize, 16.0);
    }

    void rowsAndAlignmentAsTheGridShowsThem()
    {
        QStandardItemModel model;
        fill(model);
        // Sorting column 1 in descending order puts 40, 12.5, 3 first to last, so the printed rows
        // must follow the proxy's order and not the source model's.
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&model);
        sorted.sort(1, Qt::DescendingOrder);
        QTableView view;
        view.setModel(&sorted);

        ReportDefinition report = gridReportOf(&view, u"医院"_s);
        const ReportDocument document = ReportLayout::run(report);
        QStringList names;
        QList<Qt::Alignment> alignments;
        // Detail texts come row by row, each row's cells in column order. The alignment list grows
        // only while names holds one entry, from the first row's name cell to just before the
        // second row's, so it collects exactly the four cells of the first row.
        for (const DisplayItem *item : document.pages[0].textsOf(BandKind::Detail)) {
            if (item->name == u"column0"_s)
                names << item->text();
            if (names.size() == 1)
                alignments << (item->alignment & Qt::AlignHorizontal_Mask);
        }
        QCOMPARE(names, (QStringList { u"安贞医院"_s, u"协和医院"_s, u"同仁医院"_s }));
        // Text columns are left, the number column right and the region centred from the model.
        // The vertical bits are masked off, so only the horizontal choice is compared.
        QCOMPARE(alignments,
                 (QList<Qt::Alignment> { Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft,
                                         Qt::AlignHCenter }));
        // The exports keep the number behind the text.
        QCOMPARE(document.rows[2].cells[1].value, QVariant(40.0));
    }

    // A list of many columns, each as narrow on the page as its share gives:
    // a number column still gets the room of its longest number (from the
    // text columns), so "1720000.00" prints whole, never as "0000.00".
    void numbersAreNeverClipped()
    {
        QStandardItemModel model;
        QStringList titles;
        // Twenty-four columns of 60 each share the band equally, so each gets about a 24th of its
        // width, far narrower than "1,720,000.00" needs.
        for (int c = 0; c < 24; ++c)
            titles << u"列%1"_s.arg(c);
        model.setHorizontalHeaderLabels(titles);
        for (int r = 0; r < 3; ++r) {
            QList<QStandardItem *> row;
            for (int c = 0; c < 24; ++c) {
                // Column 5 holds right-aligned numbers as text. Only row 1 has the long value and
                // the others have "5.00", so the widest value in the column has to decide its
                // room.
                auto *item = new QStandardItem(c == 5 ? (r == 1 ? u"1,720,000.00"_s : u"5.00"_s) : u"北京协和医院"_s);
                if (c == 5)
                    item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
                row << item;
            }
            model.appendRow(row);
        }
        QTableView view;
        view.setModel(&model);
        for (int c = 0; c < 24; ++c)
            view.setColumnWidth(c, 60);
        ReportDefinition report = gridReportOf(&view, u"医院"_s);
        const ReportDocument document = ReportLayout::run(report);
        // Measures with the same kind of measurer the layout uses, so the printed rect must be at
        // least the full width of the string.
        const TextMeasurer measurer;
        int right = 0;
        bool found = false;
        for (const DisplayItem *item : document.pages[0].textsOf(BandKind::Detail)) {
            // Tracks the right edge of every detail item. Widening the number column must take
            // room from the text columns and must not push the row past the band.
            right = std::max(right, item->rect.right());
            if (item->text() == u"1,720,000.00"_s) {
                found = true;
                QVERIFY(item->rect.width() >= measurer.textWidth(item->text(), item->font));
            }
        }
        QVERIFY(found);
        QVERIFY(right <= report.marginLeft + report.columnWidth()); // the columns still fit the page
    }

    void noVisibleColumnsPrintsTheTitleOnly()
    {
        QStandardItemModel model;
        fill(model);
        QTableView view;
        view.setModel(&model);
        // With every column hidden there are no grid columns left; the report must still lay out
        // one page with the title and no detail texts.
        for (int c = 0; c < model.columnCount(); ++c)
            view.setColumnHidden(c, true);
        ReportDefinition report = gridReportOf(&view, u"医院"_s);
        const ReportDocument document = ReportLayout::run(report);
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.pages[0].textsOf(BandKind::Detail).isEmpty());
        QCOMPARE(document.pages[0].findItem(u"qrlTitle"_s)->text(), u"医院一览表"_s);
    }

    void previewReturnsWhenClosed()
    {
        QStandardItemModel model;
        fill(model);
        QTableView view;
        view.setModel(&model);
        // The scripted prompter handles the modal preview. The callback runs when a
        // TReportPreviewForm is shown, checks it and closes it with its button, which is what lets
        // printGridReport return.
        ScriptedPrompter prompts;
        bool shown = false;
        prompts.expectDialog<TReportPreviewForm>([&](TReportPreviewForm *form) {
            shown = true;
            QVERIFY(form->windowState() & Qt::WindowMaximized);
            QCOMPARE(form->document().title, u"推广一览表"_s);
            QCOMPARE(form->document().pageCount(), 1);
            // A non-null pixmap shows the first page was already rendered when the form appeared.
            QVERIFY(!form->currentPixmap().isNull());
            clickButton(form, u"关闭(C)"_s);
        });
        // In Preview mode the call does not return until the form is closed, so shown must already
        // be true right after it.
        printGridReport(&view, u"推广"_s, nullptr, GridPrintMode::Preview);
        QVERIFY(shown);
        // isDone confirms that every dialog the prompter expected was actually shown and handled.
        QVERIFY(prompts.isDone());
    }
};

ZAVORA_TEST_MAIN(TestGridReport)
#include "tst_gridreport.moc"
