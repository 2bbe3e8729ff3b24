/*
 * Owns a row source's fields in display order and finds them by name. find() and field() match a
 * trimmed name without regard to case, and add() refuses a second field with such a name, so each
 * name resolves to at most one field. Every add, remove and effective move is wrapped in the
 * owner's about-to-change and changed notices.
 */
#include "rowsource/fieldlist.h"

#include "book/errors.h"
#include "rowsource/rowsource.h"

#include <algorithm>

FieldList::FieldList(RowSource *owner)
    : m_owner(owner)
{
}

// Compares addresses, so only a field held by this list is found.
int FieldList::indexOf(const Field *field) const
{
    for (int i = 0; i < count(); ++i)
        if (m_fields[i].get() == field)
            return i;
    return -1;
}

Field *FieldList::find(const QString &name) const
{
    // The name is trimmed but the field names are not, so " qty " finds "Qty".
    const QString trimmed = name.trimmed();
    for (const auto &f : m_fields)
        if (f->name().compare(trimmed, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &FieldList::field(const QString &name) const
{
    if (Field *f = find(name))
        return *f;
    // The message quotes the trimmed name.
    throw ZavoraError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
}

QList<Field *> FieldList::fieldsByNames(const QString &names) const
{
    QList<Field *> result;
    const QStringList parts = names.split(u';', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            result.append(&field(part));
    return result;
}

QList<Field *> FieldList::visibleFields() const
{
    QList<Field *> result;
    for (const auto &f : m_fields)
        if (f->isVisible())
            result.append(f.get());
    return result;
}

Field &FieldList::add(std::unique_ptr<Field> field)
{
    // A refused duplicate throws before any notice is sent, so links see no change.
    if (find(field->name()))
        throw ZavoraError(QStringLiteral("Duplicate field name '%1'").arg(field->name()));
    m_owner->notifyFieldsAboutToChange();
    m_fields.push_back(std::move(field));
    m_owner->notifyFieldsChanged();
    return *m_fields.back();
}

void FieldList::remove(Field *field)
{
    const int i = indexOf(field);
    // A field not in this list is ignored without a notice.
    if (i < 0)
        return;
    m_owner->notifyFieldsAboutToChange();
    // Erasing the owning pointer destroys the Field, so pointers to it held elsewhere dangle
    // afterwards.
    m_fields.erase(m_fields.begin() + i);
    m_owner->notifyFieldsChanged();
}

void FieldList::move(Field *field, int index)
{
    const int from = indexOf(field);
    if (from < 0)
        return;
    // The list is never empty here, since the field was found. With 3 fields, move(first, 10)
    // clamps to 2 and makes it last.
    index = std::clamp(index, 0, count() - 1);
    if (index == from)
        return;
    m_owner->notifyFieldsAboutToChange();
    auto owned = std::move(m_fields[from]);
    m_fields.erase(m_fields.begin() + from);
    // The index counts positions after the removal, which is also the field's final position.
    m_fields.insert(m_fields.begin() + index, std::move(owned));
    m_owner->notifyFieldsChanged();
}
