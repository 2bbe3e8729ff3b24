/*
 * Reads a cell or its display text through the row source's store. Name lookups throw ZavoraError
 * when the name is unknown.
 */
#include "rowsource/recordref.h"

#include "rowsource/rowsource.h"

QVariant RecordRef::value(const QString &fieldName) const
{
    return m_source.storeValue(m_row, m_source.fields().field(fieldName));
}

QVariant RecordRef::value(const Field &field) const
{
    return m_source.storeValue(m_row, field);
}

QString RecordRef::displayText(const QString &fieldName) const
{
    const Field &field = m_source.fields().field(fieldName);
    return m_source.storeDisplayText(m_row, field);
}
