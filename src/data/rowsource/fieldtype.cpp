/*
 * Maps field types to how their values are held in memory and reads a schema column's declared
 * type text. fieldTypeFromDeclaration() tests keywords in a fixed order, so more specific words
 * are checked before the shorter words they contain.
 */
#include "rowsource/fieldtype.h"

StorageKind storageKind(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        // Money, dates, date-times and yes/no share the 64-bit integer storage with the
        // whole-number types.
        return StorageKind::Text;
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
    case FieldType::Money:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Boolean:
        return StorageKind::Int64;
    case FieldType::Guid:
        return StorageKind::Uuid;
    case FieldType::Binary:
        return StorageKind::Bytes;
    case FieldType::Float:
        return StorageKind::Double;
    case FieldType::Unknown:
        break;
    }
    // Only Unknown reaches here, and it gets the general storage.
    return StorageKind::Variant;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

FieldType fieldTypeFromDeclaration(const QString &declared)
{
    // Trimmed and upper-cased, so "  varchar(20)" is matched as "VARCHAR(20)".
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty())
        return FieldType::Unknown;
    const auto has = [&d](const char *word) { return d.contains(QLatin1String(word)); };
    // Matching is by substring, so "SMALLDATETIME" reaches DateTime and "BIGINT" reaches Integer
    // below.
    if (has("GUID") || has("UNIQUEIDENTIFIER"))
        return FieldType::Guid;
    if (has("MONEY") || has("CURRENCY"))
        return FieldType::Money;
    // Checked before "DATE", which "DATETIME" also contains.
    if (has("DATETIME") || has("TIMESTAMP"))
        return FieldType::DateTime;
    if (has("DATE"))
        return FieldType::Date;
    // "BIT" must be the whole declaration, so a longer word merely containing it is not taken as
    // yes/no.
    if (has("BOOL") || has("YESNO") || d == QLatin1String("BIT"))
        return FieldType::Boolean;
    if (has("MEMO") || has("CLOB"))
        return FieldType::Memo;
    if (has("BLOB") || has("BINARY"))
        return FieldType::Binary;
    // Before "INT", which "SMALLINT" contains.
    if (has("SMALLINT"))
        return FieldType::SmallInt;
    if (has("WORD"))
        return FieldType::Word;
    if (has("INT"))
        return FieldType::Integer;
    // "VARCHAR" and "NCHAR" land here. Anything matching no keyword stays Unknown.
    if (has("CHAR") || has("TEXT"))
        return FieldType::Text;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL"))
        return FieldType::Float;
    return FieldType::Unknown;
}
