/*
 * Builds a report definition at run time from a Qt item model and a header's visible columns, then
 * hands it to a layout job for preview or printing. gridReportOf reads the view's grid, header and
 * font into a style, and BuildGridReport fills the title band, an optional column header and the
 * master detail band bound to a ModelReportSource. Column widths start as proportional shares of
 * the band width. Number columns too narrow for their longest text are then widened at the expense
 * of the text columns. The names "column<n>" tie the source's fields, the data items and the
 * header labels together.
 */
#include "gridreport.h"

#include "reportlayout.h"
#include "reportpreviewform.h"
#include "reportsource.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <cmath>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {
// Space between a column's text and its lines.
constexpr int CellPadding = mm(0.8);

// The one name a model column goes by everywhere in the report; model column 3 is "column3".
QString fieldName(int modelColumn)
{
    return u"column%1"_s.arg(modelColumn);
}

// The width the longest text of a right-aligned (number) column of `source`
// needs in `font`, with its padding; 0 for the other columns, whose texts may break.
QList<int> numberWidths(QAbstractItemModel *model, const ModelReportSource &source,
                        const QList<GridReportColumn> &columns, const ReportFont &font)
{
    const TextMeasurer measurer;
    QList<int> needed;
    const int rows = model->rowCount();
    for (const GridReportColumn &column : columns) {
        // The source's alignment of the field decides what counts as a number column, the same
        // alignment the detail band later prints with.
        if (!(source.alignment(fieldName(column.modelColumn)) & Qt::AlignRight)) {
            needed.append(0);
            continue;
        }
        // Digits are of one width: the text with the most characters is the widest.
        QString longest;
        for (int row = 0; row < rows; ++row) {
            const QString text = model->index(row, column.modelColumn).data(Qt::DisplayRole).toString();
            if (text.size() > longest.size())
                longest = text;
        }
        const double widest = measurer.textWidth(longest, font);
        // An empty longest text (no rows, or all blank) needs nothing and so counts as a text
        // column. Otherwise the width is rounded up, plus padding on both sides and half a
        // millimetre: 1020 units of text need 1020 + 2·80 + 50 = 1230.
        needed.append(longest.isEmpty() ? 0 : int(std::ceil(widest)) + 2 * CellPadding + mm(0.5));
    }
    return needed;
}
} // namespace

void BuildGridReport(ReportDefinition &report, QAbstractItemModel *model,
                     const QList<GridReportColumn> &columns, const GridReportStyle &style)
{
    // Every band spans one newspaper column, so the title is centred across that width.
    const int bandWidth = report.columnWidth();

    // The title band is set before the checks below, so a report with no usable columns still has
    // its title.
    ReportBand title(BandKind::Title, mm(14));
    ReportFont titleFont;
    titleFont.pointSize = 16;
    titleFont.bold = true;
    ReportItem &caption = title.add(
        ReportItem::label(u"{TITLE}"_s, 0, 0, bandWidth, mm(11), titleFont, Qt::AlignCenter));
    caption.name = u"qrlTitle"_s;
    report.titleBand = std::move(title);

    // Negative screen widths count as nothing; the sum is 64-bit like the shares computed from it.
    qint64 total = 0;
    for (const GridReportColumn &column : columns)
        total += std::max(0, column.width);
    // Returning here also keeps the share division below from dividing by zero.
    if (!model || total <= 0)
        return;

    ReportFont font;
    // A non-positive size, such as the -1 a pixel-sized font reports, falls back to 9 pt.
    font.pointSize = style.pointSize > 0 ? style.pointSize : 9;
    ReportFont headerFont = font;

    QList<QPair<QString, int>> fields;
    for (const GridReportColumn &column : columns)
        fields.append({ fieldName(column.modelColumn), column.modelColumn });
    auto source = std::make_shared<ModelReportSource>(model, fields);

    // Each column's share of the band as the grid shows it, truncated to whole
    // units, left to right; a number column that would not hold its longest
    // text gets what it needs from the text columns, so no number is clipped.
    QList<qint64> shares;
    for (const GridReportColumn &column : columns)
        shares.append(qint64(std::max(0, column.width)) * bandWidth / total);
    const QList<int> needed = numberWidths(model, *source, columns, font);
    qint64 missing = 0;
    qint64 textShares = 0;
    // missing sums how far number columns fall short; textShares sums what the columns needing
    // nothing hold.
    for (int i = 0; i < columns.size(); ++i) {
        if (needed[i] > shares[i])
            missing += needed[i] - shares[i];
        if (needed[i] == 0)
            textShares += shares[i];
    }
    // Only when the text columns hold more than is missing. Each gives up in proportion: 300
    // missing from text shares of 6000 and 3000 takes 200 and 100. Otherwise every share stays
    // proportional, and numbers may be clipped.
    if (missing > 0 && textShares > missing) {
        for (int i = 0; i < columns.size(); ++i) {
            if (needed[i] == 0)
                shares[i] -= shares[i] * missing / textShares;
            else
                shares[i] = std::max<qint64>(shares[i], needed[i]);
        }
    }
    // A column's left edge and width in band units.
    struct Slot
    {
        int left;
        int width;
    };
    QList<Slot> spans;
    // A running sum, so each column starts where the one before it ends.
    qint64 before = 0;
    for (const qint64 share : std::as_const(shares)) {
        spans.append({ int(before), int(share) });
        before += share;
    }

    // Six millimetres at 9 pt, half a millimetre more for each point above (less below): 11 pt
    // gives 600 + 100 = 700 units.
    const int lineHeight = mm(6) + int(std::lround((font.pointSize - 9) * mm(0.5)));
    auto addColumnLines = [&](ReportBand &band) {
        // Lines only at the left edges of the second and later columns; the band frame draws the
        // outer sides.
        if (!style.columnLines)
            return;
        for (int i = 1; i < spans.size(); ++i)
            band.add(ReportItem::line(spans[i].left, 0, spans[i].left, band.height));
    };

    if (style.titles) {
        ReportBand header(BandKind::ColumnHeader, lineHeight);
        if (style.columnLines)
            header.frame |= ReportBand::Left | ReportBand::Right;
        if (style.rowLines)
            header.frame |= ReportBand::Top | ReportBand::Bottom;
        for (int i = 0; i < columns.size(); ++i) {
            const int column = columns[i].modelColumn;
            // The model's header alignment, left when it gives none, with vertical centring added
            // when it names no vertical flag.
            const QVariant aligned
                = model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
            Qt::Alignment alignment
                = aligned.isValid() ? Qt::Alignment(aligned.toInt()) : Qt::Alignment(Qt::AlignLeft);
            if (!(alignment & Qt::AlignVertical_Mask))
                alignment |= Qt::AlignVCenter;
            ReportItem label = ReportItem::label(
                model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                spans[i].left + CellPadding, 0, spans[i].width - 2 * CellPadding, header.height,
                headerFont, alignment);
            // Named like the field, so a caller can find a column's header label by the same name
            // as its data item.
            label.name = fieldName(column);
            header.add(std::move(label));
        }
        addColumnLines(header);
        report.columnHeader = std::move(header);
    }

    // The master section reads the model through the source and prints the detail band once per
    // row.
    ReportSection &master = report.master;
    master.name = u"grid"_s;
    master.source = source;
    master.detail = ReportBand(BandKind::Detail, lineHeight);
    if (style.columnLines)
        master.detail.frame |= ReportBand::Left | ReportBand::Right;
    // Row lines are only drawn at the bottom of each row; the header's bottom line closes the top
    // of the first row.
    if (style.rowLines)
        master.detail.frame |= ReportBand::Bottom;
    for (int i = 0; i < columns.size(); ++i) {
        const QString field = fieldName(columns[i].modelColumn);
        ReportItem data = ReportItem::data(field, spans[i].left + CellPadding, 0,
                                           spans[i].width - 2 * CellPadding, lineHeight, font,
                                           source->alignment(field));
        data.name = field;
        master.detail.add(std::move(data));
    }
    addColumnLines(master.detail);
}

// Walks the header in visual order and maps each position to the model column. Hidden, unmapped
// and zero-width sections are skipped; a null header gives no columns.
QList<GridReportColumn> visibleGridColumns(const QHeaderView *header)
{
    QList<GridReportColumn> columns;
    if (!header)
        return columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        columns.append({ logical, header->sectionSize(logical) });
    }
    return columns;
}

ReportDefinition gridReportOf(QTableView *view, const QString &caption)
{
    ReportDefinition report;
    report.orientation = QPageLayout::Landscape;
    report.title = caption + u"一览表"_s;
    GridReportStyle style;
    // The view's one grid setting turns on both column and row lines.
    style.columnLines = style.rowLines = view->showGrid();
    style.titles = !view->horizontalHeader()->isHidden();
    style.pointSize = view->font().pointSizeF();
    BuildGridReport(report, view->model(), visibleGridColumns(view->horizontalHeader()), style);
    return report;
}

void printGridReport(QTableView *view, const QString &caption, QWidget *parent, GridPrintMode mode)
{
    // Laid out as the pages are shown or printed; the window is modal meanwhile.
    ReportDefinition report = gridReportOf(view, caption);
    if (mode == GridPrintMode::Preview)
        previewReport(std::make_unique<ReportLayoutJob>(report), parent);
    else
        printReport(std::make_unique<ReportLayoutJob>(report), parent);
}
