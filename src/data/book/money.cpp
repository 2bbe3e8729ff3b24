#include "book/money.h"

#include <QLocale>

#include <cmath>

Money Money::fromDouble(double value)
{
    return Money(std::llround(value * Scale));
}

std::optional<Money> Money::fromString(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 units = 0;
    qint64 fraction = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool roundUp = false;
    for (QChar c : text) {
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            if (units > (std::numeric_limits<qint64>::max() / Scale - digit) / 10)
                return std::nullopt;
            units = units * 10 + digit;
        } else if (decimals < 4) {
            fraction = fraction * 10 + digit;
            ++decimals;
        } else if (decimals == 4) {
            roundUp = digit >= 5;
            ++decimals;
        }
    }
    if (!seenDigit)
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

QString Money::toDisplayString() const
{
    const qint64 half = m_value < 0 ? -50 : 50;
    return formatScaled((m_value + half) / 100, 2);
}
