#pragma once

#include "rowsource/rowsourcelink.h"

#include <functional>

// Calls `changed` whenever the rows, the current row or the state of a row
// source change: for windows that enable their buttons from a detail list.
class RowSourceWatch : public RowSourceLink
{
public:
    RowSourceWatch(RowSource *source, std::function<void()> changed)
        : m_changed(std::move(changed))
    {
        setRowSource(source);
    }

    void activeChanged(bool) override { m_changed(); }
    void reset() override { m_changed(); }
    void rowsInserted(int, int) override { m_changed(); }
    void rowsRemoved(int, int) override { m_changed(); }
    void currentChanged(int) override { m_changed(); }
    void stateChanged(RowSourceState) override { m_changed(); }

private:
    std::function<void()> m_changed;
};
