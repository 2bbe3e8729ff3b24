/*
 * Holds a tree widget with the data module and runs each tree action through the unit windows or
 * the unit delete. After any change, it rebuilds the whole tree under the login department. The
 * selection is read from the widget on every call, never kept here.
 */
#include "organizationtree.h"

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "departmentpropertiesform.h"
#include "departmenttree.h"
#include "formhelpers.h"
#include "organization.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;

OrganizationTree::OrganizationTree(QTreeWidget *tree, TZavoraData &data)
    : m_tree(tree)
    , m_data(data)
{
}

QTreeWidgetItem *OrganizationTree::selectedNode() const
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

Guid OrganizationTree::selectedKey() const
{
    const QTreeWidgetItem *node = selectedNode();
    return node ? departmentKey(node) : Guid();
}

void OrganizationTree::build()
{
    BuildDepartmentTree(m_tree, m_data.connection(), m_data.guarder().DepartmentID);
}

void OrganizationTree::rebuild()
{
    RebuildDepartmentTree(m_tree, m_data.connection(), m_data.guarder().DepartmentID);
}

void OrganizationTree::refresh()
{
    // The key is taken before rebuild, which clears the selection, and is then looked up again in
    // the new tree.
    const Guid key = selectedKey();
    rebuild();
    if (key.toUuid().isNull())
        return;
    if (QTreeWidgetItem *node = findDepartmentNode(m_tree, key)) {
        m_tree->setCurrentItem(node);
        node->setSelected(true);
    }
}

bool OrganizationTree::addDepartment()
{
    // Without a selected node nothing opens; a cancelled window leaves the tree untouched and
    // returns false.
    if (!selectedNode() || !NewDepartment(m_data, selectedKey()))
        return false;
    rebuild();
    return true;
}

bool OrganizationTree::addOffice()
{
    if (!selectedNode() || !NewOffice(m_data, selectedKey()))
        return false;
    rebuild();
    return true;
}

bool OrganizationTree::editSelected()
{
    if (!selectedNode() || !EditOrganization(m_data, selectedKey()))
        return false;
    rebuild();
    return true;
}

bool OrganizationTree::deleteSelected()
{
    const QTreeWidgetItem *node = selectedNode();
    if (!node || !Confirm(u"确实要删除 "_s + node->text(0) + u" 吗？"_s))
        return false;
    // A refused delete throws here, before the rebuild, so the tree keeps its state.
    Organization::deleteUnit(m_data, departmentKey(node));
    rebuild();
    return true;
}
