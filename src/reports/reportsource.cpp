/*
 * Reads report rows out of a row source or an item model, both behind the forward walk of
 * ReportSource: first() starts a reading, next() moves on, and value() and text() read the current
 * row by field name until atEnd(). The row source walks its own row positions from m_row to m_end
 * and caches the Field of each name until the next first(). The model source maps names to columns
 * once, in its constructor. Both take alignment from the data (the field, or the model's first
 * row) and fall back to the base's left and vertically centred.
 */
#include "reportsource.h"

#include "book/money.h"
#include "rowsource/rowsource.h"

#include <QAbstractItemModel>

Qt::Alignment ReportSource::alignment(const QString &) const
{
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment alignmentForValue(const QVariant &value)
{
    // Money is a registered type with no fixed id among the built-in ones, so it is matched by its
    // meta type before the switch on ids.
    if (value.metaType() == QMetaType::fromType<Money>())
        return Qt::AlignRight | Qt::AlignVCenter;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// ---- RowSourceReportSource

RowSourceReportSource::RowSourceReportSource(RowSource *source, Rows rows)
    : m_source(source)
    , m_rows(rows)
{
}

void RowSourceReportSource::first()
{
    // A reading may follow a new statement, which replaces the fields made for its columns.
    m_fields.clear();
    if (!m_source || !m_source->isOpen()) {
        // Without a source or with a closed one the reading is empty: 0 to 0 makes atEnd() true at
        // once.
        m_row = m_end = 0;
    } else if (m_rows == CurrentRow) {
        m_row = m_source->currentRow();
        // A current row of 4 gives the reading [4, 5); no current row (-1) gives -1 to -1, which
        // is at its end and counts 0 rows.
        m_end = m_row < 0 ? m_row : m_row + 1;
    } else {
        // A list still being read in slices is read to its end: a report prints every row.
        if (m_source->isReading())
            m_source->fetchAll();
        m_row = 0;
        m_end = m_source->recordCount();
    }
}

bool RowSourceReportSource::atEnd() const
{
    // recordCount() is asked again on each call, so rows the source lost after first() end the
    // reading instead of being read past.
    return !m_source || m_row >= m_end || m_row >= m_source->recordCount();
}

int RowSourceReportSource::rowCount() const
{
    return m_end > m_row ? m_end - m_row : 0;
}

const Field *RowSourceReportSource::fieldOf(const QString &name) const
{
    auto found = m_fields.constFind(name);
    if (found != m_fields.constEnd())
        return *found;
    // An unknown name is a mistake in the report: field() says which.
    const Field *field = &m_source->field(name);
    // The pointer is kept until the next first() clears the cache.
    m_fields.insert(name, field);
    return field;
}

QVariant RowSourceReportSource::value(const QString &field) const
{
    if (atEnd())
        return {};
    return m_source->valueAt(m_row, *fieldOf(field));
}

QString RowSourceReportSource::text(const QString &field) const
{
    if (atEnd())
        return {};
    return m_source->displayTextAt(m_row, *fieldOf(field));
}

Qt::Alignment RowSourceReportSource::alignment(const QString &field) const
{
    if (!m_source)
        return ReportSource::alignment(field);
    Qt::Alignment alignment = fieldOf(field)->alignment();
    // A field that sets only its horizontal side is centred vertically, so cells of one line share
    // a baseline across columns.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    return alignment;
}

// ---- ModelReportSource

ModelReportSource::ModelReportSource(QAbstractItemModel *model)
    : m_model(model)
{
    // QHash::insert replaces, so when two columns share a header text the later column takes the
    // name.
    for (int column = 0; column < model->columnCount(); ++column)
        m_columns.insert(model->headerData(column, Qt::Horizontal).toString(), column);
}

ModelReportSource::ModelReportSource(QAbstractItemModel *model,
                                     const QList<QPair<QString, int>> &columns)
    : m_model(model)
{
    for (const auto &[name, column] : columns)
        m_columns.insert(name, column);
}

void ModelReportSource::first()
{
    m_row = 0;
    // Models that hand out their rows on demand give them all to a report.
    if (m_model)
        while (m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
}

bool ModelReportSource::atEnd() const
{
    return !m_model || m_row >= m_model->rowCount();
}

int ModelReportSource::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int ModelReportSource::columnOf(const QString &field) const
{
    return m_columns.value(field, -1);
}

QVariant ModelReportSource::value(const QString &field) const
{
    const int column = columnOf(field);
    if (atEnd() || column < 0)
        return {};
    // EditRole gives the raw value for sums and tests; text() below uses DisplayRole for what is
    // printed.
    return m_model->index(m_row, column).data(Qt::EditRole);
}

QString ModelReportSource::text(const QString &field) const
{
    const int column = columnOf(field);
    if (atEnd() || column < 0)
        return {};
    return m_model->index(m_row, column).data(Qt::DisplayRole).toString();
}

Qt::Alignment ModelReportSource::alignment(const QString &field) const
{
    const int column = columnOf(field);
    // With no rows there is no first row to ask, so the default left alignment is used.
    if (!m_model || column < 0 || m_model->rowCount() == 0)
        return ReportSource::alignment(field);
    const QModelIndex index = m_model->index(0, column);
    const QVariant given = index.data(Qt::TextAlignmentRole);
    if (given.isValid()) {
        // The role gives the alignment flags as an int; e.g. a model giving Qt::AlignRight alone
        // comes back as right and vertically centred.
        Qt::Alignment alignment = Qt::Alignment(given.toInt());
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        return alignment;
    }
    return alignmentForValue(index.data(Qt::EditRole));
}
