#include "datetext.h"

namespace DateText {

QString fromDate(QDate date)
{
    return date.toString(Qt::ISODate);
}

QString fromDateTime(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate toDate(QStringView text)
{
    text = text.trimmed();
    if (text.size() < 10)
        return {};
    return QDate::fromString(text.left(10).toString(), Qt::ISODate);
}

QDateTime toDateTime(QStringView text)
{
    text = text.trimmed();
    const QDate date = toDate(text);
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.size() < 19 || (text[10] != u' ' && text[10] != u'T'))
        return {};
    const QTime time = QTime::fromString(text.mid(11, 8).toString(), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace DateText
