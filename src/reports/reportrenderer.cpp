/*
 * Paints laid-out report pages with QPainter onto images, PDF files and printers, drawing in the
 * report's units of hundredths of a millimetre scaled to the device's resolution. Each line of
 * text is shaped once into glyph runs and kept in one process-wide cache, keyed by font,
 * resolution and text, so values repeated across pages are cheap to paint again. The PDF writer
 * and the printer take their pages from a PageFeed, a callable that fills one page per call until
 * it returns false. A feed can be built over a whole document, over a packed page store, or over a
 * layout job that lays out pages only as they are pulled. pageLayout turns the document's paper
 * into the page layout that both outputs use.
 */
#include "reportrenderer.h"

#include "reportlayout.h"
#include "reportpagestore.h"

#include "book/bookfile.h"
#include "book/errors.h"

#include <QCache>
#include <QGlyphRun>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>
#include <QVarLengthArray>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Dots per inch of the PDF's coordinate space: fine enough that no position rounds visibly.
constexpr int PdfResolution = 1200;
// Texts kept shaped: a long report paints the same names, dates and amounts on every page.
constexpr int ShapedKept = 20000;

QRectF unitRect(const QRect &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

// A line of text shaped once: its glyphs placed from the line's top left corner.
struct ShapedText
{
    // Positioned relative to the line's top left corner, so drawLine only has to offset them all
    // by one origin.
    QList<QGlyphRun> runs;
    // Natural width and line height, both zero when no valid line was made; paintPage compares the
    // width with the box to decide whether to clip.
    double width = 0;
    double height = 0;
};

// Shaping a text (finding its glyphs and their places) is most of the cost of
// painting it; the result depends on the text, the font and the resolution
// only, so it is kept, the least recently used going first.
class ShapedTexts
{
public:
    // The key joins font key, resolution and text with a unit separator, so the same text at
    // another resolution is shaped again. The returned reference points into the cache and holds
    // only until a later insert evicts that entry.
    const ShapedText &shaped(const QString &text, const QString &fontKey, const QFont &font,
                             QPaintDevice *device, int dpi)
    {
        QString key;
        key.reserve(fontKey.size() + text.size() + 8);
        key += fontKey;
        key += QLatin1Char('\x1f');
        key += QString::number(dpi);
        key += QLatin1Char('\x1f');
        key += text;
        if (const ShapedText *kept = m_kept.object(key))
            return *kept;
        auto *made = new ShapedText;
        QTextLayout layout(text, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Ending the layout sets the line at its natural width.
        layout.endLayout();
        // The text option is NoWrap and only one line is created, so the whole text lies on that
        // line.
        if (line.isValid()) {
            made->width = line.naturalTextWidth();
            made->height = line.height();
        }
        made->runs = layout.glyphRuns();
        // The cache takes ownership of `made` at the default cost of 1, so it holds at most
        // ShapedKept texts.
        m_kept.insert(key, made);
        return *made;
    }
    int size() const { return m_kept.size(); }

private:
    QCache<QString, ShapedText> m_kept { ShapedKept };
};

// Built on first use and shared by all painting in the process; ReportRenderer::shapedTexts
// reports its size.
ShapedTexts &shapedTexts()
{
    static ShapedTexts texts;
    return texts;
}

// The font sized for the painting device, together with the report font's key that goes into the
// shaping key.
struct DeviceFont
{
    QFont font;
    QString key;
};

// Paints one line of text in `rect` aligned as `alignment` says, as
// QPainter::drawText would set it, from its kept shape.
void drawLine(QPainter &painter, const ShapedText &shaped, const QRectF &rect,
              Qt::Alignment alignment)
{
    // Example: a box at x 100 that is 500 wide, holding text 200 wide, starts the text at 250 when
    // centred and at 400 when right-aligned. Text wider than its box gets a negative offset, and
    // the caller clips it.
    double x = rect.x();
    if (alignment & Qt::AlignRight)
        x = rect.right() - shaped.width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.x() + (rect.width() - shaped.width) / 2;
    double y = rect.y();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - shaped.height;
    else if (alignment & Qt::AlignVCenter)
        y = rect.y() + (rect.height() - shaped.height) / 2;
    for (const QGlyphRun &run : shaped.runs)
        painter.drawGlyphRun(QPointF(x, y), run);
}
} // namespace

QPageLayout ReportRenderer::pageLayout(const ReportDocument &document)
{
    // A square page counts as portrait. The size is always passed upright, with the orientation
    // given separately: 29700 by 21000 becomes 210 by 297 mm, Landscape.
    const bool landscape = document.pageWidth > document.pageHeight;
    const QSizeF portrait(std::min(document.pageWidth, document.pageHeight) / 100.0,
                          std::max(document.pageWidth, document.pageHeight) / 100.0);
    // A standard paper keeps its name (A4), so printers pick the right tray.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // Zero margins, together with setFullPage, put the origin at the paper's corner.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

int ReportRenderer::shapedTexts()
{
    return ::shapedTexts().size();
}

void ReportRenderer::paintPage(QPainter &painter, const ReportDocument &document, int page)
{
    // A page out of range paints nothing.
    if (page < 0 || page >= document.pageCount())
        return;
    paintPage(painter, document.pages[page]);
}

void ReportRenderer::paintPage(QPainter &painter, const DisplayPage &page)
{
    const double dpi = painter.device()->logicalDpiY();
    painter.save();
    // 2540 hundredths of a millimetre make an inch. At 1200 dpi a width of 21000 becomes about
    // 9921 dots. Both axes use the vertical dpi.
    painter.scale(dpi / 2540.0, dpi / 2540.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    ShapedTexts &texts = ::shapedTexts();
    // A page has a few fonts: the last one is looked for first.
    QList<std::pair<ReportFont, DeviceFont>> fonts;
    // A search from the newest entry; the list lives only for this page.
    auto fontFor = [&](const ReportFont &font) -> const DeviceFont & {
        for (qsizetype i = fonts.size() - 1; i >= 0; --i)
            if (fonts[i].first == font)
                return fonts[i].second;
        fonts.append({ font, DeviceFont { TextMeasurer::fontForDevice(font, dpi), font.key() } });
        return fonts.last().second;
    };
    // Glyph runs carry their own font: the painter needs only the pen, changed when lines need
    // another.
    int penWidth = 0;
    // Widths below 1 become 1, and the pen is replaced only when the width changes.
    auto setPenWidth = [&](int width) {
        width = std::max(1, width);
        if (width != penWidth) {
            painter.setPen(QPen(Qt::black, width));
            penWidth = width;
        }
    };
    setPenWidth(1);

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            // An item with no lines, or with one empty line, is skipped before any font lookup or
            // shaping.
            if (item.lines.isEmpty() || (item.lines.size() == 1 && item.lines.first().isEmpty()))
                break;
            const DeviceFont &font = fontFor(item.font);
            const QRectF rect = unitRect(item.rect);
            QVarLengthArray<const ShapedText *, 4> shaped;
            for (const QString &line : item.lines)
                shaped.append(&texts.shaped(line, font.key, font.font, painter.device(), int(dpi)));
            // Text that does not fit its box is cut at the box, as on a form.
            bool overflows = item.lines.size() * item.lineHeight > item.rect.height() + 1;
            for (const ShapedText *line : shaped)
                overflows = overflows || line->width > rect.width();
            if (overflows) {
                painter.save();
                painter.setClipRect(rect);
            }
            const Qt::Alignment horizontal = item.alignment & Qt::AlignHorizontal_Mask;
            // A single line takes the item's full alignment, vertical included. Several lines are
            // stacked from the top in bands one lineHeight tall, keeping only the horizontal
            // alignment.
            if (shaped.size() == 1) {
                drawLine(painter, *shaped.first(), rect, item.alignment);
            } else {
                for (int i = 0; i < shaped.size(); ++i)
                    drawLine(painter, *shaped[i],
                             QRectF(rect.x(), rect.y() + i * item.lineHeight, rect.width(),
                                    item.lineHeight),
                             horizontal | Qt::AlignTop);
            }
            if (overflows)
                painter.restore();
            break;
        }
        case DisplayItem::Kind::Line: {
            setPenWidth(item.penWidth);
            // The rect holds the two end points, so a zero height draws a horizontal line and a
            // negative width runs leftward.
            painter.drawLine(
                QPointF(item.rect.x(), item.rect.y()),
                QPointF(item.rect.x() + item.rect.width(), item.rect.y() + item.rect.height()));
            break;
        }
        case DisplayItem::Kind::Rect:
            setPenWidth(item.penWidth);
            // Rectangles are outlines only; a brush left from earlier would fill them.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(unitRect(item.rect));
            break;
        case DisplayItem::Kind::Picture: {
            if (item.picture.isNull())
                break;
            QSizeF size = item.picture.size();
            // Scaled to fit while keeping its shape, then centred: a 400 by 200 picture in a 1000
            // by 1000 box becomes 1000 by 500, placed 250 below the box's top.
            size.scale(item.rect.size(), Qt::KeepAspectRatio);
            const QRectF target(item.rect.x() + (item.rect.width() - size.width()) / 2,
                                item.rect.y() + (item.rect.height() - size.height()) / 2,
                                size.width(), size.height());
            painter.drawImage(target, item.picture);
            break;
        }
        }
    }
    painter.restore();
}

QImage ReportRenderer::pageImage(const ReportDocument &document, int page, int dpi)
{
    // A page out of range gives a blank white sheet of the paper's size.
    if (page < 0 || page >= document.pageCount())
        return pageImage(document, DisplayPage(), dpi);
    return pageImage(document, document.pages[page], dpi);
}

QImage ReportRenderer::pageImage(const ReportDocument &document, const DisplayPage &page, int dpi)
{
    // At 96 dpi, 21000 units round to 794 pixels.
    const QSize size(qRound(document.pageWidth * dpi / 2540.0),
                     qRound(document.pageHeight * dpi / 2540.0));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The dots per metre make the image report `dpi` as its logical dpi, which paintPage then
    // scales by.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // The image starts uninitialised, so the sheet is filled white before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    return image;
}

ReportRenderer::PageFeed ReportRenderer::pagesOf(const ReportDocument &document)
{
    // Captures the document by reference, so the feed must not outlive it; each call copies the
    // next page into `page`.
    return [&document, next = 0](DisplayPage &page) mutable {
        if (next >= document.pageCount())
            return false;
        page = document.pages[next++];
        return true;
    };
}

ReportRenderer::PageFeed ReportRenderer::pagesOf(const ReportPageStore &store)
{
    // Unpacks one page of the store per call.
    return [&store, next = 0](DisplayPage &page) mutable {
        if (next >= store.pageCount())
            return false;
        page = store.page(next++);
        return true;
    };
}

ReportRenderer::PageFeed ReportRenderer::pagesOf(ReportLayoutJob &layout)
{
    // Holds only the batch of pages last taken from the layout and hands them out in turn. When
    // the batch runs out, it asks for one page more than is complete and takes whatever has been
    // completed.
    return [&layout, held = QList<DisplayPage>(), next = qsizetype(0)](DisplayPage &page) mutable {
        if (next >= held.size()) {
            held.clear();
            next = 0;
            // Ends once the layout is finished and has no pages left to take.
            if (layout.isFinished() && layout.document().pages.isEmpty())
                return false;
            layout.layOutPages(layout.completePages() + 1);
            // Pages that print the page count wait for the last.
            if (layout.countsPages())
                layout.finish();
            held = layout.takeCompletePages();
            // Nothing more came out of the layout, so the feed ends.
            if (held.isEmpty())
                return false;
        }
        // Moved out of the batch, so each page is held in one place only.
        page = std::move(held[next++]);
        return true;
    };
}

void ReportRenderer::writePdf(const ReportDocument &document, const QString &path)
{
    writePdf(document, pagesOf(document), path);
}

bool ReportRenderer::writePdf(const ReportDocument &document, const PageFeed &pages,
                              const QString &path, const std::function<bool(int page)> &progress)
{
    BookFile::checkOutputTarget(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancelled
    // or failed write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ZavoraError(u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
    {
        // The writer lives only inside this block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(pageLayout(document));
        writer.setTitle(document.title);
        writer.setCreator(u"Zavora"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw ZavoraError(u"无法写入文件“%1”。"_s.arg(path));
        DisplayPage page;
        for (int number = 0; pages(page); ++number) {
            // `progress` gets the zero-based number of each page before it is painted. False ends
            // the painter, discards the file and returns false.
            if (progress && !progress(number)) {
                painter.end();
                file.cancelWriting();
                return false;
            }
            // The writer starts with one page, so a new page is added only before the second and
            // later pages.
            if (number > 0)
                writer.newPage();
            paintPage(painter, page);
        }
        painter.end();
    }
    if (!file.commit())
        throw ZavoraError(u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
    return true;
}

void ReportRenderer::setUpPrinter(const ReportDocument &document, QPrinter &printer)
{
    // Paints from the paper's corner rather than from the printable area, to match the zero
    // margins.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    printer.setDocName(document.title.isEmpty() ? u"Zavora"_s : document.title);
}

bool ReportRenderer::print(const ReportDocument &document, QPrinter &printer,
                           const std::function<bool(int page)> &progress)
{
    return print(pagesOf(document), printer, progress);
}

bool ReportRenderer::print(const PageFeed &pages, QPrinter &printer,
                           const std::function<bool(int page)> &progress)
{
    printer.setFullPage(true);
    int first = 0;
    int last = std::numeric_limits<int>::max();
    // The dialog's range counts from 1 and becomes 0-based here: pages 3 to 5 give first 2 and
    // last 4. A missing end runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : last;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ZavoraError(u"无法开始打印，请检查打印机设置。"_s);
    DisplayPage page;
    // `last` is checked before the feed is pulled, so no page past the range is laid out. Pages
    // before `first` are still pulled and reported to `progress`, but skipped.
    for (int number = 0; number <= last && pages(page); ++number) {
        if (progress && !progress(number)) {
            // When `progress` returns false, the print job is aborted and false returned.
            printer.abort();
            return false;
        }
        if (number < first)
            continue;
        // A new page comes before each printed page except the first one in the range.
        if (number > first)
            printer.newPage();
        paintPage(painter, page);
    }
    painter.end();
    return true;
}
