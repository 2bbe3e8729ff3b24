/*
 * The personnel explorer shows the organisation tree on the left and, on the right, the selected
 * unit's employees in a list view with four display styles. Selecting a node refills the list by
 * querying that unit's DepartmentID with the current filter condition appended. The filter dialog
 * only builds that condition text. The pane that last took focus, kept in m_focused, decides what
 * properties, delete and refresh act on, so the focus tracking, updateActions and the action
 * bodies all depend on it.
 */
#include "personnelexplorerform.h"

#include "book/sqlexec.h"
#include "browseform.h"
#include "zavoraapplication.h"
#include "datamodule/zavoradata.h"
#include "departmenttree.h"
#include "employeelistview.h"
#include "employeepropertiesform.h"
#include "filterdialog.h"
#include "formhelpers.h"
#include "organization.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPersonnelExplorerForm::TPersonnelExplorerForm(TZavoraData &book, QWidget *parent)
    : TPersonnelChildForm(parent)
    , tvDepartments(new QTreeWidget)
    , m_data(book)
    , m_tree(tvDepartments, book)
    , m_filter(new TDBFilterDialog(this))
{
    setObjectName(u"PersonnelExplorerForm"_s);
    setWindowTitle(u"人事管理器"_s);
    tvDepartments->setObjectName(u"tvDepartments"_s);
    tvDepartments->setHeaderHidden(true);
    tvDepartments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDepartments->setSelectionMode(QAbstractItemView::SingleSelection);
    lblDepartment = new QLabel(u"医药公司"_s);
    lblDepartment->setObjectName(u"lblDepartment"_s);
    lblDepartment->setContentsMargins(6, 4, 6, 4);
    lvEmployees = new EmployeeListView;
    lvEmployees->setObjectName(u"lvEmployees"_s);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(lblDepartment);
    rightLayout->addWidget(lvEmployees, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(tvDepartments);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    clientLayout()->addWidget(splitter);

    // Hires into the selected unit; the list is refilled only when the employee window closed with
    // "确定".
    addToolAction("actnAddEmployee", u"新雇员(&E)"_s, u"新雇员"_s, u"list-add-user"_s, [this] {
        if (m_tree.selectedNode() && NewEmployee(m_data, m_tree.selectedKey()))
            FillEmployeeList();
    });
    addToolAction("actnAddDept", u"新部门(&D)"_s, u"新部门"_s, u"folder-new"_s, [this] { m_tree.addDepartment(); });
    addToolAction("actnAddOffice", u"新办事处(&O)"_s, u"新办事处"_s, u"view-institution"_s,
                  [this] { m_tree.addOffice(); });
    addSeparator();
    addToolAction("actnProperties", u"资料(&D)"_s, u"资料"_s, u"document-properties"_s, [this] { properties(); });
    addToolAction("actnDataDelete", u"删除(&D)..."_s, u"删除"_s, u"edit-delete"_s, [this] { remove(); });
    addSeparator();
    addToolAction("actnRefresh", u"刷新(&R)"_s, u"刷新"_s, u"view-refresh"_s, [this] { refresh(); });
    addSeparator();
    auto *styles = new QActionGroup(this);
    const struct
    {
        const char *name;
        QString caption, hint, icon;
    } styleActions[] = {
        {"actnViewIcon", u"大图标(&I)"_s, u"大图标"_s, u"view-list-icons"_s},
        {"actnViewSmallIcon", u"小图标(&S)"_s, u"小图标"_s, u"view-list-details"_s},
        {"actnViewList", u"列表(&L)"_s, u"列表"_s, u"view-list-text"_s},
        {"actnViewReport", u"详细资料(&R)"_s, u"详细资料"_s, u"view-file-columns"_s},
    };
    // tag runs 1 to 4 and picks styleActions[tag - 1]; the view style is tag - 1, so tag 1 (大图标)
    // is style 0 and starts checked.
    for (int tag = 1; tag <= 4; ++tag) {
        const auto &style = styleActions[tag - 1];
        QAction *action = addToolAction(style.name, style.caption, style.hint, style.icon, [this, tag] {
            lvEmployees->setViewStyle(EmployeeListView::ViewStyle(tag - 1));
        });
        action->setData(tag);
        action->setCheckable(true);
        action->setChecked(tag == 1);
        // The action group makes the four style buttons exclusive.
        styles->addAction(action);
    }
    addSeparator();
    addToolAction("actnDataFilter", u"筛选(&F)..."_s, u"筛选"_s, u"view-filter"_s, [this] { filter(); });

    // The filter builds only the condition: on the fields the statement names.
    m_filter->setOnlyBuildFilter(true);
    m_filter->setDataSource(&book.adsEmpProperties);
    m_filter->setSelectedFields(u"Name; Age; Position; JoinDate; Active"_s);
    m_filter->setConditions({u"0;4;0;是"_s});
    // The starting condition is taken here, so the first fill of the list already applies it.
    m_employeeFilter = m_filter->FilterText();

    // The tree and every item view inside the list view report focus to eventFilter, which records
    // the pane that the actions work on.
    tvDepartments->installEventFilter(this);
    lvEmployees->currentView()->installEventFilter(this);
    for (QWidget *view : lvEmployees->findChildren<QAbstractItemView *>())
        view->installEventFilter(this);
    // A selection signal has no caller to throw to, so errors from the refill are shown here.
    connect(tvDepartments, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            nodeSelected();
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
        }
    });
    connect(lvEmployees, &EmployeeListView::selectionChanged, this, &TPersonnelExplorerForm::updateActions);
    // Activating an item first marks the list as focused, so properties opens that employee rather
    // than the tree node.
    connect(lvEmployees, &EmployeeListView::activated, action(u"actnProperties"_s), [this] {
        m_focused = lvEmployees;
        updateActions();
        action(u"actnProperties"_s)->trigger();
    });

    m_tree.build();
    updateActions();
}

TPersonnelExplorerForm::~TPersonnelExplorerForm()
{
    // The filter dialog lets go of the employee row source while it still stands.
    delete m_filter;
    m_filter = nullptr;
}

bool TPersonnelExplorerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Any watched widget other than the tree counts as the list.
        m_focused = watched == tvDepartments ? static_cast<QWidget *>(tvDepartments) : lvEmployees;
        updateActions();
    }
    return TPersonnelChildForm::eventFilter(watched, event);
}

bool TPersonnelExplorerForm::listFocused() const
{
    return m_focused == lvEmployees;
}

void TPersonnelExplorerForm::updateActions()
{
    const bool node = m_tree.selectedNode() != nullptr;
    for (const char *name : {"actnAddEmployee", "actnAddDept", "actnAddOffice"})
        action(QString::fromLatin1(name))->setEnabled(node);
    // Only the three add actions and properties are toggled here; the other actions are not
    // touched by this method.
    const bool treeChoice = m_focused == tvDepartments && node;
    const bool listChoice = listFocused() && lvEmployees->selectedRow() >= 0;
    action(u"actnProperties"_s)->setEnabled(treeChoice || listChoice);
}

// Completed years: one less while this year's birthday is still to come.
QString TPersonnelExplorerForm::employeeStatement(const QString &filter)
{
    // The inner select names the computed columns, so the filter text can test Age, Position and
    // Active. Example: a year difference of 34 with the birthday's month and day still ahead gives
    // 34 - 1 = 33.
    QString sql = u"SELECT EmployeeID, Name, SexID, Position, Age, JoinDate FROM ("
                  "SELECT E.EmployeeID, E.Name, E.SexID, P.Description AS Position, "
                  "CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) - CAST(strftime('%Y', E.BirthDate) AS INTEGER) "
                  "- (strftime('%m-%d', 'now', 'localtime') < strftime('%m-%d', E.BirthDate)) AS Age, "
                  "E.JoinDate, E.Active, E.DepartmentID "
                  "FROM EmployeesView AS E LEFT JOIN SPositions AS P ON E.PositionID = P.PositionID) "
                  "WHERE DepartmentID = ?"_s;
    // The condition is joined in as text, and the brackets keep an OR inside it from escaping the
    // DepartmentID test.
    if (!filter.isEmpty())
        sql += u" AND ("_s + filter + u')';
    return sql;
}

void TPersonnelExplorerForm::FillEmployeeList()
{
    // Signals are blocked so that clearing and refilling do not fire selectionChanged row by row;
    // updateActions is called by hand at the end instead.
    const QSignalBlocker blocker(lvEmployees);
    lvEmployees->setUpdatesEnabled(false);
    lvEmployees->clear();
    const QTreeWidgetItem *node = m_tree.selectedNode();
    try {
        if (node) {
            QSqlQuery query = execSql(m_data.connection(), employeeStatement(m_employeeFilter),
                                      {departmentKey(node).toString()});
            while (query.next()) {
                const Guid key = Organization::guidOf(query.value(0));
                // The third argument is 2 for SexID 2 and 1 for any other value; the details are
                // age, position and the first ten characters of the join date.
                lvEmployees->addEmployee(key, query.value(1).toString(), query.value(2).toInt() == 2 ? 2 : 1,
                                         {query.value(4).toString(), query.value(3).toString(),
                                          query.value(5).toString().left(10)});
            }
            // When no node is selected, the label keeps the last unit's name.
            lblDepartment->setText(node->text(0));
        }
    } catch (...) {
        lvEmployees->setUpdatesEnabled(true);
        updateActions();
        throw;
    }
    lvEmployees->setUpdatesEnabled(true);
    updateActions();
}

void TPersonnelExplorerForm::UpdateStatusBar()
{
    setStatusPanelText(3, u"共有员工 %1 人"_s.arg(lvEmployees->count()));
}

void TPersonnelExplorerForm::nodeSelected()
{
    updateActions();
    // With no node selected, the list keeps its old rows.
    if (!m_tree.selectedNode())
        return;
    FillEmployeeList();
    UpdateStatusBar();
}

void TPersonnelExplorerForm::properties()
{
    if (listFocused()) {
        if (lvEmployees->selectedRow() >= 0 && EditEmployee(m_data, lvEmployees->selectedKey()))
            FillEmployeeList();
        return;
    }
    m_tree.editSelected();
}

void TPersonnelExplorerForm::remove()
{
    if (listFocused()) {
        const int row = lvEmployees->selectedRow();
        if (row < 0 || !Confirm(u"确实要删除 "_s + lvEmployees->caption(row) + u" 吗？"_s))
            return;
        try {
            // A refused or failed delete still refills the list before the error goes on, so the
            // list shows what the book holds.
            DeleteEmployee(m_data, lvEmployees->selectedKey());
        } catch (...) {
            FillEmployeeList();
            throw;
        }
        FillEmployeeList();
        UpdateStatusBar();
    } else if (m_focused == tvDepartments) {
        m_tree.deleteSelected();
    }
}

void TPersonnelExplorerForm::refresh()
{
    if (listFocused())
        FillEmployeeList();
    else
        m_tree.refresh();
    UpdateStatusBar();
}

void TPersonnelExplorerForm::filter()
{
    // A cancelled dialog keeps the old condition and the current list.
    if (!m_filter->Execute(this))
        return;
    m_employeeFilter = m_filter->FilterText();
    FillEmployeeList();
    UpdateStatusBar();
}
