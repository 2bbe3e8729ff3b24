/*
 * Keeps amounts as integer ten-thousandths and converts them to and from text. fromString strips a
 * leading sign and currency sign, then reads digits, checking digit groups and overflow as it goes
 * and rounding on a fifth decimal. The printing methods round with integer arithmetic, and
 * toCurrencyString reuses the two-decimal text of toDisplayString.
 */
#include "book/money.h"

#include <QLocale>

#include <cmath>

Money Money::fromDouble(double value)
{
    return Money(std::llround(value * Scale));
}

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x202F); // the narrow no-break space some locales group with
}

bool isCurrencySign(QChar c)
{
    return c == QChar(0xFFE5) || c == QChar(0x00A5); // ￥ and ¥
}

// Drops the blanks at both ends of `text`.
QStringView trimmedOfBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

std::optional<Money> Money::fromString(QStringView text)
{
    // A sign and a currency sign, in either order, blanks around them.
    bool negative = false;
    bool seenSign = false;
    bool seenCurrency = false;
    // Blanks are trimmed again after each pass, so "- ￥ 12" and "￥-12" both reach the digits with
    // their signs consumed. A second sign or a second currency sign stops this loop and then fails
    // below as a non-digit.
    for (text = trimmedOfBlanks(text); !text.isEmpty(); text = trimmedOfBlanks(text.mid(1))) {
        const QChar c = text.front();
        if (!seenSign && (c == u'-' || c == u'+' || c == QChar(0x2212))) {
            negative = c != u'+';
            seenSign = true;
        } else if (!seenCurrency && isCurrencySign(c)) {
            seenCurrency = true;
        } else {
            break;
        }
    }
    // The group separator as grids and edits show it (",") or a blank; groups
    // are of three digits, so "1,5" stays malformed.
    const auto isGroup = [](QChar c) {
        if (c == u',' || isBlank(c))
            return true;
        if (c.isDigit() || c == u'.')
            return false;
        const QString group = QLocale().groupSeparator();
        return group.size() == 1 && c == group.front();
    };
    qint64 units = 0;
    qint64 fraction = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool roundUp = false;
    int digitsSinceGroup = 0;
    bool grouped = false;
    for (QChar c : text) {
        if (c == u'.' && !seenPoint) {
            if (grouped && digitsSinceGroup != 3)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (!seenPoint && isGroup(c)) {
            // A group mark needs a digit before it; the first mark may follow one to three digits,
            // and each later one exactly three. "12,345,678" passes, while "1234,567" and
            // "1,23,456" fail.
            if (!seenDigit || (grouped && digitsSinceGroup != 3) || (!grouped && digitsSinceGroup > 3))
                return std::nullopt;
            grouped = true;
            digitsSinceGroup = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            // Stops before units*10+digit, multiplied by Scale, could exceed qint64, so the whole
            // part always fits once it is scaled.
            if (units > (std::numeric_limits<qint64>::max() / Scale - digit) / 10)
                return std::nullopt;
            units = units * 10 + digit;
            ++digitsSinceGroup;
        } else if (decimals < 4) {
            fraction = fraction * 10 + digit;
            ++decimals;
        } else if (decimals == 4) {
            roundUp = digit >= 5;
            ++decimals;
        }
    }
    if (!seenDigit || (grouped && !seenPoint && digitsSinceGroup != 3))
        return std::nullopt;
    for (int i = std::min(decimals, 4); i < 4; ++i)
        fraction *= 10;
    qint64 value = units * Scale + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -value : value);
}

static QString formatScaled(qint64 value, int decimals)
{
    // value is in units of 10^-decimals; print it with a point before the last decimals digits.
    const bool negative = value < 0;
    // Negating value+1 and then adding 1 back keeps the minimum qint64 from overflowing when it is
    // negated.
    const quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    quint64 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    QString text = QString::number(magnitude / divisor) + u'.'
        + QStringLiteral("%1").arg(magnitude % divisor, decimals, 10, QLatin1Char('0'));
    return negative ? u'-' + text : text;
}

QString Money::toCurrencyString() const
{
    const QString plain = toDisplayString();
    const bool negative = plain.startsWith(u'-');
    const qsizetype point = plain.indexOf(u'.');
    // The digits before the point, without the minus, are grouped by QLocale. For -123450000 the
    // display text "-12345.00" gives whole "12345", shown as "-12,345.00" where the locale groups
    // with commas.
    const QString whole = plain.mid(negative ? 1 : 0, point - (negative ? 1 : 0));
    const QLocale locale;
    const QString grouped = locale.toString(whole.toULongLong());
    return (negative ? locale.negativeSign() : QString()) + grouped + locale.decimalPoint()
        + plain.mid(point + 1);
}

QString Money::toString() const
{
    return formatScaled(m_value, 4);
}

Money Money::roundedToCents() const
{
    const qint64 half = m_value < 0 ? -50 : 50;
    // Division truncates toward zero, so adding ±50 first rounds half away from zero; multiplying
    // back by 100 keeps ten-thousandths. 12350 becomes 12400, and -12349 becomes -12300.
    return Money((m_value + half) / 100 * 100);
}

QString Money::toDisplayString() const
{
    const qint64 half = m_value < 0 ? -50 : 50;
    // Uses the same rounding as roundedToCents, printed with two decimals: 12345 gives 123
    // hundredths, shown as "1.23".
    return formatScaled((m_value + half) / 100, 2);
}
