#pragma once

#include <QVariant>

#include <vector>

// The pending changes of a row source in batch mode, one entry per store row
// in the order of its first change. Updated and deleted rows keep the values
// they had when read, which find the row in the book and undo a discard.
class ChangeLog
{
public:
    enum class Kind { Insert, Update, Delete };
    struct Entry
    {
        int row;
        Kind kind;
        std::vector<QVariant> original;
    };

    bool isEmpty() const { return m_entries.empty(); }
    int count() const { return int(m_entries.size()); }
    const std::vector<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    void recordInsert(int row);
    // Keeps the first original values; a row inserted in this batch stays an insert.
    void recordUpdate(int row, std::vector<QVariant> original);
    // Returns true when the row was inserted in this batch: its entry is dropped
    // and nothing needs deleting in the book.
    bool recordDelete(int row, std::vector<QVariant> current);

private:
    Entry *find(int row);
    std::vector<Entry> m_entries;
};
