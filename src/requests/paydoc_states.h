// Letters and marks of a payment document record (state, payment kind, register and export marks) and the
// words the requests window shows for them, with the other computed display fields.
#pragma once

#include <QString>
#include <optional>

namespace requests {

// KVIT, the state letter. In docz the letters are Cyrillic ('А' prepared, 'П' accepted); in doc they are Latin.
namespace kvit {
inline const QString New;                             // docz: a new request
inline const QString Prepared = QStringLiteral("А");  // docz, Cyrillic: numbered, budget posted
inline const QString Accepted = QStringLiteral("П");  // docz, Cyrillic: accepted, to be paid
inline const QString Order = QStringLiteral("O");     // doc: bank order to prepare
inline const QString Bill = QStringLiteral("B");      // doc: to be paid by bills
inline const QString Paid = QStringLiteral("S");      // doc: paid by order, or a consolidated member
inline const QString BillAct = QStringLiteral("V");   // doc: bill transfer act issued
inline const QString Offset = QStringLiteral("X");    // doc: offset
inline const QString OffsetDone = QStringLiteral("Z");// doc: offset executed
} // namespace kvit

// TPOPL, the payment kind letter (Cyrillic).
namespace tpopl {
inline const QString Full = QStringLiteral("П");        // the whole amount paid
inline const QString Part = QStringLiteral("Ч");        // a part split off a request ("-ч")
inline const QString InParts = QStringLiteral("Д");     // a parent being paid in parts
inline const QString RemainderPaid = QStringLiteral("Ф");
inline const QString TakenBack = QStringLiteral("-");   // a payment taken back
} // namespace tpopl

// PRINT, the register mark.
namespace printMark {
inline const QString InRegister = QStringLiteral("V");  // in the register of requests
inline const QString Postponed = QStringLiteral("H");   // marked among documents in preparation
inline const QString Forecast = QStringLiteral("П");    // forecast request (Cyrillic)
inline const QString OrderWindow = QStringLiteral("X"); // set by the payment-order windows
} // namespace printMark

// TIPP, the export mark.
namespace exportMark {
inline constexpr int NotSent = 0;
inline constexpr int Budgeting = 1;
inline constexpr int NeverSent = 2;
inline constexpr int Accounting = 5;   // also: in a cash-flow file
inline constexpr int Both = 6;
} // namespace exportMark

// The word of the state column ("новая", "оформлена", ...); empty for a letter that is no state.
QString stateWord(const QString& kvit);
// The words of the payment-kind column; "не определено" for anything but the four payment kinds.
QString paymentKindWord(const QString& tpopl);
// The forecast column: "ПРОГНОЗ" for a forecast request, else "НЕ ВКЛ".
QString forecastWord(const QString& print);
// Payment in roubles: the order amount to 2 decimals times the rate (text) to 4 decimals, to 2 decimals.
// Nothing while the amount is blank or the rate is empty or not a number.
std::optional<double> paymentInRoubles(std::optional<double> sum, const QString& kurso);

// BUD after a posting: "Перерасхода нет " or "Перерасход " with the overrun (thousands, negative) as "0.000".
QString overrunText(double postOverrun);
// A revaluation at payment appends " Переоценка " and its amount as "0.00".
QString withRevaluation(const QString& overrun, double revaluation);

} // namespace requests
