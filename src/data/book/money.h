#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// An amount of money as an exact count of ten-thousandths (the book stores the
// same integer), so sums and comparisons never drift the way doubles do.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromScaled(qint64 tenThousandths) { return Money(tenThousandths); }
    // Rounds half away from zero to the nearest ten-thousandth.
    static Money fromDouble(double value);
    // Reads "[+-]digits[.digits]" with a point as separator, and whatever the
    // program shows: digit groups of three ("2,000.05"), a leading "￥" before
    // or after the sign, blanks around them. More than four decimals are
    // rounded half away from zero. Empty or malformed text gives nothing.
    static std::optional<Money> fromString(QStringView text);

    constexpr qint64 scaled() const { return m_value; }
    double toDouble() const { return double(m_value) / Scale; }
    // Four decimals, point separator, no grouping: "-1234.5000". Reads back exactly.
    QString toString() const;
    // To the nearest hundredth, half away from zero: the value toDisplayString
    // shows. Printed reports sum these, so their totals add up as printed.
    Money roundedToCents() const;
    // Two decimals, rounded half away from zero: "-1234.50".
    QString toDisplayString() const;
    // The locale's currency format with the currency sign left out, as every
    // money value of the program is shown: two decimals and digit grouping,
    // "-1,234.50" (the "合计：%m" of list totals).
    QString toCurrencyString() const;

    constexpr Money operator-() const { return Money(-m_value); }
    constexpr Money operator+(Money other) const { return Money(m_value + other.m_value); }
    constexpr Money operator-(Money other) const { return Money(m_value - other.m_value); }
    constexpr Money operator*(qint64 factor) const { return Money(m_value * factor); }
    Money &operator+=(Money other)
    {
        m_value += other.m_value;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_value -= other.m_value;
        return *this;
    }
    constexpr bool operator==(const Money &) const = default;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 value)
        : m_value(value)
    {
    }
    qint64 m_value = 0;
};

Q_DECLARE_METATYPE(Money)
