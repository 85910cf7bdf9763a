// The contracts window's register work: new contracts, stages and copies, moves
// between registers and into the archive, the search and the filter, the
// register list and the pickers of the card.
#include "contracts/contract_dialogs.h"
#include "contracts/twnd_dgv.h"

#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// A stage added to a contract another copy switched to the simplified accounting meanwhile.
constexpr char16_t kSimplifiedNoStages[] =
    u"Договор ведется в упрощенном режиме учета, этапы к нему не добавляются. Операция отменяется";

// Why a contract may not go into the archive through the state dialog ("" when it may).
QString closingRefusal(bool simplified, double prepared, double paid)
{
    // A full contract needs its paid and prepared sums equal; a simplified one skips this test but
    // still needs a payment. With 500 prepared and 300 paid, a full contract is refused and a
    // simplified one passes. With both sums 0 the first test passes and the second refuses.
    if (!simplified && paid != prepared)
        return QStringLiteral("Сумма подготовленных не равна сумме оплаченных.Операция отменяется");
    if (paid == 0)
        return QStringLiteral("Сумма оплат по договору равна 0.Операция отменяется");
    return {};
}

// Both grids are hidden while a long operation walks the heads.
class GridsHidden {
public:
    // The visibility of both grids is read in the initialisers, before the body hides them, so the
    // destructor puts back what was there: a grid already hidden stays hidden.
    GridsHidden(QWidget* a, QWidget* b) : a_(a), b_(b), wasA_(a->isVisible()), wasB_(b->isVisible())
    {
        a->setVisible(false);
        b->setVisible(false);
    }
    // Runs on every way out of the scope, exceptions included, so a failed operation does not
    // leave the window without its grids.
    ~GridsHidden()
    {
        a_->setVisible(wasA_);
        b_->setVisible(wasB_);
    }

private:
    QWidget* a_;
    QWidget* b_;
    bool wasA_, wasB_;
};

} // namespace

// Runs a step that changes a stored head and hands it a check to call on the locked record. The
// check keeps the refusal text and throws ui::Abort to break the step off; that Abort is caught
// here and turned into a warning. Returns the refusal, or an empty string when the step ran to its
// end.
QString Twnd_dgv::onStoredHead(const std::function<void(const HeadCheck& whenLocked)>& step,
                               const std::function<QString(dbf::Table& head)>& refusal)
{
    QString refused;
    try {
        step([&](dbf::Table& head) {
            refused = refusal ? refusal(head) : QString();
            if (!refused.isEmpty())
                throw ui::Abort();
        });
    } catch (const ui::Abort&) {
        // An Abort with no refusal text was thrown by something other than the check, so it is
        // passed on and not taken for a refusal.
        if (refused.isEmpty())
            throw;
    } catch (...) {
        // After any other failure the heads are refreshed before the exception goes on, so the
        // grid shows what is stored and not what was expected.
        refreshHeads();
        throw;
    }
    refreshHeads();
    if (!refused.isEmpty())
        dialogs().message(refused, ui::MessageKind::Warning);
    return refused;
}

// Moves the current contract into the table target under register reg. The archive, the restore
// and the change of register all go through here, differing in target, check and head changes.
// True means the contract was moved; no contract, a refusal and a duplicate all give false, the
// last two after a warning.
bool Twnd_dgv::bdc(const QString& target, int reg, const std::function<QString(dbf::Table& head)>& refusal,
                   const tables::FieldChanges& headChanges)
{
    if (!settleOnContract())
        return false;
    const qint64 rec = headRec();
    if (rec == 0)
        return false;
    contracts::MoveResult moved = contracts::MoveResult::Moved;
    const QString refused = onStoredHead(
        [&](const HeadCheck& whenLocked) {
            moved = contracts::moveContract(dataFolder(), headTable_, rec, target, reg, currentRegister(), whenLocked,
                                            headChanges);
        },
        refusal);
    // This has to be tested before moved: when the check breaks the step off, moved still holds
    // its starting value, Moved.
    if (!refused.isEmpty())
        return false;
    if (moved == contracts::MoveResult::Duplicate) {
        dialogs().message(QString::fromUtf16(contracts::kDuplicateContract), ui::MessageKind::Warning);
        return false;
    }
    return true;
}

void Twnd_dgv::Button2Click()
{
    if (!Tdg->active())
        return;
    settle();
    const bool numbered = dialogs().confirm(QStringLiteral("Присваиваем договору след.рег.номер?"));
    // The journal is opened before the contract is created, so a journal that cannot be opened
    // stops the operation with no new contract written.
    try {
        contracts::openJournal(dataFolder());
    } catch (const dbf::Error&) {
        ui::refuse(ws, QString::fromUtf16(contracts::kNotJournalled));
    }
    const qint64 code =
        contracts::createContract({dataFolder(), currentRegister(), headTable_, ws.state.user_fio}, numbered);
    // The refresh comes before the search by code, so that the new head is among the rows
    // locateCode looks through.
    refreshHeads();
    locateCode(code);
    if (!numbered)
        dialogs().message(QStringLiteral("регистрационный номер укажите самостоятельно"));
}

void Twnd_dgv::Button3Click()
{
    if (!fullContract() || !settleOnContract())
        return;
    // The record number is taken before the step, and the step works on that record whatever the
    // grid does meanwhile.
    const qint64 rec = headRec();
    // Stages are added to a full contract: checked on the contract shown, then as stored under its lock.
    const QString refused = onStoredHead(
        [&](const HeadCheck& whenLocked) {
            contracts::appendStage(dataFolder(), headTable_, rec, ws.state.user_fio, whenLocked);
        },
        [](dbf::Table& head) {
            return head.field("OZ").asBool() ? QString::fromUtf16(kSimplifiedNoStages) : QString();
        });
    if (!refused.isEmpty())
        return;
    openStages();
    qet->last();
}

void Twnd_dgv::Button31Click()
{
    if (!settleOnContract())
        return;
    if (!dialogs().confirm(QStringLiteral("Создать копию карточки договора ?")))
        return;
    // All questions are asked before the journal is opened and anything is copied. The one about
    // stages comes up for a full contract only; a simplified one is copied without them.
    const bool numbered = dialogs().confirm(QStringLiteral("Присваиваем договору след.рег.номер?"));
    const bool withStages = fullContract() && dialogs().confirm(QStringLiteral("Копируем этапы договора?"));
    try {
        contracts::openJournal(dataFolder());
    } catch (const dbf::Error&) {
        ui::refuse(ws, QString::fromUtf16(contracts::kNotJournalled));
    }
    // An empty list copies the card alone; otherwise the stages copied are those the stage grid
    // shows at this moment.
    const QList<qint64> stages = withStages ? shownStages() : QList<qint64>();
    qint64 code = 0;
    try {
        code = contracts::copyContract({dataFolder(), currentRegister(), headTable_, ws.state.user_fio}, headRec(),
                                       stages, numbered);
    } catch (const dbf::Error& e) {
        // The copy was taken away again: the journal and the tables agree that
        // there is no new contract.
        ui::refuse(ws, QString::fromUtf16(contracts::kNotJournalled) + QStringLiteral("\r\n") + e.message());
    }
    refreshHeads();
    locateCode(code);
    if (!numbered)
        dialogs().message(QStringLiteral("Регистрационный номер договора не изменен"));
}

void Twnd_dgv::Button5Click()
{
    // Contracts shown from the archive keep their accounting mode: the switch works on current
    // ones only.
    if (ws.state.dgv_archive || !settleOnContract())
        return;
    // Switches between full and simplified accounting by writing the opposite of the OZ value
    // shown. headChanged follows, since the rest of the card depends on the mode.
    ui::writeRecord(*Tdg, {{"OZ", !Tdg->value(QStringLiteral("OZ")).toBool()}}, true);
    headChanged();
}

void Twnd_dgv::Button6Click()
{
    // R2 takes words as well as a date, which is why statementHead reads it as plain text and not
    // through dateText.
    if (settleOnContract())
        ui::writeRecord(*Tdg, {{"R2", QStringLiteral("до исп.обязат.")}}, true);
}

void Twnd_dgv::Button7Click()
{
    auto& st = ws.state;
    // The two other flags are cleared along with setting this one, so exactly one of the three is
    // set when the window comes up.
    st.cpty_to_request = false;
    st.cpty_to_order = false;
    st.cpty_to_contract = true;
    ui::bringUp(ws.window(u"Wnd_k"));
}

void Twnd_dgv::Button12Click()
{
    if (!Tdg->active() || Tdg->isEmpty())
        return;
    // The head is put into edit before the picker is raised. The mode differs from the one
    // Button14Click sets for a stage, though both raise the same window.
    Tdg->edit();
    ws.state.ref_pick_mode = 26;
    ui::bringUp(ws.window(u"s_v"));
}

void Twnd_dgv::Button14Click()
{
    if (!qet->active() || qet->isEmpty())
        return;
    // The stage grid is put into edit here, not the heads, and an empty stage list raises no
    // picker.
    qet->edit();
    ws.state.ref_pick_mode = 27;
    ui::bringUp(ws.window(u"s_v"));
}

void Twnd_dgv::Button13Click()
{
    auto& st = ws.state;
    st.spr_kind = 0;
    st.pick_caller = 20;
    const QString curator =
        Tdg->active() && !Tdg->isEmpty() ? Tdg->value(QStringLiteral("FIOZ")).toString() : QString();
    // The current curator becomes the search text, cut to 150 characters. With a blank curator or
    // no contract, spr_search keeps the value it had.
    if (!curator.trimmed().isEmpty())
        st.spr_search = curator.left(150);
    ui::bringUp(ws.window(u"wnd_spr"));
}

void Twnd_dgv::Button10Click()
{
    if (!Tdg->active() || ws.state.dgv_archive)
        return;
    settle();
    // Taken after settle and before the grids are hidden: the batch covers the records shown, and
    // their number sets the length of the progress bar, which the callback moves by one.
    const QList<qint64> recs = shownRecords(Tdg);
    contracts::BatchArchive done;
    {
        GridsHidden hidden(DBGrid1, DBGrid2);
        ProgressBar1->setRange(0, int(recs.size()));
        ProgressBar1->setValue(0);
        done = contracts::archiveClosed(dataFolder(), currentRegister(), recs,
                                        [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
    }
    refreshHeads();
    // A stop does not undo the batch as far as this window is concerned: the reason is shown
    // first, then the number of contracts moved, which is reported in every case.
    if (done.stoppedByDuplicate)
        dialogs().message(QString::fromUtf16(contracts::kDuplicateContract), ui::MessageKind::Warning);
    if (!done.stoppedBy.isEmpty())
        dialogs().message(done.stoppedBy, ui::MessageKind::Warning);
    dialogs().message(QStringLiteral("Перенесено договоров в архив - ") + QString::number(done.moved) +
                      QStringLiteral(" шт."));
}

void Twnd_dgv::Button16Click()
{
    setArchiveShown(!ws.state.dgv_archive);
}

void Twnd_dgv::Button15Click()
{
    ui::Window* list = ws.window(u"w_prim");
    if (!list)
        return;
    ws.state.prim_standard = false;
    // Anything but Ok leaves the register list and the chosen register as they were.
    if (dialogs().runModal(*list) != ui::ModalResult::Ok)
        return;
    fillRegisters();
    // The refilled list starts at its first register, or at no choice when it is empty; getbd
    // comes after, once the choice is made.
    cr1->setCurrentIndex(cr1->count() > 0 ? 0 : -1);
    getbd();
}

// Takes one of three ways. A contract shown from the archive is restored; otherwise the dialog
// chooses between closing it into the archive and moving it to another register. Each way ends in
// bdc, which does the move and reports a refusal or a duplicate.
void Twnd_dgv::Button17Click()
{
    if (!settleOnContract())
        ui::refuse(ws, QStringLiteral("Договор не выбран.Операция отменяется"));
    if (ws.state.dgv_archive) {
        if (!dialogs().confirm(QStringLiteral("Восстанавливаем договор из архива ?")))
            return;
        // The reason for closing is cleared with the move itself: a restore refused leaves the archived contract
        // as it was.
        bdc(headTable_.chopped(1), currentRegister(), {}, {{QStringLiteral("R4"), QVariant()}});
        return;
    }
    Tw_mstg& state = ws.create(ws.w_mstg);
    QStringList names;
    for (const contracts::RegisterEntry& e : registers_)
        names << e.name;
    // The names go in the order of registers_, because the position chosen in cb1 is used below as
    // an index into registers_.
    state.prepare(*Tdg, names);
    const ui::ModalResult result = dialogs().runModal(state);
    // Called before the answer is looked at, so text typed in the dialog is settled whatever
    // button closed it, and before a move starts.
    settle(); // the reason typed into the head
    if (result != ui::ModalResult::Yes)
        return;
    if (state.rg1->itemIndex() == 0) {
        // Checked on the contract shown, then again on the contract as stored, under the lock of its move.
        const QString refusal = closingRefusal(!fullContract(), Tdg->value(QStringLiteral("SPOD")).toDouble(),
                                               Tdg->value(QStringLiteral("SOPL")).toDouble());
        if (!refusal.isEmpty())
            ui::refuse(ws, refusal);
        // The archive table has the name of the current one with "a" added, and the register
        // number stays the same. The restore above drops that last letter to get back.
        bdc(headTable_ + u'a', currentRegister(), [](dbf::Table& head) {
            return closingRefusal(head.field("OZ").asBool(), head.field("SPOD").asDouble(),
                                  head.field("SOPL").asDouble());
        });
        return;
    }
    const int k = registers_.value(state.cb1->currentIndex()).number;
    // Compared by register number, since the position in the list need not equal the number.
    if (k == currentRegister())
        ui::refuse(ws, QStringLiteral("Нельзя переносить договор в тот же реестр.Операция отменяется"));
    bdc(contracts::registerTable(k, false), k);
}

namespace {

// The search value in the form heads' keys are compared in; nothing for a bad
// date.
std::optional<QString> searchValue(contracts::SortKey key, const QString& typed)
{
    if (key != contracts::SortKey::Date)
        return typed;
    const QDate d = text::parseDate(typed.trimmed());
    if (!d.isValid())
        return std::nullopt;
    // The date is parsed and written out again, so different ways of typing one day compare as the
    // same text.
    return text::formatDate(d);
}

} // namespace

void Twnd_dgv::Button1Click()
{
    const contracts::SortKey key = sortKey();
    // The value is checked before settle, so a mistyped date stops the search without touching the
    // row being edited.
    const std::optional<QString> value = searchValue(key, Edit1->text());
    if (!value)
        ui::refuse(ws, QStringLiteral("Дата для поиска указана неверно"));
    settle();
    // With cb2 off, only the records shown are searched, starting from the current row. With it
    // on, all registers are searched and the hits are offered in a list.
    if (!cb2->isChecked()) {
        if (!heads_)
            return;
        int found = -1;
        {
            GridsHidden hidden(DBGrid1, DBGrid2);
            // The result is a position in shownRecords and is given to moveTo as a grid row, so
            // the two must keep the same order. A negative value means nothing was found.
            found = contracts::findForward(*heads_, shownRecords(Tdg), Tdg->currentRow(), key, *value);
        }
        if (found < 0)
            dialogs().message(QStringLiteral("Не найдено"));
        else
            Tdg->moveTo(found);
        return;
    }
    QList<contracts::FoundContract> found;
    {
        GridsHidden hidden(DBGrid1, DBGrid2);
        ProgressBar1->setRange(0, 20);
        found =
            contracts::searchRegisters(dataFolder(), key, *value, registers_, currencyCodes(), [this](const QString&) {
                dialogs().message(QStringLiteral("Ошибка доступа к базе данных.Повторите операцию"),
                                  ui::MessageKind::Warning);
            });
        contracts::writeFound(tables::workTableFolder(ws.state.local_db_dir), found);
        ProgressBar1->setValue(20);
    }
    Twnd_fdog& list = ws.create(ws.wnd_fdog);
    list.setFound(found);
    if (dialogs().runModal(list) != ui::ModalResult::Ok)
        return;
    const int row = list.chosen();
    // The row comes from a dialog, so both bounds are checked before found is indexed; a line with
    // code 0 stands for no contract and counts as nothing chosen.
    if (row < 0 || row >= found.size() || found[row].code == 0) {
        dialogs().message(QStringLiteral("Не выбрано"));
        return;
    }
    const contracts::FoundContract& f = found[row];
    for (int i = 0; i < registers_.size(); ++i)
        if (registers_[i].number == f.reg)
            cr1->setCurrentIndex(i);
    // The register and the archive view are switched to those of the hit before its code is looked
    // up, since locateCode works on the heads the window has open.
    setArchiveShown(f.archived);
    {
        // Signals are blocked so that setting the sort choice does not run its handler; applySort
        // just below does the sorting once.
        const QSignalBlocker block(rg1);
        rg1->setItemIndex(0);
    }
    applySort();
    Edit1->setText(QString::number(f.code));
    locateCode(f.code);
}

void Twnd_dgv::Button4Click()
{
    const contracts::SortKey key = sortKey();
    if (key == contracts::SortKey::Code)
        ui::refuse(ws, QStringLiteral("Фильтр для кода договора не применяется.Операция отменяется"));
    const std::optional<QString> value = searchValue(key, Edit1->text());
    if (!value)
        ui::refuse(ws, QStringLiteral("Дата для фильтра указана неверно"));
    if (!heads_)
        return;
    settle();
    // The button is a switch: with no filter on it sets one, and the next press clears it whatever
    // Edit1 holds.
    if (!filtered_) {
        const int field = heads_->fieldIndex(contracts::sortField(key));
        const bool prefix = key == contracts::SortKey::Inn || key == contracts::SortKey::Number;
        const QString wanted = *value;
        // Everything is captured by value, because the filter goes on being called after this
        // method has returned. For an INN or a number, "77" keeps "77" and "7701"; for the other
        // keys the whole text must match. An empty value keeps every row in the first case and
        // only rows with a blank key in the second.
        heads_->setFilter([=](const dbf::RecordView& r) {
            const QString v = contracts::keyText(r, field);
            return prefix ? v.startsWith(wanted) : v == wanted;
        });
        filtered_ = true;
    } else {
        heads_->clearFilter();
        filtered_ = false;
    }
    Tdg->refresh();
    // The filter may have put another contract under the cursor, so the parts of the card that
    // follow the head are updated.
    headChanged();
}
