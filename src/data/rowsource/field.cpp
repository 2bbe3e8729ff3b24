/*
 * Describes one field of a row source and turns its values into the text people read. Setters for
 * caption, width, visibility, format and alignment go through change(), which tells the owning row
 * source before and after a real change. Size, read-only, required and lookup settings are stored
 * without that notice. Alignment and width are worked out on each call from what was set, the
 * field's size and its type. displayText() picks the text by display format first and falls back
 * to FieldValue for the field's type.
 */
#include "rowsource/field.h"

#include "rowsource/fieldvalue.h"
#include "rowsource/rowsource.h"

// Only a non-data kind decides read-only here: a calculated field starts read-only, a lookup field
// writable. A data field keeps the default of false.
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
    // A linear search of the owner's list by address, so a field no longer in that list gives -1.
    return m_owner->fields().indexOf(this);
}

template<typename T>
Field &Field::change(T &member, const T &value)
{
    // Equal values send no notice, so setting the same caption twice leaves the links undisturbed.
    if (member != value) {
        // The notice comes before the assignment, so links still see the old layout when they are
        // warned.
        m_owner->notifyFieldsAboutToChange();
        member = value;
        m_owner->notifyFieldsChanged();
    }
    return *this;
}

int Field::displayWidth() const
{
    // An explicit width wins. Else the text size is used: a width of 0 with size 30 gives 30, and
    // both 0 on a date field gives 10.
    if (m_displayWidth > 0)
        return m_displayWidth;
    if (m_size > 0)
        return m_size;
    // A date and time reads "2024-03-05 08:30:00" in full.
    return m_type == FieldType::DateTime ? 19 : 10;
}

Field &Field::setDisplayLabel(const QString &label)
{
    return change(m_displayLabel, label);
}

Field &Field::setDisplayWidth(int characters)
{
    return change(m_displayWidth, characters);
}

Field &Field::setSize(int characters)
{
    // Stored without telling the row source, unlike the caption or width.
    m_size = characters;
    return *this;
}

Field &Field::setVisible(bool visible)
{
    return change(m_visible, visible);
}

Field &Field::setReadOnly(bool readOnly)
{
    // Also stored without notice. The constructor already made calculated fields read-only, and
    // this can change that.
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
    // A null pointer once the lookup source is destroyed, since it is held in a QPointer.
    return m_lookupSource.data();
}

bool Field::isSortable() const
{
    // Calculated fields have no stored column, so they are refused before any type is checked.
    if (m_kind == FieldKind::Calculated)
        return false;
    return m_type != FieldType::Memo && m_type != FieldType::Binary && m_type != FieldType::Guid
        && m_type != FieldType::Unknown;
}

void Field::setLookup(const QString &keyFields, RowSource *source, const QString &lookupKeyFields,
                      const QString &resultField)
{
    // The four lookup settings are replaced together and the row source is not notified.
    m_keyFields = keyFields;
    m_lookupSource = source;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = resultField;
}

Field &Field::setDisplayFormat(DisplayFormat format)
{
    return change(m_displayFormat, format);
}

Qt::Alignment Field::alignment() const
{
    // No alignment flags means none was set, so setting an empty alignment returns to the defaults
    // below.
    if (m_alignment)
        return m_alignment;
    if (m_displayFormat == DisplayFormat::Check)
        return Qt::AlignCenter;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
    case FieldType::Money:
    case FieldType::Float:
        // The numeric types and money, including auto-numbers.
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

Field &Field::setAlignment(Qt::Alignment alignment)
{
    return change(m_alignment, alignment);
}

QString Field::displayText(const QVariant &value) const
{
    // A null or invalid cell shows as empty text whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_displayFormat) {
    case DisplayFormat::Currency:
        // The value is read as money first. A value that cannot be read that way throws
        // ZavoraError naming the field's caption.
        return FieldValue::fromInput(FieldType::Money, value, displayLabel()).value<Money>().toCurrencyString();
    case DisplayFormat::Exact:
        return FieldValue::fromInput(FieldType::Money, value, displayLabel()).value<Money>().toString();
    case DisplayFormat::Check:
        // A false value shows as empty text, the same as a null cell.
        return value.toBool() ? QStringLiteral("√") : QString();
    case DisplayFormat::Plain:
        break;
    }
    // Plain, and any format not handled above, uses the text for the field's type.
    return FieldValue::displayText(m_type, value);
}
