#pragma once

#include "rowsource/rowsource.h"

// A row source that lives in memory only: its fields are declared by code,
// it opens empty, and rows are appended by code. Posts and deletes change the
// memory alone (used for lookup lists such as the procreation list).
class MemoryRowSource : public RowSource
{
    Q_OBJECT
public:
    using RowSource::RowSource;

    // Replaces the fields with data fields named and typed like those of
    // `source` (sizes and labels too). Closes the row source first.
    void defineFieldsLike(const RowSource &source);

protected:
    void fetchRows(int firstRows) override;
    bool writesToBook() const override { return false; }
};
