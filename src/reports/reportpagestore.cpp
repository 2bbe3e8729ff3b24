/*
 * Keeps a report's pages and logical rows as compressed byte arrays and gives them back decoded on
 * request. Each page is encoded by pack and decoded by unpack in the same field order, and item
 * names and fonts go through per-store tables so each item carries only their number. Rows wait in
 * an open list and are packed RowBlock at a time; rowsDocument decodes the packed blocks and then
 * adds the rows still open. Every packed byte is counted in the store's own total and in a
 * process-wide total, which the destructor gives back. page() keeps the last few decoded pages in
 * a cache, which replacePage clears for the page it replaces.
 */
#include "reportpagestore.h"

#include "book/money.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// zlib's fastest level: a page packs to a fifth of its size in about a tenth of a millisecond.
constexpr int PackLevel = 1;
// Logical rows are packed this many at a time.
constexpr int RowBlock = 512;

// Packed bytes from which a store gives its memory back to the system when it goes.
constexpr qint64 LargeStore = 8 * 1024 * 1024;

// The sum over every live store: account adds to it and the destructor subtracts, so
// packedBytesHeld reports what is held now; atomic, so concurrent updates are not lost.
std::atomic<qint64> g_packedBytes { 0 };

// The tag written before each cell value; readValue maps the stored number back to these
// enumerators, so their order decides how packed blocks decode.
enum class ValueKind : quint8 { None, Money, Date, DateTime, Integer, Real, Text };

// Values are narrowed to a few kinds: Int, LongLong and UInt all go as qint64, and any other type,
// such as bool, is written as its toString text. A UInt 7 therefore comes back as a qint64 7.
void writeValue(QDataStream &out, const QVariant &value)
{
    const int type = value.metaType().id();
    // Checked first, so a null QDate is stored as None rather than as a Date.
    if (!value.isValid() || value.isNull()) {
        out << quint8(ValueKind::None);
    } else if (value.metaType() == QMetaType::fromType<Money>()) {
        // Money goes as its scaled integer and comes back through fromScaled, so no floating-point
        // rounding enters.
        out << quint8(ValueKind::Money) << qint64(value.value<Money>().scaled());
    } else if (type == QMetaType::QDate) {
        out << quint8(ValueKind::Date) << value.toDate();
    } else if (type == QMetaType::QDateTime) {
        out << quint8(ValueKind::DateTime) << value.toDateTime();
    } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt) {
        out << quint8(ValueKind::Integer) << value.toLongLong();
    } else if (type == QMetaType::Double) {
        out << quint8(ValueKind::Real) << value.toDouble();
    } else {
        out << quint8(ValueKind::Text) << value.toString();
    }
}

// Reads the tag and then the value writeValue put after it; a tag outside the enum gives an
// invalid QVariant without reading further.
QVariant readValue(QDataStream &in)
{
    quint8 kind = 0;
    in >> kind;
    switch (ValueKind(kind)) {
    case ValueKind::None:
        return QVariant();
    case ValueKind::Money: {
        qint64 scaled = 0;
        in >> scaled;
        return QVariant::fromValue(Money::fromScaled(scaled));
    }
    case ValueKind::Date: {
        QDate date;
        in >> date;
        return date;
    }
    case ValueKind::DateTime: {
        QDateTime when;
        in >> when;
        return when;
    }
    case ValueKind::Integer: {
        qint64 number = 0;
        in >> number;
        return number;
    }
    case ValueKind::Real: {
        double number = 0;
        in >> number;
        return number;
    }
    case ValueKind::Text: {
        QString text;
        in >> text;
        return text;
    }
    }
    return QVariant();
}
} // namespace

// QCache counts each inserted page at cost 1, so at most UnpackedPages decoded pages are held at
// once.
ReportPageStore::ReportPageStore()
    : m_unpacked(UnpackedPages)
{
}

ReportPageStore::~ReportPageStore()
{
    // This store's share leaves the process total before its lists are freed.
    g_packedBytes -= m_bytes;
    m_unpacked.clear();
    m_pages.clear();
    m_rowBlocks.clear();
#ifdef __GLIBC__
    // The packed pages were many small blocks, which the allocator would keep
    // for the process: a large report's go back to the system.
    if (m_bytes > LargeStore)
        malloc_trim(0);
#endif
}

qint64 ReportPageStore::packedBytesHeld()
{
    return g_packedBytes;
}

// Positive when bytes are packed and negative when a packed page is replaced, so the store's total
// and the process total move together.
void ReportPageStore::account(qint64 bytes)
{
    m_bytes += bytes;
    g_packedBytes += bytes;
}

// Only the title and paper size are copied; the given document's pages and rows are ignored and
// arrive through appendPage and appendRows.
void ReportPageStore::setDocument(const ReportDocument &document)
{
    m_header.title = document.title;
    m_header.pageWidth = document.pageWidth;
    m_header.pageHeight = document.pageHeight;
}

// Each item goes as kind, band, name id, row, rect x, y, width, height and pen width, then the
// font id, alignment, line height and lines for text, or the picture for pictures. Ids are indexes
// into m_names and m_fonts, given on first sight, so a name repeated on 10,000 rows is stored
// once. The tables only grow, so pages packed earlier still decode.
QByteArray ReportPageStore::pack(const DisplayPage &page)
{
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << qint32(page.items.size());
    for (const DisplayItem &item : page.items) {
        auto name = m_nameIds.constFind(item.name);
        if (name == m_nameIds.cend()) {
            name = m_nameIds.insert(item.name, int(m_names.size()));
            m_names.append(item.name);
        }
        out << quint8(item.kind) << quint8(item.band) << qint32(*name) << qint32(item.row)
            << qint32(item.rect.x()) << qint32(item.rect.y()) << qint32(item.rect.width())
            << qint32(item.rect.height()) << qint32(item.penWidth);
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            // Fonts are matched by their key string, so two fonts with the same key share one
            // entry.
            const QString key = item.font.key();
            auto font = m_fontIds.constFind(key);
            if (font == m_fontIds.cend()) {
                font = m_fontIds.insert(key, int(m_fonts.size()));
                m_fonts.append(item.font);
            }
            out << qint32(*font) << qint32(item.alignment.toInt()) << qint32(item.lineHeight)
                << item.lines;
            break;
        }
        case DisplayItem::Kind::Picture:
            out << item.picture;
            break;
        case DisplayItem::Kind::Line:
        case DisplayItem::Kind::Rect:
            break;
        }
    }
    return qCompress(raw, PackLevel);
}

// Reads exactly pack's field order; ids are looked up with value(), so an id outside the tables
// gives an empty name or a default font.
DisplayPage ReportPageStore::unpack(const QByteArray &packed) const
{
    const QByteArray raw = qUncompress(packed);
    QDataStream in(raw);
    DisplayPage page;
    qint32 count = 0;
    in >> count;
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        DisplayItem item;
        quint8 kind = 0, band = 0;
        qint32 name = 0, row = 0, x = 0, y = 0, width = 0, height = 0, pen = 0;
        in >> kind >> band >> name >> row >> x >> y >> width >> height >> pen;
        item.kind = DisplayItem::Kind(kind);
        item.band = BandKind(band);
        item.name = m_names.value(name);
        item.row = row;
        item.rect = QRect(x, y, width, height);
        item.penWidth = pen;
        if (item.kind == DisplayItem::Kind::Text) {
            qint32 font = 0, alignment = 0, lineHeight = 0;
            in >> font >> alignment >> lineHeight >> item.lines;
            item.font = m_fonts.value(font);
            item.alignment = Qt::Alignment::fromInt(alignment);
            item.lineHeight = lineHeight;
        } else if (item.kind == DisplayItem::Kind::Picture) {
            in >> item.picture;
        }
        page.items.append(std::move(item));
    }
    return page;
}

void ReportPageStore::appendPage(const DisplayPage &page)
{
    m_pages.append(pack(page));
    account(m_pages.last().size());
}

void ReportPageStore::replacePage(int index, const DisplayPage &page)
{
    if (index < 0 || index >= m_pages.size())
        return;
    // The old size leaves the totals before the new packing is counted, so they reflect only the
    // current bytes.
    account(-m_pages[index].size());
    m_pages[index] = pack(page);
    account(m_pages[index].size());
    // The decoded copy goes, so page(index) decodes the new contents, such as a page whose count
    // was filled in.
    m_unpacked.remove(index);
}

DisplayPage ReportPageStore::page(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return DisplayPage();
    if (const DisplayPage *kept = m_unpacked.object(index))
        return *kept;
    // Copied before the insert, because once handed over the cache owns the page and may delete
    // it.
    auto *unpacked = new DisplayPage(unpack(m_pages[index]));
    const DisplayPage copy = *unpacked;
    m_unpacked.insert(index, unpacked);
    return copy;
}

// Rows are counted as they arrive and packed every RowBlock rows: 1,300 rows give two packed
// blocks of 512 and leave 276 open, which rowsDocument adds unpacked.
void ReportPageStore::appendRows(const QList<LogicalRow> &rows)
{
    for (const LogicalRow &row : rows) {
        m_openRows.append(row);
        ++m_rowCount;
        if (m_openRows.size() >= RowBlock)
            flushRows();
    }
}

// A block is the row count, then per row its band and cell count, and per cell its text, x, width,
// alignment and value; rowsDocument reads the same order.
void ReportPageStore::flushRows()
{
    if (m_openRows.isEmpty())
        return;
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << qint32(m_openRows.size());
    for (const LogicalRow &row : std::as_const(m_openRows)) {
        out << quint8(row.band) << qint32(row.cells.size());
        for (const LogicalCell &cell : row.cells) {
            out << cell.text << qint32(cell.x) << qint32(cell.width)
                << qint32(cell.alignment.toInt());
            writeValue(out, cell.value);
        }
    }
    m_rowBlocks.append(qCompress(raw, PackLevel));
    account(m_rowBlocks.last().size());
    m_openRows.clear();
}

ReportDocument ReportPageStore::rowsDocument() const
{
    ReportDocument document = m_header;
    document.rows.reserve(m_rowCount);
    // Packed blocks first, in order, then the open rows, so rows come back in the order they were
    // appended.
    for (const QByteArray &block : m_rowBlocks) {
        const QByteArray raw = qUncompress(block);
        QDataStream in(raw);
        qint32 count = 0;
        in >> count;
        for (qint32 r = 0; r < count; ++r) {
            LogicalRow row;
            quint8 band = 0;
            qint32 cells = 0;
            in >> band >> cells;
            row.band = BandKind(band);
            for (qint32 c = 0; c < cells; ++c) {
                LogicalCell cell;
                qint32 x = 0, width = 0, alignment = 0;
                in >> cell.text >> x >> width >> alignment;
                cell.x = x;
                cell.width = width;
                cell.alignment = Qt::Alignment::fromInt(alignment);
                cell.value = readValue(in);
                row.cells.append(std::move(cell));
            }
            document.rows.append(std::move(row));
        }
    }
    document.rows.append(m_openRows);
    return document;
}

// Decodes every page directly, bypassing the cache, so the whole display list is in memory at
// once.
ReportDocument ReportPageStore::document() const
{
    ReportDocument document = rowsDocument();
    document.pages.reserve(m_pages.size());
    for (const QByteArray &packed : m_pages)
        document.pages.append(unpack(packed));
    return document;
}
