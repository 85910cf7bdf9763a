// Rate arithmetic of the currency book: the corrected rate, the payment dialog's row after a pick and the
// rouble limit of a contract. Amounts are kept as the texts the dialogs and tables hold.
#pragma once

#include <QString>
#include <optional>

namespace shell {

// The corrected rate `skurs`: the central-bank rate `r3` raised by `percent`, as "0.0000" (decimal comma).
// Empty for an empty rate; nothing for a rate that is not a number.
std::optional<QString> correctedRate(const QString& r3, int percent);

// A rate text that is neither empty nor a number, refused with this message.
QString rateNotNumberText(const QString& rate);

// The payment dialog as the currency book reads it when it hides after the payment-currency button.
struct PaymentDialogRow {
    QString requestCurrency;  // Edit1
    QString requestRate;      // Edit7
    QString amountToPay;      // Edit5, in the request currency
    QString paymentCurrency;  // Edit3
    QString requestKursz;     // KURSZ of the request being paid
};

// What the book writes back: the payment rate (Edit6), the actual amount in the payment currency (Edit4) and
// the amount in the request currency (Edit8), both "0.00". An amount that cannot be computed (a rate empty
// or 0, an operand that is not a number) comes back empty rather than stale.
struct PaymentDialogRates {
    QString paymentRate;
    QString actualAmount;
    QString inRequestCurrency;
};
PaymentDialogRates paymentRatesAfterPick(const PaymentDialogRow& row, const QString& skurs);

// The rouble limit of a contract or stage: plan × rate, the plan to kopecks and the rate to four places
// first, the product to kopecks. Nothing when the rate is empty or not a number.
std::optional<double> roubleLimit(double plan, const QString& skurs);

} // namespace shell
