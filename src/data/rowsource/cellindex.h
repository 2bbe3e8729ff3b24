#pragma once

#include <cstddef>
#include <vector>

class ColumnStore;

// Finds the row of a store whose cell in one column equals a given cell,
// hashing the stored cell itself (the integer, the GUID's bits, the UTF-16
// run of a text) so that a lookup makes no QVariant or QString. Open
// addressing over row numbers; null cells are not indexed.
class CellIndex
{
public:
    void clear();
    bool isBuilt() const { return m_store != nullptr; }
    // Indexes `column` of `store` over `rows`; when cells repeat, the earliest
    // of `rows` wins. The store must not change while the index is used.
    void build(const ColumnStore &store, int column, const std::vector<int> &rows);
    // The row whose cell equals cell (`otherColumn`, `otherRow`) of `other`,
    // a column held the same way; -1 when none does or that cell is null.
    int find(const ColumnStore &other, int otherColumn, int otherRow) const;

private:
    const ColumnStore *m_store = nullptr;
    int m_column = -1;
    std::vector<int> m_slots;
    std::size_t m_mask = 0;
};
