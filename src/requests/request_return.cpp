// Return of a department request and restore of deleted requests. The return checks, asks every question, then locks
// the department's request and every position before it writes anything; the moves of the positions, the
// department's request and the log line are one transaction.
#include "requests/request_return.h"

#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "requests/paydoc_states.h"
#include "requests/request_rules.h"
#include "shell/operation_log.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <vector>

namespace requests {

namespace {

// Moves department requests out of docz into docdel and brings deleted ones back. A return runs in
// phases: count the positions, ask about each, lock the department's record and then every
// position, check the positions again under their locks, and only then move, mark, log and commit.
// A refusal or a "No" on the way throws ui::Abort, which returnDepartmentRequest turns into an
// outcome. A restore is a single record move with its own checks and reports failure by returning
// false. The lock text is also compared with the fault of a dbf::Error to tell a held record from
// other failures.
const QString kReturnLockedText = QString::fromUtf8(dbf::recordLockedText);
const QString kReturnChanged = QStringLiteral("Заявка изменена другим пользователем. Операция отменяется");

// Never returns: the throw unwinds doReturn, closing its tables and leaving the transaction
// uncommitted. Some callers already hold record locks when they refuse, hence messageAfterLocks
// instead of a plain message.
[[noreturn]] void refuseReturn(ui::Dialogs& dialogs, const QString& message)
{
    dialogs.messageAfterLocks(message);
    throw ui::Abort();
}

// A position counts only while it is still new: not deleted, KVIT empty, Z equal to "1". The same
// test serves the first count and the check under the lock, so both must agree on what a position
// is.
bool isPosition(dbf::Table& t, const QString& zr3)
{
    return !t.isDeleted() && dbf::fieldText(t, "ZR3") == zr3 && dbf::fieldText(t, "KVIT").isEmpty() &&
           dbf::fieldText(t, "Z") == u"1";
}

// The department's request, locked; nothing when the table or the request is not there. Refuses when the table cannot
// be read or the request is held by another user.
std::optional<dbf::Table> lockDepartmentRequest(const ui::WorkingState& st, ui::Dialogs& dialogs, const QString& name,
                                                const QString& number, int department)
{
    // A missing table is not a refusal: the empty result lets the positions move and ends in
    // DepartmentMissing.
    if (!dbf::Table::exists(st.inplan_dir, name))
        return std::nullopt;
    try {
        dbf::Table t = dbf::Table::open(st.inplan_dir, name);
        qint64 found = 0;
        int count = 0;
        // The whole table is read, without stopping at the first match, because the record is used
        // only when number and department fit exactly one. Two matches are treated like none.
        for (t.first(); !t.eof(); t.next())
            if (dbf::fieldText(t, "NUM") == number && t.field("ND1").asInt() == department) {
                found = t.recNo();
                ++count;
            }
        if (count != 1)
            return std::nullopt;
        t.go(found);
        // The edit takes the record lock, and the table is returned still in edit, so the lock
        // lasts until doReturn posts or leaves.
        t.edit();
        return t;
    } catch (const dbf::Error& e) {
        // Only a held record invites the user to try again later; any other table error is shown
        // with its own text. Both end the return before a position is locked.
        if (e.fault() == kReturnLockedText)
            refuseReturn(dialogs, QStringLiteral("Заявка ") + number +
                                      QStringLiteral(" открыта пользователем Департамента. "
                                                     "Повторите возврат позже"));
        refuseReturn(dialogs, e.message() + QStringLiteral("\nОперация отменяется"));
    }
}

// Noted during an unlocked scan, so by the time of the move the record may have changed; doReturn
// tests it again after locking.
struct Position {
    qint64 recNo = 0;
    QString number;
};

// Throws ui::Abort for each refusal and returns only after the commit, so an outcome from here
// means the positions have moved.
ReturnOutcome doReturn(ui::WorkingState& st, ui::Dialogs& dialogs, const ReturnRequest& r, const QString& reason)
{
    const QString zr3 = r.zr3.trimmed();
    // The positions still new: a count other than the request's ZARB (or a ZARB that is no number) refuses.
    std::vector<Position> positions;
    {
        // The table lives only in this block, so it is closed again before the questions are
        // asked.
        dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
        for (docz.first(); !docz.eof(); docz.next())
            if (isPosition(docz, zr3))
                positions.push_back({docz.recNo(), dbf::fieldText(docz, "N")});
    }
    // The ok flag separates a ZARB that is no number from a real 0. " 3 " with three new positions
    // passes; an empty ZARB, or 3 with only two still new, refuses.
    bool ok = false;
    const int expected = r.zarb.trimmed().toInt(&ok);
    if (!ok || expected != int(positions.size()))
        refuseReturn(dialogs, QStringLiteral("Для возврата (удаления) Заявки ") + zr3 +
                                  QStringLiteral(" в НОВЫХ должны быть все ее части ") +
                                  QStringLiteral("в количестве ") + r.zarb.trimmed() + QStringLiteral("\r\n") +
                                  QStringLiteral("Операция отменяется"));

    const QString name = tables::departmentRequestName(r.dogfin);
    if (name.isEmpty())
        refuseReturn(dialogs, QStringLiteral("Номер департамента заявки '") + r.dogfin.trimmed() +
                                  QStringLiteral("' не является числом. Операция отменяется"));
    // Asked before anything is locked: the department's users need their request while the questions are open.
    for (const Position& p : positions)
        if (!dialogs.confirm(deleteQuestion(p.number)))
            throw ui::Abort();
    // Opened before the first lock and write, so that everything from here to the commit stands or
    // falls together.
    dbf::Transaction tx;
    std::optional<dbf::Table> department = lockDepartmentRequest(st, dialogs, name, zr3, r.dogfin.trimmed().toInt());

    // Every position locked before the first moves, so that none can be taken meanwhile.
    std::vector<dbf::Table> held;
    // Each position gets its own open table, since a table stands on one record at a time and all
    // the locks must be held at once.
    for (const Position& p : positions) {
        dbf::Table t = dbf::Table::open(st.db_path, QStringLiteral("docz"));
        t.go(p.recNo);
        try {
            t.edit();
        } catch (const dbf::Error& e) {
            // Any failure other than a held record is reported as a change by another user.
            refuseReturn(dialogs, e.fault() == kReturnLockedText ? kReturnLockedText : kReturnChanged);
        }
        // The count was taken without locks and the questions may have stayed open for a while; a
        // position processed or deleted since then stops the whole return here, with nothing moved
        // yet.
        if (!isPosition(t, zr3))
            refuseReturn(dialogs, kReturnChanged);
        // Moving the table into the vector keeps its edit, and with it the lock, alive beyond this
        // pass of the loop.
        held.push_back(std::move(t));
    }

    const QString user = deletedBy(st.user_fio);
    dbf::Table docdel = dbf::Table::open(st.db_path, QStringLiteral("docdel"));
    for (dbf::Table& t : held) {
        // The old basis is kept behind the reason: reason "нет бюджета" and basis "Договор 5" give
        // "ВОЗВРАТ нет бюджета  Договор 5".
        const QString basis = t.field("OSN").asString();
        tables::moveRecord(t, docdel,
                           {{QStringLiteral("OSN"), QStringLiteral("ВОЗВРАТ ") + reason + QStringLiteral("  ") + basis},
                            {QStringLiteral("R1"), user}});
    }
    if (department) {
        const QDate today = text::today();
        department->field("DO").set(today);
        department->field("SSOGL").set(QStringLiteral("(") + text::formatDate(today) + QStringLiteral(")") + reason);
        // STAT depends on whether NSO is filled: 6 when it is empty, 1 otherwise.
        department->field("STAT").set(dbf::fieldText(*department, "NSO").isEmpty() ? 6 : 1);
        department->post();
        // Logged with the return, in its transaction: the line is there exactly when the return happened.
        shell::lgop(st.db_path, st.user_fio, QStringLiteral("отм.Казн.з. "),
                    dbf::fieldText(*department, "NUM") + u' ' + dbf::fieldText(*department, "SSOGL"));
    }
    // Committed before the closing message, so the transaction does not wait for the user to
    // answer a dialog.
    tx.commit();

    // The positions have already moved at this point; the warning tells that only the department's
    // own record was not marked.
    if (!department) {
        dialogs.message(kDepartmentError, ui::MessageKind::Warning);
        return ReturnOutcome::DepartmentMissing;
    }
    dialogs.message(QStringLiteral("Заявка удалена (возврат)"));
    return ReturnOutcome::Returned;
}

} // namespace

// A blank number, spaces included, means the request did not come from a department. In the dorn
// mode the answer is false for any number.
bool returnsToDepartment(const ui::WorkingState& st, const QString& zr3)
{
    return !zr3.trimmed().isEmpty() && !st.dorn_mode;
}

// Refusals and a "No" both arrive as ui::Abort and become Refused. Other exceptions, such as a
// dbf::Error while a position is moved, pass through to the caller.
ReturnOutcome returnDepartmentRequest(ui::WorkingState& st, ui::Dialogs& dialogs, const ReturnRequest& request,
                                      const QString& reason)
{
    try {
        return doReturn(st, dialogs, request, reason);
    } catch (const ui::Abort&) {
        return ReturnOutcome::Refused;
    }
}

bool restoreDeleted(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo)
{
    const QString missing = QStringLiteral("Не найдена выбранная заявка . Восстановить нельзя");
    dbf::Table docdel = dbf::Table::open(st.db_path, QStringLiteral("docdel"));
    // Checked before go, so that a record number outside the table gets the message instead of a
    // failed positioning.
    if (recNo <= 0 || recNo > docdel.physicalCount()) {
        dialogs.message(missing, ui::MessageKind::Warning);
        return false;
    }
    docdel.go(recNo);
    if (returnsToDepartment(st, dbf::fieldText(docdel, "ZR3"))) {
        dialogs.message(QStringLiteral("Восстановление заявки запрещено (она "
                                       "поступала из системы Заявок). Причины "
                                       "удаления приведены в поле ОСНОВАНИЕ"),
                        ui::MessageKind::Warning);
        return false;
    }
    try {
        dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
        // Someone else may have restored the record since the list was shown; moveRecord then
        // reports AlreadyMoved, and the user sees the same text as for a record that is not there.
        if (tables::moveRecord(docdel, docz, {{QStringLiteral("R1"), deletedBy(st.user_fio)}}) ==
            tables::MoveOutcome::AlreadyMoved) {
            dialogs.message(missing, ui::MessageKind::Warning);
            return false;
        }
    } catch (const dbf::Error& e) {
        // Only a held record is an expected failure with a message; other table errors go on to
        // the caller.
        if (e.fault() != kReturnLockedText)
            throw;
        dialogs.message(kReturnLockedText, ui::MessageKind::Warning);
        return false;
    }
    return true;
}

} // namespace requests
