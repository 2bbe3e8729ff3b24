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
    // The fields are about to change / have changed: visibility, order,
    // labels, widths or formats. The rows stay as they are.
    virtual void fieldsAboutToChange() {}
    virtual void fieldsChanged() {}
    // The rows as a whole are about to change / have changed (open, re-read,
    // discarded batch, controls enabled again).
    virtual void aboutToReset() {}
    virtual void reset() {}
    // The order of the rows is about to change / has changed (sort, record
    // filter): the same store rows, some perhaps filtered out or back in.
    // Between the two calls positions still name the old order; after
    // orderChanged() RowSource::positionOfStoreRow() maps a store row
    // (RowSource::storeRow() of an old position, taken in orderAboutToChange)
    // to its new position, -1 when it is no longer shown. A link that does
    // not care about positions is told a reset.
    virtual void orderAboutToChange() { aboutToReset(); }
    virtual void orderChanged() { reset(); }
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
