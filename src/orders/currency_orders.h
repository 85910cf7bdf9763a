// Rules of the currency payment orders: the list filters, the sending check, the client-bank file an undone
// sending removes and the deletion refusal.
#pragma once

#include <QString>
#include <optional>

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


} // namespace orders
