#include "reportlayout.h"

#include "reportsource.h"

#include "book/datetext.h"
#include "book/money.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <deque>
#include <unordered_map>

using namespace Qt::StringLiterals;

// ---- TextMeasurer

namespace {
// One pixel of the reference device is one unit: 100,000 pixels a metre.
constexpr int UnitsPerMetre = 100000;
// Text is broken a little short of the width: glyph advances differ by about
// half a percent between the reference device and a printer or a screen.
constexpr double BreakSlack = 0.99;
} // namespace

TextMeasurer::TextMeasurer()
    : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    m_device.setDotsPerMeterX(UnitsPerMetre);
    m_device.setDotsPerMeterY(UnitsPerMetre);
}

QFont TextMeasurer::fontForDevice(const ReportFont &font, double dpi)
{
    QFont result(font.family);
    result.setPointSizeF(font.pointSize * 2540.0 / dpi);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    // Hinted advances change with the pixel size; unhinted ones scale, so every
    // device sets the lines the way the reference device measured them.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

const TextMeasurer::Measured &TextMeasurer::measured(const ReportFont &font) const
{
    const QString key = font.key();
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        Measured entry;
        entry.font = fontForDevice(font, 2540.0);
        const QFontMetricsF metrics(entry.font, &m_device);
        entry.lineHeight = int(std::ceil(metrics.lineSpacing()));
        found = m_fonts.insert(key, entry);
    }
    return *found;
}

QFont TextMeasurer::font(const ReportFont &font) const
{
    return measured(font).font;
}

int TextMeasurer::lineHeight(const ReportFont &font) const
{
    return measured(font).lineHeight;
}

double TextMeasurer::textWidth(const QString &text, const ReportFont &font) const
{
    return QFontMetricsF(measured(font).font, &m_device).horizontalAdvance(text);
}

QStringList TextMeasurer::breakLines(const QString &text, const ReportFont &font, int width) const
{
    // Setting a text costs tens of microseconds at the reference device's size;
    // a long report sets the same few thousand names again and again.
    constexpr qsizetype KeptTexts = 100000;
    // No glyph is wider than the em square: a line that short fits as it is, unmeasured.
    if (text.size() * font.pointSize * ReportUnits::PerPoint <= width * BreakSlack
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\t'))) {
        QString line = text;
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return { line };
    }
    // The font and width part of the key, made once for each of the report's few.
    const QString *prefix = nullptr;
    for (const Prefix &known : m_prefixes)
        if (known.width == width && known.font == font)
            prefix = &known.text;
    if (!prefix) {
        m_prefixes.append(
            { font, width,
              font.key() + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') });
        prefix = &m_prefixes.last().text;
    }
    const QString key = *prefix + text;
    if (const auto found = m_broken.constFind(key); found != m_broken.cend())
        return *found;
    if (m_broken.size() >= KeptTexts)
        m_broken.clear();
    const QStringList lines = measureLines(text, measured(font).font, width);
    m_broken.insert(key, lines);
    return lines;
}

QStringList TextMeasurer::measureLines(const QString &text, const QFont &qfont, int width) const
{
    QStringList lines;
    const double available = std::max(1.0, width * BreakSlack);
    QString normalized = text;
    normalized.replace(u"\r\n"_s, u"\n"_s).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, qfont, const_cast<QImage *>(&m_device));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

// ---- The layout pass

namespace {

using Kind = ReportItem::Kind;

// The running value of one aggregate item.
struct Accumulator
{
    Money money;
    double number = 0;
    bool anyMoney = false;
    bool anyNumber = false;
    int count = 0;

    void reset() { *this = Accumulator(); }
    void add(const QVariant &value, bool countRows)
    {
        if (countRows) {
            ++count;
            return;
        }
        if (!value.isValid())
            return;
        ++count;
        if (value.metaType() == QMetaType::fromType<Money>()) {
            money += value.value<Money>();
            anyMoney = true;
        } else {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (ok) {
                number += v;
                anyNumber = true;
            }
        }
    }
    QString text(const ReportItem &item) const
    {
        if (item.aggregate == Aggregate::Count)
            return QString::number(count);
        if (!anyMoney && !anyNumber)
            return item.emptyText;
        if (anyMoney && !anyNumber)
            return money.toCurrencyString();
        const double total = number + money.toDouble();
        if (!anyMoney && total == std::floor(total) && std::abs(total) < 1e15)
            return QString::number(qint64(total));
        return QString::number(total, 'f', 2);
    }
    // The sum or count behind text(), so that exports store it as a number;
    // invalid when nothing was summed.
    QVariant value(const ReportItem &item) const
    {
        if (item.aggregate == Aggregate::Count)
            return count;
        if (!anyMoney && !anyNumber)
            return {};
        if (anyMoney && !anyNumber)
            return QVariant::fromValue(money);
        return number + money.toDouble();
    }
};

class LayoutPass
{
public:
    LayoutPass(ReportDefinition &definition, const QDate &printDate)
        : m_def(definition)
        // As the program shows every date.
        , m_dateText(DateText::fromDate(printDate))
    {
        m_doc.title = definition.title;
        m_doc.pageWidth = definition.pageWidth();
        m_doc.pageHeight = definition.pageHeight();
        collectAggregates();
        startPage();
        m_frames.emplace_back(&m_def.master);
    }

    // Lays out one band (or starts or ends a section); false once the report is done.
    bool step()
    {
        if (m_finished)
            return false;
        if (m_frames.empty()) {
            finishReport();
            return false;
        }
        Frame &frame = m_frames.back();
        ReportSection &section = *frame.section;
        ReportSource *source = section.source.get();
        const bool grouped = !section.groupField.isEmpty();
        switch (frame.phase) {
        case Phase::Begin:
            frame.aggregates = aggregatesOf(section);
            if (section.beforeRows)
                section.beforeRows();
            if (!source) {
                // No source: the detail prints once, for no row.
                placeOptional(section.groupHeader, nullptr, &section.detail);
                printRow(frame);
                break;
            }
            source->first();
            // A footer's data texts show the last row of its group, read before the source moves on.
            frame.lastRow = std::make_unique<LastRow>(section.groupFooter);
            if (grouped) {
                frame.phase = Phase::Group;
            } else {
                placeOptional(section.groupHeader, source, &section.detail);
                frame.phase = Phase::Row;
            }
            break;
        case Phase::Group:
            if (source->atEnd()) {
                m_frames.pop_back();
                break;
            }
            frame.group = source->value(section.groupField);
            placeOptional(section.groupHeader, source, &section.detail);
            frame.phase = Phase::Row;
            break;
        case Phase::Row:
            if (source->atEnd() || (grouped && source->value(section.groupField) != frame.group)) {
                placeOptional(section.groupFooter, frame.lastRow.get());
                if (grouped)
                    frame.phase = Phase::Group;
                else
                    m_frames.pop_back();
                break;
            }
            printRow(frame);
            break;
        case Phase::Children:
            if (frame.child < section.children.size()) {
                ReportSection &child = section.children[frame.child++];
                m_frames.emplace_back(&child);
                break;
            }
            if (!source) {
                placeOptional(section.groupFooter, nullptr);
                m_frames.pop_back();
                break;
            }
            frame.lastRow->keep(*source);
            source->next();
            frame.phase = Phase::Row;
            break;
        }
        return true;
    }

    bool finished() const { return m_finished; }
    bool countsPages() const { return m_countsPages; }
    // Pages no band will be added to: all but the one being laid out.
    int completePages() const { return pageTotal() - (m_finished ? 0 : 1); }
    const ReportDocument &document() const { return m_doc; }
    ReportDocument takeDocument() { return std::move(m_doc); }

    void setKeepRows(bool keep)
    {
        m_keepRows = keep;
        if (!keep) {
            m_rowBase += int(m_doc.rows.size());
            m_doc.rows.clear();
        }
    }
    int pagesTaken() const { return m_pageBase; }
    // The complete pages move out; numbering goes on after them.
    QList<DisplayPage> takeCompletePages()
    {
        const int count = completePages() - m_pageBase;
        QList<DisplayPage> taken(std::make_move_iterator(m_doc.pages.begin()),
                                 std::make_move_iterator(m_doc.pages.begin() + count));
        m_doc.pages.erase(m_doc.pages.begin(), m_doc.pages.begin() + count);
        m_pageBase += count;
        // Their page numbers are in: the templates on them are done with.
        while (!m_templates.empty() && m_templates.front().page < m_pageBase) {
            m_templates.pop_front();
            if (m_nextTemplate > 0)
                --m_nextTemplate;
        }
        return taken;
    }
    QList<LogicalRow> takeRows()
    {
        m_rowBase += int(m_doc.rows.size());
        return std::exchange(m_doc.rows, {});
    }

private:
    enum class Span { Page, Column };
    struct Template
    {
        int page;
        qsizetype item;
        QString text;
        // Its cell in the logical rows, once found.
        qsizetype cell = -1;
    };

    void collectAggregates()
    {
        auto collect = [this](ReportBand &band) {
            for (ReportItem &item : band.items)
                if (item.kind == Kind::Aggregate)
                    m_bySection[item.section].push_back(&item);
        };
        for (auto *band : { &m_def.titleBand, &m_def.pageHeader, &m_def.columnHeader,
                            &m_def.summary, &m_def.pageFooter })
            if (*band)
                collect(**band);
        std::function<void(ReportSection &)> walk = [&](ReportSection &section) {
            if (section.groupHeader)
                collect(*section.groupHeader);
            collect(section.detail);
            if (section.groupFooter)
                collect(*section.groupFooter);
            for (ReportSection &child : section.children)
                walk(child);
        };
        walk(m_def.master);
    }

    // The aggregates that sum a section's rows (null when none); looked up once
    // per reading of the section rather than once per row.
    const std::vector<const ReportItem *> *aggregatesOf(const ReportSection &section) const
    {
        const auto found = m_bySection.constFind(section.name);
        return found == m_bySection.cend() ? nullptr : &*found;
    }

    void accumulate(const ReportSection &section, const std::vector<const ReportItem *> *aggregates)
    {
        if (!aggregates)
            return;
        for (const ReportItem *item : *aggregates)
            m_sums[item].add(section.source && !item->field.isEmpty()
                                 ? section.source->value(item->field)
                                 : QVariant(),
                             item->aggregate == Aggregate::Count);
    }

    // ---- Sections

    void finishReport()
    {
        if (m_def.summary) {
            // The summary spans the page, below the lowest column.
            m_y = m_pageBottomReached;
            m_column = 0;
            placeBand(*m_def.summary, nullptr, Span::Page);
        }
        finishPage();
        m_finished = true;
        // Now the page count is known.
        fillPageNumbers(0);
    }

    // The values of a footer's data texts for the row last printed (none before the first).
    class LastRow : public ReportSource
    {
    public:
        explicit LastRow(const std::optional<ReportBand> &footer)
        {
            if (footer)
                for (const ReportItem &item : footer->items)
                    if (item.kind == Kind::Field && !m_fields.contains(item.field))
                        m_fields.append(item.field);
        }
        void keep(const ReportSource &source)
        {
            m_values.clear();
            m_texts.clear();
            for (const QString &field : std::as_const(m_fields)) {
                m_values.insert(field, source.value(field));
                m_texts.insert(field, source.text(field));
            }
        }
        void first() override { }
        void next() override { }
        bool atEnd() const override { return m_texts.isEmpty(); }
        QVariant value(const QString &field) const override { return m_values.value(field); }
        QString text(const QString &field) const override { return m_texts.value(field); }

    private:
        QStringList m_fields;
        QHash<QString, QVariant> m_values;
        QHash<QString, QString> m_texts;
    };

    // A section being laid out: the walk over the sections is kept as a stack
    // of these, so that the layout can stop after any band and go on later.
    enum class Phase { Begin, Group, Row, Children };
    struct Frame
    {
        explicit Frame(ReportSection *s)
            : section(s)
        {
        }
        ReportSection *section;
        Phase phase = Phase::Begin;
        QVariant group;
        std::unique_ptr<LastRow> lastRow;
        const std::vector<const ReportItem *> *aggregates = nullptr;
        size_t child = 0;
    };

    // The detail band of the current row, then its sub-details.
    void printRow(Frame &frame)
    {
        ReportSection &section = *frame.section;
        placeBand(section.detail, section.source.get(), Span::Column);
        accumulate(section, frame.aggregates);
        frame.child = 0;
        frame.phase = Phase::Children;
    }

    void placeOptional(const std::optional<ReportBand> &band, const ReportSource *source,
                       const ReportBand *next = nullptr)
    {
        if (band)
            placeBand(*band, source, Span::Column, next && band->keepWithNext ? next->height : 0);
    }

    // ---- Pages and columns

    int columnLeft() const
    {
        return m_def.marginLeft + m_column * (m_def.columnWidth() + m_def.columnGap);
    }
    // The lowest a band of `kind` may reach. Every page keeps the room of the
    // summary below its rows, so that the summary ("制表人") always fits under
    // the last rows rather than on a page of its own.
    int bottomLimit(BandKind kind) const
    {
        const int reserved = kind != BandKind::Summary && m_def.summary ? m_def.summary->height : 0;
        return m_def.pageHeight() - m_def.marginBottom
            - (m_def.pageFooter ? m_def.pageFooter->height : 0) - reserved;
    }

    void startPage()
    {
        m_doc.pages.append(DisplayPage());
        m_y = m_def.marginTop;
        m_column = 0;
        if (m_def.pageHeader)
            placeBand(*m_def.pageHeader, nullptr, Span::Page);
        if (pageTotal() == 1 && m_def.titleBand)
            placeBand(*m_def.titleBand, nullptr, Span::Page);
        m_columnTop = m_y;
        m_pageBottomReached = m_y;
        startColumn();
    }

    void startColumn()
    {
        m_y = m_columnTop;
        m_columnStart = m_y;
        if (m_def.columnHeader)
            placeBand(*m_def.columnHeader, nullptr, Span::Column);
        // A band placed at this point goes here even when it does not fit, or
        // it would move on from column to column for ever.
        m_columnStart = m_y;
    }

    void finishPage()
    {
        if (m_def.pageFooter) {
            m_y = m_def.pageHeight() - m_def.marginBottom - m_def.pageFooter->height;
            m_column = 0;
            placeBand(*m_def.pageFooter, nullptr, Span::Page);
        }
        // Its page number is known now; the page count for the time being.
        fillPageNumbers(m_nextTemplate);
    }

    void nextColumn()
    {
        if (m_column + 1 < m_def.columns) {
            ++m_column;
            startColumn();
        } else {
            finishPage();
            startPage();
        }
    }

    // ---- Bands

    struct Placed
    {
        const ReportItem *item;
        QString text;
        QVariant value;
        QStringList lines;
        int height;
        int growth;
    };

    QString itemText(const ReportItem &item, const ReportSource *source, QVariant *value) const
    {
        switch (item.kind) {
        case Kind::Text:
            return itemTextFor(item.text);
        case Kind::Field:
            if (!source)
                return QString();
            *value = source->value(item.field);
            return source->text(item.field);
        case Kind::Aggregate: {
            auto found = m_sums.find(&item);
            const Accumulator &sum = found == m_sums.end() ? Accumulator() : found->second;
            // A total with a caption of its own is text; a bare one is its number.
            if (item.text.isEmpty())
                *value = sum.value(item);
            return item.text + sum.text(item);
        }
        default:
            return QString();
        }
    }

    void placeBand(const ReportBand &band, const ReportSource *source, Span span,
                   int keepWithNextHeight = 0)
    {
        const int width = span == Span::Page ? m_def.printableWidth() : m_def.columnWidth();
        std::vector<Placed> placed;
        placed.reserve(band.items.size());
        int bandHeight = band.height;
        for (const ReportItem &item : band.items) {
            Placed p { &item, {}, {}, {}, item.height, 0 };
            if (isTextItem(item)) {
                p.text = itemText(item, source, &p.value);
                if (item.canGrow) {
                    p.lines = m_measurer.breakLines(p.text, item.font, item.width);
                    const int needed = int(p.lines.size()) * lineHeightOf(item);
                    p.growth = std::max(0, needed - item.height);
                } else {
                    p.lines = p.text.contains(QLatin1Char('\n')) ? p.text.split(QLatin1Char('\n'))
                                                                 : QStringList { p.text };
                }
            }
            placed.push_back(std::move(p));
        }
        // A grown item pushes down the items below it, and the band with them.
        std::vector<int> shift(placed.size(), 0);
        for (size_t g = 0; g < placed.size(); ++g) {
            if (placed[g].growth == 0)
                continue;
            const int bottom = placed[g].item->y + placed[g].item->height;
            for (size_t i = 0; i < placed.size(); ++i)
                if (i != g && placed[i].item->y >= bottom)
                    shift[i] = std::max(shift[i], placed[g].growth);
        }
        int growth = 0;
        for (size_t i = 0; i < placed.size(); ++i)
            growth = std::max(growth, shift[i] + placed[i].growth);
        bandHeight += growth;

        const bool pageBand
            = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
        if (!pageBand && band.kind != BandKind::Title && m_y > m_columnStart
            && m_y + bandHeight + keepWithNextHeight > bottomLimit(band.kind)) {
            if (span == Span::Page) {
                finishPage();
                startPage();
                // Full-width bands start below every column of the page.
            } else {
                nextColumn();
            }
        }

        const bool logical
            = !pageBand && !(band.kind == BandKind::ColumnHeader && m_columnHeaderLogged);
        if (band.kind == BandKind::ColumnHeader)
            m_columnHeaderLogged = true;
        const int rowNumber = logical ? m_rowBase + int(m_doc.rows.size()) : -1;
        LogicalRow row;
        row.band = band.kind;
        if (logical && m_keepRows)
            for (const Placed &p : placed)
                if (isTextItem(*p.item))
                    row.cells.append({ p.text, p.value, columnOrPageLeft(span) + p.item->x,
                                       p.item->width, p.item->alignment });

        // A band taller than the room left on a fresh column or page (a long
        // memo) goes on in the next one: growing texts carry on line by line,
        // other items go where their top falls.
        const bool splittable = !pageBand && band.kind != BandKind::Title;
        std::vector<int> nextLine(placed.size(), 0);
        std::vector<bool> done(placed.size(), false);
        int offset = 0; // where in the band this part begins
        for (;;) {
            const int left = columnOrPageLeft(span);
            const int room = splittable ? bottomLimit(band.kind) - m_y : bandHeight;
            // With no room at all (headers filling the page) the rest goes here as it is.
            const bool last = room <= 0 || offset + room >= bandHeight;
            int used = 0;
            // Where in the band the growing texts have got to: the next part
            // begins there, so items below them keep their distance.
            int reached = offset + room;
            for (size_t i = 0; i < placed.size(); ++i) {
                if (done[i])
                    continue;
                const Placed &p = placed[i];
                const int itemTop = std::max(0, p.item->y + shift[i] - offset);
                if (p.item->canGrow && isTextItem(*p.item) && !last) {
                    const int lineHeight = lineHeightOf(*p.item);
                    if (itemTop >= room)
                        continue;
                    // At least one line a part, so that the band always moves on.
                    const int fit
                        = std::max<int>(itemTop == 0 ? 1 : 0, (room - itemTop) / lineHeight);
                    const int count = std::min<int>(fit, int(p.lines.size()) - nextLine[i]);
                    if (count <= 0)
                        continue;
                    emitItem(band.kind, p, rowNumber, left, m_y + itemTop,
                             p.lines.mid(nextLine[i], count), count * lineHeight);
                    nextLine[i] += count;
                    done[i] = nextLine[i] >= int(p.lines.size());
                    if (!done[i])
                        reached = std::min(reached, offset + itemTop + count * lineHeight);
                    used = std::max(used, itemTop + count * lineHeight);
                } else {
                    // Whole, or what a growing text has left after the parts before.
                    const int height = nextLine[i] == 0
                        ? p.item->height + p.growth
                        : int(p.lines.size() - nextLine[i]) * lineHeightOf(*p.item);
                    if (!last && itemTop > 0 && itemTop + height > room)
                        continue;
                    emitItem(band.kind, p, rowNumber, left, m_y + itemTop, p.lines.mid(nextLine[i]),
                             height);
                    done[i] = true;
                    if (p.item->kind != Kind::Line)
                        used = std::max(used, itemTop + height);
                }
            }
            const int partHeight = last ? std::max(bandHeight - offset, used) : room;
            addFrame(m_doc.pages.last(), band, left, m_y, width, partHeight);
            if (last) {
                if (band.kind != BandKind::PageFooter) {
                    m_y += partHeight;
                    m_pageBottomReached = std::max(m_pageBottomReached, m_y);
                }
                break;
            }
            offset = std::max(reached, offset + 1);
            if (span == Span::Page) {
                finishPage();
                startPage();
            } else {
                nextColumn();
            }
        }

        if (logical && !m_keepRows) {
            ++m_rowBase;
        } else if (logical) {
            std::stable_sort(row.cells.begin(), row.cells.end(),
                             [](const LogicalCell &a, const LogicalCell &b) { return a.x < b.x; });
            m_doc.rows.append(std::move(row));
        }
        for (const ReportItem &item : band.items)
            if (item.kind == Kind::Aggregate && item.resetAfterPrint)
                m_sums[&item].reset();
    }

    // The measurer's line height of an item's font, looked up once per item.
    int lineHeightOf(const ReportItem &item)
    {
        auto found = m_lineHeights.find(&item);
        if (found == m_lineHeights.end())
            found = m_lineHeights.emplace(&item, m_measurer.lineHeight(item.font)).first;
        return found->second;
    }

    static bool isTextItem(const ReportItem &item)
    {
        return item.kind == Kind::Text || item.kind == Kind::Field || item.kind == Kind::Aggregate;
    }

    int columnOrPageLeft(Span span) const
    {
        return span == Span::Page ? m_def.marginLeft : columnLeft();
    }

    // One item (or the part of a growing text that fits) on the current page,
    // its top at `top`; `height` for texts and frames (a line keeps its own extent).
    void emitItem(BandKind band, const Placed &p, int rowNumber, int left, int top,
                  const QStringList &lines, int height)
    {
        const ReportItem &item = *p.item;
        DisplayPage &page = m_doc.pages.last();
        DisplayItem d;
        d.band = band;
        d.name = item.name;
        d.row = rowNumber;
        d.rect = QRect(left + item.x, top, item.width, height);
        d.font = item.font;
        d.alignment = item.alignment;
        d.penWidth = item.penWidth;
        switch (item.kind) {
        case Kind::Line:
            d.kind = DisplayItem::Kind::Line;
            d.rect = QRect(QPoint(left + item.x, top), QSize(item.width, item.height));
            break;
        case Kind::Rect:
            d.kind = DisplayItem::Kind::Rect;
            break;
        case Kind::Picture:
            d.kind = DisplayItem::Kind::Picture;
            d.picture = item.picture;
            break;
        default:
            d.kind = DisplayItem::Kind::Text;
            d.lines = lines;
            d.lineHeight = lineHeightOf(item);
            if (item.text.contains(u"{PAGE"_s)) {
                m_templates.push_back({ pageTotal() - 1, page.items.size(), item.text, -1 });
                m_countsPages = m_countsPages || item.text.contains(u"{PAGES}"_s);
            }
            break;
        }
        page.items.append(std::move(d));
    }

    void addFrame(DisplayPage &page, const ReportBand &band, int left, int top, int width,
                  int height)
    {
        auto line = [&](int x1, int y1, int x2, int y2) {
            DisplayItem d;
            d.kind = DisplayItem::Kind::Line;
            d.band = band.kind;
            d.penWidth = band.framePenWidth;
            d.rect = QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
            page.items.append(std::move(d));
        };
        if (band.frame & ReportBand::Left)
            line(left, top, left, top + height);
        if (band.frame & ReportBand::Right)
            line(left + width, top, left + width, top + height);
        if (band.frame & ReportBand::Top)
            line(left, top, left + width, top);
        if (band.frame & ReportBand::Bottom)
            line(left, top + height, left + width, top + height);
    }

    // Page numbers and the page count in the texts that print them, from
    // template `from` on (the count is the pages so far until the report is done).
    void fillPageNumbers(size_t from)
    {
        const QString pages = QString::number(pageTotal());
        for (size_t i = from; i < m_templates.size(); ++i) {
            Template &t = m_templates[i];
            DisplayItem &item = m_doc.pages[t.page - m_pageBase].items[t.item];
            QString text = itemTextFor(t.text);
            text.replace(u"{PAGE}"_s, QString::number(t.page + 1)).replace(u"{PAGES}"_s, pages);
            item.lines = text.split(QLatin1Char('\n'));
            // (A band that goes on over pages logs its row when it ends: the final pass finds it.)
            if (item.row >= m_rowBase && item.row - m_rowBase < m_doc.rows.size()) {
                QList<LogicalCell> &cells = m_doc.rows[item.row - m_rowBase].cells;
                if (t.cell < 0)
                    for (qsizetype c = 0; c < cells.size() && t.cell < 0; ++c)
                        if (cells[c].x == item.rect.x() && cells[c].text.contains(u"{PAGE"_s))
                            t.cell = c;
                if (t.cell >= 0)
                    cells[t.cell].text = text;
            }
        }
        m_nextTemplate = m_templates.size();
    }

    QString itemTextFor(const QString &text) const
    {
        return QString(text).replace(u"{DATE}"_s, m_dateText).replace(u"{TITLE}"_s, m_def.title);
    }

    ReportDefinition &m_def;
    const QString m_dateText;
    TextMeasurer m_measurer;
    ReportDocument m_doc;

    int m_y = 0;
    int m_column = 0;
    int m_columnTop = 0;
    int m_columnStart = 0;
    int m_pageBottomReached = 0;
    bool m_columnHeaderLogged = false;

    QHash<QString, std::vector<const ReportItem *>> m_bySection;
    std::unordered_map<const ReportItem *, Accumulator> m_sums;
    std::unordered_map<const ReportItem *, int> m_lineHeights;
    std::deque<Template> m_templates;
    size_t m_nextTemplate = 0;
    std::vector<Frame> m_frames;
    bool m_finished = false;
    bool m_countsPages = false;
    // Pages and logical rows taken out (or, for rows, not kept) before those held.
    int m_pageBase = 0;
    int m_rowBase = 0;
    bool m_keepRows = true;

    int pageTotal() const { return m_pageBase + int(m_doc.pages.size()); }
};

} // namespace

struct ReportLayoutJob::State
{
    State(ReportDefinition &definition, const QDate &printDate)
        : pass(definition, printDate)
    {
    }
    LayoutPass pass;
    std::function<void()> whenDone;
};

ReportLayoutJob::ReportLayoutJob(ReportDefinition &definition, const QDate &printDate)
    : m_state(std::make_unique<State>(definition, printDate))
{
}

ReportLayoutJob::~ReportLayoutJob()
{
    done();
}

void ReportLayoutJob::setWhenDone(std::function<void()> whenDone)
{
    m_state->whenDone = std::move(whenDone);
    if (isFinished())
        done();
}

void ReportLayoutJob::done()
{
    if (auto whenDone = std::exchange(m_state->whenDone, nullptr))
        whenDone();
}

void ReportLayoutJob::layOutPages(int pages)
{
    while (m_state->pass.completePages() < pages && m_state->pass.step()) { }
    if (isFinished())
        done();
}

void ReportLayoutJob::layOutFor(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_state->pass.step() && !timer.hasExpired(msecs)) { }
    if (isFinished())
        done();
}

void ReportLayoutJob::finish()
{
    while (m_state->pass.step()) { }
    done();
}

bool ReportLayoutJob::countsPages() const
{
    return m_state->pass.countsPages();
}

bool ReportLayoutJob::isFinished() const
{
    return m_state->pass.finished();
}

int ReportLayoutJob::completePages() const
{
    return m_state->pass.completePages();
}

void ReportLayoutJob::setKeepRows(bool keep)
{
    m_state->pass.setKeepRows(keep);
}

QList<DisplayPage> ReportLayoutJob::takeCompletePages()
{
    return m_state->pass.takeCompletePages();
}

QList<LogicalRow> ReportLayoutJob::takeRows()
{
    return m_state->pass.takeRows();
}

int ReportLayoutJob::pagesTaken() const
{
    return m_state->pass.pagesTaken();
}

const ReportDocument &ReportLayoutJob::document() const
{
    return m_state->pass.document();
}

ReportDocument ReportLayoutJob::takeDocument()
{
    finish();
    return m_state->pass.takeDocument();
}

ReportDocument ReportLayout::run(ReportDefinition &definition, const QDate &printDate)
{
    return ReportLayoutJob(definition, printDate).takeDocument();
}
