#pragma once

#include "book/guid.h"

class QTreeWidget;
class QTreeWidgetItem;
class TZavoraData;

// The organisation tree of a window (the tree window and the personnel
// window) with the work of its actions: new department or office under the
// selected node, its property window, delete and refresh. Each returns true
// when the tree changed; errors are thrown for the action to show.
class OrganizationTree
{
public:
    OrganizationTree(QTreeWidget *tree, TZavoraData &data);

    QTreeWidget *tree() const { return m_tree; }
    // The selected node's unit; a null Guid when nothing is selected.
    Guid selectedKey() const;
    QTreeWidgetItem *selectedNode() const;

    // Builds the tree under the login department.
    void build();
    // Clears and builds again: collapsed, nothing selected.
    void rebuild();
    // Rebuilds and selects the node that was selected, when it is still there.
    void refresh();

    bool addDepartment();
    bool addOffice();
    bool editSelected();
    // Asks "确实要删除 <name> 吗？" and deletes the unit (refused while anything belongs to it).
    bool deleteSelected();

private:
    QTreeWidget *m_tree;
    TZavoraData &m_data;
};
