#pragma once

#include <QString>
#include <QVariant>

class Field;
class RowSource;

// One row of a row source seen from a record filter or a calculated field,
// without moving the cursor. Valid only during the call it is given to.
class RecordRef
{
public:
    RecordRef(const RowSource &source, int storeRow)
        : m_source(source)
        , m_row(storeRow)
    {
    }

    const RowSource &rowSource() const { return m_source; }
    int storeRow() const { return m_row; }
    // Canonical value of a field (see FieldValue); throws when the field does not exist.
    QVariant value(const QString &fieldName) const;
    QVariant value(const Field &field) const;
    QString displayText(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return !value(fieldName).isValid(); }

private:
    const RowSource &m_source;
    int m_row;
};
