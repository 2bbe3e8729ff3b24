/*
 * Converts dates to and from text, writing dates as yyyy-MM-dd and date-times as yyyy-MM-dd
 * HH:mm:ss. Parsing trims the text, reads fixed character positions, and accepts a space or T
 * before the time. Any other shape yields an invalid QDate or QDateTime, or nullopt.
 */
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

namespace {

// Digits at text[from, from + count), or -1. Read by hand: every date cell of a
// row source comes through here.
int number(QStringView text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDate toDate(QStringView text)
{
    text = text.trimmed();
    // Only the first ten characters form the date, and a longer text passes if its eleventh
    // character is a space or T, so toDate also reads the date part of a date-time.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-' || (text.size() > 10 && text[10] != u' ' && text[10] != u'T'))
        return {};
    const int year = number(text, 0, 4);
    const int month = number(text, 5, 2);
    const int day = number(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day); // invalid when the day does not exist
}

std::optional<DateAndTime> toDateAndTime(QStringView text)
{
    text = text.trimmed();
    const QDate date = toDate(text);
    if (!date.isValid())
        return std::nullopt;
    // A bare date gets midnight; otherwise the time must fill the eight characters after the
    // separator, and anything beyond them is ignored.
    if (text.size() == 10)
        return DateAndTime{date, QTime(0, 0)};
    if (text.size() < 19 || (text[10] != u' ' && text[10] != u'T'))
        return std::nullopt;
    if (text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int hour = number(text, 11, 2);
    const int minute = number(text, 14, 2);
    const int second = number(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return DateAndTime{date, QTime(hour, minute, second)};
}

QDateTime toDateTime(QStringView text)
{
    const auto parts = toDateAndTime(text);
    return parts ? QDateTime(parts->date, parts->time) : QDateTime();
}

} // namespace DateText
