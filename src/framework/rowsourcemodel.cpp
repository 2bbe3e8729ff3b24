/*
 * Presents a row source as a Qt table model by turning the row source's notifications into model
 * signals. It caches a list of visible-field columns and a row count, refreshes them on each
 * reset, and fetches cell values from the row source on every request. A flag pairs resets so that
 * nested begin notifications open only one model reset. A new order is a layout change: persistent
 * indexes are recorded by store row before it and mapped to their new positions after. The cursor
 * is also tracked by store row, so a move to another record can be told from the same record at a
 * new position.
 */
#include "rowsourcemodel.h"

#include "fieldformat.h"
#include "rowsource/rowsource.h"

RowSourceModel::RowSourceModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

RowSourceModel::~RowSourceModel() = default;

void RowSourceModel::setSource(RowSource *source)
{
    // Setting the same source does nothing, so no reset is emitted.
    if (source == rowSource())
        return;
    beginReset();
    setRowSource(source);
    endReset();
    emit sourceStateChanged();
}

bool RowSourceModel::shown() const
{
    return rowSource() && rowSource()->isOpen();
}

Field *RowSourceModel::fieldAt(int column) const
{
    // Bounds-checked, so header code may pass any section.
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int RowSourceModel::columnOf(const QString &name) const
{
    // Compared case-insensitively; the first match wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c]->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int RowSourceModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int RowSourceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSourceModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the cached row or column counts, and cells of a closed source, give an empty
    // value.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size() || !shown())
        return QVariant();
    const Field &field = *m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Tooltips show the same formatted text as the cell.
        return rowSource()->displayTextAt(index.row(), field);
    case Qt::EditRole:
        // EditRole gives the raw value, not the display text.
        return rowSource()->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(fieldAlignment(field));
    default:
        return QVariant();
    }
}

QVariant RowSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers count from 1: section 0 shows 1.
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return QVariant();
    }
    const Field *field = fieldAt(section);
    if (!field)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return field->displayLabel();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // UserRole gives the field's name, so a header can be mapped back to its field whatever its
    // label.
    case Qt::UserRole:
        return field->name();
    default:
        return QVariant();
    }
}

// ---- Row-source notifications

void RowSourceModel::beginReset()
{
    // Only the first of nested begin notifications opens a model reset, for example aboutToReset
    // arriving while the fields are about to change.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void RowSourceModel::endReset()
{
    // An end with no begin first opens a reset, so beginResetModel and endResetModel stay paired.
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    // Columns and rows are re-read between begin and end, while views hold no indexes into the old
    // layout.
    readColumns();
    // The cursor a reset comes with is no move to another record.
    m_currentStoreRow = shown() && rowSource()->currentRow() >= 0 ? rowSource()->storeRow(rowSource()->currentRow()) : -1;
    endResetModel();
}

void RowSourceModel::readColumns()
{
    m_columns.clear();
    RowSource *source = rowSource();
    if (source)
        for (const auto &f : source->fields())
            if (f->isVisible())
                m_columns.append(f.get());
    // A closed source gives zero rows but keeps its columns, so the headers still show.
    m_rows = shown() ? source->recordCount() : 0;
}

void RowSourceModel::activeChanged(bool)
{
    emit sourceStateChanged();
}

// A field shown, hidden, moved or relabelled: the columns are read again.
void RowSourceModel::fieldsAboutToChange()
{
    beginReset();
}

void RowSourceModel::fieldsChanged()
{
    endReset();
}

void RowSourceModel::aboutToReset()
{
    beginReset();
}

void RowSourceModel::reset()
{
    endReset();
}

void RowSourceModel::orderAboutToChange()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is recorded with its record's store row; an index past the known rows
    // is marked -1 and ends up invalid.
    m_persistent = persistentIndexList();
    m_persistentStoreRows.clear();
    m_persistentStoreRows.reserve(m_persistent.size());
    for (const QModelIndex &index : std::as_const(m_persistent))
        m_persistentStoreRows.push_back(index.row() < m_rows ? rowSource()->storeRow(index.row()) : -1);
}

void RowSourceModel::orderChanged()
{
    m_rows = shown() ? rowSource()->recordCount() : 0;
    QModelIndexList moved;
    moved.reserve(m_persistent.size());
    for (qsizetype i = 0; i < m_persistent.size(); ++i) {
        const int storeRow = m_persistentStoreRows[size_t(i)];
        // Example: a persistent index on row 0 whose record has store row 7, now at position 4,
        // moves to row 4 in the same column. A store row with no position gives an invalid index.
        const int row = storeRow >= 0 ? rowSource()->positionOfStoreRow(storeRow) : -1;
        moved.append(row >= 0 ? index(row, m_persistent[i].column()) : QModelIndex());
    }
    changePersistentIndexList(m_persistent, moved);
    m_persistent.clear();
    m_persistentStoreRows.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RowSourceModel::rowsAboutToBeInserted(int first, int last)
{
    // Counted rather than flagged, so nested insert and remove notifications keep changingRows()
    // true until the outermost one ends.
    ++m_changingRows;
    beginInsertRows(QModelIndex(), first, last);
}

void RowSourceModel::rowsInserted(int first, int last)
{
    // Example: first 3 and last 5 add three rows.
    m_rows += last - first + 1;
    endInsertRows();
    --m_changingRows;
}

void RowSourceModel::rowsAboutToBeRemoved(int first, int last)
{
    ++m_changingRows;
    beginRemoveRows(QModelIndex(), first, last);
}

void RowSourceModel::rowsRemoved(int first, int last)
{
    m_rows -= last - first + 1;
    endRemoveRows();
    --m_changingRows;
}

void RowSourceModel::rowsChanged(int first, int last)
{
    // A range starting before row 0 or reaching past the known rows is ignored, as is any range
    // when no columns are shown.
    if (first < 0 || m_columns.isEmpty() || last >= m_rows)
        return;
    emit dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

void RowSourceModel::currentChanged(int row)
{
    const int storeRow = shown() && row >= 0 ? rowSource()->storeRow(row) : -1;
    // Compared by store row, so after a sort that moves the same record to another position,
    // anotherRecord is false.
    const bool anotherRecord = storeRow != m_currentStoreRow;
    m_currentStoreRow = storeRow;
    emit cursorMoved(row, anotherRecord);
}

void RowSourceModel::stateChanged(RowSourceState)
{
    emit sourceStateChanged();
}

void RowSourceModel::rowSourceDestroyed()
{
    // A destroyed source becomes an empty model through the same begin/end pair.
    beginReset();
    endReset();
    emit sourceStateChanged();
}
