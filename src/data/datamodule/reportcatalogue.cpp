/*
 * Reads the report folder tree from rbFolder and rbItem, starting at the lowest FolderID. fill()
 * records each folder's id in a shared visited list before it descends, so a folder reached a
 * second time is left out.
 */
#include "datamodule/reportcatalogue.h"

#include "book/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

void fill(const QSqlDatabase &book, ReportCatalogueFolder &folder, QList<qint64> &visited)
{
    visited.append(folder.id);
    QSqlQuery items = execSql(book, QStringLiteral("SELECT ItemID, ItemName FROM rbItem WHERE FolderID = ? ORDER BY rowid"),
                              {folder.id});
    while (items.next())
        folder.items.append({items.value(0).toInt(), items.value(1).toString()});
    // Each query is finished before the next one is run and before recursing, so no result set
    // stays open while subfolders are read.
    items.finish();

    QSqlQuery folders = execSql(
        book, QStringLiteral("SELECT FolderID, FolderName FROM rbFolder WHERE ParentID = ? ORDER BY FolderID"),
        {folder.id});
    QList<ReportCatalogueFolder> children;
    while (folders.next()) {
        ReportCatalogueFolder child;
        child.id = folders.value(0).toLongLong();
        child.name = folders.value(1).toString();
        children.append(child);
    }
    folders.finish();
    // All children are read first, then filled one by one; a child already visited is dropped from
    // the tree rather than added empty.
    for (ReportCatalogueFolder &child : children) {
        if (visited.contains(child.id))
            continue;
        fill(book, child, visited);
        folder.folders.append(std::move(child));
    }
}

} // namespace

namespace ReportCatalogue {

ReportCatalogueFolder read(const QSqlDatabase &book)
{
    ReportCatalogueFolder root;
    QSqlQuery first = execSql(book, QStringLiteral("SELECT MIN(FolderID) FROM rbFolder"));
    // An empty rbFolder gives a NULL minimum, read as 0, so the root gets id 0.
    root.id = first.next() ? first.value(0).toLongLong() : 0;
    first.finish();
    QList<qint64> visited;
    fill(book, root, visited);
    return root;
}

} // namespace ReportCatalogue
