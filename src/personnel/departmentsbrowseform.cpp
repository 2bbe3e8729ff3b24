/*
 * Builds the "部门/办事处" tree window: one single-selection tree view that an OrganizationTree fills
 * and acts on, with toolbar actions that hand each command to that tree. Selection changes refresh
 * which actions are enabled, and a double-click fires the properties action. The constructor
 * builds the tree, expands it and sets the first enabled state, in that order.
 */
#include "departmentsbrowseform.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TZvrDepartmentsBrowseForm::TZvrDepartmentsBrowseForm(TZavoraData &book, QWidget *parent)
    : TPersonnelChildForm(parent)
    , tvDepartments(new QTreeWidget(this))
    , m_tree(tvDepartments, book)
{
    setObjectName(u"ZvrDepartmentsBrowseForm"_s);
    setWindowTitle(u"部门/办事处"_s);
    tvDepartments->setObjectName(u"tvDepartments"_s);
    tvDepartments->setHeaderHidden(true);
    tvDepartments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDepartments->setSelectionMode(QAbstractItemView::SingleSelection);
    clientLayout()->addWidget(tvDepartments);

    addToolAction("actnAddDept", u"新部门(&D)"_s, u"新部门"_s, u"folder-new"_s, [this] { m_tree.addDepartment(); });
    addToolAction("actnAddOffice", u"新办事处(&O)"_s, u"新办事处"_s, u"view-institution"_s,
                  [this] { m_tree.addOffice(); });
    addSeparator();
    addToolAction("actnProperties", u"资料(&D)"_s, u"资料"_s, u"document-properties"_s,
                  [this] { m_tree.editSelected(); });
    addToolAction("actnDataDelete", u"删除(&D)..."_s, u"删除"_s, u"edit-delete"_s, [this] { m_tree.deleteSelected(); });
    addSeparator();
    addToolAction("actnRefresh", u"刷新(&R)"_s, u"刷新"_s, u"view-refresh"_s, [this] { m_tree.refresh(); });

    connect(tvDepartments, &QTreeWidget::itemSelectionChanged, this, &TZvrDepartmentsBrowseForm::updateActions);
    // A double-click goes through the properties action instead of calling editSelected directly,
    // so the toolbar button and the double-click share one path.
    connect(tvDepartments, &QTreeWidget::itemDoubleClicked, action(u"actnProperties"_s), &QAction::trigger);
    m_tree.build();
    tvDepartments->expandAll();
    updateActions();
}

void TZvrDepartmentsBrowseForm::updateActions()
{
    // Adding under a node and opening properties both need a selected node; only these three
    // actions are switched here, and delete and refresh keep whatever state they have.
    const bool selected = m_tree.selectedNode() != nullptr;
    for (const char *name : {"actnAddDept", "actnAddOffice", "actnProperties"})
        action(QString::fromLatin1(name))->setEnabled(selected);
}
