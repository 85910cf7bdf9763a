// Payment of an accepted request ("Оплата"): the revaluation of its budget amount when the rouble cover changed,
// then the move of the request from docz into doc as a document to pay by bank order ('O'), by bills ('B') or by
// offset ('X'). One transaction: the revaluation posting and the move are made together or not at all, also
// across a stop of the program.
#pragma once

#include <QString>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

// What the payment dialog fixed, as its fields hold it after OK.
struct PaymentChoice {
    QString requestRate{};     // Edit7
    QString amountToPay{};     // Edit5, in the request currency
    QString paymentCurrency{}; // Edit3
    QString paymentRate{};     // Edit6
    QString actualAmount{};    // Edit4, in the payment currency
    bool bills = false;        // form of payment "ВЕКСЕЛЬ"
};

// The revaluation of a request's budget amount in roubles (pay_revaluation): for a consolidated head in a
// foreign currency |SUM0| x (new rate - KURSZ); otherwise the amount to pay at the new rate less |SUMZ x KURSZ|
// (SUM0 for a parent paid in parts).
struct RevaluationInput {
    QString number;            // N
    QString requestCurrency;   // VALZ
    QString paymentKind;       // TPOPL
    double sumz = 0;
    double sum0 = 0;
    double kursz = 0;
    double newRate = 0;
    double amountToPay = 0;
};
double revaluation(const RevaluationInput& input);
// What the user is told of a revaluation of `roubles` (the payment's, and the one a part gives back).
QString revaluationText(double roubles);

// Posts `roubles` (negative takes them back) into the budget row of the request at the table's current record as
// prepared, at rate 1, the contract right suspended for it: the revaluation of a payment at a new rate, and, as a
// `correction` (budget::Posting::correction), the one a part gives back with its amount and the kopecks by which the
// roubles of a part and of its remainder differ from the whole's. False after the refusal's message.
bool postPreparedRoubles(ui::WorkingState& state, ui::Dialogs& dialogs, dbf::Table& request, double roubles,
                         bool correction = false);

// Pays the accepted request at record `recNo` of docz with the dialog's choice. A refusal (not accepted any more,
// an amount to pay other than the whole amount or remainder the request holds now, a value that is not a number, a
// refused revaluation posting) shows its message and leaves everything as it was.
// A failure of the move throws with nothing written. Returns the state letter of the new document, or nothing when
// nothing was paid.
std::optional<QString> payRequest(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo,
                                  const PaymentChoice& choice);

} // namespace requests
