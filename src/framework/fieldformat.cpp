/*
 * Tells how a field is exported and shown: six integer, money and float types count as numeric,
 * and grid alignment adds vertical centring.
 */
#include "fieldformat.h"

#include "rowsource/field.h"

bool isNumericField(const Field &field)
{
    switch (field.type()) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
    case FieldType::Money:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

Qt::Alignment fieldAlignment(const Field &field)
{
    return field.alignment() | Qt::AlignVCenter;
}
