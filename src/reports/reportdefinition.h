#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ReportSource;

// A report as data: page, bands, items and the sections of rows that feed
// them. The layout pass (ReportLayout) turns it into a ReportDocument.
//
// Every length is an integer count of hundredths of a millimetre ("units"),
// measured from the top left of the band (items) or of the paper (margins).

namespace ReportUnits {
// Millimetres to units, rounded.
constexpr int mm(double millimetres)
{
    return int(millimetres * 100.0 + (millimetres < 0 ? -0.5 : 0.5));
}
// A typographic point (1/72 inch) in units.
constexpr double PerPoint = 2540.0 / 72.0;
} // namespace ReportUnits

// The font of printed text. Every report prints in one CJK font that embeds in
// PDFs and extracts correctly; the Chinese "宋体" and "黑体" both map to it
// ("黑体" titles are bold).
struct ReportFont
{
    static QString defaultFamily();

    QString family = defaultFamily();
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
    // One text per distinct font, for caches.
    QString key() const;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

enum class Aggregate { Sum, Count };

// One thing printed on a band.
struct ReportItem
{
    enum class Kind {
        // `text` as written, with "{PAGE}" (the page number), "{PAGES}" (the
        // page count), "{DATE}" (the print date) and "{TITLE}" (the report title) replaced.
        Text,
        // The display text of `field` of the section's current row.
        Field,
        // A line from the top left to the bottom right corner of the rectangle:
        // a horizontal line has height 0, a vertical one width 0.
        Line,
        // A rectangle frame.
        Rect,
        // `picture`, scaled into the rectangle keeping its proportions.
        Picture,
        // `text` followed by the sum or count of `field` over the rows of
        // `section` printed since the band last printed (see resetAfterPrint).
        Aggregate
    };

    Kind kind = Kind::Text;
    // Lets code find the item again (e.g. "qrlCorporation"); not printed.
    QString name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    QString text;
    QString field;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Text breaks into lines within the width and the band grows to show them all.
    bool canGrow = false;
    // Line and frame thickness.
    int penWidth = ReportUnits::mm(0.2);
    QImage picture;

    Aggregate aggregate = Aggregate::Sum;
    // The section whose printed rows are counted or summed (by name).
    QString section;
    // Starts again from nothing after the band printed (a group footer's sum);
    // false keeps running over the whole report.
    bool resetAfterPrint = true;
    // The text of a value when there is none to show (a sum over no rows).
    QString emptyText;

    static ReportItem label(const QString &text, int x, int y, int width, int height,
                            const ReportFont &font = {},
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ReportItem data(const QString &field, int x, int y, int width, int height,
                           const ReportFont &font = {},
                           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ReportItem line(int x1, int y1, int x2, int y2);
    static ReportItem sum(const QString &section, const QString &field, int x, int y, int width,
                          int height, const ReportFont &font = {},
                          Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);
    static ReportItem count(const QString &section, int x, int y, int width, int height,
                            const ReportFont &font = {},
                            Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);
};

struct ReportBand
{
    // Sides of the band on which a line is drawn.
    enum Frame { NoFrame = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };

    BandKind kind = BandKind::Detail;
    int height = ReportUnits::mm(6);
    // A band that must not stand alone at the foot of a column: it moves to
    // the next column or page unless the band after it fits too.
    bool keepWithNext = false;
    int frame = NoFrame;
    int framePenWidth = ReportUnits::mm(0.2);
    std::vector<ReportItem> items;

    explicit ReportBand(BandKind bandKind = BandKind::Detail, int bandHeight = ReportUnits::mm(6))
        : kind(bandKind)
        , height(bandHeight)
    {
    }
    ReportItem &add(ReportItem item)
    {
        items.push_back(std::move(item));
        return items.back();
    }
    ReportItem *findItem(const QString &name);
};

// Rows of one source and the bands they print. A section prints its detail
// band once per row, and under each row its child sections (sub-details),
// each of which reads its source again for that row (`beforeRows` runs first,
// to point the child at the current master row).
//
// The group header and footer stand around each run of rows with one value of
// `groupField`; with no group field, around all the rows of one reading (then
// they print even when there are none, e.g. the headings and "合计：" of a
// promotion without participants). Data texts in a group footer show the
// group's last row.
struct ReportSection
{
    QString name;
    // No source: the detail prints once, for no row.
    std::shared_ptr<ReportSource> source;
    std::function<void()> beforeRows;
    QString groupField;
    std::optional<ReportBand> groupHeader;
    ReportBand detail { BandKind::Detail };
    std::optional<ReportBand> groupFooter;
    std::vector<ReportSection> children;

    ReportSection *findSection(const QString &sectionName);
};

struct ReportDefinition
{
    QString title;
    QPageSize pageSize { QPageSize::A4 };
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int marginLeft = ReportUnits::mm(10);
    int marginTop = ReportUnits::mm(10);
    int marginRight = ReportUnits::mm(10);
    int marginBottom = ReportUnits::mm(10);
    // Newspaper columns: the data bands (column header to group footer) fill
    // the first column of a page, then the next; title, page header, page
    // footer and summary span the page.
    int columns = 1;
    int columnGap = ReportUnits::mm(10);

    std::optional<ReportBand> titleBand;
    std::optional<ReportBand> pageHeader;
    std::optional<ReportBand> columnHeader;
    std::optional<ReportBand> summary;
    std::optional<ReportBand> pageFooter;
    ReportSection master;

    // The paper in units, turned for the orientation.
    int pageWidth() const;
    int pageHeight() const;
    // Between the side margins.
    int printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    // The width of one newspaper column: the width every data band has.
    int columnWidth() const;
    // Any band by the name of one of its items (null when none).
    ReportItem *findItem(const QString &name);
};
