#pragma once

#include "rowsource/callbacklist.h"
#include "rowsource/rowsourcestate.h"

class RowSource;

// The events a row source raises for the rules hung on it (the data module's
// new-record and save rules, details following their master). Callbacks may
// throw: the exception goes to the caller of the operation that raised the event.
struct RowSourceEvents
{
    // A row was appended or inserted, before anyone sees it: fill its defaults.
    // Throwing removes the new row again.
    CallbackList<RowSource &> newRecord;
    // After newRecord and afterScroll of a new row: a rule that must survive the
    // re-read its own afterScroll rules cause (appending a detail row for a new
    // master row) belongs here.
    CallbackList<RowSource &> afterInsert;
    // Before a row is written (or logged in batch mode); throwing refuses the
    // save and leaves the row in edit or insert.
    CallbackList<RowSource &> beforePost;
    CallbackList<RowSource &> afterPost;
    // Before the current row is deleted; throwing keeps it.
    CallbackList<RowSource &> beforeDelete;
    CallbackList<RowSource &> afterDelete;
    // The current row changed to another row, including the first row on open,
    // a new row, and the row a deletion moves to. Not raised when a move ends
    // on the same row.
    CallbackList<RowSource &> afterScroll;
    CallbackList<RowSource &, RowSourceState> stateChanged;
    // Before a closed row source reads its rows (to open what its lookups need);
    // throwing leaves it closed.
    CallbackList<RowSource &> beforeOpen;
    CallbackList<RowSource &> afterOpen;
    // A row source opened to read in chunks has read its last row, or a
    // re-read (rereadInChunks) has shown its new rows.
    CallbackList<RowSource &> readFinished;
    // The count and total asked of the book while reading (bookTotals) arrived.
    CallbackList<RowSource &> totalsArrived;
    CallbackList<RowSource &> beforeClose;
    CallbackList<RowSource &> afterClose;
};
