/*
 * Stores a row source's cells column by column, with a null bitmask per column and typed storage
 * chosen by StorageKind. Integer and GUID columns start as dictionary codes and turn into plain
 * vectors once distinct values are both many and most of the rows. Values arrive as canonical
 * QVariants through setValue or straight from an engine statement through setFromStatement. They
 * come out as QVariants, typed views, hashes and comparisons, which CellIndex and sorting rely on.
 */
#include "rowsource/columnstore.h"

#include "book/datetext.h"
#include "book/guid.h"
#include "book/money.h"
#include "book/enginestatement.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Date-times are held as seconds since the start of the Julian day count, so
// they sort as integers and need no time zone.
qint64 dateTimeToInt(QDate date, QTime time)
{
    // Milliseconds are dropped. For example, Julian day 2451545 at 12:00 gives 2451545 × 86400 +
    // 43200.
    return date.toJulianDay() * SecondsPerDay + time.msecsSinceStartOfDay() / 1000;
}

qint64 dateTimeToInt(const QDateTime &dateTime)
{
    return dateTimeToInt(dateTime.date(), dateTime.time());
}

DateText::DateAndTime intToDateAndTime(qint64 seconds)
{
    // Floor division, so negative values fall on the previous day. For example, -1 gives day -1
    // and time 86399 s, which is 23:59:59.
    const qint64 day = seconds >= 0 ? seconds / SecondsPerDay : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
    return {QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(seconds - day * SecondsPerDay) * 1000)};
}

// Field by field, which is the order of the text form.
int compareUuids(const QUuid &a, const QUuid &b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    // Only the sign of the memcmp result is meaningful, not its size.
    return std::memcmp(a.data4, b.data4, sizeof a.data4);
}

template<typename T>
int threeWay(const T &a, const T &b)
{
    // Needs only operator<. Two doubles where neither is below the other (NaN) compare as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A coded column turns to one value per row once it has more distinct values
// than this and they are more than three in four of its rows: its codes and
// dictionary would then cost more than the values.
constexpr std::size_t MostDistinctAlwaysCoded = std::size_t(1) << 18;

// Only integer and GUID columns are ever held by dictionary.
bool isCoded(StorageKind kind)
{
    return kind == StorageKind::Int64 || kind == StorageKind::Uuid;
}

} // namespace

void ColumnStore::clear()
{
    m_columns.clear();
    m_rows = 0;
}

void ColumnStore::resizeColumn(Column &c, int rows)
{
    // Null bits are grouped into 64-bit words, and new words start as all ones, so added rows are
    // null. For example, 65 rows need 2 words.
    c.nulls.resize((std::size_t(rows) + 63) / 64, ~quint64(0));
    // New codes are 0, which is the zero value interned by addColumn.
    if (c.coded) {
        c.codes.resize(std::size_t(rows));
        return;
    }
    switch (c.kind) {
    case StorageKind::Int64:
        c.ints.resize(rows);
        break;
    case StorageKind::Double:
        c.doubles.resize(rows);
        break;
    case StorageKind::Text:
        c.starts.resize(rows);
        c.lengths.resize(rows);
        break;
    case StorageKind::Uuid:
        c.uuids.resize(rows);
        break;
    case StorageKind::Bytes:
        c.bytes.resize(rows);
        break;
    case StorageKind::Variant:
        c.variants.resize(rows);
        break;
    }
}

int ColumnStore::addColumn(FieldType type)
{
    Column &c = m_columns.emplace_back();
    c.type = type;
    c.kind = storageKind(type);
    c.coded = isCoded(c.kind);
    // Code 0 is the zero value, which null cells point at.
    if (c.kind == StorageKind::Int64)
        c.intDictionary.intern(0);
    else if (c.kind == StorageKind::Uuid)
        c.uuidDictionary.intern(QUuid());
    // Sizes the new column to the existing rows, all null.
    resizeColumn(c, m_rows);
    return int(m_columns.size()) - 1;
}

void ColumnStore::reserve(int rows)
{
    for (Column &c : m_columns) {
        c.nulls.reserve((std::size_t(rows) + 63) / 64);
        if (c.coded) {
            c.codes.reserve(std::size_t(rows));
            continue;
        }
        switch (c.kind) {
        case StorageKind::Int64:
            c.ints.reserve(rows);
            break;
        case StorageKind::Double:
            c.doubles.reserve(rows);
            break;
        case StorageKind::Text:
            c.starts.reserve(rows);
            c.lengths.reserve(rows);
            break;
        case StorageKind::Uuid:
            c.uuids.reserve(rows);
            break;
        case StorageKind::Bytes:
            c.bytes.reserve(rows);
            break;
        case StorageKind::Variant:
            c.variants.reserve(rows);
            break;
        }
    }
}

int ColumnStore::appendRow()
{
    // Every column grows by one null cell, so all columns keep the same length.
    ++m_rows;
    for (Column &c : m_columns)
        resizeColumn(c, m_rows);
    return m_rows - 1;
}

DateText::DateAndTime ColumnStore::dateAndTimeAt(int column, int row) const
{
    return intToDateAndTime(int64At(column, row));
}

QStringView ColumnStore::textAt(int column, int row) const
{
    const Column &c = m_columns[column];
    if (isNull(column, row))
        return {};
    // The view points into the column's buffer, so it is valid only until the next text write to
    // this column, which may reallocate it.
    return QStringView(c.chars.data() + c.starts[row], c.lengths[row]);
}

void ColumnStore::setText(Column &c, int row, QStringView text)
{
    // New text is appended and the old characters stay in the buffer unused, so rewriting a cell
    // grows the buffer.
    c.starts[row] = qsizetype(c.chars.size());
    c.lengths[row] = int(text.size());
    c.chars.insert(c.chars.end(), text.utf16(), text.utf16() + text.size());
}

QVariant ColumnStore::value(int column, int row) const
{
    const Column &c = m_columns[column];
    if (isNull(column, row))
        return {};
    switch (c.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return textAt(column, row).toString();
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
        return int(intOf(c, row));
    case FieldType::Money:
        return QVariant::fromValue(Money::fromScaled(intOf(c, row)));
    case FieldType::Date:
        // Dates are held as Julian day numbers.
        return QDate::fromJulianDay(intOf(c, row));
    case FieldType::DateTime: {
        const auto [date, time] = intToDateAndTime(intOf(c, row));
        return QDateTime(date, time);
    }
    case FieldType::Boolean:
        return intOf(c, row) != 0;
    case FieldType::Guid:
        return QVariant::fromValue(Guid(uuidOf(c, row)));
    case FieldType::Binary:
        return c.bytes[row];
    case FieldType::Float:
        return c.doubles[row];
    case FieldType::Unknown:
        break;
    }
    // Unknown types and any type not handled above use the QVariant vector.
    return c.variants[row];
}

void ColumnStore::setNull(Column &c, int row, bool null)
{
    // Row 70, for example, is bit 6 of word 1.
    const quint64 bit = quint64(1) << (row & 63);
    quint64 &word = c.nulls[std::size_t(row) >> 6];
    word = null ? (word | bit) : (word & ~bit);
}

void ColumnStore::setInt(Column &c, int row, qint64 value)
{
    if (!c.coded) {
        c.ints[row] = value;
        return;
    }
    // intern gives the value's code, and set widens the codes if needed.
    c.codes.set(std::size_t(row), c.intDictionary.intern(value));
    keepCodedWorthwhile(c, c.intDictionary.size());
}

void ColumnStore::setUuid(Column &c, int row, const QUuid &value)
{
    if (!c.coded) {
        c.uuids[row] = value;
        return;
    }
    c.codes.set(std::size_t(row), c.uuidDictionary.intern(value));
    keepCodedWorthwhile(c, c.uuidDictionary.size());
}

void ColumnStore::keepCodedWorthwhile(Column &c, std::size_t distinct)
{
    // The threshold is 262144 distinct values. For example, with 400000 rows, 300001 distinct
    // values give 1200004 > 1200000, so the column is converted.
    if (distinct <= MostDistinctAlwaysCoded || distinct * 4 <= std::size_t(m_rows) * 3)
        return;
    const std::size_t rows = std::size_t(m_rows);
    if (c.kind == StorageKind::Int64) {
        // Reserves at least the codes' capacity so that room reserved for a load survives the
        // change.
        c.ints.reserve(std::max(rows, c.codes.capacity()));
        c.ints.resize(rows);
        for (std::size_t row = 0; row < rows; ++row)
            c.ints[row] = c.intDictionary[c.codes.at(row)];
        c.intDictionary.clear();
    } else {
        c.uuids.reserve(std::max(rows, c.codes.capacity()));
        c.uuids.resize(rows);
        for (std::size_t row = 0; row < rows; ++row)
            c.uuids[row] = c.uuidDictionary[c.codes.at(row)];
        c.uuidDictionary.clear();
    }
    c.codes.clear();
    c.coded = false;
}

void ColumnStore::setValue(int column, int row, const QVariant &value)
{
    Column &c = m_columns[column];
    // Bytes and variant cells are emptied to free their data. Other kinds keep their stale value
    // behind the set null bit.
    if (!value.isValid() || value.isNull()) {
        setNull(c, row, true);
        if (c.kind == StorageKind::Bytes)
            c.bytes[row] = {};
        else if (c.kind == StorageKind::Variant)
            c.variants[row] = {};
        return;
    }
    setNull(c, row, false);
    switch (c.type) {
    case FieldType::Text:
    case FieldType::Memo:
        setText(c, row, value.toString());
        return;
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
        setInt(c, row, value.toLongLong());
        return;
    case FieldType::Money:
        // Money is stored as its scaled integer.
        setInt(c, row, value.value<Money>().scaled());
        return;
    case FieldType::Date:
        setInt(c, row, value.toDate().toJulianDay());
        return;
    case FieldType::DateTime:
        setInt(c, row, dateTimeToInt(value.toDateTime()));
        return;
    case FieldType::Boolean:
        setInt(c, row, value.toBool() ? 1 : 0);
        return;
    case FieldType::Guid:
        setUuid(c, row, value.value<Guid>().toUuid());
        return;
    case FieldType::Binary:
        c.bytes[row] = value.toByteArray();
        return;
    case FieldType::Float:
        c.doubles[row] = value.toDouble();
        return;
    case FieldType::Unknown:
        break;
    }
    c.variants[row] = value;
}

void ColumnStore::setUtf8Text(Column &c, int row, const char *text, int bytes)
{
    // UTF-8 never takes fewer units than UTF-16, so the bytes bound the room needed.
    static thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype start = qsizetype(c.chars.size());
    // The buffer is grown by the byte count, then shrunk at the next step to the decoded length.
    c.chars.resize(size_t(start + bytes));
    // char16_t and QChar are both 16-bit units, so the decoder writes directly into the column's
    // buffer.
    QChar *out = reinterpret_cast<QChar *>(c.chars.data() + start);
    const QChar *end = decoder.appendToBuffer(out, QByteArrayView(text, bytes));
    c.chars.resize(size_t(start + (end - out)));
    c.starts[row] = start;
    c.lengths[row] = int(end - out);
}

namespace {

// Hands `read` the text of a cell as UTF-16: short ASCII text (a date) is
// widened on the stack, anything else goes through a QString.
template<typename Read>
auto readShortText(const EngineStatement &statement, int index, Read read)
{
    const QByteArrayView text = statement.utf8(index);
    const int bytes = int(text.size());
    char16_t buffer[48];
    // Up to 48 bytes, all below 0x80, are read from the stack copy. Longer or non-ASCII text is
    // decoded through a QString.
    if (bytes <= int(std::size(buffer))) {
        bool ascii = true;
        for (int i = 0; i < bytes; ++i) {
            ascii = ascii && (static_cast<unsigned char>(text[i]) < 0x80);
            buffer[i] = char16_t(static_cast<unsigned char>(text[i]));
        }
        if (ascii)
            return read(QStringView(buffer, bytes));
    }
    return read(QStringView(QString::fromUtf8(text)));
}

} // namespace

void ColumnStore::setFromStatement(int column, int row, const EngineStatement &statement, int index)
{
    using CellType = EngineStatement::CellType;
    Column &c = m_columns[column];
    const CellType storage = statement.cellType(index);
    // A null cell keeps whatever was stored before under the null bit.
    if (storage == CellType::Null) {
        setNull(c, row, true);
        return;
    }
    setNull(c, row, false);
    switch (c.type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (storage == CellType::Real) { // as QVariant would write the number
            setText(c, row, QString::number(statement.real(index), 'g', QLocale::FloatingPointShortest));
        } else {
            const QByteArrayView text = statement.utf8(index);
            setUtf8Text(c, row, text.data(), int(text.size()));
        }
        return;
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
    case FieldType::Boolean:
    case FieldType::Money: {
        // Reals are rounded to nearest with halves away from zero, so 2.5 becomes 3 and -2.5
        // becomes -3.
        const qint64 number = storage == CellType::Real ? std::llround(statement.real(index))
                                                        : statement.int64(index);
        // Any non-zero number is stored as true (1).
        setInt(c, row, c.type == FieldType::Boolean ? qint64(number != 0) : number);
        return;
    }
    case FieldType::Date: {
        const QDate date = readShortText(statement, index, DateText::toDate);
        // Unparseable date text is stored as null. 0 is still written so that the row's slot or
        // code is set.
        setNull(c, row, !date.isValid());
        setInt(c, row, date.isValid() ? date.toJulianDay() : 0);
        return;
    }
    case FieldType::DateTime: {
        const auto dateTime = readShortText(statement, index, DateText::toDateAndTime);
        setNull(c, row, !dateTime);
        setInt(c, row, dateTime ? dateTimeToInt(dateTime->date, dateTime->time) : 0);
        return;
    }
    case FieldType::Guid: {
        // Malformed GUID text becomes null over an all-zero QUuid.
        const auto guid = Guid::fromUtf8(statement.utf8(index));
        setNull(c, row, !guid);
        setUuid(c, row, guid ? guid->toUuid() : QUuid());
        return;
    }
    case FieldType::Binary:
        c.bytes[row] = statement.value(index).toByteArray();
        return;
    case FieldType::Float:
        c.doubles[row] = statement.real(index);
        return;
    case FieldType::Unknown:
        break;
    }
    c.variants[row] = statement.value(index);
}

// The hash comes from the value itself, never its code, so a coded and a plain column of the same
// kind hash alike. CellIndex needs this to match cells across stores.
std::size_t ColumnStore::hashAt(int column, int row) const
{
    const Column &c = m_columns[column];
    switch (c.kind) {
    case StorageKind::Int64:
        return qHash(intOf(c, row));
    case StorageKind::Double:
        return qHash(c.doubles[row]);
    case StorageKind::Text:
        return qHash(textAt(column, row));
    case StorageKind::Uuid:
        return qHash(uuidOf(c, row));
    case StorageKind::Bytes:
        return qHash(c.bytes[row]);
    case StorageKind::Variant:
        break;
    }
    // All variant cells share hash 0 and fall into one probe chain.
    return 0; // compared one by one
}

int ColumnStore::compareAcross(int column, int rowA, const ColumnStore &other, int otherColumn, int rowB) const
{
    const Column &c = m_columns[column];
    const Column &d = other.m_columns[otherColumn];
    const bool nullA = isNull(column, rowA);
    const bool nullB = other.isNull(otherColumn, rowB);
    // Null sorts before non-null: A null and B non-null gives -1, and both null gives 0.
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    switch (c.kind) {
    case StorageKind::Int64:
        return threeWay(intOf(c, rowA), intOf(d, rowB));
    case StorageKind::Double:
        return threeWay(c.doubles[rowA], d.doubles[rowB]);
    case StorageKind::Text:
        return textAt(column, rowA).compare(other.textAt(otherColumn, rowB));
    case StorageKind::Uuid:
        // Within one coded column, equal codes mean equal values, so the UUID comparison is
        // skipped.
        if (&c == &d && c.coded && c.codes.at(std::size_t(rowA)) == c.codes.at(std::size_t(rowB)))
            return 0;
        return compareUuids(uuidOf(c, rowA), uuidOf(d, rowB));
    case StorageKind::Bytes:
        return threeWay(c.bytes[rowA], d.bytes[rowB]);
    case StorageKind::Variant:
        break;
    }
    // Unordered variants compare as equal (0).
    const auto order = QVariant::compare(c.variants[rowA], d.variants[rowB]);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

std::vector<QVariant> ColumnStore::snapshot(int row) const
{
    std::vector<QVariant> values;
    values.reserve(m_columns.size());
    for (int column = 0; column < columnCount(); ++column)
        values.push_back(value(column, row));
    return values;
}

void ColumnStore::restore(int row, const std::vector<QVariant> &values)
{
    // Stops at the shorter of the column count and the snapshot, so extra values are ignored and
    // missing ones leave cells unchanged.
    for (int column = 0; column < columnCount() && column < int(values.size()); ++column)
        setValue(column, row, values[column]);
}
