/*
 * Exact decimal arithmetic on vectors of base-10 digits stored least significant first, with a
 * scale that says how many of them lie after the point. The helpers in the anonymous namespace
 * work on bare magnitudes using schoolbook addition, subtraction, multiplication and long
 * division. The class methods align scales with shifted, choose the sign and pass the result to
 * the private constructor, whose normalise keeps a single form for each value, so the defaulted ==
 * compares values. Division is the only inexact operation, because it is truncated at
 * DivisionDecimals places.
 */
#include "decimalnumber.h"

#include <algorithm>

namespace {

using Digits = std::vector<std::uint8_t>;

// -1, 0 or 1 as the magnitude a is below, equal to or above b.
int compareMagnitudes(const Digits &a, const Digits &b)
{
    // The inputs carry no leading zeros, so a longer magnitude is a larger one; untrimmed input
    // would break this.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (auto i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Zeros at the most significant end are removed, and an all-zero vector becomes empty, which is
// how zero is stored.
void trimHigh(Digits &digits)
{
    while (!digits.empty() && digits.back() == 0)
        digits.pop_back();
}

Digits addMagnitudes(const Digits &a, const Digits &b)
{
    Digits sum;
    int carry = 0;
    // The loop keeps going while a carry is left: {9,9,9} + {1} gives {0,0,0,1}, which is 1000.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        const int digit = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        sum.push_back(std::uint8_t(digit % 10));
        carry = digit / 10;
    }
    trimHigh(sum);
    return sum;
}

// a - b for a >= b.
Digits subtractMagnitudes(const Digits &a, const Digits &b)
{
    Digits difference;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The caller guarantees a >= b, so no borrow is left after the top digit.
        int digit = a[i] - borrow - (i < b.size() ? b[i] : 0);
        borrow = digit < 0;
        difference.push_back(std::uint8_t(digit + (borrow ? 10 : 0)));
    }
    trimHigh(difference);
    return difference;
}

Digits multiplyMagnitudes(const Digits &a, const Digits &b)
{
    if (a.empty() || b.empty())
        return {};
    // columns[i + j] collects every digit product for that power of ten, and all carries are
    // resolved in one pass afterwards.
    std::vector<int> columns(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            columns[i + j] += a[i] * b[j];
    Digits product;
    int carry = 0;
    for (const int column : columns) {
        const int digit = column + carry;
        product.push_back(std::uint8_t(digit % 10));
        carry = digit / 10;
    }
    // Any carry left past the last column is written out one digit at a time.
    for (; carry; carry /= 10)
        product.push_back(std::uint8_t(carry % 10));
    trimHigh(product);
    return product;
}

// The integer quotient a / b for b > 0, by long division.
Digits divideMagnitudes(const Digits &a, const Digits &b)
{
    Digits quotient(a.size(), 0);
    Digits remainder;
    for (auto i = a.size(); i-- > 0;) {
        // Bringing down the next digit at the low end multiplies the remainder by 10 and adds that
        // digit; trimming turns {0} back into empty, so the length comparison stays valid.
        remainder.insert(remainder.begin(), a[i]);
        trimHigh(remainder);
        std::uint8_t times = 0;
        // The remainder is below 10·b here, so the subtraction runs at most 9 times, which fits
        // one quotient digit.
        while (compareMagnitudes(remainder, b) >= 0) {
            remainder = subtractMagnitudes(remainder, b);
            ++times;
        }
        quotient[i] = times;
    }
    trimHigh(quotient);
    return quotient;
}

} // namespace

DecimalNumber::DecimalNumber(bool negative, Digits digits, int scale)
    : m_negative(negative)
    , m_digits(std::move(digits))
    , m_scale(scale)
{
    normalise();
}

// No leading zeros, no zeros at the end of the fraction, and zero is never negative.
void DecimalNumber::normalise()
{
    // Only fraction zeros are dropped: {0,5,2} with scale 2 (2.50) becomes {5,2} with scale 1
    // (2.5).
    trimHigh(m_digits);
    int zeros = 0;
    while (zeros < m_scale && zeros < int(m_digits.size()) && m_digits[zeros] == 0)
        ++zeros;
    m_digits.erase(m_digits.begin(), m_digits.begin() + zeros);
    m_scale -= zeros;
    // An empty magnitude is zero, which gets scale 0 and a positive sign, so "-0" parses to plain
    // zero.
    if (m_digits.empty()) {
        m_scale = 0;
        m_negative = false;
    }
}

// Putting `places` zeros at the low end multiplies by 10^places; zero stays empty so that it never
// gains untrimmed digits.
DecimalNumber::Digits DecimalNumber::shifted(const Digits &digits, int places)
{
    if (digits.empty() || places <= 0)
        return digits;
    Digits result(std::size_t(places), 0);
    result.insert(result.end(), digits.begin(), digits.end());
    return result;
}

// Example: "-0.50" builds {0,5,0} with scale 2 and normalises to {5} with scale 1, which is -0.5.
// A second point, a "+", or a lone "-" or "." gives nullopt.
std::optional<DecimalNumber> DecimalNumber::fromString(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    Digits digits;
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            // Inserting at the front puts the last character read at the least significant end.
            digits.insert(digits.begin(), std::uint8_t(c.unicode() - u'0'));
            scale += point;
            anyDigit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return DecimalNumber(negative, std::move(digits), scale);
}

QString DecimalNumber::toString() const
{
    QString text;
    if (m_negative)
        text += u'-';
    const int count = int(m_digits.size());
    const int integer = integerDigits();
    // When the number is below 1 no integer digits are stored, so a single "0" is written.
    if (integer == 0)
        text += u'0';
    for (int i = count - 1; i >= m_scale; --i)
        text += QChar(u'0' + m_digits[i]);
    if (m_scale > 0) {
        text += u'.';
        for (int i = m_scale - 1; i >= 0; --i)
            text += QChar(u'0' + (i < count ? m_digits[i] : 0));
    }
    return text;
}

int DecimalNumber::integerDigits() const
{
    // For values below 1 the scale can exceed the digit count, and the difference is then clamped
    // to 0.
    return std::max(0, int(m_digits.size()) - m_scale);
}

DecimalNumber DecimalNumber::negated() const
{
    // The result goes through the constructor, so negating zero still gives a non-negative zero.
    return DecimalNumber(!m_negative, m_digits, m_scale);
}

DecimalNumber DecimalNumber::operator+(const DecimalNumber &other) const
{
    // Both operands are aligned to the larger scale: 1.5 + 0.25 becomes 150 + 25 at scale 2, which
    // is 175, or 1.75.
    const int scale = std::max(m_scale, other.m_scale);
    const Digits a = shifted(m_digits, scale - m_scale);
    const Digits b = shifted(other.m_digits, scale - other.m_scale);
    if (m_negative == other.m_negative)
        return DecimalNumber(m_negative, addMagnitudes(a, b), scale);
    // When the signs differ, the smaller magnitude is subtracted from the larger and the sign of
    // the larger is taken; equal magnitudes give zero, which normalises to positive.
    if (compareMagnitudes(a, b) >= 0)
        return DecimalNumber(m_negative, subtractMagnitudes(a, b), scale);
    return DecimalNumber(other.m_negative, subtractMagnitudes(b, a), scale);
}

DecimalNumber DecimalNumber::operator-(const DecimalNumber &other) const
{
    return *this + other.negated();
}

DecimalNumber DecimalNumber::operator*(const DecimalNumber &other) const
{
    // The scales add up: 0.5 × 0.5 is 5 × 5 = 25 at scale 2, which is 0.25.
    return DecimalNumber(m_negative != other.m_negative, multiplyMagnitudes(m_digits, other.m_digits),
                         m_scale + other.m_scale);
}

// this / divisor = (a / 10^sa) / (b / 10^sb) = a * 10^sb / (b * 10^sa); scaled by
// 10^DivisionDecimals before the integer division.
std::optional<DecimalNumber> DecimalNumber::dividedBy(const DecimalNumber &divisor) const
{
    if (divisor.isZero())
        return std::nullopt;
    // Example: 1 / 3 divides 10^41 by 3, giving 41 threes at scale 41 (0.333…), with the rest
    // truncated.
    const Digits numerator = shifted(m_digits, divisor.m_scale + DivisionDecimals);
    const Digits denominator = shifted(divisor.m_digits, m_scale);
    return DecimalNumber(m_negative != divisor.m_negative, divideMagnitudes(numerator, denominator),
                         DivisionDecimals);
}

DecimalNumber DecimalNumber::rounded(int decimals) const
{
    decimals = std::max(decimals, 0);
    if (m_scale <= decimals)
        return *this;
    const int dropped = m_scale - decimals;
    // The digit at index dropped − 1 is the most significant one being dropped; if every digit is
    // dropped, that place is an implicit zero, so the value rounds to zero.
    const bool up = dropped <= int(m_digits.size()) && m_digits[dropped - 1] >= 5;
    Digits kept(m_digits.begin() + std::min<std::size_t>(dropped, m_digits.size()), m_digits.end());
    // Example: 2.45 to 1 place keeps {4,2} and adds 1, giving 2.5; the sign stays, which makes the
    // rounding go half away from zero, and a carry can add a digit, so 9.96 becomes 10.
    if (up)
        kept = addMagnitudes(kept, Digits{1});
    return DecimalNumber(m_negative, std::move(kept), decimals);
}
