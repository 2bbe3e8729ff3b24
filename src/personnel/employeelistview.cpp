/*
 * Implements the employee list as a stacked widget holding a QListView, used for the three icon
 * and list styles, and a QTreeView, used for the report style. Both views sit on one
 * QStandardItemModel and one selection model. addEmployee appends rows and the accessors read them
 * back by row index. Column 0 holds the name, icon, key and image index, and the later columns
 * hold the sub-item texts. setViewStyle reconfigures the list view and switches the visible page.
 * Selection is always read and set through the list view's selection model, which the report view
 * shares.
 */
#include "employeelistview.h"

#include "zavoraicons.h"

#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {
// Image 1 a man, image 2 a woman: the same figure, the second in rose.
QIcon employeeImage(int index)
{
    const QIcon figure = zavoraIcon(u"user"_s);
    // Any index other than 2, including 0 or an unknown value, gets the plain figure.
    if (index != 2)
        return figure;
    QIcon tinted;
    // The tinted icon is made at 16 and 32 pixels, the sizes the small and large styles ask for.
    for (int size : {16, 32}) {
        QPixmap pixmap = figure.pixmap(size, size);
        QPainter painter(&pixmap);
        // SourceIn paints only where the figure is opaque, so the fill recolours its shape and
        // leaves the transparent background as it was.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), QColor(200, 50, 120));
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}
} // namespace

EmployeeListView::EmployeeListView(QWidget *parent)
    : QStackedWidget(parent)
    , m_model(new QStandardItemModel(0, 4, this))
    , m_icons(new QListView(this))
    , m_report(new QTreeView(this))
{
    m_model->setHorizontalHeaderLabels({u"姓名"_s, u"年龄"_s, u"职位"_s, u"入职日期"_s});
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_icons), static_cast<QAbstractItemView *>(m_report)}) {
        view->setModel(m_model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // A double-click in either view emits activated, whichever style is showing.
        connect(view, &QAbstractItemView::doubleClicked, this, &EmployeeListView::activated);
    }
    // Both views share one selection, so a change of style keeps the chosen employee.
    m_report->setSelectionModel(m_icons->selectionModel());
    // Connecting only the list view's selection model is enough, because the report view now uses
    // the same one.
    connect(m_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EmployeeListView::selectionChanged);
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setIconSize(QSize(16, 16));
    // One width per report column, in the order name, age, position and join date.
    const int widths[] = {138, 46, 138, 92};
    for (int column = 0; column < 4; ++column)
        m_report->setColumnWidth(column, widths[column]);
    // The list styles show the name column only; the other columns appear only in the report.
    m_icons->setModelColumn(0);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    addWidget(m_icons);
    addWidget(m_report);
    // The view starts in large icons; this also sets m_style and the current page.
    setViewStyle(LargeIcon);
}

void EmployeeListView::setViewStyle(ViewStyle style)
{
    m_style = style;
    switch (style) {
    case LargeIcon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(90, 64));
        break;
    case SmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(140, 22));
        break;
    case List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(140, 22));
        break;
    // The report style leaves the list view as it was, since it is hidden while the report is
    // shown.
    case Report:
        break;
    }
    // Focus is checked before the page switch and moved to the new page, so changing style from a
    // focused view keeps the keyboard in the list.
    const bool hadFocus = currentWidget() && currentWidget()->hasFocus();
    setCurrentWidget(style == Report ? static_cast<QWidget *>(m_report) : m_icons);
    if (hadFocus)
        currentWidget()->setFocus();
}

void EmployeeListView::clear()
{
    // Removing the rows keeps the four columns and their header labels, which clearing the whole
    // model would lose.
    m_model->removeRows(0, m_model->rowCount());
}

void EmployeeListView::addEmployee(const Guid &key, const QString &name, int image, const QStringList &subItems)
{
    auto *item = new QStandardItem(employeeImage(image), name);
    item->setData(key.toString(), KeyRole);
    item->setData(image, ImageRole);
    QList<QStandardItem *> row{item};
    // Sub-items fill columns 1 onwards in order. With two texts, column 3 gets no item, and
    // rowTexts reads that cell as an empty string.
    for (const QString &text : subItems)
        row << new QStandardItem(text);
    m_model->appendRow(row);
}

int EmployeeListView::count() const
{
    return m_model->rowCount();
}

QString EmployeeListView::caption(int row) const
{
    // row must lie within 0 to count() minus 1.
    return m_model->item(row, 0)->text();
}

int EmployeeListView::imageIndex(int row) const
{
    return m_model->item(row, 0)->data(ImageRole).toInt();
}

QStringList EmployeeListView::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < m_model->columnCount(); ++column)
        texts << (m_model->item(row, column) ? m_model->item(row, column)->text() : QString());
    return texts;
}

int EmployeeListView::selectedRow() const
{
    // Under SelectRows a whole row is selected, so selectedRows reports it; with single selection
    // there is at most one, and none gives -1.
    const QModelIndexList rows = m_icons->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EmployeeListView::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // ClearAndSelect together with Rows replaces the old selection with the whole row and makes it
    // current, which in turn emits selectionChanged.
    m_icons->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

Guid EmployeeListView::selectedKey() const
{
    const int row = selectedRow();
    // A key that fails to parse gives the null Guid, the same as no selection.
    return row < 0 ? Guid() : Guid::fromString(m_model->item(row, 0)->data(KeyRole).toString()).value_or(Guid());
}

QAbstractItemView *EmployeeListView::currentView() const
{
    return m_style == Report ? static_cast<QAbstractItemView *>(m_report) : m_icons;
}
