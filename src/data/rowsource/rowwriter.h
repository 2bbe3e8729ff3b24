#pragma once

#include "rowsource/writefailure.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class Field;
class RowSource;

// Writes the rows a row source posts to its update target (UpdateTarget) with
// bound parameters: an INSERT of the non-null writable columns, an UPDATE of
// the changed columns only, a DELETE; the row is found by the key fields with
// the values it was read with, and an UPDATE also by each changed column's
// value as read, so a row another program changed or deleted meanwhile is
// refused ("记录已被其他用户修改或删除，请刷新后重试。") instead of overwritten.
// A refused write goes through the row source's ErrorTranslator. Made for one
// write or one batch; holds no state of its own.
class RowWriter
{
public:
    explicit RowWriter(RowSource &source) : m_source(source) {}

    // Inserts store row `storeRow`; an auto-number key the book assigns is
    // read back into the row and the row added to `assignedKeys`.
    void insert(int storeRow, std::vector<int> *assignedKeys);
    // Writes the columns of `storeRow` that differ from `original` (the row's
    // cells as read).
    void update(int storeRow, const std::vector<QVariant> &original);
    // Deletes the row read as `original`.
    void remove(const std::vector<QVariant> &original);

    // Written: a data field of the result that the target has and that is not read-only.
    bool isWritable(const Field &field) const;

private:
    QVariantMap keyMap(const std::vector<QVariant> &cells, int storeRow) const;
    void whereKey(const std::vector<QVariant> &cells, QStringList *columns, QVariantList *values) const;
    template<typename Write>
    void translated(WriteOperation operation, const QVariantMap &keys, int storeRow, Write write);

    RowSource &m_source;
};
