#pragma once

#include <QUuid>
#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <vector>

// The distinct values of a column, each held once and numbered in the order
// they came (0, 1, …), found again by an open-addressing hash over their
// numbers. Values are never removed: an edit that replaces the last use of
// one leaves it behind, as the text buffer of a column keeps old texts.
template<typename T>
class ValueDictionary
{
public:
    void clear()
    {
        m_values = {};
        m_slots = {};
        m_mask = 0;
    }
    std::size_t size() const { return m_values.size(); }
    const T &operator[](quint32 code) const { return m_values[code]; }

    // The number of `value`, added when new.
    quint32 intern(const T &value)
    {
        if (m_values.size() * 2 >= m_slots.size())
            grow();
        for (std::size_t slot = hashOf(value) & m_mask;; slot = (slot + 1) & m_mask) {
            const quint32 held = m_slots[slot];
            if (held == 0) {
                m_values.push_back(value);
                m_slots[slot] = quint32(m_values.size());
                return quint32(m_values.size() - 1);
            }
            if (m_values[held - 1] == value)
                return held - 1;
        }
    }

private:
    static std::size_t mix(quint64 bits)
    {
        // The finaliser of SplitMix64: every input bit reaches the low bits
        // the table is indexed by (money and dates share their low bits).
        bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
        bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
        return std::size_t(bits ^ (bits >> 31));
    }
    static std::size_t hashOf(qint64 value) { return mix(quint64(value)); }
    static std::size_t hashOf(const QUuid &value)
    {
        quint64 halves[2];
        static_assert(sizeof halves == sizeof(QUuid));
        std::memcpy(halves, &value, sizeof halves);
        return mix(halves[0] ^ mix(halves[1]));
    }

    void grow()
    {
        const std::size_t size = m_slots.empty() ? 16 : m_slots.size() * 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            std::size_t slot = hashOf(m_values[i]) & m_mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = quint32(i + 1);
        }
    }

    std::vector<T> m_values;
    std::vector<quint32> m_slots; // a value's number + 1; 0 is empty
    std::size_t m_mask = 0;
};
