// The department requests window's way to the treasury: the completeness and overrun checks, sending,
// withdrawal (also from approval), deferral and renewal.
#include "planning/tw_mz.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"


// Moves a department's payment request between its states: from new to the treasury, back from the
// treasury or from approval, and into and out of deferral. Each button takes the record through
// lockCurrent, naming the state the request is expected to be in, then sets STAT with its
// companion fields and writes. Sending first runs checkz for completeness and pere for plan
// overruns, both on a copy read without holding the lock, and locks again to write. Withdrawal
// from approval also removes the request's mailbox row, so it runs in a transaction.
bool Tw_mz::checkz()
{
    const QList<planning::Finding> findings =
        planning::checkz(current(), planning::minimumRates(ws.state.extra_values));
    // Findings that do not fail the request are shown too, as information; passes alone decides
    // the result.
    for (const planning::Finding& f : findings)
        dialogs().message(f.message, f.fails ? ui::MessageKind::Warning : ui::MessageKind::Information);
    return planning::passes(findings);
}

// Goes through all the accounts even after an overrun, so the user sees the state of each one.
// Only an overrun turns the result false; a plan that was not found gives a warning and does not
// change the result by itself.
bool Tw_mz::pere()
{
    const planning::Request r = current();
    // Read once, so the quarter and the plan accounts rest on the same day even around midnight.
    const QDate today = text::today();
    const planning::Quarter q = planning::getkv(today);
    bool ok = true;
    for (const planning::PositionAccount& a : planning::planAccounts(ws.state.inplan_dir, tableName(), r, today)) {
        if (!a.planFound)
            dialogs().message(planning::planNotFoundMessage(a), ui::MessageKind::Warning);
        dialogs().message(planning::accountMessage(a, q));
        // The right to overrun changes only the messages. With it, an overrun at position 1 passes
        // silently and one at position 2 still warns, but in both cases the result is false and
        // the caller decides on admission.
        if (a.overrun()) {
            ok = false;
            // The right to overrun spares the message on the main article only.
            if (a.position != 1 || !ws.state.right_budget_overrun)
                dialogs().message(planning::overrunMessage(a), ui::MessageKind::Warning);
        }
        log(QStringLiteral("БДДС "), planning::accountLogText(a, r));
    }
    return ok;
}

void Tw_mz::Button18Click()
{
    // Read under the lock, then checked without holding it: the checks talk to the user.
    lockCurrent({planning::New}).cancel();
    if (!checkz()) {
        dialogs().message(QStringLiteral("Заявка оформлена неполностью.Операция отменяется"),
                          ui::MessageKind::Warning);
        return;
    }
    QString num;
    // A request that already has a number keeps it; num then stays empty and the write below is
    // skipped.
    if (planning::text(current(), QStringLiteral("NUM")).isEmpty())
        num = takeNumber().num;
    const bool fits = pere();
    static const QStringList admittedDepartments = {"80", "21", "16"};
    // An overrun is still admitted for the listed departments, or when mz_user_deps is not blank
    // and the user has the right to overrun. Department "21" passes without the right; department
    // "34" with a blank mz_user_deps is refused even with it.
    const bool admitted = fits || admittedDepartments.contains(mz_cur_dep_text) ||
                          (!ws.state.mz_user_deps.trimmed().isEmpty() && ws.state.right_budget_overrun);
    dbf::Table& t = lockCurrent({planning::New});
    if (!num.isEmpty())
        t.field("NUM").set(num);
    // A refused request stays New, but its number is stored with the mark in SR2, so the next
    // attempt does not take another.
    if (!admitted) {
        t.field("SR2").set(QStringLiteral("! ") + t.field("SR2").asString());
        writeAndRefresh(t);
        dialogs().message(QStringLiteral("Для оформления заявки обратитесь в Дирекцию экон.план. и бюдж."),
                          ui::MessageKind::Warning);
        return;
    }
    // Here SR2 is replaced as a whole, while the refusal above keeps the old text behind its mark.
    if (!fits)
        t.field("SR2").set(QStringLiteral("ДОПУЩЕНА С ПЕРЕРАСХОДОМ "));
    t.field("STAT").set(int(planning::AtTreasury));
    t.field("SSOGL").set(QVariant());
    writeLoggedAndRefresh(t, QStringLiteral("в Казн "), moveLogText(planning::readRequest(t)));
    if (!fits)
        dialogs().message(QStringLiteral("Заявка с перерасходом допущена в Казначейство"));
}

void Tw_mz::Button20Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The state shown only selects the branch; lockCurrent is given the expected state again for
    // the record itself.
    const int shown = planning::state(current());
    if (shown == planning::AtTreasury) {
        dbf::Table& t = lockCurrent({planning::AtTreasury});
        t.field("STAT").set(int(planning::New));
        t.field("SR2").set(QVariant());
        writeLoggedAndRefresh(t, QStringLiteral("отм сам "), moveLogText(planning::readRequest(t)));
        return;
    }
    dbf::Table& t = lockCurrent({planning::ForApproval});
    const planning::Request r = planning::readRequest(t);
    // Only this department's own request in the mailbox, sent for approval or handed back.
    dbf::Table mailbox = dbf::Table::open(ws.state.plan_db_path, tables::approvalMailboxName);
    // For department 21 this matches nso "21" or "-21" under the request's number.
    sql::setFilter(mailbox, QStringLiteral("(num = :num) and ((nso = :own) or (nso = :back))"), {},
                   sql::Params()
                       .set(QStringLiteral("num"), planning::text(r, QStringLiteral("NUM")))
                       .set(QStringLiteral("own"), mz_cur_dep_text)
                       .set(QStringLiteral("back"), QStringLiteral("-") + mz_cur_dep_text));
    // Exactly one row must match. With none or several, the lock is given up and nothing is
    // changed.
    if (mailbox.recordCount() != 1) {
        t.cancel();
        dialogs().message(QStringLiteral("Эта Заявка уже принята в обработку\nДля возврата заявки необходимо чтобы "
                                         "согласующее подразделение вернуло ее Вам (УДАЛИЛО в своем списке Заявок)"),
                          ui::MessageKind::Warning);
        return;
    }
    mailbox.first();
    // The mailbox's record, the request and the log line: one transaction.
    try {
        dbf::Transaction tx;
        mailbox.remove();
        for (const char* f : {"SR2", "DO", "NSO", "NDO"})
            t.field(f).set(QVariant());
        t.field("STAT").set(int(planning::New));
        t.post();
        logMove(QStringLiteral("отм сам СОГЛ"), planning::readRequest(t));
        tx.commit();
    } catch (...) {
        // Gives up the edit of the request before passing the error on, so the record is not left
        // locked by a failed withdrawal.
        t.cancel();
        throw;
    }
    DataSource1->refresh();
    DataSource1DataChange();
    dialogs().message(QStringLiteral("Заявка возвращена в подразделение в список НОВЫЕ"));
}

// Deferral changes STAT alone, so the request keeps its number and texts until Button35Click makes
// it new again.
void Tw_mz::Button34Click()
{
    dbf::Table& t = lockCurrent({planning::New});
    // Only a request of the department's own, neither received for approval nor returned.
    if (!t.field("DO").isBlank() || !t.field("SSOGL").asString().trimmed().isEmpty()) {
        t.cancel();
        stateChanged();
    }
    t.field("STAT").set(int(planning::Deferred));
    writeAndRefresh(t);
}

void Tw_mz::Button35Click()
{
    dbf::Table& t = lockCurrent({planning::Deferred});
    // DZ takes the day of renewal, replacing the date it held before deferral.
    t.field("DZ").set(text::today());
    t.field("STAT").set(int(planning::New));
    writeAndRefresh(t);
}
