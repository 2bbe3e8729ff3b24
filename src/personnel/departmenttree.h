#pragma once

#include "book/guid.h"

#include <QSqlDatabase>

class QTreeWidget;
class QTreeWidgetItem;

// The organisation tree in a tree view: the root is the given department;
// under every node first its departments, then its offices, each office with
// its own children. Each node carries its unit's key (departmentKey()) and an
// image index (0 root, 1 department, 2 office; see treeImage()).
enum DepartmentTreeRole { DepartmentKeyRole = Qt::UserRole, ImageIndexRole };

// Adds the root `root` and everything below it, from DepartmentsView. A unit
// whose parent is a department is not shown; a unit is shown once even when
// the tree's parent links form a loop. Nothing is added when `root` is not a unit.
void BuildDepartmentTree(QTreeWidget *tree, const QSqlDatabase &book, const Guid &root);
// Removes every node.
void ClearDepartmentTree(QTreeWidget *tree);
// Clear and build without intermediate painting; the new tree is collapsed, without selection.
void RebuildDepartmentTree(QTreeWidget *tree, const QSqlDatabase &book, const Guid &root);

Guid departmentKey(const QTreeWidgetItem *node);
int imageIndex(const QTreeWidgetItem *node);
// The first node, depth first, whose key is `key`; nullptr when there is none.
QTreeWidgetItem *findDepartmentNode(QTreeWidget *tree, const Guid &key);
