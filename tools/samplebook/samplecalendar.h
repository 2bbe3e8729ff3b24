#pragma once

#include <QByteArray>
#include <QDate>

#include <vector>

// The working days of a span of whole years (Monday to Friday, less New Year,
// the Spring Festival week where its date is known, Labour Day and the
// National Day week), numbered 0.. in date order, with their ISO texts made
// once so that a million rows bind them without formatting.
class SampleCalendar
{
public:
    SampleCalendar(int firstYear, int lastYear);

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    int workingDays() const { return int(m_days.size()); }
    QDate day(int index) const { return QDate::fromJulianDay(m_days[std::size_t(index)]); }
    // "YYYY-MM-DD" of working day `index`.
    const QByteArray &text(int index) const { return m_texts[std::size_t(index)]; }
    // The first working day on or after `date` (workingDays() when none).
    int indexOnOrAfter(QDate date) const;

    static bool isHoliday(QDate date);
    static QByteArray dateText(QDate date);
    // "YYYY-MM-DD HH:MM:SS" of `date` at the given second of the day.
    static QByteArray dateTimeText(QDate date, int secondOfDay);

private:
    QDate m_first;
    QDate m_last;
    std::vector<qint64> m_days;
    std::vector<QByteArray> m_texts;
};
