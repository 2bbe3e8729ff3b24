#pragma once

#include "rowsource/fieldtype.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Field;
class RecordRef;

// The conditions of the filter dialog, without any window.
//
// A condition is kept as the text "connective;position;operator;value":
// connective "0" for 与 (AND) and "1" for 或 (OR), ignored on the first
// condition; the position (from 0) of the field in the dialog's field list;
// the operator code (FilterOperator); the value as typed, "是"/"否" for a
// yes/no field, or an ISO date ("2024-03-05") for a date field.
namespace Filter {

enum Operator {
    Equal,
    NotEqual,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Contains,
    NotContains,
    OperatorCount
};

// "等于", "不等于", … by code.
QString operatorName(int code);
// The operator codes a field of `type` offers, in code order (none for GUIDs and pictures).
QList<int> operatorsFor(FieldType type);

// Which editor takes the value: the text edit, the yes/no list or the date picker.
enum class ValueEditor { Text, YesNo, Date };
ValueEditor valueEditorFor(FieldType type);

struct Condition
{
    bool orJoin = false;
    int position = 0;
    int op = Equal;
    QString value;

    // Null when the text is not four fields with a number in the second and third.
    static std::optional<Condition> parse(const QString &text);
    QString toString() const;
};

// Checks `value` for operator `op` on a field of `type`; returns the message
// to show (empty when the value fits). Values of the comparing operators must
// read as the field's type; the text operators take any text.
QString checkValue(FieldType type, int op, const QString &value);

// The record filter of a list of conditions on the given fields (the field
// list of the dialog, by position). Values are read once, when it is made;
// a condition that does not fit its field throws ZavoraError with the message of checkValue.
class Evaluator
{
public:
    Evaluator(const QList<Condition> &conditions, const QList<Field *> &fields);
    ~Evaluator();
    // Conditions in order: from the second on, OR stops with a pass while the
    // record passes, AND stops with a failure while it fails; otherwise the
    // condition decides. An empty number or date cell matches no comparison;
    // an empty yes/no reads as no.
    bool passes(const RecordRef &record) const;
    bool isEmpty() const;

private:
    struct Prepared;
    std::vector<std::unique_ptr<Prepared>> m_conditions;
};

// The SQL condition of a list of conditions on the given fields, for a
// statement's WHERE. Values never change the statement: text is quoted with
// its quotes doubled, "%" and "_" match themselves in the begins/ends/contains
// forms, numbers are written as read (money as the book stores it, in
// ten-thousandths), dates as ISO text, yes/no as 1/0.
// Throws ZavoraError when a value does not fit its field.
QString filterText(const QList<Condition> &conditions, const QList<Field *> &fields);

} // namespace Filter
