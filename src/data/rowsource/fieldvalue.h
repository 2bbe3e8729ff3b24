#pragma once

#include "rowsource/fieldtype.h"

#include <QVariant>

// Conversions of cell values. Every field type has one canonical QVariant form:
// QString (text, memo), int (integer, auto-number, word, smallint), Money,
// QDate, QDateTime, bool, Guid, QByteArray, double; a null cell is an invalid
// QVariant.
namespace FieldValue {

// Converts a value given by code (a QString, a number, a QDate, a Guid, …)
// to the canonical form of `type`. Throws ZavoraError naming `fieldName` (a
// caption, where the user typed the value) when it cannot be read as one.
QVariant fromInput(FieldType type, const QVariant &value, const QString &fieldName);
// The value to bind for a canonical value: GUIDs and dates as their text
// forms, money as its ten-thousandths, yes/no as 0/1.
QVariant toSql(const QVariant &value);
// The text a grid or an export shows for a canonical value.
QString displayText(FieldType type, const QVariant &value);
// Text used to match keys across row sources (lookups, bookmarks).
QString keyText(const QVariant &value);

// Registers the value types with Qt's meta-type system once (conversions to text).
void registerTypes();

} // namespace FieldValue
