/*
 * Implements an in-memory row source on top of RowSource. Opening adds columns for the declared
 * fields and fetches no rows. defineFieldsLike() copies the data fields of another source.
 */
#include "rowsource/memoryrowsource.h"

void MemoryRowSource::defineFieldsLike(const RowSource &source)
{
    close();
    while (fields().count() > 0)
        fields().remove(&fields().at(0));
    for (const auto &f : source.fields()) {
        if (f->kind() != FieldKind::Data)
            continue;
        // Auto-number becomes plain integer. Lookup and calculated fields are skipped.
        addField(f->name(), f->type() == FieldType::AutoNumber ? FieldType::Integer : f->type())
            .setSize(f->size())
            .setDisplayLabel(f->displayLabel())
            .setDisplayWidth(f->displayWidth())
            .setVisible(f->isVisible());
    }
}

void MemoryRowSource::fetchRows(int)
{
    addColumnsForDeclaredFields();
}
