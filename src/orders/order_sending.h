// Sending a rouble order to the bank-client system: the business checks before it, the writing of the order
// into the file of its payer account's type with the order marked sent, and taking the mark back.
#pragma once

#include "orders/bank_client_texts.h"

#include <QString>
#include <functional>
#include <optional>

namespace ui {
class DataSource;
class Dialogs;
struct WorkingState;
} // namespace ui

namespace orders {

struct SendOptions {
    bool shortNumber = false;       // "3": the short number in the file
    bool code = false;              // "Код": the payment's code in the exchange text
    bool lumaFilter = false;        // the list is filtered on the engineering subsidiary's orders
    std::function<void()> focusVat; // called when the VAT amount must be computed again
};

// --- single rules ---

// The refusal of the priority OPL, empty when it passes.
QString priorityRefusal(const QString& opl);
// The refusal of sending a request of another quarter than today's, empty when it passes.
QString quarterRefusal(const QDate& today, const QDate& requestDate, const QString& kv);
// The tax details of an order without a status, joined: only "" or "SV" may be sent.
QString taxDetailsText(const OrderValues& order);
// The report of the differences from the tax template "Ошибка налог.рекв."..., empty when there are none.
QString taxSampleDifferences(const OrderValues& sample, const OrderValues& order);
// ZR1 after sending: "5" up to below "9" lowered by 5, anything else kept.
QString zr1AfterSending(const QString& zr1);
// The refusal of taking the sending back, empty when it may be.
QString undoRefusal(const QString& np, const QString& z, const QString& kl);

// The payer account's client-bank type and folder as stored in koracc; nothing when the account is not there.
struct BankClientAccount {
    QString type, path;
};
std::optional<BankClientAccount> bankClientAccount(const QString& dbPath, const QString& account);

// The order's fields by their upper-case names, from the current record of `order`.
OrderValues currentOrderValues(const ui::DataSource& order);

// --- the operation ---

// The checks before sending, in their order: VAT, priority, the subsidiary's blocked orders and non-residents,
// the quarter, the banks on control, the tax templates. A refusal is shown (or the question answered so) and
// false returned; nothing is written.
bool passesSendingChecks(const ui::WorkingState& state, ui::Dialogs& dialogs, const OrderValues& order,
                         const SendOptions& options);

// Writes the current order of `order` into its bank-client file and marks it sent, after the checks above and
// the order checks. From the re-read of its state the order is held in edit, so another copy sending it waits
// and then finds it sent; every question is asked then, before anything is written. The file (or the bank's table
// row), the "SV" mark's removal, VPL, ZR1 and KVIT are then written as one transaction: whatever stops the program,
// the order is in the bank's file once and marked sent, or in none and not marked. Any refusal or failure leaves the
// order as it was stored and the current order of `order`, shown as stored; a failure throws (the engine's or the
// writer's message). Returns true when the order was marked sent.
bool sendOrder(const ui::WorkingState& state, ui::Dialogs& dialogs, ui::DataSource& order, const SendOptions& options);

// "Отменить отправку": a sent order goes back to 'O' after the refusals (and the user is told so after); its
// bank-client file is left alone.
bool undoSending(ui::Dialogs& dialogs, ui::DataSource& order);

} // namespace orders
