// The department requests window's entry: new requests, copies and deletion (or the hand-back of a request
// received for approval), the field handlers and the pickers of heads, executors, templates and articles.
#include "planning/pickers.h"
#include "planning/tw_mz.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "shell/operation_log.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

using planning::positionField;

namespace {

// The handlers change the department's requests by two routes. Field edits and pickers go through
// DataSource1: setField changes the current row and post() stores it. Operations that depend on a
// request's state go to the table record itself, check it again under its lock, write, and then
// refresh the list. New requests and copies take a number first and write through table handles of
// their own, after which the list is shown anew. ui::Abort ends an operation whose message has
// already been shown.
const QString kStateChanged = QStringLiteral("Состояние заявки изменилось. Операция отменяется");
// Compared with the fault text of a dbf::Error in lockCurrent, so it must match that text exactly;
// otherwise a deleted request would be rethrown as a plain table error.
const QString kDeletedElsewhere = QStringLiteral("Запись удалена другим пользователем");

// The request is no longer what the operation needs.
struct StateMismatch : std::exception {};

} // namespace

// A snapshot of the row as the list holds it, without a lock. Keys are upper-cased, so lookups
// such as "NUM" do not depend on the case of the table's field names. Code that goes on to write
// must check the record again once it is locked.
planning::Request Tw_mz::current() const
{
    planning::Request r;
    for (const ui::CursorField& f : DataSource1->fields())
        r.insert(f.name.toUpper(), DataSource1->value(f.name));
    return r;
}

// Never returns. A caller that has the record in edit must cancel it before calling.
void Tw_mz::stateChanged()
{
    dialogs().message(kStateChanged, ui::MessageKind::Warning);
    DataSource1->refresh();
    DataSource1DataChange();
    throw ui::Abort();
}

dbf::Table& Tw_mz::lockCurrent(std::initializer_list<int> states)
{
    if (!DataSource1->settleOnRecord())
        throw ui::Abort();
    // The table stands on the request the list shows as current.
    static_cast<ui::TableCursor*>(DataSource1->cursor())->setCurrentRow(DataSource1->currentRow());
    dbf::Table& t = table();
    try {
        // The lock is taken before STAT is read, so the state tested below cannot be changed by
        // another user before the caller writes. From a normal return on, the caller must end the
        // edit with post, cancel or remove.
        t.edit();
    } catch (const dbf::Error& e) {
        // A record held by someone else only gives a message; a deleted one also refreshes the
        // list, because the row shown no longer exists.
        if (e.fault() == QString::fromUtf8(dbf::recordLockedText)) {
            dialogs().message(QString::fromUtf8(dbf::recordLockedText), ui::MessageKind::Warning);
            throw ui::Abort();
        }
        if (e.fault() == kDeletedElsewhere)
            stateChanged();
        throw;
    }
    const int stat = int(t.field("STAT").asInt());
    if (std::find(states.begin(), states.end(), stat) == states.end()) {
        t.cancel();
        stateChanged();
    }
    return t;
}

void Tw_mz::writeAndRefresh(dbf::Table& t)
{
    t.post();
    DataSource1->refresh();
    DataSource1DataChange();
}

void Tw_mz::log(const QString& op, const QString& text)
{
    shell::lgop(ws.state.db_path, ws.state.user_fio, op, text);
}

QString Tw_mz::moveLogText(const planning::Request& r)
{
    // Builds "ND1 NUM SUMZ" with single spaces between the parts: department 12 and number 345
    // give a line starting "12 345 ".
    return planning::text(r, QStringLiteral("ND1")) + u' ' + planning::text(r, QStringLiteral("NUM")) + u' ' +
           text::formatGeneral(planning::number(r, QStringLiteral("SUMZ")));
}

void Tw_mz::logMove(const QString& op, const planning::Request& r)
{
    log(op, moveLogText(r));
}

void Tw_mz::writeLoggedAndRefresh(dbf::Table& t, const QString& op, const QString& text)
{
    {
        // The inner block ends the transaction before the list is refreshed. If log() throws,
        // commit() is not reached and the posted record does not stay without its log line.
        dbf::Transaction tx;
        t.post();
        log(op, text);
        tx.commit();
    }
    DataSource1->refresh();
    DataSource1DataChange();
}

// A number is used up once taken. Button15Click and Button17Click do not give it back when their
// write fails; they log it as unused.
planning::RequestNumber Tw_mz::takeNumber()
{
    return planning::takeNumber(ws.state.db_path, mz_cur_dep_text, text::today());
}

namespace {

template <class W>
W& picker(const ui::Workstation& ws, QStringView name)
{
    // A missing window and one of another class both give null here. Throwing at once lets the
    // accessors below return references that callers need not test.
    auto* w = dynamic_cast<W*>(ws.window(name));
    if (!w)
        throw std::logic_error("Окно выбора " + name.toString().toStdString() + " еще не построено");
    return *w;
}

} // namespace

Twg_dep& Tw_mz::wg_dep() const
{
    return picker<Twg_dep>(ws, u"wg_dep");
}

Twg_d& Tw_mz::wg_d() const
{
    return picker<Twg_d>(ws, u"wg_d");
}

Twg_s& Tw_mz::wg_s() const
{
    return picker<Twg_s>(ws, u"wg_s");
}

// Does nothing without a current row and does not post: the caller decides when the change is
// stored.
void Tw_mz::setField(const QString& field, const QVariant& value)
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    DataSource1->setValue(field, value);
}

void Tw_mz::Button15Click()
{
    if (DataSource1->active())
        DataSource1->settle();
    // The number first: a request is appended and written once, complete.
    const planning::RequestNumber n = takeNumber();
    try {
        // A handle of its own, so the append does not move the table behind the list.
        dbf::Table t = dbf::Table::open(ws.state.inplan_dir, tableName());
        t.append();
        t.field("DZ").set(text::today());
        t.field("TIPD").set(0);
        t.field("TIPP").set(2);
        t.field("VALZ").set(QStringLiteral("RUR"));
        t.field("STAT").set(int(planning::New));
        t.field("ND1").set(mz_cur_dep);
        t.field("FIOZ").set(mz_cur_dep_name);
        t.field("KURSZ").set(1.0);
        t.field("SUMZ").set(0.0);
        // Every position starts at 0, the value DBEdit9Exit looks for before it fills the first
        // position from the total.
        for (int i = 1; i <= planning::kPositions; ++i)
            t.field(positionField("SUMZ", i)).set(0.0);
        t.field("NUM").set(n.num);
        t.field("ORG").set(n.org);
        t.post();
    } catch (...) {
        log(QStringLiteral("номер не использован "), n.num);
        throw;
    }
    // The record was added through another handle, so the list has to be shown anew before edit()
    // can open a row for typing.
    showAll();
    DataSource1->edit();
}

// Has two outcomes, chosen by NSO: a request of the department's own is deleted after a question,
// while one received for approval moves back to its sender through the mailbox.
void Tw_mz::Button16Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const planning::Request r = current();
    if (planning::state(r) >= planning::ForApproval) {
        dialogs().message(QStringLiteral("Для удаления заявки ее предварительно нужно вернуть в состояние НОВАЯ"),
                          ui::MessageKind::Warning);
        return;
    }
    if (planning::text(r, QStringLiteral("NSO")).isEmpty()) {
        // Asked before the lock is taken, so an unanswered question does not block other users.
        if (!dialogs().confirm(QStringLiteral("Удаляем Заявку ") + planning::text(r, QStringLiteral("NUM"))))
            return;
        // A request without a state (made other than by "Новая") may go as well.
        dbf::Table& t = lockCurrent({0, planning::New});
        // lockCurrent compares only STAT, so NSO is read again here: a request received for
        // approval must be handed back, not deleted.
        if (!planning::text(planning::readRequest(t), QStringLiteral("NSO")).isEmpty()) {
            t.cancel();
            stateChanged();
        }
        t.remove();
        DataSource1->refresh();
        ln->setText(QString::number(DataSource1->rowCount()));
        DataSource1DataChange();
        return;
    }
    // Received for approval: handed back to its sender through the mailbox, in one move.
    static_cast<ui::TableCursor*>(DataSource1->cursor())->setCurrentRow(DataSource1->currentRow());
    dbf::Table mailbox = dbf::Table::open(ws.state.plan_db_path, tables::approvalMailboxName);
    const QString sender = planning::text(r, QStringLiteral("NSO"));
    tables::MoveOptions options;
    // Runs inside moveRecord once the source record is locked and repeats both conditions there.
    // The exception leaves the move, and the message is shown only after that, in the handler
    // below.
    options.afterSourceLocked = [](dbf::Table& source) {
        if (source.field("STAT").asInt() != planning::New || source.field("NSO").asString().trimmed().isEmpty())
            throw StateMismatch();
    };
    try {
        // The minus signs mark a hand-back: a request from "12" to department 7 returns with NSO
        // "-12" and NDO -7, whereas Button27Click writes both without a minus.
        tables::moveRecord(table(), mailbox,
                           {{QStringLiteral("NSO"), QStringLiteral("-") + sender},
                            {QStringLiteral("NDO"), -int(planning::number(r, QStringLiteral("NDO")))}},
                           options);
    } catch (const StateMismatch&) {
        stateChanged();
    } catch (const dbf::Error& e) {
        if (e.fault() == QString::fromUtf8(dbf::recordLockedText)) {
            dialogs().message(QString::fromUtf8(dbf::recordLockedText), ui::MessageKind::Warning);
            throw ui::Abort();
        }
        throw;
    }
    DataSource1->refresh();
    ln->setText(QString::number(DataSource1->rowCount()));
    DataSource1DataChange();
    dialogs().message(QStringLiteral("Заявка возвращена в исходное подразделение "));
}

void Tw_mz::Button17Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    if (!planning::text(current(), QStringLiteral("NSO")).isEmpty()) {
        dialogs().message(QStringLiteral("Эта заявка передана Вам на согласование из другого подразделения.\n"
                                         "Допустимые операции - ОТПРАВИТЬ (Согласовать) или УДАЛИТЬ (Вернуть)\n"
                                         "Создавать ее копию нельзя"),
                          ui::MessageKind::Warning);
        return;
    }
    static_cast<ui::TableCursor*>(DataSource1->cursor())->setCurrentRow(DataSource1->currentRow());
    // The record number is remembered so that a second handle can be placed on the same request.
    const qint64 rec = table().recNo();
    const planning::RequestNumber n = takeNumber();
    try {
        // Reading and appending use separate handles, so adding the copy does not move the source
        // off its record.
        dbf::Table source = dbf::Table::open(ws.state.inplan_dir, tableName());
        source.go(rec);
        dbf::Table copy = dbf::Table::open(ws.state.inplan_dir, tableName());
        tables::FieldChanges changes = {{QStringLiteral("STAT"), int(planning::New)},
                                        {QStringLiteral("DZ"), text::today()},
                                        {QStringLiteral("TIPP"), 2},
                                        {QStringLiteral("FIOZ"), mz_cur_dep_name},
                                        {QStringLiteral("NUM"), n.num},
                                        {QStringLiteral("ORG"), n.org}};
        // A null value empties the field in the copy, so dates, payment data, approval marks and
        // comments do not follow it. Fields in neither list are carried over as they are; a new
        // field that records progress has to be added here.
        for (const char* f : {"P", "DO", "DP", "DPP", "DFIN", "NUMPP", "NSO", "NDO", "SSOGL", "SPRPP", "SR2", "SUMO",
                              "SR4"})
            changes.append({QString::fromLatin1(f), QVariant()});
        tables::copyRecord(source, copy, changes);
    } catch (...) {
        log(QStringLiteral("номер не использован "), n.num);
        throw;
    }
    dialogs().message(QStringLiteral("В новых заявках создана копия текущей заявки"));
    showAll();
}

void Tw_mz::dtp1Change()
{
    // While the head panel is disabled, a change of the date control is not written to the
    // request.
    if (!Panel1->isEnabled())
        return;
    setField(QStringLiteral("DS"), dtp1->date());
    // setField leaves the list untouched when there is no current row, so post() is called only if
    // an edit was really begun.
    if (DataSource1->editing())
        DataSource1->post();
}

void Tw_mz::DBEdit9Exit()
{
    if (!Panel2->isEnabled() || !DataSource1->active() || DataSource1->isEmpty())
        return;
    // The total is copied to the first position only while that is 0. With SUMZ 1000 and SUMZ1 0,
    // SUMZ1 becomes 1000; if SUMZ is later changed to 1200, SUMZ1 stays 1000.
    if (DataSource1->value(QStringLiteral("SUMZ1")).toDouble() != 0)
        return;
    setField(QStringLiteral("SUMZ1"), DataSource1->value(QStringLiteral("SUMZ")));
    DataSource1->post();
}

// Copies the total even over an amount already in SUMZ1, and leaves the row in edit without
// posting it.
void Tw_mz::DBEdit9DblClick()
{
    setField(QStringLiteral("SUMZ1"), DataSource1->value(QStringLiteral("SUMZ")));
}

void Tw_mz::dbc1Change()
{
    // A new currency needs its rate typed anew.
    setField(QStringLiteral("KURSZ"), QVariant());
}

// Empties one field and posts. Position articles take their department along: "NS3" also clears
// "ND3", the digits being kept by mid(2). "NS1" is left out because ND1 is the request's own
// department, which positionClick requires.
void Tw_mz::clearOnDoubleClick(const QString& field)
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    setField(field, QVariant());
    // Clearing an article clears its department too, except for the main article.
    if (field.startsWith(u"NS") && field != u"NS1")
        setField(QStringLiteral("ND") + field.mid(2), QVariant());
    DataSource1->post();
}

void Tw_mz::Button2Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // The picker is a shared window, so its department is set before each showing.
    wg_d().department = mz_cur_dep;
    if (wg_d().showModal() != ui::ModalResult::Ok)
        return;
    setField(QStringLiteral("SDOL"), wg_d().pickedDol);
    setField(QStringLiteral("FBOS"), wg_d().pickedFio);
    DataSource1->post();
}

void Tw_mz::Button3Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    wg_d().department = mz_cur_dep;
    if (wg_d().showModal() != ui::ModalResult::Ok)
        return;
    // Uses the same picker as Button2Click but keeps only the name; the post is not stored.
    setField(QStringLiteral("FISP"), wg_d().pickedFio);
    DataSource1->post();
}

namespace {

// Shows the template picker in `mode` starting at `start`; true when a template was picked.
bool pickTemplate(Tw_mz& w, int mode, const QString& start)
{
    Twg_s& s = w.wg_s();
    // The mode goes with the field the caller fills: 0 for INN and NMPOL, 1 for OSN, 2 for SDOG.
    // All the inputs are set on each call because the same window serves all three.
    s.wgs_mode = mode;
    s.department = w.mz_cur_dep_text;
    s.startText = start;
    return s.showModal() == ui::ModalResult::Ok;
}

} // namespace

void Tw_mz::Button24Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    if (!pickTemplate(*this, 0, DataSource1->value(QStringLiteral("INN")).toString().trimmed()))
        return;
    setField(QStringLiteral("INN"), wg_s().pickedText);
    setField(QStringLiteral("NMPOL"), wg_s().pickedName);
    DataSource1->post();
}

void Tw_mz::Button25Click()
{
    // The conditions are tested from left to right, so the picker does not open without a current
    // row.
    if (!DataSource1->active() || DataSource1->isEmpty() || !pickTemplate(*this, 1, {}))
        return;
    setField(QStringLiteral("OSN"), wg_s().pickedText);
    DataSource1->post();
}

void Tw_mz::Button26Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    if (!pickTemplate(*this, 2, DataSource1->value(QStringLiteral("SDOG")).toString().trimmed()))
        return;
    setField(QStringLiteral("SDOG"), wg_s().pickedText);
    DataSource1->post();
}

// Positions are filled in order: position i needs an article in position i - 1, and all of them
// need ND1. For i = 3 with NS2 blank, the message names article 2.
void Tw_mz::positionClick(int i)
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    const auto refuse = [this](const QString& message) {
        dialogs().message(message, ui::MessageKind::Warning);
        throw ui::Abort();
    };
    const int nd1 = DataSource1->value(QStringLiteral("ND1")).toInt();
    if (i == 1 && nd1 == 0)
        refuse(QStringLiteral("Предварительно укажите Департамент"));
    if (i >= 2) {
        if (DataSource1->value(positionField("NS", i - 1)).toString().trimmed().isEmpty())
            refuse(i == 2 ? QStringLiteral("Сначала укажите основную статью бюджета")
                          : QStringLiteral("Сначала укажите %1 статью бюджета").arg(i - 1));
        if (nd1 == 0)
            refuse(QStringLiteral("Предварительно укажите Департамент"));
        // Positions from the second on get the request's department, posted before the picker
        // opens, so it stays stored even if the picker is then cancelled.
        setField(positionField("ND", i), nd1);
        DataSource1->post();
    }
    // The plan listed is that of the current year by today's date, not by the date of the request.
    wg_dep().listPlan(text::today().year(), nd1);
    // OK without an article counts as no choice, so an article entered earlier is not overwritten
    // with an empty one.
    if (wg_dep().showModal() != ui::ModalResult::Ok || wg_dep().pickedArticle.isEmpty())
        return;
    setField(positionField("NS", i), wg_dep().pickedArticle);
    DataSource1->post();
}
