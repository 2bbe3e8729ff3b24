#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// Dates live in the book as ISO text: "YYYY-MM-DD" for dates and
// "YYYY-MM-DD HH:MM:SS" for date-times. Date-times are local wall-clock
// times with no zone.
namespace DateText {

// The program shows dates in this one form everywhere (lists, windows, pickers,
// reports, exports): the book's own, "2024-03-05" and "2024-03-05 08:30:00".
// The formats for Qt's date edits and QDate::toString.
QString dateFormat();
QString dateTimeFormat();

QString fromDate(QDate date);
QString fromDateTime(const QDateTime &dateTime);
// Reads the date part of either form; an invalid QDate when the text is not one.
QDate toDate(QStringView text);
// Reads either form ("T" is accepted for the blank, fractions of a second are
// dropped); a date alone means midnight. Invalid when the text is not one.
QDateTime toDateTime(QStringView text);

// The same reading as toDateTime, as a date and a time of day: without the
// QDateTime, which looks up the local time zone for every value it makes.
struct DateAndTime
{
    QDate date;
    QTime time;
};
std::optional<DateAndTime> toDateAndTime(QStringView text);
// A date as a person types it: year, month and day of one or two digits,
// separated by "-", "/" or "." ("2024/3/1", "2024-03-01"), optionally followed
// by a time "H:mm" or "H:mm:ss" (after a blank or "T"); no time means midnight.
// Nothing when the text is no such date or the day does not exist.
std::optional<DateAndTime> fromTyped(QStringView text);
// The text of fromDateTime, made from the parts without a QDateTime.
QString fromDateAndTime(QDate date, QTime time);

} // namespace DateText
