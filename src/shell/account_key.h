// The control key of a settlement account at a credit institution (the Bank of Russia's rule), and the checks
// a payee's details pass before they go into a request or a payment order.
#pragma once

#include <QString>

namespace shell {

// The last digit of (value of c) × weight, where a character's value is its digit for "1" to "9" and 0 for
// anything else.
int mlrazr(QChar c, int weight);

// The control key of `account` for the bank whose BIC ends in `bic3` (its characters 7 to 9): "0" when the
// account's key is right. Latin letters count in capitals; a letter in the sixth place (the currency place of a
// clearing account) stands for its digit: A0 B1 C2 E3 H4 K5 M6 P7 T8 X9, Latin or Cyrillic of that shape.
QString getaccount(const QString& account, const QString& bic3);

// The checks before a payee is written into a request or an order, in order, stopping at the first failure:
// account and BIC lengths, the correspondent account (twenty zeros skip the rest), the account key (an account
// of twenty zeros skips it). Returns the failure's message, empty when the details pass.
QString payeeAccountCheck(const QString& account, const QString& bic, const QString& kabp);

} // namespace shell
