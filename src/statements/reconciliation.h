// Reconciliation of expenses: documents of doc paid by order or bill matched with the expense lines of the
// operations pool, stamped and booked as paid; expense lines recorded as new documents; a reconciled document's
// article replaced. Every operation locks the document and the line it works on and reads them again first, so a
// document another copy stamped or a line it took meanwhile is passed over and no fact is booked twice.
#pragma once

#include "statements/reconciliation_rules.h"

#include <QString>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace statements {

// What the operations need: the session (folder, modes, user), the dialogs, and the budget posting.
struct Reconciler {
    const ui::WorkingState& st;
    ui::Dialogs& dialogs;
    Poster post;
};

// The documents reconciliation works on, and the expense lines of the pool (receipts "+" and the receipts the
// branch workstation classified, "V", left out).
inline const QString kReconciledDocuments = QStringLiteral("((kvit='S')or(kvit='V'))");
inline const QString kExpenseLines = QStringLiteral("(dk<>'+')and(dk<>'V')");

// "Автоквитовка": documents in record order, each unstamped one with the first line whose number and amount
// match. A refused posting stops the run (that document stays unstamped, its line in the pool).
struct AutoOutcome {
    int walked = 0;
    int reconciled = 0;
    bool stopped = false;
    QString summary() const;   // "ПРОВЕРЕНО <walked> ЗАЯВОК. СКВИТОВАНО <reconciled>"
};
AutoOutcome reconcileAutomatically(const Reconciler& r, bool lastThree);

// "Сквитовать": the document `docRec` of doc with the pool line `lineRec`. In the regional-branch mode the user
// confirms, the document takes the line's number and the line keeps what the document did not pay. False after
// the refusal's message.
bool reconcileManually(const Reconciler& r, qint64 docRec, qint64 lineRec, bool lastThree);

// A payee as the default panel holds it.
struct Payee {
    QString bic, corrAccount, bank, inn, account, name;
};

// The new document of an expense recorded from a statement line (`b1` and "По умолчанию"): what the budget
// choice or the default panel gives it; the rest comes from the line.
struct ExpenseDocument {
    bool bills = false;         // "век": KVIT "V" (else "S")
    bool billMark = false;      // the posting's bill mark
    QString quarter;            // KV
    QString article, articleName;
    QString currency;           // VALZ and VAL
    QString rate;               // KURSZ and KURSO, and the rate of the posting
    int funds = 1;              // TBUD
    QString dep, vayn;          // DEP, VAYN
    QString fioz;               // FIOZ, when not empty
    QString zfo, proekt, viddt, tipp;   // central mode
    std::optional<Payee> payee; // nothing: the payee of the line
};

// Records the line `lineRec` as a new document of doc and books it as prepared and paid (month 6, mode "3") into
// the quarter table of the line's date. The line moves into doc only once the posting was made; a refused posting
// leaves everything as it was. False after the refusal's message.
bool recordExpense(const Reconciler& r, qint64 lineRec, const ExpenseDocument& d);

// The article a reconciled document is moved to: the budget window's posting choice.
struct ArticleChoice {
    QString article, articleName, org, dept, zfo, proekt, viddt, tipp;
    int funds = 1;
    bool bills = false;
};
// Whether the article of the document may be replaced: reconciled, Z not "1", R1 "!" or FIOKV empty.
bool articleReplaceable(dbf::Table& doc);
// Books the document's fact back under its article and again under the chosen one (month 6, mode "3", SUM at
// KURSO, the quarter of D3), and writes the new article into it. A refused posting leaves the document and the
// budget as they were. False after the refusal's message.
bool replaceArticle(const Reconciler& r, qint64 docRec, const ArticleChoice& c);

} // namespace statements
