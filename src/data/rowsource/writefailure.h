#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class RowSource;

enum class WriteOperation { Insert, Update, Delete };

// A write to the book that the engine refused, as an error translator sees it.
struct WriteFailure
{
    const RowSource &source;
    WriteOperation operation;
    // The key of the row as it was read (field name → canonical value); the
    // row's new values for an insert.
    QVariantMap keyValues;
    QString engineMessage;
    // The store row being inserted or updated (RowSource::storeValue reads
    // its values); -1 for a delete.
    int storeRow = -1;
};

// Returns the message to throw instead of the engine's, or an empty text to keep it.
using ErrorTranslator = std::function<QString(const WriteFailure &)>;
