#pragma once

#include "rowsource/cellindex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <utility>
#include <vector>

class ColumnStore;
class Field;
class RowSource;

// Finds the row of a row source whose key fields hold given values, in
// constant time. A single data field as the key is hashed as it is stored
// (CellIndex); other keys by their joined key texts. Built over the alive
// rows of one state of the row source (`version`); when keys repeat, the
// first row in natural order wins.
class LookupIndex
{
public:
    // Indexes `source` by the fields `keyFieldNames` ("A;B") over `rows`.
    void build(const RowSource &source, const QString &keyFieldNames, const std::vector<int> &rows,
               quint64 version);
    quint64 version() const { return m_version; }
    const QList<Field *> &keys() const { return m_keys; }

    // The store row whose keys equal `values` (converted to the keys' types), or -1.
    int find(const QVariantList &values) const;
    // The store row whose single key equals cell (`column`, `row`) of `store`,
    // a column of the same kind; -1 when none does. Only when hashesCells().
    bool hashesCells() const { return m_cells.isBuilt(); }
    int findCell(const ColumnStore &store, int column, int row) const { return m_cells.find(store, column, row); }

    // The field `name` of `source`, resolved once per index.
    const Field &result(const RowSource &source, const QString &name);

private:
    quint64 m_version = 0;
    QList<Field *> m_keys;
    CellIndex m_cells;
    QHash<QString, int> m_rows;
    std::vector<std::pair<QString, const Field *>> m_results;
};
