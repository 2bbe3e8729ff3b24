#pragma once

#include "book/money.h"

#include <QList>

// The equal split of a promotion's expense among its participants: each of
// the first n − 1 gets total ÷ n rounded to the nearest ten-thousandth (ties
// to the even digit), the last gets what remains, so the shares always add up
// exactly to the total. No participants, no shares.
QList<Money> splitEqually(Money total, int participants);
