// Where a pick in the bank book and in the counterparty book goes: one function per book, routed by the
// selectors the opener set. Targets are windows of later subsystems, reached by instance name and the name of
// the data source over the table the pick writes, so a window built later only adds its line to the targets.
#pragma once

#include "shell/bank_directory.h"

#include <QString>

namespace ui {
class Workstation;
}

namespace shell {

// A counterparty row of kl as a pick hands it on.
struct Counterparty {
    QString inn;       // INNPOL
    QString name;      // NMPOL
    QString account;   // ACCPOL
    QString bank;      // BNKPOL
    QString bic;       // BICBPOL
    QString kabp;      // KABP
    QString kpp;       // R2
};

// The BIC of a counterparty whose bank is not given yet.
inline constexpr char16_t kNoBic[] = u"---------";

// The taxpayer-number check with its messages shown (as Twnd_main.INNall); true when the number is valid.
bool innAccepted(ui::Workstation& ws, const QString& inn);

// The taxpayer number of the payee of the requests window's current request; empty when there is none.
QString requestPayeeInn(ui::Workstation& ws);

// Writes the picked counterparty where the selectors send it (contract, reconciliation, order, request), after
// the taxpayer-number question and the account checks the target needs. Returns true when the book is to hide.
// A refusal shows its message and throws ui::Abort, leaving the target unchanged.
bool pickCounterparty(ui::Workstation& ws, const Counterparty& c);

// Writes the picked bank into the counterparty being edited (bank_to_cpty) or into the current rouble order,
// which must not be blocked. A refusal shows its message and throws ui::Abort, leaving the target unchanged.
void pickBank(ui::Workstation& ws, const BankDetails& bank);

} // namespace shell
