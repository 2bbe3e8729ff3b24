#pragma once

#include "rowsource/rowsourcestate.h"

class RowSource;

// An observer of a row source: grids, data-aware controls and windows derive
// from it. Rows are numbered in the row source's current order (after sort and
// record filter), from 0; ranges are inclusive. Every change is told once, as
// one reset or one range, never cell by cell. While the row source's controls
// are disabled links are told nothing; enabling them sends one reset.
class RowSourceLink
{
public:
    RowSourceLink() = default;
    RowSourceLink(const RowSourceLink &) = delete;
    RowSourceLink &operator=(const RowSourceLink &) = delete;
    // Detaches from the row source.
    virtual ~RowSourceLink();

    RowSource *rowSource() const { return m_source; }
    // Attaches to `source` (null detaches), leaving any previous row source.
    void setRowSource(RowSource *source);

    // The row source opened or closed.
    virtual void activeChanged(bool) {}
    // Fields changed: visibility, order, labels or widths.
    virtual void layoutChanged() {}
    // The rows as a whole are about to change / have changed (open, re-read,
    // sort, record filter, discarded batch, controls enabled again).
    virtual void aboutToReset() {}
    virtual void reset() {}
    virtual void rowsAboutToBeInserted(int, int) {}
    virtual void rowsInserted(int, int) {}
    virtual void rowsAboutToBeRemoved(int, int) {}
    virtual void rowsRemoved(int, int) {}
    // Values in rows first..last changed.
    virtual void rowsChanged(int, int) {}
    // The current row is now `row` (-1 when there is none).
    virtual void currentChanged(int) {}
    virtual void stateChanged(RowSourceState) {}
    // The row source is being destroyed; the link is already detached.
    virtual void rowSourceDestroyed() {}

private:
    friend class RowSource;
    RowSource *m_source = nullptr;
};
