#include "rowsource/field.h"

#include "rowsource/rowsource.h"

Field::Field(RowSource *owner, const QString &name, FieldType type, FieldKind kind, bool declared)
    : m_owner(owner)
    , m_name(name)
    , m_type(type)
    , m_kind(kind)
    , m_declared(declared)
{
    if (kind != FieldKind::Data)
        m_readOnly = kind == FieldKind::Calculated;
}

int Field::index() const
{
    return m_owner->fields().indexOf(this);
}

void Field::changed()
{
    m_owner->notifyLayoutChanged();
}

int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    return m_size > 0 ? m_size : 10;
}

Field &Field::setDisplayLabel(const QString &label)
{
    if (label != m_displayLabel) {
        m_displayLabel = label;
        changed();
    }
    return *this;
}

Field &Field::setDisplayWidth(int characters)
{
    if (characters != m_displayWidth) {
        m_displayWidth = characters;
        changed();
    }
    return *this;
}

Field &Field::setSize(int characters)
{
    m_size = characters;
    return *this;
}

Field &Field::setVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        changed();
    }
    return *this;
}

Field &Field::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    return *this;
}

Field &Field::setRequired(bool required)
{
    m_required = required;
    return *this;
}

RowSource *Field::lookupSource() const
{
    return m_lookupSource.data();
}

bool Field::isSortable() const
{
    if (m_kind == FieldKind::Calculated)
        return false;
    return m_type != FieldType::Memo && m_type != FieldType::Binary && m_type != FieldType::Guid
        && m_type != FieldType::Unknown;
}

void Field::setLookup(const QString &keyFields, RowSource *source, const QString &lookupKeyFields,
                      const QString &resultField)
{
    m_keyFields = keyFields;
    m_lookupSource = source;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = resultField;
}
