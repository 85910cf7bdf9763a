// The deals window's buttons: new deals, deletion, the type, the counterparty, bills attached and detached, the
// deal's bills with their totals, stage steps and the type filter.
#include "securities/tw_f_s.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"

#include "platform/sql/quote.h"
#include "securities/bill_deals.h"
#include "securities/bill_register.h"
#include "shell/settings_record.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/stored_step.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

// Works on the deal at DataSource1's current row. Deletion and edits of single fields go through
// ui::stepOnStored, which is given a refusal check and the change itself. Attaching and detaching
// bills, totals and stage steps go through runStep, which hands the record number to a
// bill_deals.h function and then refreshes the deal and the bill list. The deal list is reopened
// through openList with the state filter, which Button7Click narrows by type. Button4Click must
// have set the pick mode before dg2DblClick attaches anything.
const QString kDealHeaderLocked = QStringLiteral("Изменять сделку можно только в состоянии НОВЫЙ, операция отменяется");
const QString kDealDocumentsLocked = QStringLiteral("Сделка в архиве не изменяется, операция отменяется");

} // namespace

// The returned reader captures this and calls fieldText at each use, so a check sees the row
// current at that moment; it must not outlive the window.
securities::BillField Tw_f_s::deal() const
{
    return [this](const QString& f) { return fieldText(f); };
}

void Tw_f_s::FormShow()
{
    closeList();
    cb3->clear();
    cb4->clear();
    const std::optional<QStringList> types = securities::readDealKinds(ws.state.db_path);
    if (!types) {
        dialogs().message(securities::dealKindsMissing(ws.state.db_path), ui::MessageKind::Error);
        return;
    }
    cb3->addItems(*types);
    cb4->addItems(*types);
    // With no type chosen, Button7Click returns at once until the user picks one.
    cb4->setCurrentIndex(-1);
    listing_ = true;
    for (QDateEdit* dt : {dt1, dt2, dt21, dt22, dt23, dt24, dt3, dt31})
        dt->setDate(text::today());
    listing_ = false;
    // Only the first showing finds no state chosen. Later ones keep the index, so no change would
    // open the list and it is opened directly.
    if (rg1->itemIndex() < 0)
        rg1->setItemIndex(0);   // opens the list
    else
        openList(stateFilter());
    Button7->setEnabled(true);
}

void Tw_f_s::rg1Click()
{
    openList(stateFilter());
    Button7->setEnabled(true);
}

// Setting an index that is already 0 would change nothing, so rg1Click is called directly. Both
// ways reopen the list by state alone, dropping a type filter that could hide the new deal.
void Tw_f_s::chooseNewDeals()
{
    if (rg1->itemIndex() != 0)
        rg1->setItemIndex(0);
    else
        rg1Click();
}

void Tw_f_s::Button1Click()
{
    hide();
}

void Tw_f_s::Button7Click()
{
    const QString type = cb4->currentText();
    if (cb4->currentIndex() < 0 || type.isEmpty())
        return;
    const QString typePart = QStringLiteral("(tp = ") + sql::quote(type) + u')';
    const QString state = stateFilter();
    // The type part is appended with no space before "and", so the text from stateFilter must end
    // in a way that allows this.
    openList(state.isEmpty() ? typePart : state + QStringLiteral("and ") + typePart);
    // Stays off until rg1Click or FormShow reopens the list without the type part.
    Button7->setEnabled(false);
}

void Tw_f_s::Button2Click()
{
    chooseNewDeals();
    if (!Tv)
        return;
    // The identifier and the deal in one transaction: a refused counter leaves no deal without one.
    dbf::Transaction tx;
    const qint64 id = shell::raiseCounter(ws.state.db_path, QStringLiteral("NUMPP2"));
    securities::appendNewDeal(*Tv, QString::number(id));
    tx.commit();
    DataSource1->refresh();
}

void Tw_f_s::Button3Click()
{
    ui::stepOnStored(
        dialogs(), *DataSource1, [this] { return securities::dealDeleteRefusal(deal()); },
        [this] { DataSource1->remove(); });
}

void Tw_f_s::cb3Change()
{
    if (!hasDeal())
        return;
    const QString type = cb3->currentText();
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [this] {
            // Bills are checked before the stage, so a new deal that already has bills gets the
            // type message. Button4Click derives its bill filter from TP.
            if (securities::dealHasBills(deal()))
                return securities::kTypeLockedText;
            return securities::dealIsNew(deal()) ? QString() : kDealHeaderLocked;
        },
        [this, type] { DataSource1->setValue(QStringLiteral("TP"), type); });
}

void Tw_f_s::writeDocumentDate(const QString& field, const QDate& date)
{
    if (!hasDeal())
        return;
    // Documents change at the stages "new" and "active", as the panel that holds them.
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [this] { return securities::dealDocumentsOpen(deal()) ? QString() : kDealDocumentsLocked; },
        [this, field, date] { DataSource1->setValue(field, text::formatDate(date)); });
}

void Tw_f_s::Button9Click()
{
    if (!ws.w_em)
        return;
    // Set before runModal, because the book reads its target while the modal call is still
    // running.
    ws.state.em_pick_target = 1;
    dialogs().runModal(*ws.w_em);
}

void Tw_f_s::setCounterparty(const QString& inn, const QString& name)
{
    if (!hasDeal())
        return;
    ui::stepOnStored(
        dialogs(), *DataSource1, [this] { return securities::dealIsNew(deal()) ? QString() : kDealHeaderLocked; },
        [this, inn, name] {
            DataSource1->setValue(QStringLiteral("INN"), inn);
            DataSource1->setValue(QStringLiteral("NM"), name);
        });
}

// Returns false without a message when the source cannot settle on a record; a refusal text from
// the step is shown after the refresh, and only an empty one counts as success.
bool Tw_f_s::runStep(const std::function<QString(qint64)>& step)
{
    if (!DataSource1->settleOnRecord())
        return false;
    QString refusal;
    try {
        refusal = step(DataSource1->cursor()->recordOf(DataSource1->currentRow()));
    } catch (...) {
        // A step that throws still gets the deal list read anew before the exception goes on.
        DataSource1->refresh();
        throw;
    }
    DataSource1->refresh();
    if (Tv2) {
        Tv2->refresh();
        DataSource2->refresh();
    }
    if (refusal.isEmpty())
        return true;
    dialogs().message(refusal);
    return false;
}

void Tw_f_s::Button4Click()
{
    if (!hasDeal())
        return;
    listMode_ = ListMode::Pick;
    const QString filter = securities::billPickFilter(securities::dealKind(fieldText(QStringLiteral("TP"))));
    // A type that yields no pick filter reopens the bill list with its previous filter.
    openBillList(filter.isEmpty() ? billFilter_ : filter);
}

void Tw_f_s::dg2DblClick()
{
    if (listMode_ != ListMode::Pick || !Tv2 || DataSource2->isEmpty())
        return;
    // Read before runStep, whose refresh of the bill list may change the current row.
    const qint64 bill = DataSource2->cursor()->recordOf(DataSource2->currentRow());
    runStep([this, bill](qint64 deal) { return securities::attachBill(ws.state.db_path, deal, bill); });
}

void Tw_f_s::DBEditDblClick(int editNumber)
{
    // Edit 12 gives slot 1 and edit 31 gives slot 20; numbers outside that range are ignored.
    const int slot = editNumber - 11;
    if (slot < 1 || slot > securities::kDealSlots)
        return;
    runStep([this, slot](qint64 deal) { return securities::detachBill(ws.state.db_path, deal, slot); });
}

bool Tw_f_s::spvek()
{
    const QStringList codes = securities::dealBillCodes([this](const QString& f) { return fieldText(f); });
    if (codes.isEmpty()) {
        dialogs().message(securities::kNoBillsText);
        return false;
    }
    openBillList(securities::dealBillsFilter(codes));
    return true;
}

void Tw_f_s::Button8Click()
{
    // The totals of the bills the deal's slots hold as stored, under the deal's lock; then those bills in view mode.
    if (!runStep([this](qint64 deal) { return securities::writeDealTotals(ws.state.db_path, deal); }))
        return;
    // View mode stops a double click in the bill list from attaching a bill.
    listMode_ = ListMode::View;
    spvek();
}

void Tw_f_s::Button6Click()
{
    runStep([this](qint64 deal) { return securities::dealStageForward(ws.state.db_path, deal); });
}

void Tw_f_s::Button5Click()
{
    runStep([this](qint64 deal) { return securities::dealStageBack(ws.state.db_path, deal); });
}
