// Rules of the currency payment orders: the list filters, the sending check, the client-bank file an undone
// sending removes (and the undo itself) and the deletion refusal.
#pragma once

#include <QString>
#include <optional>

namespace ui {
class DataSource;
}

namespace orders {

// The currency window's filter items: "все", "новые", "к печати", "отправленные".
enum class CurrencyList { All, New, ToPrint, Sent };

// The filter text of an item; every item leaves out rouble orders and orders without a currency.
QString currencyListFilter(CurrencyList list);

// True when the payer's account may be sent: exactly 20 characters.
bool currencySendable(const QString& payerAccount);

// The client-bank file of a sent order, when its account's client-bank type (first character of R2) writes
// one: <localFolder>/1/<NP>.txt. Throws files::Error "Недопустимое имя файла: …" for a number that is no plain
// file name, so nothing outside that folder is ever named.
std::optional<QString> currencyClientBankFile(const QString& localFolder, const QString& r2, const QString& np);

// Undoes the sending of the current order of `order`: its client-bank file (above) taken away and the order back
// to 'O', one transaction; an order not sent (KVIT other than 'S' as stored, under the order's lock) is left alone.
// False when there was a file to take away that could not be (missing or held by another copy): the order is back to
// 'O' all the same, and the user is to be told. Refused, the order stays as stored and the current order of `order`,
// shown as stored.
bool undoCurrencySending(ui::DataSource& order, const QString& localFolder);

// An order whose client-bank code or number another copy changed while it was on view.
inline constexpr char16_t kOrderChanged[] = u"П.п. изменено другим пользователем. Операция отменяется";

} // namespace orders
