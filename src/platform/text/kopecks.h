// Amounts as the books keep them: compared and booked in whole kopecks (or whole units of a field's decimals), so
// that what is booked is exactly what is taken back.
#pragma once

#include <QtGlobal>

namespace text {

// Whole kopecks of a rouble amount, rounded half away from zero (roundHalfAway).
qint64 kopecks(double roubles);

// `stored` with `delta` added in whole units of `decimals` places (each rounded half away first), as a field of
// that many decimals keeps the sum: booking an amount and taking the same amount back gives the value exactly back.
double addInUnits(double stored, double delta, int decimals);

} // namespace text
