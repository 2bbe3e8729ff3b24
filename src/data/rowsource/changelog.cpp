/*
 * Keeps one entry per row in a flat vector, folding later changes of a row into its first entry.
 * Insert then delete cancels out, update then delete becomes a delete that keeps the update's
 * original values, and repeated updates keep the first originals.
 */
#include "rowsource/changelog.h"

#include <algorithm>

// A linear search, so each record call costs one pass over the pending entries.
ChangeLog::Entry *ChangeLog::find(int row)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [row](const Entry &entry) { return entry.row == row; });
    return it == m_entries.end() ? nullptr : &*it;
}

void ChangeLog::recordInsert(int row)
{
    // A second insert of the same row is ignored.
    if (!find(row))
        m_entries.push_back({row, Kind::Insert, {}});
}

void ChangeLog::recordUpdate(int row, std::vector<QVariant> original)
{
    if (!find(row))
        m_entries.push_back({row, Kind::Update, std::move(original)});
}

bool ChangeLog::recordDelete(int row, std::vector<QVariant> current)
{
    if (Entry *entry = find(row)) {
        // Insert followed by delete removes the entry, since the book never held the row.
        if (entry->kind == Kind::Insert) {
            std::erase_if(m_entries, [row](const Entry &e) { return e.row == row; });
            return true;
        }
        // The original values saved by an earlier update stay, because they match the row as the
        // book holds it; `current` is dropped.
        entry->kind = Kind::Delete;
        return false;
    }
    m_entries.push_back({row, Kind::Delete, std::move(current)});
    return false;
}
