#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The catalogue of the custom report library, kept in the book's tables
// rbFolder and rbItem, read as the tree the reports menu shows.
struct ReportCatalogueFolder
{
    struct Item
    {
        int id;
        QString name;
    };
    qint64 id = 0;
    QString name;
    // The folder's reports in stored order, then its subfolders by FolderID.
    QList<Item> items;
    QList<ReportCatalogueFolder> folders;
};

namespace ReportCatalogue {

// The root folder (the lowest FolderID; 0 when there is none) with everything
// below it, depth first. Every folder appears once, so a catalogue whose
// parents form a loop still ends. Throws DatabaseError.
ReportCatalogueFolder read(const QSqlDatabase &book);

} // namespace ReportCatalogue
