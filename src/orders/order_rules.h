// Rules of rouble payment orders that need no window: the list filter, the order number and its short form,
// the amount in figures, the blank tax fields, the refusals of deletion and blocking, the VAT phrases, the
// turnover with a bank and the searches of the list.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace orders {

// --- list (Twnd_rpp.ff14) ---

// Items of the filter rg1 and of the organisation box rg14.
enum class OrderList { All = 0, New = 1, ToPrint = 2, Sent = 3 };
enum class Organisation { Any = 0, Dorn = 1, Luma = 2 };

// The filter text of the list: the organisation part (only when the user's organisation is set, -1 or an
// unknown item giving none), " and ", the state part (-1 giving none). An empty text lists every document.
QString orderListFilter(int listItem, bool orgKindSet, int orgItem);

// --- number, amount in figures, blank tax fields ---

// The number a counter gives: a value whose text ends in "000" is skipped (its short printed number would be
// empty), so the counter's next value is given instead.
qint64 orderNumberFor(qint64 counter);
// Width of the order number NP.
inline constexpr int kOrderNumberWidth = 6;
// "Номер п.п. 1000001 не помещается в поле номера"
QString numberTooLongText(qint64 number);

// Twnd_rpp.newnum: the last three characters of the number (all when shorter) without leading zeros.
QString newnum(const QString& number);

// SUMPP: roubles followed by "=" without kopecks, else roubles, "-" and the two kopeck digits.
QString amountInFigures(double sum);

// The tax fields "Сумма пр." blanks and their values after it: a field too short to be meant is blanked.
struct TaxFields {
    QString KPPP, KPPL, P101, P106, KBK, OKATO, P108, P1071, P1072, P1073, P109, P110;
};
TaxFields blankShortTaxFields(TaxFields fields);

// --- state of an order ---

// ZR1 above "4" and below "9" in text order: the order is locked by a register.
bool lockedByRegister(const QString& zr1);
// Blocked ("V" in ID) or locked by a register: its details may not change.
bool detailsLocked(const QString& id, const QString& zr1);
// A change of an order's details refused because another copy blocked it while it was shown unblocked.
inline constexpr char16_t kBlockedNoChange[] = u"П.П. заблокировано. Изменение запрещено";

// Refusal of deleting an order that was sent or made from a request, empty otherwise (a currency order is
// refused for nothing else).
QString sentOrFromRequestRefusal(const QString& kvit, const QString& z);
// Refusal of deleting the order, empty when it may be deleted.
QString deleteRefusal(const QString& kvit, const QString& z, const QString& r1, const QString& userFio);
// Refusal of blocking the order by this user, empty when he may.
QString blockRefusal(const QString& r1, const QString& userFio);

// --- VAT ---

// The VAT contained in `sum` at 20, 18 or 10 per cent, formatted "0.00".
QString vatAmountText(double sum, int rate);
// The purpose with the VAT phrase appended: "." CR LF "В т.ч. НДС (<rate>%) " amount " руб.".
QString withVatPhrase(const QString& ground, int rate, const QString& amount);
QString withNoVatPhrase(const QString& ground);       // "НДС не облагается. "
QString withoutVatPhrase(const QString& ground);      // " Без НДС."

// A typed amount: its number, or nothing (see notNumberText).
std::optional<double> typedNumber(const QString& text);
// "'abc' не является числом"
QString notNumberText(const QString& text);

// --- turnover with the payer's bank ("Оборот") ---

struct TurnoverRow {
    QString bnkpl, bicbpl, bicbpol, kvit;
    double sum = 0;
};
// The message over the listed orders for the BIC and bank name of the current order.
QString turnoverText(const QList<TurnoverRow>& rows, const QString& bic, const QString& bankName);

// --- searches of the list ---

// Search panel items (rg2).
enum class SearchKind { Request = 0, Number = 1, Amount = 2, Purpose = 3 };
// Whether an order matches the search text (already read: a number for Amount, upper case for Purpose).
struct OrderSearchValues {
    QString n, np, ground;
    double sum = 0;
};
bool searchMatches(SearchKind kind, const OrderSearchValues& order, const QString& text);

// A column value as the column search compares it: a floating-point value formatted "0.00", anything else as
// its upper-case text.
QString columnSearchText(const QVariant& value, char fieldType);

} // namespace orders
