/*
 * Helpers of the report data model: item factories, lookups of items and sections by name, and
 * page geometry in units. The geometry comes from the QPageSize and the orientation. data, sum and
 * count start from label, so they share its rectangle, font and alignment and change only the kind
 * and the fields they use. ReportDefinition::findItem searches the page-wide bands first and then
 * walks the section tree depth first, so the first match in that order wins.
 */
#include "reportdefinition.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ReportFont::defaultFamily()
{
    return u"WenQuanYi Micro Hei"_s;
}

QString ReportFont::key() const
{
    // The style flags pack into one digit (bold 1, italic 2, underline 4); bold italic at 9 pt
    // gives "family/9/3".
    return family + QLatin1Char('/') + QString::number(pointSize) + QLatin1Char('/')
        + QChar(u'0' + int(bold) + 2 * int(italic) + 4 * int(underline));
}

ReportItem ReportItem::label(const QString &text, int x, int y, int width, int height,
                             const ReportFont &font, Qt::Alignment alignment)
{
    ReportItem item;
    item.kind = Kind::Text;
    item.text = text;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.font = font;
    item.alignment = alignment;
    return item;
}

ReportItem ReportItem::data(const QString &field, int x, int y, int width, int height,
                            const ReportFont &font, Qt::Alignment alignment)
{
    ReportItem item = label(QString(), x, y, width, height, font, alignment);
    item.kind = Kind::Field;
    item.field = field;
    return item;
}

ReportItem ReportItem::line(int x1, int y1, int x2, int y2)
{
    ReportItem item;
    item.kind = Kind::Line;
    item.x = x1;
    item.y = y1;
    // The end point is stored as width and height, which are negative for a line running left or
    // up.
    item.width = x2 - x1;
    item.height = y2 - y1;
    return item;
}

ReportItem ReportItem::sum(const QString &section, const QString &field, int x, int y, int width,
                           int height, const ReportFont &font, Qt::Alignment alignment)
{
    ReportItem item = label(QString(), x, y, width, height, font, alignment);
    item.kind = Kind::Aggregate;
    item.aggregate = Aggregate::Sum;
    item.section = section;
    item.field = field;
    return item;
}

ReportItem ReportItem::count(const QString &section, int x, int y, int width, int height,
                             const ReportFont &font, Qt::Alignment alignment)
{
    // A count is a sum with no field and its aggregate switched.
    ReportItem item = sum(section, QString(), x, y, width, height, font, alignment);
    item.aggregate = Aggregate::Count;
    return item;
}

ReportItem *ReportBand::findItem(const QString &name)
{
    for (ReportItem &item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

ReportSection *ReportSection::findSection(const QString &sectionName)
{
    // Depth first, this section before its children; the first section of that name wins.
    if (name == sectionName)
        return this;
    for (ReportSection &child : children)
        if (ReportSection *found = child.findSection(sectionName))
            return found;
    return nullptr;
}

namespace {
int paperUnits(double millimetres)
{
    // Millimetres times 100, rounded to the nearest unit.
    return int(std::lround(millimetres * 100.0));
}
} // namespace

int ReportDefinition::pageWidth() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the paper's sides: A4 (210 × 297 mm) is then 29700 units wide.
    return paperUnits(orientation == QPageLayout::Landscape ? size.height() : size.width());
}

int ReportDefinition::pageHeight() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return paperUnits(orientation == QPageLayout::Landscape ? size.width() : size.height());
}

int ReportDefinition::columnWidth() const
{
    // Fewer than one column counts as one. A printable width of 19000 in two columns with a 1000
    // gap gives (19000 − 1000) / 2 = 9000.
    const int n = std::max(1, columns);
    return (printableWidth() - (n - 1) * columnGap) / n;
}

ReportItem *ReportDefinition::findItem(const QString &name)
{
    // Absent bands are skipped; the order is title, page header, column header, summary, page
    // footer.
    for (auto *band : { &titleBand, &pageHeader, &columnHeader, &summary, &pageFooter })
        if (*band)
            if (ReportItem *item = (*band)->findItem(name))
                return item;
    // Held in a std::function so the lambda can call itself. Each section tries its group header,
    // group footer and detail, then its children.
    std::function<ReportItem *(ReportSection &)> walk
        = [&](ReportSection &section) -> ReportItem * {
        for (auto *band : { &section.groupHeader, &section.groupFooter })
            if (*band)
                if (ReportItem *item = (*band)->findItem(name))
                    return item;
        if (ReportItem *item = section.detail.findItem(name))
            return item;
        for (ReportSection &child : section.children)
            if (ReportItem *item = walk(child))
                return item;
        return nullptr;
    };
    return walk(master);
}
