/*
 * Turns a row source's row changes into insert, update and delete calls on its write target. Each
 * call builds its key values, then runs the write inside translated(), which refuses a target that
 * does not exist and rewrites database errors, first through the row source's translator and
 * otherwise with field captions. Updates send only changed columns and match the row by key plus
 * each changed column's read value; deletes match by key alone.
 */
#include "rowsource/rowwriter.h"

#include "book/errors.h"
#include "rowsource/fieldvalue.h"
#include "rowsource/rowsource.h"

bool RowWriter::isWritable(const Field &field) const
{
    // Only data fields bound to a store column, not read-only and present in the target table are
    // written or used to match rows.
    return field.kind() == FieldKind::Data && field.column() >= 0 && !field.isReadOnly()
        && m_source.m_target.hasColumn(field.name());
}

QVariantMap RowWriter::keyMap(const std::vector<QVariant> &cells, int storeRow) const
{
    QVariantMap keys;
    for (const Field *f : m_source.identityFields()) {
        // With no cells (inserts) or for fields not read as data, the value comes from the store
        // row instead of the read snapshot.
        if (!cells.empty() && f->kind() == FieldKind::Data && f->column() >= 0)
            keys.insert(f->name(), cells[f->column()]);
        else
            keys.insert(f->name(), m_source.storeValue(storeRow, *f));
    }
    return keys;
}

template<typename Write>
void RowWriter::translated(WriteOperation operation, const QVariantMap &keys, int storeRow, Write write)
{
    if (!m_source.m_target.exists())
        throw ZavoraError(QStringLiteral("%1: '%2' is not a table or view of the book and cannot be written")
                              .arg(m_source.m_name, m_source.updateTable()));
    try {
        write();
    } catch (const DatabaseError &error) {
        // A non-empty message from the translator replaces the error; an empty one falls through
        // to the handling below.
        if (m_source.m_translator) {
            const QString message
                = m_source.m_translator(WriteFailure{m_source, operation, keys, error.reason(), storeRow});
            if (!message.isEmpty())
                throw DatabaseError(message);
        }
        // Without engine text there is nothing to rewrite, so the original error is rethrown
        // unchanged.
        if (error.engineText().isEmpty())
            throw;
        // The engine names columns; the user knows them by their captions.
        const auto caption = [this](const QString &column) {
            const Field *field = m_source.m_fields.find(column);
            return field ? field->displayLabel() : QString();
        };
        // Rethrown with captions in the message, keeping the raw engine text alongside.
        throw DatabaseError(describeEngineError(error.engineText(), caption), error.engineText());
    }
}

void RowWriter::insert(int storeRow, std::vector<int> *assignedKeys)
{
    translated(WriteOperation::Insert, keyMap({}, storeRow), storeRow, [&] {
        QStringList columns;
        QVariantList values;
        for (const auto &f : m_source.m_fields) {
            // Null cells are not listed, so the insert names only columns holding a value.
            if (isWritable(*f) && !m_source.m_store.isNull(f->column(), storeRow)) {
                columns.append(f->name());
                values.append(FieldValue::toSql(m_source.m_store.value(f->column(), storeRow)));
            }
        }
        const qint64 id = m_source.m_target.insert(columns, values);
        Field *autoKey = m_source.m_target.autoNumberColumn().isEmpty() ? nullptr : m_source.m_fields.find(m_source.m_target.autoNumberColumn());
        // An auto-number field left null gets the id the insert returned; assignedKeys collects
        // such rows for the caller.
        if (autoKey && autoKey->column() >= 0 && m_source.m_store.isNull(autoKey->column(), storeRow)) {
            m_source.m_store.setValue(autoKey->column(), storeRow, int(id));
            if (assignedKeys)
                assignedKeys->push_back(storeRow);
        }
    });
}

void RowWriter::whereKey(const std::vector<QVariant> &cells, QStringList *columns, QVariantList *values) const
{
    QList<Field *> keys = m_source.keyFieldList();
    if (keys.isEmpty()) {
        // No key known: find the row by every column it was read with.
        for (const auto &f : m_source.m_fields)
            if (isWritable(*f) && f->type() != FieldType::Binary && f->type() != FieldType::Float)
                keys.append(f.get());
    }
    for (const Field *f : keys) {
        if (f->kind() != FieldKind::Data || f->column() < 0)
            continue;
        columns->append(f->name());
        values->append(FieldValue::toSql(cells[f->column()]));
    }
}

void RowWriter::update(int storeRow, const std::vector<QVariant> &original)
{
    QStringList columns;
    QVariantList values;
    for (const auto &f : m_source.m_fields) {
        if (!isWritable(*f))
            continue;
        const QVariant now = m_source.m_store.value(f->column(), storeRow);
        // Changed when the values differ or one side is null and the other is not; with no such
        // column no write is made.
        if (now != original[f->column()] || now.isValid() != original[f->column()].isValid()) {
            columns.append(f->name());
            values.append(FieldValue::toSql(now));
        }
    }
    if (columns.isEmpty())
        return;
    translated(WriteOperation::Update, keyMap(original, storeRow), storeRow, [&] {
        QStringList keyColumns;
        QVariantList keyValues;
        whereKey(original, &keyColumns, &keyValues);
        // Each changed column must still hold the value it was read with, so
        // a change another program saved meanwhile is never overwritten.
        for (const auto &f : m_source.m_fields) {
            // Float columns are not used as match conditions, and key columns are already in the
            // condition, so each column is matched once.
            if (!isWritable(*f) || f->type() == FieldType::Float || keyColumns.contains(f->name(), Qt::CaseInsensitive))
                continue;
            const QVariant now = m_source.m_store.value(f->column(), storeRow);
            const QVariant &before = original[f->column()];
            if (now != before || now.isValid() != before.isValid()) {
                keyColumns.append(f->name());
                keyValues.append(FieldValue::toSql(before));
            }
        }
        m_source.m_target.update(columns, values, keyColumns, keyValues);
    });
}

void RowWriter::remove(const std::vector<QVariant> &original)
{
    // -1 as the store row; keys come from the row's original cells.
    translated(WriteOperation::Delete, keyMap(original, -1), -1, [&] {
        QStringList keyColumns;
        QVariantList keyValues;
        whereKey(original, &keyColumns, &keyValues);
        m_source.m_target.remove(keyColumns, keyValues);
    });
}

