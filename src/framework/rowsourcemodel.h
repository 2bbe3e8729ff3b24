#pragma once

#include "rowsource/rowsourcelink.h"

#include <QAbstractTableModel>
#include <QList>

class Field;
class RowSource;

// A table model over a row source: one row per row of the row source in its
// current order, one column per visible field in field order, headed by the
// field's display label. Cells are read from the row source when a view asks
// for them; the model keeps no copy of the rows. Every notification of the row
// source becomes the matching model signal: resets, row ranges, value changes,
// and a new order (sort, record filter) as a layout change that keeps the
// views' selection on the same records.
class RowSourceModel : public QAbstractTableModel, public RowSourceLink
{
    Q_OBJECT

public:
    explicit RowSourceModel(QObject *parent = nullptr);
    ~RowSourceModel() override;

    // Follows `source` (not owned; null detaches).
    void setSource(RowSource *source);
    RowSource *source() const { return rowSource(); }
    // The field shown in a column; null outside the columns.
    Field *fieldAt(int column) const;
    // The column showing the field named `name`, -1 when it is not shown.
    int columnOf(const QString &name) const;
    const QList<Field *> &columnFields() const { return m_columns; }
    // Rows are being inserted or removed by the row source: views move their
    // current index meanwhile, which is no choice of the user's.
    bool changingRows() const { return m_changingRows > 0; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The row source's cursor moved to `row` (-1: no row): to another record
    // (`anotherRecord`), or the same record moved in a new order or re-read.
    void cursorMoved(int row, bool anotherRecord);
    // The row source opened, closed or changed its edit state.
    void sourceStateChanged();

private:
    // RowSourceLink
    void activeChanged(bool) override;
    void fieldsAboutToChange() override;
    void fieldsChanged() override;
    void aboutToReset() override;
    void reset() override;
    void orderAboutToChange() override;
    void orderChanged() override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted(int first, int last) override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved(int first, int last) override;
    void rowsChanged(int first, int last) override;
    void currentChanged(int row) override;
    void stateChanged(RowSourceState) override;
    void rowSourceDestroyed() override;

    void beginReset();
    void endReset();
    void readColumns();
    bool shown() const;

    QList<Field *> m_columns;
    int m_rows = 0;
    int m_changingRows = 0;
    // The store row of the record the cursor was last told to be on.
    int m_currentStoreRow = -1;
    bool m_resetting = false;
    // Store rows of the persistent indexes while the order changes.
    QModelIndexList m_persistent;
    std::vector<int> m_persistentStoreRows;
};
