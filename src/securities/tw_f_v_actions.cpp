// The bill register's buttons: new bills and copies, deletion, stage steps, search, maturity tests, the
// lists and pickers that write into the current bill, and the issuer book and appendices it opens.
#include "securities/tw_f_v.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"

#include "platform/files/local_folder.h"
#include "securities/appendices.h"
#include "securities/bill_register.h"
#include "securities/form_parts.h"
#include "securities/tw_em.h"
#include "securities/tw_f_o.h"
#include "shell/settings_record.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/stored_step.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

void Tw_f_v::Button1Click()
{
    hide();
}

// Takes the next value of the NUMPP1 counter under db_path and returns it as decimal text. Both
// callers open a dbf::Transaction first, so the raised counter and the bill that uses it are
// committed together.
QString Tw_f_v::newCode()
{
    return QString::number(shell::raiseCounter(ws.state.db_path, QStringLiteral("NUMPP1")));
}

void Tw_f_v::Button3Click()
{
    rg1->setItemIndex(0);
    // appendNewBill works on *Tv, so the list has to be open before the bill is added.
    if (!Tv)
        openList();
    // An edit still pending on the current bill is settled before the transaction starts, so it is
    // not mixed with the new bill's writes.
    DataSource1->settle();
    // The code and the bill in one transaction: a refused counter leaves no bill behind.
    dbf::Transaction tx;
    const QString code = newCode();
    securities::appendNewBill(*Tv, code);
    tx.commit();
    // The bill was appended through the table, past DataSource1, so the source has to be
    // refreshed.
    DataSource1->refresh();
}

// Copies the current bill under a new code. The group switches to item 0 only after the commit:
// appendBillCopy gets just the table and the code, so the table must still stand on the bill being
// copied.
void Tw_f_v::Button5Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    dbf::Transaction tx;
    const QString code = newCode();
    securities::appendBillCopy(*Tv, code);
    tx.commit();
    rg1->setItemIndex(0);
    dialogs().message(QStringLiteral("Копия векселя создана в НОВЫХ "));
    DataSource1->refresh();
    DataSource1->last();
}

namespace {

// Refusal texts returned by writeInPanel: this one for the main parameters, the next for the
// booking fields.
const QString kBillParametersLocked =
    QStringLiteral("Параметры векселя изменять нельзя: он уже не новый или прикреплен к сделке. операция отменяется");
const QString kBillArchived = QStringLiteral("Вексель в архиве не изменяется. операция отменяется");

} // namespace

// Gives the rules in securities:: a reader of fields rather than a snapshot: each call goes
// through fieldText to the record current at that moment. The reader holds this window's pointer,
// so it must not outlive the window.
securities::BillField Tw_f_v::bill() const
{
    return [this](const QString& f) { return fieldText(f); };
}

// The panels of the card take changes by the bill's state as stored, as they are enabled by the state shown; the main
// parameters opened by the unlock take them whatever the state.
void Tw_f_v::writeInPanel(bool mainParameters, const std::function<void()>& write)
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // Read before the step and captured by value, so clearing mainPanelUnlocked_ during
    // stepOnStored does not change the decision for this write. The unlock counts for the main
    // parameters only.
    const bool unlocked = mainParameters && mainPanelUnlocked_;
    // The first callback returns the reason to refuse, with an empty string meaning go ahead; the
    // second does the write.
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [this, mainParameters, unlocked] {
            const securities::BillPanels open = securities::billPanels(bill());
            // The condition groups as (open.main || unlocked). With the main panel closed by the
            // state but unlocked by hand, a change of TP passes, while D4 still depends on
            // open.others alone.
            if (mainParameters)
                return open.main || unlocked ? QString() : kBillParametersLocked;
            return open.others ? QString() : kBillArchived;
        },
        write);
}

void Tw_f_v::Button4Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // deleteRefusal judges the bill inside the step, and the removal is the second callback, so it
    // depends on that verdict.
    ui::stepOnStored(
        dialogs(), *DataSource1, [this] { return securities::deleteRefusal(bill()); },
        [this] { DataSource1->remove(); });
}

// Moves the bill one stage forward. stageForward is asked twice: first for a refusal text, then,
// inside the write, whether the state moves at all. A result with neither leaves the bill as it
// is.
void Tw_f_v::Button8Click()
{
    // The state as stored moves on, when its fields are there.
    ui::stepOnStored(
        dialogs(), *DataSource1, [this] { return securities::stageForward(bill()).refusal; },
        [this] {
            // T is kept as text, so "1" becomes "2"; an empty T reads as 0 and becomes "1". No
            // upper limit is tested here, it rests on moves.
            if (securities::stageForward(bill()).moves)
                DataSource1->setValue(QStringLiteral("T"), QString::number(fieldText(QStringLiteral("T")).toInt() + 1));
        });
}

// Moves the bill one stage back with no condition on its fields: the refusal callback returns an
// empty string every time. State 3 becomes 2, while 0, or a T that does not read as a number,
// writes nothing.
void Tw_f_v::Button7Click()
{
    ui::stepOnStored(
        dialogs(), *DataSource1, [] { return QString(); },
        [this] {
            const int state = fieldText(QStringLiteral("T")).toInt();
            if (state > 0)
                DataSource1->setValue(QStringLiteral("T"), QString::number(state - 1));
        });
}

// Searches SN from the bottom of the list upwards. The button's caption holds the search state:
// "Поиск" starts from the last row, "Далее" continues above the current one.
void Tw_f_v::Button9Click()
{
    const QString text = Edit1->text().trimmed();
    Edit1->setText(text);
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    const bool again = Button9->text() == QStringLiteral("Далее");
    // With 10 rows the first search starts at row 9; after a hit at row 6 the next press starts at
    // row 5. Continuing depends on the current row, so moving the cursor between presses moves the
    // starting point too. From row 0 the start is -1, before the first row.
    const int from = again ? DataSource1->currentRow() - 1 : DataSource1->rowCount() - 1;
    const int sn = DataSource1->fieldIndex(QStringLiteral("SN"));
    const int found = securities::findSeriesBackward(
        [this, sn](int row) { return DataSource1->value(row, sn).toString(); }, from, text);
    if (found < 0) {
        dialogs().message(QStringLiteral("Не найдено"));
        // Restoring the caption makes the next press begin again from the last row.
        Button9->setText(QStringLiteral("Поиск"));
        DataSource1->first();
        return;
    }
    DataSource1->moveTo(found);
    Button9->setText(QStringLiteral("Далее"));
}

securities::DueTest Tw_f_v::rusdatpog(bool show, const QString& condition, const QDate& start, const QDate& end,
                                      const QDate& first, const QDate& second, const securities::BillFacts& bill)
{
    // The securities:: prefix is required: without it the name would resolve to this member, which
    // hides the free function. The same holds for rusdata and rusdatkv below.
    securities::DueTest t = securities::rusdatpog(condition, start, end, first, second, bill);
    if (show)
        dialogs().message(t.message);
    return t;
}

securities::DueMonth Tw_f_v::rusdata(bool show, const QDate& date)
{
    securities::DueMonth m = securities::rusdata(date);
    if (show)
        dialogs().message(m.message);
    return m;
}

securities::DueQuarter Tw_f_v::rusdatkv(bool show, const QDate& date)
{
    securities::DueQuarter q = securities::rusdatkv(date);
    if (show)
        dialogs().message(q.message);
    return q;
}

// Gathers the terms and identifying fields of the current bill and runs the test with its message
// shown. Callers must have settled on a record first. An empty D2 or D3 is passed on as an invalid
// QDate.
void Tw_f_v::testCurrentBill(const QDate& start, const QDate& end)
{
    const auto text = [this](const char* f) { return fieldText(QString::fromLatin1(f)); };
    const auto date = [this](const char* f) { return DataSource1->value(QString::fromLatin1(f)).toDate(); };
    rusdatpog(true, text("UP"), start, end, date("D2"), date("D3"),
              {text("EMIT"), text("SN"), text("D4"), text("D5")});
}

// Shows two messages in turn: the month found for the date in dtp55, then the result of testing
// the bill against that month's first and last days. Button11Click does the same with a quarter.
void Tw_f_v::Button10Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const securities::DueMonth m = rusdata(true, dtp55->date());
    testCurrentBill(m.first, m.last);
}

void Tw_f_v::Button11Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const securities::DueQuarter q = rusdatkv(true, dtp55->date());
    testCurrentBill(q.first, q.last);
}

void Tw_f_v::writeField(const QString& field, const QVariant& value)
{
    // Only IDN, D4 and D5 count as booking fields. Another field passed here is treated as a main
    // parameter unless it is added to this condition.
    writeInPanel(field != u"IDN" && field != u"D4" && field != u"D5",
                 [this, field, value] { DataSource1->setValue(field, value); });
}

void Tw_f_v::cb1Change() { writeField(QStringLiteral("TP"), cb1->currentText()); }
void Tw_f_v::cb2Change() { writeField(QStringLiteral("VV"), cb2->currentText()); }
void Tw_f_v::cb3Change() { writeField(QStringLiteral("UP"), cb3->currentText()); }
void Tw_f_v::cb4Change() { writeField(QStringLiteral("IDN"), cb4->currentText()); }
void Tw_f_v::dt1Change() { writeField(QStringLiteral("D1"), dt1->date()); }
void Tw_f_v::dt2Change() { writeField(QStringLiteral("D2"), dt2->date()); }
void Tw_f_v::dt4Change() { writeField(QStringLiteral("D4"), dt4->date()); }
void Tw_f_v::dt5Change() { writeField(QStringLiteral("D5"), dt5->date()); }

// Besides D3 this fills an empty D2 with the same date: with D2 empty, picking 10 March sets both
// to 10 March, while a D2 of 1 March stays. Both writes share one writeInPanel call, so they are
// allowed or refused together.
void Tw_f_v::dt3Change()
{
    const QDate date = dt3->date();
    writeInPanel(true, [this, date] {
        if (DataSource1->value(QStringLiteral("D2")).isNull())
            DataSource1->setValue(QStringLiteral("D2"), date);
        DataSource1->setValue(QStringLiteral("D3"), date);
    });
}

// EMIT is a main parameter, so the choice is refused under the same rule as the lists on the card.
void Tw_f_v::setIssuer(const QString& issuer)
{
    writeField(QStringLiteral("EMIT"), issuer);
}

void Tw_f_v::Button2Click()
{
    if (!ws.w_em)
        return;
    // Set before the modal run, because runModal returns only after the book has been closed.
    ws.state.em_pick_target = 0;
    dialogs().runModal(*ws.w_em);
}

void Tw_f_v::Button6Click()
{
    if (!ws.w_f_o)
        return;
    Tw_f_o& dialog = *ws.w_f_o;
    if (dialogs().runModal(dialog) != ui::ModalResult::Ok)
        return;
    const int item = dialog.rg1->itemIndex();
    // A missing choice (-1) also ends here. Items 0 to 4 become appendices 1 to 5 below.
    if (item < 0 || item > 4)
        return;   // the initial load of the database builds nothing
    securities::AppendixRun run;
    run.appendix = item + 1;
    run.reportDate = dialog.dtp2->date();
    run.technicalColumns = dialog.cb1->isChecked();
    run.dbPath = ws.state.db_path;
    run.localFolder = files::localFolder();
    run.user = ws.state.user_fio;
    run.now = text::now();
    const QString path = securities::buildAppendix(run, [this](const QString& m) { dialogs().message(m); });
    showWorkbook(path);
}
