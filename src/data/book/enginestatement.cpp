/*
 * Turns one column of the current row into a QVariant chosen by its cell type; a NULL cell gives
 * an empty QVariant.
 */
#include "book/enginestatement.h"

QVariant EngineStatement::value(int column) const
{
    switch (cellType(column)) {
    case CellType::Integer:
        return int64(column);
    case CellType::Real:
        return real(column);
    case CellType::Text:
        return text(column);
    case CellType::Blob:
        return blob(column).toByteArray();
    case CellType::Null:
        break;
    }
    return {};
}
