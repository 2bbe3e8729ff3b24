/*
 * Converts cell values between the forms code gives, the canonical form a field keeps, the value
 * bound to SQL and the text shown or matched. fromInput() is the entry point for writes: it
 * normalises a value to its field type or throws a ZavoraError in words users read. toSql() is the
 * step to binding. keyText() builds on toSql(), so two equal canonical values always give the same
 * key text. displayText() uses readable forms for money, dates and yes/no and falls back to
 * keyText() for the rest.
 */
#include "rowsource/fieldvalue.h"

#include "book/datetext.h"
#include "book/errors.h"
#include "book/guid.h"
#include "book/money.h"

#include <limits>

namespace FieldValue {

void registerTypes()
{
    // A function-local static runs its initialiser once, even when called from several threads, so
    // repeated calls do not register the converters again.
    static const bool done = [] {
        // These converters let a QVariant holding Money or Guid answer toString(), as
        // conversionError does when quoting the refused value.
        QMetaType::registerConverter<Money, QString>(&Money::toString);
        QMetaType::registerConverter<Guid, QString>(&Guid::toString);
        return true;
    }();
    Q_UNUSED(done);
}

// What a field of `type` takes, as the refusal of another value says it.
static QString expected(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
        return QStringLiteral("整数");
    case FieldType::Word:
        return QStringLiteral("0 到 65535 之间的整数");
    case FieldType::SmallInt:
        return QStringLiteral("-32768 到 32767 之间的整数");
    case FieldType::Money:
        return QStringLiteral("金额（如 1234.50 或 ￥1,234.50）");
    case FieldType::Float:
        return QStringLiteral("数字");
    case FieldType::Date:
        return QStringLiteral("日期（如 2024-03-05）");
    case FieldType::DateTime:
        return QStringLiteral("日期和时间（如 2024-03-05 08:30）");
    case FieldType::Boolean:
        return QStringLiteral("“是”或“否”");
    case FieldType::Guid:
        return QStringLiteral("记录的编号");
    // Covers the text, memo, binary and unknown types.
    default:
        return QStringLiteral("有效的值");
    }
}

// The refusal of `value` for the field captioned `fieldName`, in the words users read.
static ZavoraError conversionError(FieldType type, const QVariant &value, const QString &fieldName)
{
    // The message quotes the caption, the expected kind of value and the value as typed.
    return ZavoraError(QStringLiteral("“%1”应是%2，不能是“%3”。请重新输入。")
                           .arg(fieldName, expected(type), value.toString()));
}

static QVariant integerIn(FieldType type, const QVariant &value, qint64 low, qint64 high, const QString &fieldName)
{
    bool ok = false;
    qint64 n = 0;
    // A bool counts as 0 or 1.
    if (value.typeId() == QMetaType::Bool)
        n = value.toBool() ? 1 : 0, ok = true;
    else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // A double is accepted only when whole: 3.0 gives 3, while 3.5 fails because qint64(3.5)
        // is 3.
        ok = d == double(qint64(d));
        n = qint64(d);
    } else
        n = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw conversionError(type, value, fieldName);
    // A whole number out of range gets its own message with the bounds: 70000 for a Word field
    // names 0 and 65535.
    if (n < low || n > high)
        throw ZavoraError(QStringLiteral("“%1”应是 %2 到 %3 之间的整数，不能是“%4”。请重新输入。")
                              .arg(fieldName)
                              .arg(low)
                              .arg(high)
                              .arg(value.toString()));
    // Every range passed in fits in 32 bits, so the result is kept as an int.
    return int(n);
}

QVariant fromInput(FieldType type, const QVariant &value, const QString &fieldName)
{
    // A null or invalid input stays null for every type and never throws.
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.typeId();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        // A Guid becomes its text form, not the default variant conversion.
        if (id == qMetaTypeId<Guid>())
            return value.value<Guid>().toString();
        return value.toString();
    case FieldType::Integer:
    case FieldType::AutoNumber:
        return integerIn(type, value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                         fieldName);
    case FieldType::Word:
        return integerIn(type, value, 0, 65535, fieldName);
    case FieldType::SmallInt:
        return integerIn(type, value, -32768, 32767, fieldName);
    case FieldType::Money: {
        if (id == qMetaTypeId<Money>())
            return value;
        // A double goes through Money::fromDouble. Any other type is read from its text.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant::fromValue(Money::fromDouble(value.toDouble()));
        if (const auto money = Money::fromString(value.toString()))
            return QVariant::fromValue(*money);
        throw conversionError(type, value, fieldName);
    }
    case FieldType::Date: {
        QDate date;
        if (id == QMetaType::QDate)
            date = value.toDate();
        else if (id == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else
            date = DateText::toDate(value.toString());
        if (!date.isValid())
            throw conversionError(type, value, fieldName);
        return date;
    }
    case FieldType::DateTime: {
        QDateTime dateTime;
        if (id == QMetaType::QDateTime)
            dateTime = value.toDateTime();
        else if (id == QMetaType::QDate)
            dateTime = QDateTime(value.toDate(), QTime(0, 0));
        else
            dateTime = DateText::toDateTime(value.toString());
        if (!dateTime.isValid())
            throw conversionError(type, value, fieldName);
        // Whole seconds, as the book keeps them.
        return QDateTime(dateTime.date(), QTime(dateTime.time().hour(), dateTime.time().minute(),
                                                dateTime.time().second()));
    }
    // Yes/no accepts a bool, "是" or "否", "true" or "false" in any case, or a whole number. Any
    // nonzero number is yes, so "2" is true and "yes" throws.
    case FieldType::Boolean: {
        if (id == QMetaType::Bool)
            return value;
        const QString text = value.toString().trimmed();
        if (text == QStringLiteral("是") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text == QStringLiteral("否") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok)
            throw conversionError(type, value, fieldName);
        return n != 0;
    }
    case FieldType::Guid: {
        if (id == qMetaTypeId<Guid>())
            return value;
        // A QUuid is wrapped as a Guid. Text must parse as a GUID.
        if (id == QMetaType::QUuid)
            return QVariant::fromValue(Guid(value.toUuid()));
        if (const auto guid = Guid::fromString(value.toString()))
            return QVariant::fromValue(*guid);
        throw conversionError(type, value, fieldName);
    }
    case FieldType::Binary:
        // Binary takes the value's bytes without a check, so it never throws.
        return value.toByteArray();
    case FieldType::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw conversionError(type, value, fieldName);
        return d;
    }
    case FieldType::Unknown:
        break;
    }
    // An Unknown field keeps the value exactly as given.
    return value;
}

QVariant toSql(const QVariant &value)
{
    // A null becomes a null QString variant, which still carries a type.
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    const int id = value.typeId();
    if (id == qMetaTypeId<Money>())
        return value.value<Money>().scaled();
    if (id == qMetaTypeId<Guid>())
        return value.value<Guid>().toString();
    if (id == QMetaType::QUuid)
        return Guid(value.toUuid()).toString();
    if (id == QMetaType::QDate)
        return DateText::fromDate(value.toDate());
    if (id == QMetaType::QDateTime)
        return DateText::fromDateTime(value.toDateTime());
    // Ints, doubles, text and bytes fall through unchanged.
    if (id == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

QString displayText(FieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Money:
        return value.value<Money>().toDisplayString();
    case FieldType::Date:
        return DateText::fromDate(value.toDate());
    case FieldType::DateTime:
        return DateText::fromDateTime(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldType::Guid:
        return value.value<Guid>().toString();
    case FieldType::Binary:
        // Binary shows a fixed marker, not its content.
        return QStringLiteral("(BLOB)");
    default:
        break;
    }
    // Text, the whole-number types and doubles show as the text of their SQL value.
    return keyText(value);
}

QString keyText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Going through toSql makes the key text of true "1" and of a date its date text, matching the
    // bound form.
    const QVariant sql = toSql(value);
    return sql.toString();
}

} // namespace FieldValue
