/*
 * Reads every unit from DepartmentsView in one query and groups the units by parent into
 * department lists and office lists. It then grows a QTreeWidget downwards from the given root.
 * Each node stores its unit key as a string and its image index in item data roles. departmentKey,
 * imageIndex and findDepartmentNode read these roles back, and findDepartmentNode compares keys in
 * their string form.
 */
#include "departmenttree.h"

#include "book/sqlexec.h"
#include "treeimages.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>

namespace {

struct Unit
{
    Guid key;
    QString name;
};

// The children of each parent, departments before offices, in the order the
// engine returns them.
struct Units
{
    QHash<Guid, QList<Unit>> departments;
    QHash<Guid, QList<Unit>> offices;
};

// With a null parent the node goes at the top level of tree; otherwise tree is ignored and the
// node joins parent.
QTreeWidgetItem *addNode(QTreeWidgetItem *parent, QTreeWidget *tree, const Unit &unit, int image)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, unit.name);
    node->setIcon(0, treeImage(image));
    node->setData(0, DepartmentKeyRole, unit.key.toString());
    node->setData(0, ImageIndexRole, image);
    return node;
}

// Only offices recurse, so departments end up as leaves and units filed under a department's key
// are never reached. Every unit is added to shown before its node is made, so a unit met a second
// time through a parent loop is skipped and the recursion ends.
void addChildren(QTreeWidgetItem *node, const Units &units, QSet<Guid> &shown)
{
    const Guid key = departmentKey(node);
    for (const Unit &department : units.departments.value(key))
        if (!shown.contains(department.key)) {
            shown.insert(department.key);
            addNode(node, nullptr, department, 1);
        }
    for (const Unit &office : units.offices.value(key))
        if (!shown.contains(office.key)) {
            shown.insert(office.key);
            addChildren(addNode(node, nullptr, office, 2), units, shown);
        }
}

} // namespace

void BuildDepartmentTree(QTreeWidget *tree, const QSqlDatabase &book, const Guid &root)
{
    QSqlQuery query = execSql(
        book, QStringLiteral("SELECT DepartmentID, Name, OfficeID, Type FROM DepartmentsView ORDER BY OfficeID, Type"));
    Units units;
    std::optional<Unit> rootUnit;
    while (query.next()) {
        // Rows whose key does not parse are dropped entirely.
        const std::optional<Guid> key = Guid::fromString(query.value(0).toString());
        if (!key)
            continue;
        const Unit unit{*key, query.value(1).toString()};
        // The first row carrying the root key becomes the root, and its name is used for it.
        if (*key == root && !rootUnit)
            rootUnit = unit;
        // A missing or unparseable OfficeID files the unit under the null Guid, so it shows only
        // when the root itself is the null key.
        const Guid parent = Guid::fromString(query.value(2).toString()).value_or(Guid());
        const QString type = query.value(3).toString();
        // The type is judged by its first letter: 'D' goes to departments, 'O' to offices, and any
        // other type is left out of the tree.
        if (type.startsWith(QLatin1Char('D')))
            units.departments[parent].append(unit);
        else if (type.startsWith(QLatin1Char('O')))
            units.offices[parent].append(unit);
    }
    query.finish();
    // With no row for root the tree stays empty; the query has already been finished.
    if (!rootUnit)
        return;
    // The root starts in shown, so a unit that names a descendant of the root as its parent cannot
    // bring the root back in.
    QSet<Guid> shown{root};
    addChildren(addNode(nullptr, tree, *rootUnit, 0), units, shown);
}

void ClearDepartmentTree(QTreeWidget *tree)
{
    tree->clear();
}

void RebuildDepartmentTree(QTreeWidget *tree, const QSqlDatabase &book, const Guid &root)
{
    tree->setUpdatesEnabled(false);
    ClearDepartmentTree(tree);
    BuildDepartmentTree(tree, book, root);
    // Collapsed and with no current item, whatever was open or selected before the rebuild.
    tree->collapseAll();
    tree->setCurrentItem(nullptr);
    tree->setUpdatesEnabled(true);
}

Guid departmentKey(const QTreeWidgetItem *node)
{
    return Guid::fromString(node->data(0, DepartmentKeyRole).toString()).value_or(Guid());
}

int imageIndex(const QTreeWidgetItem *node)
{
    return node->data(0, ImageIndexRole).toInt();
}

QTreeWidgetItem *findDepartmentNode(QTreeWidget *tree, const Guid &key)
{
    const QString text = key.toString();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, DepartmentKeyRole).toString() == text)
            return *it;
    return nullptr;
}
