#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// An exact decimal number for the calculator: a sign, decimal digits and the
// number of them after the point. Sums, differences and products are exact;
// a quotient is exact to DivisionDecimals places (truncated), which is finer
// than anything the calculator shows, so rounding it for display is exact too.
class DecimalNumber
{
public:
    static constexpr int DivisionDecimals = 41;

    DecimalNumber() = default; // zero

    // "12", "-0.5", "3." and ".25"; nullopt for anything else.
    static std::optional<DecimalNumber> fromString(QStringView text);
    // Plain notation: a "-" for negatives, no exponent, no trailing zeros after the point.
    QString toString() const;

    bool isZero() const { return m_digits.empty(); }
    // Digits before the point (0 for a number below 1).
    int integerDigits() const;

    DecimalNumber negated() const;
    DecimalNumber operator+(const DecimalNumber &other) const;
    DecimalNumber operator-(const DecimalNumber &other) const;
    DecimalNumber operator*(const DecimalNumber &other) const;
    // nullopt when `divisor` is zero.
    std::optional<DecimalNumber> dividedBy(const DecimalNumber &divisor) const;
    // Rounded half away from zero to at most `decimals` places after the point.
    DecimalNumber rounded(int decimals) const;

    bool operator==(const DecimalNumber &other) const = default;

private:
    using Digits = std::vector<std::uint8_t>; // least significant first, no leading zeros

    DecimalNumber(bool negative, Digits digits, int scale);
    void normalise();
    static Digits shifted(const Digits &digits, int places);

    bool m_negative = false;
    Digits m_digits;
    int m_scale = 0; // digits after the point
};
