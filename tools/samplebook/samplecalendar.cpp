/*
 * Lists the working days of a span of whole years once, in rising order, and answers index and
 * date-text queries from that list. The constructor decides each day with isHoliday, and
 * indexOnOrAfter depends on the sorted order.
 */
#include "samplecalendar.h"

#include <algorithm>

namespace {

// Spring Festival (the first day of the lunar year); the holiday runs from its
// eve for a week.
struct SpringFestival
{
    int year, month, day;
};
constexpr SpringFestival springFestivals[] = {
    { 2015, 2, 19 }, { 2016, 2, 8 },  { 2017, 1, 28 }, { 2018, 2, 16 }, { 2019, 2, 5 },
    { 2020, 1, 25 }, { 2021, 2, 12 }, { 2022, 2, 1 },  { 2023, 1, 22 }, { 2024, 2, 10 },
    { 2025, 1, 29 }, { 2026, 2, 17 }, { 2027, 2, 6 },  { 2028, 1, 26 }, { 2029, 2, 13 },
    { 2030, 2, 3 },  { 2031, 1, 23 }, { 2032, 2, 11 }, { 2033, 1, 31 }, { 2034, 2, 19 },
    { 2035, 2, 8 },
};

} // namespace

SampleCalendar::SampleCalendar(int firstYear, int lastYear)
    : m_first(firstYear, 1, 1)
    , m_last(lastYear, 12, 31)
{
    // m_days and m_texts are filled together, so index i names the same day in both, in ascending
    // Julian day.
    for (QDate date = m_first; date <= m_last; date = date.addDays(1)) {
        if (date.dayOfWeek() >= 6 || isHoliday(date))
            continue;
        m_days.push_back(date.toJulianDay());
        m_texts.push_back(dateText(date));
    }
}

int SampleCalendar::indexOnOrAfter(QDate date) const
{
    // lower_bound returns the first stored day not before date; a date past the span gives
    // workingDays().
    return int(std::lower_bound(m_days.begin(), m_days.end(), date.toJulianDay()) - m_days.begin());
}

bool SampleCalendar::isHoliday(QDate date)
{
    const int month = date.month();
    const int day = date.day();
    // Fixed holidays in every year: 1 January, 1–5 May and 1–7 October.
    if ((month == 1 && day == 1) || (month == 5 && day <= 5) || (month == 10 && day <= 7))
        return true;
    for (const SpringFestival &festival : springFestivals) {
        if (festival.year != date.year())
            continue;
        const qint64 offset
            = date.toJulianDay() - QDate(festival.year, festival.month, festival.day).toJulianDay();
        // Offsets -1..5 are the eve plus six days; for 10 February 2024 that is 9 to 15 February.
        // Years missing from the table get no festival week.
        return offset >= -1 && offset <= 5;
    }
    return false;
}

QByteArray SampleCalendar::dateText(QDate date)
{
    return date.toString(Qt::ISODate).toLatin1();
}

QByteArray SampleCalendar::dateTimeText(QDate date, int secondOfDay)
{
    char buffer[32];
    // For example, 37230 splits into 10 hours, 620 % 60 = 20 minutes and 30 seconds, giving
    // "10:20:30".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                  date.day(), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return QByteArray(buffer);
}
