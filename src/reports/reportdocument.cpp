/*
 * Lookups over one laid-out page. Both skip lines, frames and pictures, and return pointers into
 * the page's item list, which hold while that list is unchanged.
 */
#include "reportdocument.h"

QList<const DisplayItem *> DisplayPage::textsOf(BandKind band) const
{
    QList<const DisplayItem *> result;
    for (const DisplayItem &item : items)
        if (item.band == band && item.kind == DisplayItem::Kind::Text)
            result.append(&item);
    return result;
}

const DisplayItem *DisplayPage::findItem(const QString &name) const
{
    for (const DisplayItem &item : items)
        if (item.kind == DisplayItem::Kind::Text && item.name == name)
            return &item;
    return nullptr;
}
