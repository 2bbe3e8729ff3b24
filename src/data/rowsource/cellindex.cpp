/*
 * Builds and probes an open-addressing hash table of row numbers for one column of a ColumnStore.
 * build hashes each non-null cell with hashAt and keeps the first row of each distinct value. find
 * hashes a cell of a possibly different store the same way and probes linearly until it meets an
 * equal cell or an empty slot.
 */
#include "rowsource/cellindex.h"

#include "rowsource/columnstore.h"

void CellIndex::clear()
{
    m_store = nullptr;
    m_column = -1;
    m_slots.clear();
    m_mask = 0;
}

void CellIndex::build(const ColumnStore &store, int column, const std::vector<int> &rows)
{
    m_store = &store;
    m_column = column;
    // At most half full, so probe runs stay short.
    std::size_t size = 16;
    // For example, 20 rows: 16 < 40 gives 32, and 32 < 40 gives 64, with mask 63. The table always
    // has more slots than rows, so every probe reaches an empty slot.
    while (size < rows.size() * 2)
        size *= 2;
    m_slots.assign(size, -1);
    m_mask = size - 1;
    for (int row : rows) {
        if (store.isNull(column, row))
            continue;
        // Linear probing: the slot is the hash masked to the table size, wrapping to 0 past the
        // end.
        for (std::size_t slot = store.hashAt(column, row) & m_mask;; slot = (slot + 1) & m_mask) {
            if (m_slots[slot] < 0) {
                m_slots[slot] = row;
                break;
            }
            if (store.compare(column, m_slots[slot], row) == 0)
                break; // an earlier row holds this value
        }
    }
}

int CellIndex::find(const ColumnStore &other, int otherColumn, int otherRow) const
{
    if (!m_store || other.isNull(otherColumn, otherRow))
        return -1;
    // This loop ends because build left at least half the slots empty (-1).
    for (std::size_t slot = other.hashAt(otherColumn, otherRow) & m_mask;; slot = (slot + 1) & m_mask) {
        const int row = m_slots[slot];
        if (row < 0 || m_store->compareAcross(m_column, row, other, otherColumn, otherRow) == 0)
            return row;
    }
}
