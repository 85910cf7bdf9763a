// "Сумма пр.": the order's number (once), its amount in words and in figures, the preparer and the blank tax
// fields, written in one post of the order.
#pragma once

#include <QString>

namespace ui {
class DataSource;
class Dialogs;
struct WorkingState;
}

namespace orders {

// Gives the next order number from the settings record's counter NUMPP2 under the record's lock (a number
// ending in "000" is skipped; the counter then holds the number + 1). A number wider than NP is refused with a
// message (ui::Abort) and the counter stays. Throws dbf::Error when the settings record cannot be had.
QString takeOrderNumber(const QString& dbPath, ui::Dialogs& dialogs);

// Completes the current order of `order`. In the central company mode outside the subsidiary the payee's INN
// goes through the control list first; declined, nothing changes and false is returned. The order is put in
// edit (locked: an order another copy holds fails with the engine's message and no number is taken) before the
// number is taken. A refusal shows its message and throws ui::Abort; any failure leaves the order as stored.
bool completeOrder(const ui::WorkingState& state, ui::Dialogs& dialogs, ui::DataSource& order);

} // namespace orders
