#pragma once

#include "reportsource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Rows a report computed itself (sums and names read from the book in one
// statement), held in memory and read by field name. A reading covers all
// rows, or the range last given to setRange(): a sub-detail shows the rows of
// its master row by pointing at their range before each reading.
//
// Texts: money with two decimals and no grouping ("1234.50"), dates as ISO
// text, nothing for a null, anything else as its text.
class TableReportSource : public ReportSource
{
public:
    explicit TableReportSource(const QStringList &fields);

    // Appends a row; its values are in the order of the fields.
    void append(QVariantList row);
    // The rows after those appended come as a reading reaches them: `more`
    // appends the next rows and returns false once there are none left (it is
    // dropped then). A report's first page needs only its first rows. A fed
    // table is read once, forward: the rows behind the reading are dropped as
    // more are fed, so a long report holds a few rows, not all of them.
    void setFeed(std::function<bool()> more);
    // The rows so far (all of them once the feed is done), dropped ones included.
    int size() const { return m_dropped + int(m_rows.size()); }
    // The rows held now.
    int heldRows() const { return int(m_rows.size()); }
    // Drops the rows and the feed.
    void clear();
    // Readings cover rows [begin, end) from now on.
    void setRange(int begin, int end);

    void first() override;
    void next() override;
    bool atEnd() const override { return m_row >= m_end; }
    QVariant value(const QString &field) const override;
    QString text(const QString &field) const override;
    Qt::Alignment alignment(const QString &field) const override;
    // Unknown (-1) while a feed has rows to come.
    int rowCount() const override { return m_more ? -1 : m_end - m_begin; }

    // The printed text of a value, as text() gives it.
    static QString textOf(const QVariant &value);

private:
    int columnOf(const QString &field) const;
    // Feeds rows until `row` is there or the feed is done; then the reading's end.
    void feedTo(int row);

    QHash<QString, int> m_columns;
    // Field names as the report's items ask for them, by the address of their
    // text: a report asks with the same few strings on every row. Kept strings
    // keep their text, so an address is never another string's.
    mutable QList<std::pair<QString, int>> m_asked;
    QList<QVariantList> m_rows;
    // Rows of a feed dropped from the front of m_rows.
    int m_dropped = 0;
    std::function<bool()> m_more;
    int m_begin = 0;
    int m_end = 0;
    int m_row = 0;
    bool m_ranged = false;
};
