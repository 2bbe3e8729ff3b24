#pragma once

#include "rowsource/fieldtype.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class RecordRef;
class RowSource;

// What a field shows: a column of the result, a column of another row source
// found by key (lookup), or a value computed from the row (calculated).
enum class FieldKind { Data, Lookup, Calculated };

// How a value is written for people: as its type says (Plain), money in the
// locale's currency format with grouping and two decimals (Currency,
// "-1,234.50"), the same after the yuan sign ("￥1,234.50", "-￥1,234.50"),
// money with all its four decimals where shares of a ten-thousandth matter
// (Exact, "33.3334"), a date-time that holds whole days as its date alone
// (Day, "2024-03-05"), or a yes/no as "√" for yes and blank for no (Check).
// Every text made this way reads back as the same value.
enum class DisplayFormat { Plain, Currency, Yuan, Exact, Day, Check };

// `value` (a canonical value of `type`) as `format` writes it.
QString formatValue(FieldType type, DisplayFormat format, const QVariant &value);

// One field of a row source: its name, type and how windows, printed lists and
// exports show it. Fields are owned by the row source's FieldList; a change to
// label, width, visibility, format or alignment is told to the row source's
// links before and after (fieldsAboutToChange, fieldsChanged).
class Field
{
public:
    using Calculation = std::function<QVariant(const RecordRef &)>;

    Field(RowSource *owner, const QString &name, FieldType type, FieldKind kind, bool declared);

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    // A data field declared with FieldType::Unknown takes its column's type at open.
    void setType(FieldType type) { m_type = type; }
    FieldKind kind() const { return m_kind; }
    RowSource *rowSource() const { return m_owner; }
    // Position in the field list, from 0.
    int index() const;
    // Told to the row source by the caller, rather than made at open for a column it did not know.
    bool isDeclared() const { return m_declared; }

    // The caption windows show; the name when none was set.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    Field &setDisplayLabel(const QString &label);
    // Width in characters for grids: as set (in half-width characters, a
    // digit each, a Chinese character two), else the text's size, else the
    // width of the name a lookup shows, else 10 (19 for a date and time).
    int displayWidth() const;
    // The width is the text's size: characters as the book counts them, each
    // of which may be a Chinese one.
    bool isWidthBySize() const;
    Field &setDisplayWidth(int characters);
    // Most characters a text field holds (0: not known).
    int size() const { return m_size; }
    Field &setSize(int characters);
    bool isVisible() const { return m_visible; }
    Field &setVisible(bool visible);
    // Read-only fields refuse setValue and are never written to the book.
    bool isReadOnly() const { return m_readOnly; }
    Field &setReadOnly(bool readOnly);
    // A required field must have a value when the row is posted.
    bool isRequired() const { return m_required; }
    Field &setRequired(bool required);
    // Grids sort by a click on the title only on these (not calculated, memo, binary or GUID).
    bool isSortable() const;
    DisplayFormat displayFormat() const { return m_displayFormat; }
    Field &setDisplayFormat(DisplayFormat format);
    // As set, or by type: numbers and money right, a Check centred, the rest left.
    Qt::Alignment alignment() const;
    Field &setAlignment(Qt::Alignment alignment);
    // `value` (a canonical value of this field's type) as the field shows it.
    QString displayText(const QVariant &value) const;

    // Lookup fields: `keyFields` of this row matched to `lookupKeyFields` of
    // `lookupSource`, showing its `lookupResultField`. Names separated by ";".
    const QString &keyFields() const { return m_keyFields; }
    RowSource *lookupSource() const;
    const QString &lookupKeyFields() const { return m_lookupKeyFields; }
    const QString &lookupResultField() const { return m_lookupResultField; }
    void setLookup(const QString &keyFields, RowSource *source, const QString &lookupKeyFields,
                   const QString &resultField);

    const Calculation &calculation() const { return m_calculation; }
    void setCalculation(Calculation calculation) { m_calculation = std::move(calculation); }

    // The column of the row source's store that holds a data field (-1 while closed).
    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }

private:
    template<typename T>
    Field &change(T &member, const T &value);

    RowSource *m_owner;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    bool m_declared;
    QString m_displayLabel;
    int m_displayWidth = 0;
    int m_size = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    DisplayFormat m_displayFormat = DisplayFormat::Plain;
    Qt::Alignment m_alignment;
    QString m_keyFields;
    QPointer<RowSource> m_lookupSource;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    Calculation m_calculation;
    int m_column = -1;
};
