/*
 * Checks the filter dialog's conditions, evaluates them against records in memory, and writes them
 * as an SQL WHERE text. Each field type maps to a private kind. The kind decides which operator
 * codes the type offers, which editor takes the value, and how the value is read. checkValue runs
 * before any value is read, on every path, so the reader results can be dereferenced afterwards.
 * Evaluator reads each condition's value once into a Prepared entry and then tests records with
 * it, while filterText writes the same conditions as SQL. Conditions name fields by position in
 * the list passed alongside, so both need the list the conditions were made against.
 */
#include "filterconditions.h"

#include "book/datetext.h"
#include "book/errors.h"
#include "book/money.h"
#include "rowsource/field.h"
#include "rowsource/recordref.h"
#include "rowsource/rowsource.h"

#include <QCollator>
#include <QDate>
#include <QLocale>

namespace Filter {

namespace {

// Indexed by operator code, so the order must follow the Operator enum.
const char16_t *const operatorNames[OperatorCount] = {
    u"等于", u"不等于", u"大于", u"大于或等于", u"小于", u"小于或等于",
    u"始于", u"并非起始于", u"止于", u"并非结束于", u"包含", u"不包含",
};

// Groups field types by how a condition value is read and compared; None marks types that take no
// condition.
enum class Kind { Integer, Number, Money, Date, DateTime, YesNo, Text, None };

Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
        return Kind::Integer;
    case FieldType::Float:
        return Kind::Number;
    case FieldType::Money:
        return Kind::Money;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::Boolean:
        return Kind::YesNo;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Unknown:
        return Kind::Text;
    case FieldType::Guid:
    case FieldType::Binary:
        return Kind::None;
    }
    // Reached only when the type holds a value not listed above.
    return Kind::None;
}

// Codes 0 to 5 compare values; codes 6 to 11 match text.
bool isComparison(int op)
{
    return op >= Equal && op <= LessOrEqual;
}

// Surrounding spaces are ignored: " 42 " reads as 42, while "4.2" or an empty text gives no value.
std::optional<qint64> readInteger(const QString &value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> readNumber(const QString &value)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    // Texts that read as infinity or NaN are refused, so they reach neither a comparison nor the
    // SQL text.
    return ok && std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

// A date-time typed as a date alone means midnight; the result is in the book's ISO form.
std::optional<QString> readDateTime(const QString &value)
{
    const auto parts = DateText::toDateAndTime(value.trimmed());
    if (!parts || !parts->date.isValid())
        return std::nullopt;
    return DateText::fromDateAndTime(parts->date, parts->time);
}

std::optional<QDate> readDate(const QString &value)
{
    const QString text = value.trimmed();
    // Only the full ten-character form is accepted: "2024-03-05" is read, while "2024-3-5" is
    // refused before parsing.
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = DateText::toDate(text);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Turns a three-way result into the operator's verdict. For example, Greater with difference 1
// passes and with 0 fails; codes past LessOrEqual give false.
bool outcome(int op, int difference)
{
    switch (op) {
    case Equal:
        return difference == 0;
    case NotEqual:
        return difference != 0;
    case Greater:
        return difference > 0;
    case GreaterOrEqual:
        return difference >= 0;
    case Less:
        return difference < 0;
    case LessOrEqual:
        return difference <= 0;
    default:
        return false;
    }
}

// Uses only operator<, so the same template serves the integers, doubles, Money, QDate and QString
// compared in evaluate.
template<class T>
int compare(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Writes an SQL string literal with apostrophes doubled, so O'Neil becomes 'O''Neil' and the value
// cannot close the literal.
QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// Puts a backslash before each backslash, percent sign and underscore, matching the backslash
// ESCAPE clause filterText adds. For example, 50%_ gets a backslash before % and before _.
QString likeEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

QString operatorName(int code)
{
    // An out-of-range code gives an empty name.
    return code >= 0 && code < OperatorCount ? QString::fromUtf16(operatorNames[code]) : QString();
}

QList<int> operatorsFor(FieldType type)
{
    // Offers codes 0 through last: all twelve for text, Equal and NotEqual for yes/no, and the six
    // comparisons for numbers, money and dates. For None, last stays -1 and nothing is added.
    QList<int> codes;
    int last = -1;
    switch (kindOf(type)) {
    case Kind::Text:
        last = NotContains;
        break;
    case Kind::YesNo:
        last = NotEqual;
        break;
    case Kind::None:
        break;
    default:
        last = LessOrEqual;
        break;
    }
    for (int code = 0; code <= last; ++code)
        codes.append(code);
    return codes;
}

ValueEditor valueEditorFor(FieldType type)
{
    switch (kindOf(type)) {
    case Kind::YesNo:
        return ValueEditor::YesNo;
    case Kind::Date:
    case Kind::DateTime:
        return ValueEditor::Date;
    default:
        return ValueEditor::Text;
    }
}

std::optional<Condition> Condition::parse(const QString &text)
{
    // The value is everything after the third semicolon, so it may hold semicolons itself. For
    // example, "1;2;0;a;b" gives OR, position 2, Equal and value "a;b".
    const int first = text.indexOf(u';');
    const int second = first < 0 ? -1 : text.indexOf(u';', first + 1);
    const int third = second < 0 ? -1 : text.indexOf(u';', second + 1);
    if (third < 0)
        return std::nullopt;
    bool positionOk = false;
    bool opOk = false;
    Condition c;
    // Any connective text other than "0" reads as OR.
    c.orJoin = text.left(first) != QLatin1String("0");
    c.position = text.mid(first + 1, second - first - 1).toInt(&positionOk);
    c.op = text.mid(second + 1, third - second - 1).toInt(&opOk);
    c.value = text.mid(third + 1);
    // The position is only checked for sign here; Evaluator and filterText compare it with their
    // field list.
    if (!positionOk || !opOk || c.position < 0 || c.op < 0 || c.op >= OperatorCount)
        return std::nullopt;
    return c;
}

QString Condition::toString() const
{
    return QStringLiteral("%1;%2;%3;%4")
        .arg(orJoin ? QStringLiteral("1") : QStringLiteral("0"))
        .arg(position)
        .arg(op)
        .arg(value);
}

QString checkValue(FieldType type, int op, const QString &value)
{
    const Kind kind = kindOf(type);
    // The operatorsFor test also refuses a code out of range or a text operator on a yes/no field.
    if (kind == Kind::None || !operatorsFor(type).contains(op))
        return QStringLiteral("该项目不能用这个条件筛选。");
    // Text operators take any value, an empty one included.
    if (!isComparison(op))
        return QString();
    switch (kind) {
    case Kind::Integer:
        return readInteger(value) ? QString() : QStringLiteral("“%1”不是整数，请输入一个整数。").arg(value);
    case Kind::Number:
        return readNumber(value) ? QString() : QStringLiteral("“%1”不是数字，请输入一个数字。").arg(value);
    case Kind::Money:
        return Money::fromString(value.trimmed()) ? QString()
                                                  : QStringLiteral("“%1”不是金额，请输入一个数字。").arg(value);
    case Kind::Date:
        return readDate(value) ? QString()
                               : QStringLiteral("“%1”不是日期，请按“年-月-日”输入日期。").arg(value);
    case Kind::DateTime:
        return readDateTime(value) ? QString()
                                   : QStringLiteral("“%1”不是日期，请按“年-月-日”输入日期。").arg(value);
    case Kind::YesNo:
        // Not trimmed: only the exact texts 是 and 否 pass.
        return value == QStringLiteral("是") || value == QStringLiteral("否")
                   ? QString()
                   : QStringLiteral("是否项目的值只能是“是”或“否”。");
    default:
        return QString();
    }
}

// One condition with its value read for the field's type.
struct Evaluator::Prepared
{
    bool orJoin = false;
    int op = Equal;
    const Field *field = nullptr;
    Kind kind = Kind::Text;
    // Holds the value as typed for text matching; for date-times, the constructor replaces it with
    // the ISO form.
    QString text;
    qint64 integer = 0;
    double number = 0;
    Money money;
    QDate date;
    bool yes = false;
    // Orders text for the greater and less comparisons; the Evaluator constructor makes it
    // case-sensitive.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};

    // The cell as shown, found by the field itself rather than by its name.
    QString shown(const RecordRef &record) const
    {
        return record.rowSource().storeDisplayText(record.storeRow(), *field);
    }

    bool evaluate(const RecordRef &record) const
    {
        // Text operators match the displayed cell for every kind of field, with neither the cell
        // nor the value trimmed.
        if (!isComparison(op)) {
            const QString cell = shown(record);
            switch (op) {
            case BeginsWith:
                return cell.startsWith(text);
            case NotBeginsWith:
                return !cell.startsWith(text);
            case EndsWith:
                return cell.endsWith(text);
            case NotEndsWith:
                return !cell.endsWith(text);
            case Contains:
                return cell.contains(text);
            default:
                return !cell.contains(text);
            }
        }
        if (kind == Kind::Text) {
            // Only the cell is trimmed. Equal and NotEqual compare exactly, and the other
            // comparisons go through the collator.
            const QString cell = shown(record).trimmed();
            if (op == Equal || op == NotEqual)
                return outcome(op, cell == text ? 0 : 1);
            return outcome(op, collator.compare(cell, text));
        }
        const QVariant cell = record.value(*field);
        if (kind == Kind::YesNo)
            return outcome(op, cell.toBool() == yes ? 0 : 1);
        // An empty number or date is no value to compare with: it matches nothing.
        if (!cell.isValid() || cell.isNull())
            return false;
        switch (kind) {
        case Kind::Integer:
            return outcome(op, compare(cell.toLongLong(), integer));
        case Kind::Number:
            return outcome(op, compare(cell.toDouble(), number));
        case Kind::Money:
            return outcome(op, compare(cell.value<Money>(), money));
        case Kind::Date:
            return outcome(op, compare(cell.toDate(), date));
        default:
            // ISO texts of date-times order as the times do; the cell's text
            // comes straight from the store, without a QDateTime.
            return outcome(op, compare(field->kind() == FieldKind::Data ? shown(record)
                                                                        : DateText::fromDateTime(cell.toDateTime()),
                                       text));
        }
    }
};

Evaluator::Evaluator(const QList<Condition> &conditions, const QList<Field *> &fields)
{
    for (const Condition &c : conditions) {
        // Checked here because Condition::parse rejects only negative positions.
        if (c.position < 0 || c.position >= fields.size())
            throw ZavoraError(QStringLiteral("筛选条件的项目不存在。"));
        const Field *field = fields[c.position];
        // Validating first means the readers below succeed on the same value, so their results can
        // be dereferenced.
        const QString problem = checkValue(field->type(), c.op, c.value);
        if (!problem.isEmpty())
            throw ZavoraError(problem);
        auto p = std::make_unique<Prepared>();
        p->orJoin = c.orJoin;
        p->op = c.op;
        p->field = field;
        p->kind = kindOf(field->type());
        p->text = c.value;
        p->collator.setCaseSensitivity(Qt::CaseSensitive);
        if (isComparison(c.op)) {
            switch (p->kind) {
            case Kind::Integer:
                p->integer = *readInteger(c.value);
                break;
            case Kind::Number:
                p->number = *readNumber(c.value);
                break;
            case Kind::Money:
                p->money = *Money::fromString(c.value.trimmed());
                break;
            case Kind::Date:
                p->date = *readDate(c.value);
                break;
            case Kind::DateTime:
                // Date-times are compared as ISO texts in evaluate, so the read value goes into
                // text.
                p->text = *readDateTime(c.value);
                break;
            case Kind::YesNo:
                p->yes = c.value == QStringLiteral("是");
                break;
            default:
                break;
            }
        }
        m_conditions.push_back(std::move(p));
    }
}

Evaluator::~Evaluator() = default;

bool Evaluator::isEmpty() const
{
    return m_conditions.empty();
}

bool Evaluator::passes(const RecordRef &record) const
{
    bool passing = true;
    // Short-circuits left to right. For conditions A, OR B, AND C: a passing A returns true at
    // once; otherwise a failing B returns false before C is tested. For A, AND B: a failing A
    // returns false without B.
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const Prepared &c = *m_conditions[i];
        if (i > 0) {
            if (c.orJoin && passing)
                return true;
            if (!c.orJoin && !passing)
                return false;
        }
        passing = c.evaluate(record);
    }
    // With one condition it decides alone; with none, every record passes.
    return passing;
}

QString filterText(const QList<Condition> &conditions, const QList<Field *> &fields)
{
    QString sql;
    // Validated as in Evaluator, so the reader results below can be dereferenced.
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const Condition &c = conditions[i];
        if (c.position < 0 || c.position >= fields.size())
            throw ZavoraError(QStringLiteral("筛选条件的项目不存在。"));
        const Field &field = *fields[c.position];
        const QString problem = checkValue(field.type(), c.op, c.value);
        if (!problem.isEmpty())
            throw ZavoraError(problem);
        // The first condition's connective is never written.
        if (i > 0)
            sql += c.orJoin ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        const QString &name = field.name();
        if (!isComparison(c.op)) {
            const QString pattern = likeEscaped(c.value);
            const bool negated = c.op == NotBeginsWith || c.op == NotEndsWith || c.op == NotContains;
            QString like;
            // For value ab: BeginsWith gives name LIKE 'ab%', and NotContains gives NOT name LIKE
            // '%ab%', each followed by the escape clause.
            if (c.op == BeginsWith || c.op == NotBeginsWith)
                like = pattern + u'%';
            else if (c.op == EndsWith || c.op == NotEndsWith)
                like = u'%' + pattern;
            else
                like = u'%' + pattern + u'%';
            sql += (negated ? QStringLiteral("NOT ") : QString()) + name + QStringLiteral(" LIKE ")
                   + quoted(like) + QStringLiteral(" ESCAPE '\\'");
            continue;
        }
        QString value;
        switch (kindOf(field.type())) {
        case Kind::Integer:
            value = QString::number(*readInteger(c.value));
            break;
        case Kind::Number:
            // Seventeen significant digits write the double so that it reads back unchanged.
            value = QString::number(*readNumber(c.value), 'g', 17);
            break;
        case Kind::Money:
            value = QString::number(Money::fromString(c.value.trimmed())->scaled());
            break;
        case Kind::Date:
            value = quoted(DateText::fromDate(*readDate(c.value)));
            break;
        case Kind::DateTime:
            value = quoted(*readDateTime(c.value));
            break;
        case Kind::YesNo:
            value = c.value == QStringLiteral("是") ? QStringLiteral("1") : QStringLiteral("0");
            break;
        default:
            value = quoted(c.value);
            break;
        }
        // Indexed by op, which is 0 to 5 here because text operators continued above.
        static const char *const signs[] = {" = ", " <> ", " > ", " >= ", " < ", " <= "};
        sql += name + QLatin1String(signs[c.op]) + value;
    }
    return sql.trimmed();
}

} // namespace Filter
