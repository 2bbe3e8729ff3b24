/*
 * Stores per-row codes in exactly one of three vectors, chosen by m_width. set widens before
 * writing a code that does not fit, and widen copies the codes to the wider vector and frees the
 * narrower one. Every other method acts only on the vector for the current width.
 */
#include "rowsource/columncodes.h"

#include <limits>

void ColumnCodes::clear()
{
    // Back to one byte per row with all storage released.
    m_width = 1;
    m_narrow = {};
    m_middle = {};
    m_wide = {};
}

void ColumnCodes::resize(std::size_t rows)
{
    switch (m_width) {
    case 1:
        m_narrow.resize(rows);
        break;
    case 2:
        m_middle.resize(rows);
        break;
    default:
        m_wide.resize(rows);
        break;
    }
}

void ColumnCodes::reserve(std::size_t rows)
{
    switch (m_width) {
    case 1:
        m_narrow.reserve(rows);
        break;
    case 2:
        m_middle.reserve(rows);
        break;
    default:
        m_wide.reserve(rows);
        break;
    }
}

void ColumnCodes::set(std::size_t row, quint32 code)
{
    // For example, at width 1, code 300 widens to 2 bytes, while code 70000 goes straight to 4
    // bytes, copying the rows only once.
    if (m_width == 1 && code > std::numeric_limits<quint8>::max())
        widen(code > std::numeric_limits<quint16>::max() ? 4 : 2);
    else if (m_width == 2 && code > std::numeric_limits<quint16>::max())
        widen(4);
    switch (m_width) {
    case 1:
        m_narrow[row] = quint8(code);
        break;
    case 2:
        m_middle[row] = quint16(code);
        break;
    default:
        m_wide[row] = code;
        break;
    }
}

void ColumnCodes::widen(int width)
{
    // The old capacity carries over, so room reserved for a coming load is not lost by widening.
    const std::size_t room = m_width == 1 ? m_narrow.capacity() : m_middle.capacity();
    if (width == 2) {
        m_middle.reserve(room);
        // Each code is zero-extended into the wider type, and the row count stays the same.
        m_middle.assign(m_narrow.begin(), m_narrow.end());
    } else {
        m_wide.reserve(room);
        if (m_width == 1)
            m_wide.assign(m_narrow.begin(), m_narrow.end());
        else
            m_wide.assign(m_middle.begin(), m_middle.end());
        // Width 4 is reached from 1 or 2, so both narrower vectors are released.
        m_middle = {};
    }
    m_narrow = {};
    m_width = width;
}
