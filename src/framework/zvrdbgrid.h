#pragma once

#include <QHash>
#include <QTableView>

class Field;
class RowSource;
class RowSourceModel;

// The system's data grid: a table view over a row source (RowSourceModel).
// Read-only, whole-row selection of several rows (a plain click selects one
// row, Shift extends, Ctrl adds or removes), alternate rows in money green,
// fixed row height, columns as wide as the fields' display widths (never
// measured over the rows), sorting by a click on a column title with the sort
// mark in the title. With followCursor on (the default), the grid's current
// row and the row source's cursor move together, and a row the row source
// moves to by itself (a new or saved row, a row found) becomes the one
// highlighted row, scrolled into view.
class TZvrDBGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool AutoFit READ autoFit WRITE setAutoFit)

public:
    explicit TZvrDBGrid(QWidget *parent = nullptr);

    void setRowSource(RowSource *source);
    RowSource *rowSource() const;
    RowSourceModel *rowSourceModel() const { return m_model; }

    // Whether the row source's cursor follows the grid's current row and back.
    void setFollowCursor(bool follow) { m_followCursor = follow; }
    bool followCursor() const { return m_followCursor; }

    // AutoFit: the columns share the client width equally, with no horizontal
    // scroll bar; the last column takes what the division leaves.
    bool autoFit() const { return m_autoFit; }
    void setAutoFit(bool on);

    // Sorts by the field of a column as a title click does: ascending, or
    // descending when the row source is sorted ascending by it already.
    // Does nothing for a closed row source or a field that cannot be sorted.
    void sortByColumn(int column);
    // Positions (in the row source's order) of the selected rows, ascending.
    QList<int> selectedRowPositions() const;
    bool hasSelection() const;
    // The current row (the row source's cursor) is among the highlighted rows.
    bool isCurrentRowSelected() const;

signals:
    // A double-click on a data cell / beyond the last row or column.
    void editRequested();
    void addRequested();
    // The selection or the row source's state changed: actions may need updating.
    void selectionStateChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Enter on a row edits it, as a double-click does.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    void applyAutoFit();
    void updateSortMark();
    void followRowSource(int row, bool anotherRecord);
    // Makes `row` the grid's current row, scrolled into view; `select` makes it the one highlighted row.
    void showCursor(int row, bool select);
    int defaultWidth(const Field &field) const;

    RowSourceModel *m_model;
    bool m_followCursor = true;
    bool m_autoFit = false;
    bool m_moving = false;
    bool m_selectedBeforeReset = false;
    // Widths the user dragged, by field name; they outlive a re-read.
    QHash<QString, int> m_userWidths;
    bool m_laying = false;
};

// The grid of the detail lists in property windows (a promotion's participants,
// …): read-only, titles, whole-row selection of one row; titles do not sort.
class TFooterDBGrid : public TZvrDBGrid
{
    Q_OBJECT

public:
    explicit TFooterDBGrid(QWidget *parent = nullptr);
};
