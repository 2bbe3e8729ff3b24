#include "reportrenderer.h"

#include "reportlayout.h"

#include "book/bookfile.h"
#include "book/errors.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// Dots per inch of the PDF's coordinate space: fine enough that no position rounds visibly.
constexpr int PdfResolution = 1200;

QRectF unitRect(const QRect &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

struct DeviceFont
{
    QFont font;
    QFontMetricsF metrics;
};
} // namespace

QPageLayout ReportRenderer::pageLayout(const ReportDocument &document)
{
    const bool landscape = document.pageWidth > document.pageHeight;
    const QSizeF portrait(std::min(document.pageWidth, document.pageHeight) / 100.0,
                          std::max(document.pageWidth, document.pageHeight) / 100.0);
    // A standard paper keeps its name (A4), so printers pick the right tray.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void ReportRenderer::paintPage(QPainter &painter, const ReportDocument &document, int page)
{
    if (page < 0 || page >= document.pageCount())
        return;
    const double dpi = painter.device()->logicalDpiY();
    painter.save();
    painter.scale(dpi / 2540.0, dpi / 2540.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    QHash<QString, DeviceFont> fonts;
    auto fontFor = [&](const ReportFont &font) -> const DeviceFont & {
        const QString key = font.key();
        auto found = fonts.find(key);
        if (found == fonts.end()) {
            QFont qfont = TextMeasurer::fontForDevice(font, dpi);
            found = fonts.insert(key, DeviceFont { qfont, QFontMetricsF(qfont, painter.device()) });
        }
        return *found;
    };

    for (const DisplayItem &item : document.pages[page].items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            if (item.lines.isEmpty() || (item.lines.size() == 1 && item.lines.first().isEmpty()))
                break;
            const DeviceFont &font = fontFor(item.font);
            painter.setFont(font.font);
            painter.setPen(Qt::black);
            const QRectF rect = unitRect(item.rect);
            // Text that does not fit its box is cut at the box, as on a form.
            bool overflows = item.lines.size() * item.lineHeight > item.rect.height() + 1;
            // No glyph is wider than the em square, so a short line needs no measuring.
            const double em = item.font.pointSize * ReportUnits::PerPoint;
            for (const QString &line : item.lines)
                overflows = overflows
                    || (line.size() * em > rect.width()
                        && font.metrics.horizontalAdvance(line) > rect.width());
            if (overflows) {
                painter.save();
                painter.setClipRect(rect);
            }
            const int horizontal = int(item.alignment & Qt::AlignHorizontal_Mask);
            if (item.lines.size() == 1) {
                painter.drawText(rect, int(item.alignment) | Qt::TextSingleLine,
                                 item.lines.first());
            } else {
                for (int i = 0; i < item.lines.size(); ++i)
                    painter.drawText(QRectF(rect.x(), rect.y() + i * item.lineHeight, rect.width(),
                                            item.lineHeight),
                                     horizontal | Qt::AlignTop | Qt::TextSingleLine, item.lines[i]);
            }
            if (overflows)
                painter.restore();
            break;
        }
        case DisplayItem::Kind::Line: {
            painter.setPen(QPen(Qt::black, std::max(1, item.penWidth)));
            painter.drawLine(
                QPointF(item.rect.x(), item.rect.y()),
                QPointF(item.rect.x() + item.rect.width(), item.rect.y() + item.rect.height()));
            break;
        }
        case DisplayItem::Kind::Rect:
            painter.setPen(QPen(Qt::black, std::max(1, item.penWidth)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(unitRect(item.rect));
            break;
        case DisplayItem::Kind::Picture: {
            if (item.picture.isNull())
                break;
            QSizeF size = item.picture.size();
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
    const QSize size(qRound(document.pageWidth * dpi / 2540.0),
                     qRound(document.pageHeight * dpi / 2540.0));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document, page);
    return image;
}

void ReportRenderer::writePdf(const ReportDocument &document, const QString &path)
{
    BookFile::checkOutputTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ZavoraError(u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(pageLayout(document));
        writer.setTitle(document.title);
        writer.setCreator(u"Zavora"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw ZavoraError(u"无法写入文件“%1”。"_s.arg(path));
        for (int page = 0; page < document.pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            paintPage(painter, document, page);
        }
        painter.end();
    }
    if (!file.commit())
        throw ZavoraError(u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
}

void ReportRenderer::setUpPrinter(const ReportDocument &document, QPrinter &printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    printer.setDocName(document.title.isEmpty() ? u"Zavora"_s : document.title);
}

bool ReportRenderer::print(const ReportDocument &document, QPrinter &printer,
                           const std::function<bool(int page)> &progress)
{
    printer.setFullPage(true);
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ZavoraError(u"无法开始打印，请检查打印机设置。"_s);
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page)) {
            printer.abort();
            return false;
        }
        if (page > first)
            printer.newPage();
        paintPage(painter, document, page);
    }
    painter.end();
    return true;
}
