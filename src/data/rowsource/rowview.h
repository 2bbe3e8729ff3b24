#pragma once

#include <cstdint>
#include <vector>

// The order of a row source's rows. Store rows never move; this keeps which
// of them are alive (not deleted), their natural order (as read, new rows
// where they were added) and the rows shown: alive, passing the record
// filter, sorted. Positions number the shown rows from 0; a store row's
// position is found in constant time, so a grid can follow its rows across a
// new order (a layout change) instead of being reset.
class RowView
{
public:
    void clear();
    // `count` more store rows, read in this order, alive and shown at the end.
    // Only for rows read before any sort or filter was applied to them.
    void appendRead(int count);

    int size() const { return int(m_shown.size()); }
    bool empty() const { return m_shown.empty(); }
    int storeRow(int position) const { return m_shown[position]; }
    // -1 when the store row is not shown (deleted or filtered out).
    int position(int storeRow) const
    {
        return storeRow >= 0 && storeRow < int(m_position.size()) ? m_position[storeRow] : -1;
    }
    const std::vector<int> &shown() const { return m_shown; }
    int storeRowCount() const { return int(m_alive.size()); }

    bool isAlive(int storeRow) const { return m_alive[storeRow] != 0; }
    void setAlive(int storeRow, bool alive) { m_alive[storeRow] = alive ? 1 : 0; }
    // The alive store rows in natural order.
    std::vector<int> aliveRows() const;

    // A new store row (the store's next one) shown at `position`; in the
    // natural order it goes before the row shown there, or last.
    void insertNew(int position, int storeRow);
    // Takes the row at `position` out of the shown rows (it stays alive or not
    // as the caller says).
    void removeShown(int position);
    // Shows `rows` (alive store rows, in their new order).
    void setShown(std::vector<int> rows);

private:
    void renumberFrom(int position);

    std::vector<std::uint8_t> m_alive;
    std::vector<int> m_natural;
    std::vector<int> m_shown;
    // Store row → position in m_shown, -1 when not shown.
    std::vector<int> m_position;
};
