/*
 * Holds report rows in memory as lists of values in field order and reads them forward by field
 * name. Rows come from append() or, lazily, from a feed that first() and next() call for more rows
 * as the reading reaches the held end; feedTo() also drops rows the reading has passed, counting
 * them in m_dropped so row numbers stay absolute. setRange() pins readings to a fixed slice, and
 * then the feed is not called.
 */
#include "tablereportsource.h"

#include "book/datetext.h"
#include "book/money.h"

TableReportSource::TableReportSource(const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_columns.insert(fields[i], i);
}

void TableReportSource::append(QVariantList row)
{
    m_rows.append(std::move(row));
}

void TableReportSource::setFeed(std::function<bool()> more)
{
    m_more = std::move(more);
}

void TableReportSource::clear()
{
    m_rows.clear();
    // Resetting m_ranged as well makes readings cover all rows again until the next setRange().
    m_dropped = 0;
    m_more = nullptr;
    m_ranged = false;
    m_begin = m_end = m_row = 0;
}

void TableReportSource::setRange(int begin, int end)
{
    m_ranged = true;
    // Both ends are clipped to the rows so far: with 10 rows, setRange(8, 15) reads 8 to 10 and
    // setRange(12, 3) reads 10 to 10, an empty reading.
    m_begin = qBound(0, begin, size());
    m_end = qBound(m_begin, end, size());
}

void TableReportSource::first()
{
    if (!m_ranged) {
        m_begin = 0;
        // Runs while m_row still holds the last reading's position, so with a feed the rows that
        // reading passed are dropped.
        feedTo(0);
    }
    m_row = m_begin;
}

void TableReportSource::next()
{
    ++m_row;
    if (!m_ranged && m_row >= m_end)
        feedTo(m_row);
}

void TableReportSource::feedTo(int row)
{
    // The rows behind the reading are done with (a feed is read once).
    if (m_more && m_row > m_dropped) {
        // With 10 rows held, none dropped and the reading at row 10, all 10 go and m_dropped
        // becomes 10; the next row fed is held at index 0.
        const int behind = std::min(m_row, size()) - m_dropped;
        m_rows.erase(m_rows.begin(), m_rows.begin() + behind);
        m_dropped += behind;
    }
    while (m_more && size() <= row)
        if (!m_more())
            m_more = nullptr;
    // Without a feed this is the count of all rows so far.
    m_end = size();
}

int TableReportSource::columnOf(const QString &field) const
{
    for (const auto &[asked, column] : std::as_const(m_asked))
        if (asked.constData() == field.constData() && asked.size() == field.size())
            return column;
    const int column = m_columns.value(field, -1);
    // At most 32 names are kept; any others are looked up in the hash on each call, still giving
    // the right column.
    if (m_asked.size() < 32)
        m_asked.append({ field, column });
    return column;
}

QVariant TableReportSource::value(const QString &field) const
{
    if (atEnd())
        return QVariant();
    const int column = columnOf(field);
    // A ranged reading may point at rows a feed has already dropped; those read as null.
    if (m_row < m_dropped)
        return QVariant();
    const QVariantList &row = m_rows[m_row - m_dropped];
    return column >= 0 && column < row.size() ? row[column] : QVariant();
}

QString TableReportSource::text(const QString &field) const
{
    return textOf(value(field));
}

Qt::Alignment TableReportSource::alignment(const QString &field) const
{
    return alignmentForValue(value(field));
}

QString TableReportSource::textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toCurrencyString();
    if (value.metaType() == QMetaType::fromType<QDate>())
        return DateText::fromDate(value.toDate());
    return value.toString();
}
