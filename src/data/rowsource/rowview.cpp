/*
 * Keeps the shown order of store rows in step with a reverse index: each method that changes
 * m_shown renumbers m_position from the first position it touched, so position() stays a
 * constant-time lookup.
 */
#include "rowsource/rowview.h"

#include <algorithm>

void RowView::clear()
{
    m_alive.clear();
    m_natural.clear();
    m_shown.clear();
    m_position.clear();
}

void RowView::appendRead(int count)
{
    const int first = int(m_alive.size());
    m_alive.resize(first + count, 1);
    m_position.resize(first + count);
    // No exact reserve here: chunks arrive one after another, and growing to
    // the exact size each time would copy the whole list once per chunk.
    for (int row = first; row < first + count; ++row) {
        m_natural.push_back(row);
        m_position[row] = int(m_shown.size());
        m_shown.push_back(row);
    }
}

std::vector<int> RowView::aliveRows() const
{
    std::vector<int> rows;
    rows.reserve(m_natural.size());
    for (int row : m_natural)
        if (m_alive[row])
            rows.push_back(row);
    return rows;
}

void RowView::insertNew(int position, int storeRow)
{
    if (storeRow >= int(m_alive.size())) {
        m_alive.resize(storeRow + 1, 0);
        m_position.resize(storeRow + 1, -1);
    }
    m_alive[storeRow] = 1;
    // The new row goes before the store row shown at `position` in natural order, or last when
    // position equals size; with shown [2,0], inserting at 1 puts it before 0.
    const int before = position < int(m_shown.size()) ? m_shown[position] : -1;
    const auto at = before >= 0 ? std::find(m_natural.begin(), m_natural.end(), before) : m_natural.end();
    m_natural.insert(at, storeRow);
    m_shown.insert(m_shown.begin() + position, storeRow);
    renumberFrom(position);
}

void RowView::removeShown(int position)
{
    // Cleared first, since renumberFrom only rewrites rows still shown and the removed row would
    // keep a stale position.
    m_position[m_shown[position]] = -1;
    m_shown.erase(m_shown.begin() + position);
    renumberFrom(position);
}

void RowView::setShown(std::vector<int> rows)
{
    m_shown = std::move(rows);
    // Rows left out of the new order would otherwise keep stale positions.
    std::fill(m_position.begin(), m_position.end(), -1);
    renumberFrom(0);
}

void RowView::renumberFrom(int position)
{
    for (int i = position; i < int(m_shown.size()); ++i)
        m_position[m_shown[i]] = i;
}
