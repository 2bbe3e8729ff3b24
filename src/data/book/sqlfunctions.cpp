/*
 * Provides Jet-style DateDiff, DatePart, InStr and Now as SQLite scalar functions. toDate reads
 * each date argument into a DateValue of day and second, either as a serial number or as ISO text.
 * serialDay and civilDate convert between serial days and year, month and day. readArguments
 * parses the interval and dates and reports errors on the SQLite context, so each function only
 * computes its integer.
 */
#include "book/sqlfunctions.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// A date as the calendar day (days since 1899-12-30, the serial day zero) and
// the seconds since that day's midnight.
struct DateValue
{
    // Days relative to 1899-12-30, negative before it; both parsers keep it within
    // firstSerialDay..lastSerialDay.
    int64_t day = 0;
    int64_t second = 0;

    // One continuous scale, so Hour, Minute and Second differences can cross midnight: day 1,
    // second 3600 gives 90000.
    int64_t totalSeconds() const { return day * 86400 + second; }
};

struct CivilDate
{
    int64_t year;
    int month;
    int day;
};

constexpr int64_t firstSerialDay = -657434; // 0100-01-01, the first date Jet knows
constexpr int64_t lastSerialDay = 2958465; // 9999-12-31, the last one

// Rounds toward minus infinity, where C++ division truncates: floorDiv(-1, 7) is -1, while -1 / 7
// is 0; negative days need this to fall in the right week and era.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1899-12-30 of a proleptic Gregorian date (H. Hinnant's algorithm,
// shifted from the 1970 epoch).
int64_t serialDay(int64_t y, int m, int d)
{
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: (153 * mp + 2) / 5 is the number of days before month mp, with
    // March as 0, so December gives 275.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Tracing 1899-12-30 gives era 4 and doe 109511, and 584388 + 109511 - 719468 + 25569 = 0.
    return era * 146097 + doe - 719468 + 25569;
}

CivilDate civilDate(int64_t serial)
{
    const int64_t z = serial - 25569 + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Year of the era, with the 4-, 100- and 400-year leap days taken out before dividing by 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return { yoe + era * 400 + (m <= 2), m, d };
}

bool isLeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int64_t y, int m)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Jet's serial number: the integer part counts days from 1899-12-30 and the
// fraction, taken without its sign, is the time of day (so -1.25 is
// 1899-12-29 06:00).
std::optional<DateValue> fromSerial(double serial)
{
    if (!std::isfinite(serial))
        return std::nullopt;
    // trunc leaves the fraction with the number's sign, and fabs reads it as time of day: -1.25
    // gives day -1 and 21600 seconds.
    const double whole = std::trunc(serial);
    DateValue value { int64_t(whole), std::llround(std::fabs(serial - whole) * 86400.0) };
    // Rounding a fraction just below one can give 86400 seconds, which becomes midnight of the
    // next day: 0.9999999 gives day 1, second 0.
    if (value.second >= 86400) {
        value.day += 1;
        value.second = 0;
    }
    if (value.day < firstSerialDay || value.day > lastSerialDay)
        return std::nullopt;
    return value;
}

// Reads `count` decimal digits at `pos`; advances pos.
std::optional<int> digits(std::string_view text, size_t &pos, size_t count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, size_t &pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "YYYY-MM-DD", optionally followed by " HH:MM", " HH:MM:SS" or with a
// fraction of a second (dropped); "T" may stand for the space.
std::optional<DateValue> fromIsoText(std::string_view text)
{
    size_t pos = 0;
    const auto y = digits(text, pos, 4);
    if (!y || !expect(text, pos, '-'))
        return std::nullopt;
    const auto m = digits(text, pos, 2);
    if (!m || !expect(text, pos, '-'))
        return std::nullopt;
    const auto d = digits(text, pos, 2);
    // Years below 100 are refused, and the day is checked against the month's length, so
    // 2023-02-29 fails while 2024-02-29 passes.
    if (!d || *y < 100 || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m))
        return std::nullopt;
    DateValue value { serialDay(*y, *m, *d), 0 };
    if (pos == text.size())
        return value;
    if (!expect(text, pos, ' ') && !expect(text, pos, 'T'))
        return std::nullopt;
    const auto h = digits(text, pos, 2);
    if (!h || !expect(text, pos, ':'))
        return std::nullopt;
    const auto n = digits(text, pos, 2);
    if (!n)
        return std::nullopt;
    // Seconds stay 0 when the text stops at minutes: "2024-01-05 08:30" gives 30600.
    std::optional<int> s = 0;
    if (expect(text, pos, ':')) {
        s = digits(text, pos, 2);
        // Fraction digits are skipped, not rounded: "08:30:59.9" keeps second 59.
        if (s && expect(text, pos, '.')) {
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
        }
    }
    // pos must reach the end, so any trailing character makes the whole text invalid.
    if (!s || pos != text.size() || *h > 23 || *n > 59 || *s > 59)
        return std::nullopt;
    value.second = *h * 3600 + *n * 60 + *s;
    return value;
}

std::optional<DateValue> toDate(sqlite3_value *arg)
{
    // Numbers are serials; anything else is read as text, first as ISO and then as a number held
    // as text, so '45000' and 45000 give the same date.
    switch (sqlite3_value_type(arg)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return fromSerial(sqlite3_value_double(arg));
    default: {
        const auto *raw = reinterpret_cast<const char *>(sqlite3_value_text(arg));
        const std::string_view text(raw ? raw : "", size_t(sqlite3_value_bytes(arg)));
        if (auto value = fromIsoText(text))
            return value;
        // A serial number that arrived as text.
        bool ok = false;
        // Text that is neither ISO nor a number leaves ok false, and the date is invalid.
        const double serial = QString::fromUtf8(text.data(), qsizetype(text.size())).toDouble(&ok);
        return ok ? fromSerial(serial) : std::nullopt;
    }
    }
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

std::optional<Interval> toInterval(sqlite3_value *arg)
{
    const auto *raw = reinterpret_cast<const char *>(sqlite3_value_text(arg));
    const QString name = QString::fromUtf8(raw ? raw : "").toLower();
    static const std::pair<const char *, Interval> names[] = {
        { "yyyy", Interval::Year },   { "q", Interval::Quarter }, { "m", Interval::Month },
        { "y", Interval::DayOfYear }, { "d", Interval::Day },     { "w", Interval::Weekday },
        { "ww", Interval::Week },     { "h", Interval::Hour },    { "n", Interval::Minute },
        { "s", Interval::Second },
    };
    for (const auto &[text, interval] : names) {
        if (name == QLatin1String(text))
            return interval;
    }
    return std::nullopt;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// Week number counted from the week of 1899-12-31, a Sunday: weeks begin on
// Sunday, as Jet's default first day of the week.
int64_t sundayWeek(int64_t day)
{
    // Day 1 is that Sunday, so day - 1 counts days from it: days 1 to 7 are week 0, and day 0, a
    // Saturday, is week -1.
    return floorDiv(day - 1, 7);
}

// Parses interval and dates; reports the error on the context and returns
// false when one is not valid.
bool readArguments(sqlite3_context *context, sqlite3_value **argv, int dateCount,
                   Interval &interval, DateValue *dates)
{
    // The interval is checked before the dates, so when both are wrong the bad interval is
    // reported.
    const auto parsed = toInterval(argv[0]);
    if (!parsed) {
        sqlite3_result_error(context, "invalid interval", -1);
        return false;
    }
    interval = *parsed;
    for (int i = 0; i < dateCount; ++i) {
        const auto date = toDate(argv[i + 1]);
        if (!date) {
            sqlite3_result_error(context, "invalid date", -1);
            return false;
        }
        dates[i] = *date;
    }
    return true;
}

void dateDiff(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    Interval interval;
    DateValue dates[2];
    if (!readArguments(context, argv, 2, interval, dates))
        return;
    const DateValue &a = dates[0];
    const DateValue &b = dates[1];
    // Calendar intervals compare calendar fields only: 2023-12-31 to 2024-01-01 is one year and
    // one month.
    const CivilDate ca = civilDate(a.day);
    const CivilDate cb = civilDate(b.day);
    int64_t result = 0;
    switch (interval) {
    case Interval::Year:
        result = cb.year - ca.year;
        break;
    case Interval::Quarter:
        // Quarters on one scale, year * 4 plus an index 0 to 3: 2023-11-15 to 2024-02-01 gives
        // 8096 - 8095 = 1.
        result = (cb.year * 4 + (cb.month - 1) / 3) - (ca.year * 4 + (ca.month - 1) / 3);
        break;
    case Interval::Month:
        result = (cb.year * 12 + cb.month) - (ca.year * 12 + ca.month);
        break;
    case Interval::DayOfYear:
    case Interval::Day:
        result = b.day - a.day;
        break;
    case Interval::Weekday: // whole weeks between the two days
        // Division truncates toward zero, so a span of -10 days gives -1, mirroring the forward
        // count.
        result = (b.day - a.day) / 7;
        break;
    case Interval::Week: // Sundays crossed
        // Saturday day 7 to Sunday day 8 gives 1, though only one day passes.
        result = sundayWeek(b.day) - sundayWeek(a.day);
        break;
    case Interval::Hour:
        // Counts hour boundaries crossed, not hours elapsed: 10:59 to 11:01 gives 1.
        result = floorDiv(b.totalSeconds(), 3600) - floorDiv(a.totalSeconds(), 3600);
        break;
    case Interval::Minute:
        result = floorDiv(b.totalSeconds(), 60) - floorDiv(a.totalSeconds(), 60);
        break;
    case Interval::Second:
        result = b.totalSeconds() - a.totalSeconds();
        break;
    }
    sqlite3_result_int64(context, result);
}

void datePart(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    Interval interval;
    DateValue date;
    if (!readArguments(context, argv, 1, interval, &date))
        return;
    const CivilDate c = civilDate(date.day);
    const int64_t newYear = serialDay(c.year, 1, 1);
    int64_t result = 0;
    switch (interval) {
    case Interval::Year:
        result = c.year;
        break;
    case Interval::Quarter:
        result = (c.month - 1) / 3 + 1;
        break;
    case Interval::Month:
        result = c.month;
        break;
    case Interval::DayOfYear:
        result = date.day - newYear + 1;
        break;
    case Interval::Day:
        result = c.day;
        break;
    case Interval::Weekday: // 1 = Sunday
        // Days since the week's Sunday, plus one: day 1 gives 1, and day 0, a Saturday, gives 7.
        result = date.day - 1 - sundayWeek(date.day) * 7 + 1;
        break;
    case Interval::Week: // week 1 holds January 1st
        // 2024-01-01 is a Monday, so Sunday 2024-01-07 already falls in week 2.
        result = sundayWeek(date.day) - sundayWeek(newYear) + 1;
        break;
    case Interval::Hour:
        result = date.second / 3600;
        break;
    case Interval::Minute:
        result = date.second / 60 % 60;
        break;
    case Interval::Second:
        result = date.second % 60;
        break;
    }
    sqlite3_result_int64(context, result);
}

QString textOf(sqlite3_value *arg)
{
    const auto *raw = reinterpret_cast<const char *>(sqlite3_value_text(arg));
    return QString::fromUtf8(raw ? raw : "", sqlite3_value_bytes(arg));
}

// InStr([start,] s1, s2[, compare]). Positions count UTF-16 units, as Jet's
// strings do.
void inStr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // With three or four arguments the first one is start, so s1 and s2 move one place right.
    const bool hasStart = argc >= 3;
    sqlite3_value *haystackArg = argv[hasStart ? 1 : 0];
    sqlite3_value *needleArg = argv[hasStart ? 2 : 1];
    int64_t start = 1;
    // Rounded to the nearest integer, ties to even under the default rounding mode: 2.5 gives 2.
    if (hasStart)
        start = int64_t(std::nearbyint(sqlite3_value_double(argv[0])));
    // Without a compare argument, case is ignored, unlike SQLite's own instr.
    Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
    if (argc == 4) {
        const int64_t compare = sqlite3_value_int64(argv[3]);
        if (compare != 0 && compare != 1) {
            sqlite3_result_error(context, "InStr: compare must be 0 or 1", -1);
            return;
        }
        sensitivity = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }
    if (start < 1) {
        sqlite3_result_error(context, "InStr: start must be 1 or more", -1);
        return;
    }
    const QString haystack = textOf(haystackArg);
    const QString needle = textOf(needleArg);
    // An empty s1, or a start past its end, gives 0 even when s2 is empty.
    if (haystack.isEmpty() || start > haystack.size())
        return sqlite3_result_int64(context, 0);
    // An empty s2 is found at start itself: InStr(3, "abc", "") gives 3.
    if (needle.isEmpty())
        return sqlite3_result_int64(context, start);
    // indexOf gives -1 when s2 is absent, so adding one yields 0; otherwise the index becomes
    // 1-based: InStr("abcabc", "C") gives 3.
    sqlite3_result_int64(context, haystack.indexOf(needle, qsizetype(start - 1), sensitivity) + 1);
}

void now(sqlite3_context *context, int, sqlite3_value **)
{
    const QByteArray text
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(sqlite3 *db)
{
    // Deterministic lets SQLite reuse a result for equal arguments within a statement; Now is
    // registered without it, so each call reads the clock.
    constexpr int deterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "DateDiff", 3, deterministic, nullptr, dateDiff, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "DatePart", 2, deterministic, nullptr, datePart, nullptr,
                               nullptr, nullptr);
    // One registration per argument count: the two-argument form must replace
    // SQLite's own case-sensitive instr().
    for (int argc = 2; argc <= 4; ++argc) {
        sqlite3_create_function_v2(db, "InStr", argc, deterministic, nullptr, inStr, nullptr,
                                   nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "Now", 0, SQLITE_UTF8, nullptr, now, nullptr, nullptr, nullptr);
}
