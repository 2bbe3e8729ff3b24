#pragma once

#include "rowsource/field.h"
#include "rowsource/fieldtype.h"

#include <QList>
#include <QString>

class RowSource;
class TZavoraData;

// The list a lookup field reads: one of the data module's row sources.
using LookupList = RowSource &(*)(TZavoraData &);

// The data module's row sources described as data: what each reads, how it
// writes, and the fields grids, property windows and reports show (captions,
// hidden columns, widths, display lookups, calculated fields). The data module
// builds its row sources from this table; nothing else repeats it.

// How one field of a row source is declared.
struct FieldDefinition
{
    enum Flag { Hidden = 0x1, ReadOnly = 0x2, Required = 0x4 };

    QString name;
    QString label;
    // Grid width in characters (0: the text width, else 10).
    int width = 0;
    int flags = 0;
    // Unknown for a data field: it takes its column's type when the row source opens.
    FieldType type = FieldType::Unknown;
    DisplayFormat format = DisplayFormat::Plain;
    // A display lookup: `keyFields` of this row matched to `lookupKeyFields` of
    // the data module's row source `lookupSource`, showing its `lookupResult`.
    QString keyFields;
    LookupList lookupSource = nullptr;
    QString lookupKeyFields;
    QString lookupResult;
    // A calculated field when set.
    Field::Calculation calculation;

    bool isLookup() const { return lookupSource != nullptr; }
};

// How one row source of the data module reads and writes.
struct RowSourceDefinition
{
    QString name;
    // A table or view opened whole (ordered in SQL by `orderBy`) ...
    QString table;
    // ... or a statement (ordered after reading by `orderBy`); neither for scratch row sources.
    QString sql;
    QString orderBy;
    // For views: the fields that find a row ("A;B").
    QString keyFields;
    bool batch = false;
    // Declared in this order; columns not named here come after them, hidden.
    QList<FieldDefinition> fields;
};

namespace RowSourceDefinitions {

// Every row source of the data module, in declaration order. The memory list
// (rmdSProcreates) is among them with no source.
const QList<RowSourceDefinition> &all();

// The definition called `name` (with no regard to case); null when there is none.
const RowSourceDefinition *find(const QString &name);

} // namespace RowSourceDefinitions
