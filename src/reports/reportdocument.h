#pragma once

#include "reportdefinition.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the layout pass makes of a report: pages of positioned items in units
// (hundredths of a millimetre, from the paper's top left corner), text already
// broken into lines, page numbers filled in. Renderers paint it; tests read it.
struct DisplayItem
{
    enum class Kind { Text, Line, Rect, Picture };

    Kind kind = Kind::Text;
    QRect rect;
    // Text: the lines, one below the other from the top of `rect`, each
    // `lineHeight` high (a single line stands aligned within the whole rect).
    QStringList lines;
    int lineHeight = 0;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int penWidth = 0;
    QImage picture;
    // Where it comes from: the band, the item's name, and the number of the
    // logical row (see ReportDocument::rows) the band printed as.
    BandKind band = BandKind::Detail;
    QString name;
    int row = -1;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct DisplayPage
{
    QList<DisplayItem> items;

    // The text items of one band kind, in the order placed.
    QList<const DisplayItem *> textsOf(BandKind band) const;
    // The first text item of that name (null when none).
    const DisplayItem *findItem(const QString &name) const;
};

// One band as printed, for the exporters: its texts left to right. Page
// headers and footers and repeated column headers are left out.
struct LogicalCell
{
    QString text;
    // The value behind a data text (invalid for labels); exports keep numbers as numbers.
    QVariant value;
    int x = 0;
    int width = 0;
    Qt::Alignment alignment;
};

struct LogicalRow
{
    BandKind band = BandKind::Detail;
    QList<LogicalCell> cells;
};

struct ReportDocument
{
    QString title;
    int pageWidth = 0;
    int pageHeight = 0;
    QList<DisplayPage> pages;
    QList<LogicalRow> rows;

    int pageCount() const { return int(pages.size()); }
};
