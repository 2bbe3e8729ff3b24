#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The per-row codes of a column held by dictionary: one small unsigned
// integer per row, as narrow as the largest code so far needs (1, 2 or 4
// bytes). Setting a code that does not fit widens every row once.
class ColumnCodes
{
public:
    void clear();
    void resize(std::size_t rows);
    void reserve(std::size_t rows);

    quint32 at(std::size_t row) const
    {
        switch (m_width) {
        case 1:
            return m_narrow[row];
        case 2:
            return m_middle[row];
        default:
            return m_wide[row];
        }
    }
    void set(std::size_t row, quint32 code);

    // Rows the codes have room for at their width.
    std::size_t capacity() const
    {
        return m_width == 1 ? m_narrow.capacity()
                            : (m_width == 2 ? m_middle.capacity() : m_wide.capacity());
    }
    // Bytes per row now.
    int width() const { return m_width; }

private:
    void widen(int width);

    int m_width = 1;
    std::vector<quint8> m_narrow;
    std::vector<quint16> m_middle;
    std::vector<quint32> m_wide;
};
