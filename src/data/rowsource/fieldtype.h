#pragma once

#include <QString>

// The types a field can have. Float and Unknown are for values the engine
// computes in a statement (an expression column with no declared type).
enum class FieldType {
    Text,
    Memo,
    Integer,
    AutoNumber,
    Word,
    SmallInt,
    Money,
    Date,
    DateTime,
    Boolean,
    Guid,
    Binary,
    Float,
    Unknown
};

// How a column of a type is held in memory.
enum class StorageKind { Int64, Double, Text, Uuid, Bytes, Variant };

StorageKind storageKind(FieldType type);
bool isTextType(FieldType type);

// The type for a column declared in the book's schema with `declared`
// (for example "TEXT", "INTEGER", "MONEY", "GUID", "DATETIME", "YESNO").
// Unknown when the declaration says nothing (an expression column).
FieldType fieldTypeFromDeclaration(const QString &declared);
