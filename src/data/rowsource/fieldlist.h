#pragma once

#include "rowsource/field.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The ordered fields of a row source. Names are matched without regard to
// letter case. The order is the order grids show; moving a field tells the
// row source's links that the layout changed.
class FieldList
{
public:
    explicit FieldList(RowSource *owner);

    int count() const { return int(m_fields.size()); }
    Field &at(int index) const { return *m_fields[index]; }
    int indexOf(const Field *field) const;
    // Null when there is no such field.
    Field *find(const QString &name) const;
    // Throws ZavoraError "Field '%s' not found" when there is no such field.
    Field &field(const QString &name) const;
    // Resolves "A;B; C" (blanks around names ignored) to fields; throws as field().
    QList<Field *> fieldsByNames(const QString &names) const;
    QList<Field *> visibleFields() const;

    Field &add(std::unique_ptr<Field> field);
    void remove(Field *field);
    // Moves a field to position `index` (clamped), the others keeping their order.
    void move(Field *field, int index);

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }

private:
    RowSource *m_owner;
    std::vector<std::unique_ptr<Field>> m_fields;
};
