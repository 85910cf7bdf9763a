// Amounts as the books keep them: compared and booked in whole kopecks (or whole units of a field's decimals), so
// that what is booked is exactly what is taken back.
#pragma once

#include <QString>
#include <QtGlobal>

namespace text {

// Whole kopecks of a rouble amount, rounded half away from zero (roundHalfAway).
qint64 kopecks(double roubles);

// `stored` with `delta` added in whole units of `decimals` places (each rounded half away first), as a field of
// that many decimals keeps the sum: booking an amount and taking the same amount back gives the value exactly back.
double addInUnits(double stored, double delta, int decimals);

// Whether an amount is a whole number of kopecks (what a binary double adds beyond the eighth place aside). An amount
// typed or read with a part of a kopeck is refused: documents of it could be neither paid nor booked exactly, and
// their sum would not be the amount they were split from.
bool wholeKopecks(double roubles);
// The refusal of such an amount, naming it as it was given: "Сумма 400,005 указана с долями копейки. …".
QString partOfKopeckText(const QString& amount);

} // namespace text
