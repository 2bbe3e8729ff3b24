/*
 * Data grid that shows a RowSource through a RowSourceModel. It keeps the grid's current row and
 * the source's cursor in step in both directions. The m_moving flag stops each side's change from
 * echoing back to the other. On each model reset it lays out the columns (widths the user dragged
 * first, otherwise widths from the field's display width), redraws the sort mark and restores the
 * cursor row. AutoFit instead splits the viewport width evenly. TFooterDBGrid narrows it to single
 * selection without sorting.
 */
#include "zvrdbgrid.h"

#include "guarded.h"
#include "rowsource/rowsource.h"
#include "rowsourcemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
// The money-green of the alternate rows.
const QColor moneyGreen(0xC0, 0xDC, 0xC0);
} // namespace

TZvrDBGrid::TZvrDBGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new RowSourceModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, moneyGreen);
    setPalette(p);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 6 pixels, and the minimum matches so that
    // rows never shrink below it.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 6);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    titles->setStretchLastSection(false);

    connect(titles, &QHeaderView::sectionClicked, this, guarded([this](int column) {
        // Checked again here because TFooterDBGrid turns clicking off after this connection is
        // made.
        if (horizontalHeader()->sectionsClickable())
            sortByColumn(column);
    }));
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Programmatic resizes (layout or AutoFit) set m_laying, and AutoFit widths are not the
        // user's choice; neither is recorded, so only drags are remembered.
        if (m_laying || m_autoFit)
            return;
        if (const Field *field = m_model->fieldAt(column))
            m_userWidths.insert(field->name(), width);
    });
    // A re-read keeps the current row highlighted when a row was; a list just
    // opened has nothing highlighted until the user or the program picks a row.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_selectedBeforeReset = selectionModel()->hasSelection(); });
    // Restores the highlight only if there was a selection before the reset, then clears the flag
    // so the next reset starts fresh.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        layoutColumns();
        updateSortMark();
        showCursor(rowSource() ? rowSource()->currentRow() : -1, m_selectedBeforeReset);
        m_selectedBeforeReset = false;
        emit selectionStateChanged();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        updateSortMark();
        emit selectionStateChanged();
    });
    connect(m_model, &RowSourceModel::cursorMoved, this, &TZvrDBGrid::followRowSource);
    connect(m_model, &RowSourceModel::sourceStateChanged, this, &TZvrDBGrid::selectionStateChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TZvrDBGrid::selectionStateChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TZvrDBGrid::selectionStateChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TZvrDBGrid::selectionStateChanged);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex &current) {
                RowSource *source = rowSource();
                // While the row source inserts or removes rows (appending, cancelling a new
                // row), the view shifts its current index on its own; following that would
                // post the row being added or cancelled. The row source moves its cursor
                // itself afterwards, and the grid follows it.
                if (!m_followCursor || m_moving || !current.isValid() || !source || !source->isOpen()
                    || source->controlsDisabled() || m_model->changingRows() || current.row() == source->currentRow())
                    return;
                m_moving = true;
                // The flag is cleared before rethrowing so a failed move does not leave the grid
                // deaf to later cursor changes.
                try {
                    source->setCurrentRow(current.row());
                } catch (...) {
                    m_moving = false;
                    throw;
                }
                m_moving = false;
            }));
}

void TZvrDBGrid::setRowSource(RowSource *source)
{
    m_model->setSource(source);
}

RowSource *TZvrDBGrid::rowSource() const
{
    return m_model->source();
}

// The row source moved its cursor by itself: to another record (a new row, a
// row found), which the grid shows as the one current and highlighted row; or
// its record moved in a new order, where the highlight stays as it was.
void TZvrDBGrid::followRowSource(int row, bool anotherRecord)
{
    showCursor(row, anotherRecord);
}

void TZvrDBGrid::showCursor(int row, bool select)
{
    // m_moving is set while the current index changes so the currentRowChanged handler does not
    // post this move back to the row source.
    if (!m_followCursor || m_moving)
        return;
    m_moving = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, qMax(0, currentIndex().column()));
        // NoUpdate moves only the current index and leaves the existing highlight as it is;
        // ClearAndSelect with Rows makes this the single highlighted row.
        selectionModel()->setCurrentIndex(index, select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                        : QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    m_moving = false;
}

bool TZvrDBGrid::isCurrentRowSelected() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex());
}

int TZvrDBGrid::defaultWidth(const Field &field) const
{
    // Display widths are clamped to 2 to 60 characters, and the title gets 16 pixels of padding.
    // For example, with width 10, an average character width of 7 and a title 40 pixels wide, the
    // column is max(78, 56) = 78.
    const int chars = qBound(2, field.displayWidth(), 60);
    const int byLabel = fontMetrics().horizontalAdvance(field.displayLabel()) + 16;
    return qMax(fontMetrics().averageCharWidth() * chars + 8, byLabel);
}

void TZvrDBGrid::layoutColumns()
{
    m_laying = true;
    QHeaderView *titles = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field &field = *m_model->fieldAt(c);
        // A width the user dragged for this field name wins over the computed default, even across
        // re-reads.
        titles->resizeSection(c, m_userWidths.value(field.name(), defaultWidth(field)));
    }
    m_laying = false;
    // AutoFit runs last and overrides every width just set.
    applyAutoFit();
}

void TZvrDBGrid::setAutoFit(bool on)
{
    if (on == m_autoFit)
        return;
    m_autoFit = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    layoutColumns();
}

void TZvrDBGrid::applyAutoFit()
{
    const int count = m_model->columnCount();
    if (!m_autoFit || count == 0)
        return;
    m_laying = true;
    const int client = viewport()->width();
    int used = 0;
    for (int c = 0; c < count - 1; ++c) {
        // For example, a 500-pixel viewport with 3 columns gives 166 and 166, and the last column
        // gets 168.
        const int width = client / count;
        horizontalHeader()->resizeSection(c, width);
        used += width;
    }
    horizontalHeader()->resizeSection(count - 1, client - used);
    m_laying = false;
}

void TZvrDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyAutoFit();
}

void TZvrDBGrid::sortByColumn(int column)
{
    RowSource *source = rowSource();
    const Field *field = m_model->fieldAt(column);
    if (!source || !source->isOpen() || !field || !field->isSortable())
        return;
    const QString key = field->name();
    // A second click on the ascending column sorts it descending. Any other state, including a
    // column already sorted descending, goes back to ascending.
    source->setSort(source->sort() == key ? key + QStringLiteral(" DESC") : key);
    updateSortMark();
}

void TZvrDBGrid::updateSortMark()
{
    RowSource *source = rowSource();
    QHeaderView *titles = horizontalHeader();
    const QString sort = source && source->isOpen() ? source->sort() : QString();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString key = m_model->fieldAt(c)->name();
        // The sort text must equal the field name exactly, optionally with " DESC"; the first
        // match sets the indicator.
        if (sort == key || sort == key + QStringLiteral(" DESC")) {
            titles->setSortIndicatorShown(true);
            titles->setSortIndicator(c, sort == key ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    }
    titles->setSortIndicatorShown(false);
    // Section -1 clears the indicator so that no title shows a mark.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
}

QList<int> TZvrDBGrid::selectedRowPositions() const
{
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // The selection model lists rows in the order they were selected, so they are sorted to give
    // positions in ascending order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TZvrDBGrid::hasSelection() const
{
    return selectionModel()->hasSelection();
}

// A double-click on a data cell edits; beyond the last row or column it adds.
// Titles are a widget of their own, so a double-click there never gets here.
void TZvrDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A left double-click is consumed here and never reaches the base class.
    event->accept();
    if (index.isValid())
        emit editRequested();
    else
        emit addRequested();
}

void TZvrDBGrid::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Enter or Return on a valid current cell asks for an edit; every other key keeps
    // the table's normal handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier
        && currentIndex().isValid()) {
        event->accept();
        emit editRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

TFooterDBGrid::TFooterDBGrid(QWidget *parent)
    : TZvrDBGrid(parent)
{
    // Single selection and unclickable titles are all that set this grid apart.
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(false);
}
