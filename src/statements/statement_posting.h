// Posting of a loaded statement ("Обработать"): the account moves to the new statement in koracc, the statement
// enters the history arxkacc and its lines the operations pool zelto005, all or nothing.
#pragma once

#include "statements/statement.h"

#include <functional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace statements {

// The amounts of a work-table line as numbers (an empty amount is 0), or the refusal naming the line.
struct LineAmounts {
    double receipt = 0;   // KRE
    double expense = 0;   // DEB
};

// The branch workstation's check of a line (the first missing value of the line), empty when it passes.
QString branchLineFault(const StatementLine& line);

// The question asked when the turnovers do not add up to the balances; `difference` is SOUT - SIN - receipts +
// expenses.
QString turnoverQuestion(double difference);

// The pool row of a posted line: ACCOR the account, "!" off the purpose, "--" in dpp replaced by the date,
// KL, R1 and COR empty.
StatementLine poolRow(const StatementLine& line, const QString& account);

enum class PostingOutcome {
    Posted,     // the statement is posted
    Refused,    // a check or the user stopped it; its message was shown; nothing changed
};

// Posts the statement in the work tables of `account` in st.db_path. Every check and question comes before the
// first write; the writes are one transaction, under the account row's lock from the re-check of its balance on,
// so two copies posting one statement post it once and a stop leaves it posted whole or not at all. The final
// message is the caller's. Throws dbf::Error (a record another copy holds past the wait, a table that cannot be
// written) with nothing written.
PostingOutcome postStatement(const ui::WorkingState& st, ui::Dialogs& dialogs, const QString& account);

inline constexpr char16_t kPosted[] =
    u"Загрузка операций проведена (расход - в модуль КВИТОВКА , приход - в модуль ПОСТУПЛЕНИЯ)";

} // namespace statements
