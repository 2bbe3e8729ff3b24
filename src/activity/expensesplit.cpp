#include "expensesplit.h"

#include <cstdlib>

QList<Money> splitEqually(Money total, int participants)
{
    QList<Money> shares;
    if (participants <= 0)
        return shares;
    // In ten-thousandths: the quotient truncated towards zero, then rounded
    // away from zero when the remainder is more than half, or exactly half
    // and the quotient odd.
    const qint64 scaled = total.scaled();
    qint64 share = scaled / participants;
    const qint64 twiceRemainder = 2 * std::llabs(scaled % participants);
    if (twiceRemainder > participants || (twiceRemainder == participants && share % 2 != 0))
        share += scaled < 0 ? -1 : 1;
    shares.reserve(participants);
    for (int i = 0; i < participants - 1; ++i)
        shares.append(Money::fromScaled(share));
    shares.append(Money::fromScaled(scaled - share * (participants - 1)));
    return shares;
}
