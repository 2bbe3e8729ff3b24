/*
 * Converts between QDate and QTime values and the book's fixed ISO texts, and reads dates as
 * people type them. When the year has four digits, the writers fill a fixed char16_t buffer digit
 * by digit; otherwise they fall back to Qt formatting. The strict readers check separators at
 * fixed positions and read digits with number(). fromTyped instead walks digit runs of varying
 * length with typedNumber() and a moving position.
 */
#include "book/datetext.h"

namespace DateText {

QString dateFormat()
{
    return QStringLiteral("yyyy-MM-dd");
}

QString dateTimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

namespace {

// Writes `value` as `count` digits at `out`.
char16_t *digits(char16_t *out, int value, int count)
{
    // Fills from the right, dividing by ten at each step, so digits(out, 7, 2) writes '0','7'.
    // Digits above `count` are dropped, which is why the year is limited to four digits.
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
    return out + count;
}

// "YYYY-MM-DD" at `out`, for years of four digits (as Qt writes them).
char16_t *writeDate(char16_t *out, QDate date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    out = digits(out, year, 4);
    *out++ = u'-';
    out = digits(out, month, 2);
    *out++ = u'-';
    return digits(out, day, 2);
}

// writeDate always writes exactly four year digits, so invalid dates and years below 1000 or above
// 9999 go to Qt instead.
bool fourDigitYear(QDate date)
{
    return date.isValid() && date.year() >= 1000 && date.year() <= 9999;
}

} // namespace

// Both texts are written by hand: grids, printing and export ask for one per cell.
QString fromDate(QDate date)
{
    if (!fourDigitYear(date))
        return date.toString(Qt::ISODate);
    // The buffer is not zero-terminated, so the QString is built with an explicit length of 10.
    char16_t text[10];
    writeDate(text, date);
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString fromDateAndTime(QDate date, QTime time)
{
    if (!fourDigitYear(date) || !time.isValid())
        return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    char16_t text[19];
    char16_t *out = writeDate(text, date);
    *out++ = u' ';
    out = digits(out, time.hour(), 2);
    *out++ = u':';
    out = digits(out, time.minute(), 2);
    *out++ = u':';
    digits(out, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

QString fromDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? fromDateAndTime(dateTime.date(), dateTime.time()) : QString();
}

namespace {

// Digits at text[from, from + count), or -1. Read by hand: every date cell of a
// row source comes through here.
int number(QStringView text, int from, int count)
{
    // Returns -1 at the first non-digit, so a caller can check each field with one sign test. The
    // caller must make sure `text` holds from + count units.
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
    // Checks the shape before reading any digits: "2024-03-05 08:30:00" passes, while "2024-3-5"
    // or "2024-03-05x" is refused.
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
    // Exactly ten characters is a date alone. From 11 to 18 characters the time is incomplete and
    // is refused below.
    if (text.size() == 10)
        return DateAndTime{date, QTime(0, 0)};
    if (text.size() < 19 || (text[10] != u' ' && text[10] != u'T'))
        return std::nullopt;
    if (text[13] != u':' || text[16] != u':')
        return std::nullopt;
    // Characters after position 18 are never read, so "2024-03-05 08:30:00.250" keeps whole
    // seconds only.
    const int hour = number(text, 11, 2);
    const int minute = number(text, 14, 2);
    const int second = number(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return DateAndTime{date, QTime(hour, minute, second)};
}

namespace {

// Reads a run of one to `most` digits at text[at]; -1 when there is none or it is longer.
int typedNumber(QStringView text, qsizetype &at, int most)
{
    const qsizetype from = at;
    int value = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
    }
    // A run longer than `most` still moves `at` past all of its digits before it is rejected.
    return at == from || at - from > most ? -1 : value;
}

} // namespace

std::optional<DateAndTime> fromTyped(QStringView text)
{
    text = text.trimmed();
    qsizetype at = 0;
    const int year = typedNumber(text, at, 4);
    // The year must be exactly four digits and something must follow it, so "24/3/1" and "2024"
    // alone are refused.
    if (year < 0 || at != 4 || at >= text.size())
        return std::nullopt;
    const QChar separator = text[at];
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return std::nullopt;
    const int month = typedNumber(text, ++at, 2);
    // The second separator must repeat the first, so "2024-3/1" is refused.
    if (month < 0 || at >= text.size() || text[at] != separator)
        return std::nullopt;
    const int day = typedNumber(text, ++at, 2);
    if (day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (at == text.size())
        return DateAndTime{date, QTime(0, 0)};
    // Example: "2024/3/1 8:05" gives year 2024, month 3 and day 1, leaving `at` on the blank. The
    // rest, "8:05", gives hour 8, minute 5 and second 0.
    if (text[at] != u'T' && !text[at].isSpace())
        return std::nullopt;
    const QStringView time = text.mid(at + 1).trimmed();
    at = 0;
    const int hour = typedNumber(time, at, 2);
    if (hour < 0 || at >= time.size() || time[at] != u':')
        return std::nullopt;
    const int minute = typedNumber(time, ++at, 2);
    int second = 0;
    // A trailing colon with no digits after it makes second -1, and the text is refused.
    if (minute >= 0 && at < time.size() && time[at] == u':')
        second = typedNumber(time, ++at, 2);
    // `at` must reach the end of the time, so trailing text such as "8:05 pm" is refused.
    if (minute < 0 || second < 0 || at != time.size() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return DateAndTime{date, QTime(hour, minute, second)};
}

QDateTime toDateTime(QStringView text)
{
    const auto parts = toDateAndTime(text);
    return parts ? QDateTime(parts->date, parts->time) : QDateTime();
}

} // namespace DateText
