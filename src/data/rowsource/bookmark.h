#pragma once

#include <QStringList>
#include <QVariantList>

// A remembered row of a row source. Within one reading of the rows it is the
// row itself, whatever the sort or filter; after a re-read it finds the row by
// its key values (or all its values when the row source knows no key).
struct Bookmark
{
    quint64 reading = 0;
    int row = -1;
    QStringList fields;
    QVariantList values;

    bool isValid() const { return row >= 0; }
};
