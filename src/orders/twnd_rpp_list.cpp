// The rouble order window's list: showing and hiding, the filter, the edit guard, what follows the current
// order, the searches, the turnover and the list's font.
#include "orders/order_rules.h"
#include "orders/twnd_rpp.h"

#include "orders/order_details.h"
#include "platform/sql/filter.h"
#include "platform/text/case.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "shell/reference_picks.h"
#include "shell/twnd_bc.h"
#include "shell/startup.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/font_choice.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

using orders::OrderList;

void Twnd_rpp::FormCreate()
{
    const std::optional<QString> memo = shell::readTextFile(ws.state.db_path, QStringLiteral("typeORG.txt"));
    Memo1->setPlainText(memo.value_or(QString()));
    Memo1->setVisible(memo.has_value());
    cnd->setChecked(true);
    cndClick();
    // Sent and marked orders are told from the order as stored, once its edit has read it again; the deletion decides
    // on the stored order too, under the lock it keeps.
    Tabp->setEvents({.afterEdit = [this] { guardEdit(); }, .beforeDelete = [this] { refuseDeleting(); }});
    // "Налоги" is enabled on show, when its window exists.
    Button15->setEnabled(false);
    // "Налоги": the tax and payroll registers window, whose hiding lists this window's orders anew.
    on(Button15, &QPushButton::clicked, [this] {
        if (Tabp->active())
            Tabp->settle();
        ui::bringUp(ws.window(u"wnd_n"));
    });
}

void Twnd_rpp::FormShow()
{
    const auto& st = ws.state;
    rg14->setVisible(st.org_kind_set);
    if (st.org_kind_set) {
        const QSignalBlocker quiet(rg14);
        if (rg14->itemIndex() < 0)
            rg14->setItemIndex(st.org_kind);
        rg14->setEnabled(st.org_kind != 2);
    }
    if (ws.wnd_main)
        ws.wnd_main->logsin(2);
    presenceModule_ = 2;
    try {
        cyin->setChecked(true);
        ccb2->setChecked(false);
        Button25->setVisible(!st.dorn_mode);
        BitBtn5->setVisible(st.right_send_orders);
        Button19->setVisible(st.right_unblock_orders && (!st.dorn_mode || st.luma_mode));
        Button18->setVisible(!st.dorn_mode || st.luma_mode);
        BitBtn16->setVisible(!st.dorn_mode);
        DBGrid2->setColumnVisible(QStringLiteral("ID"), !st.dorn_mode);
        // The books the order's details are picked from, once they are built.
        Button3->setEnabled(ws.wnd_acc != nullptr);
        Button4->setEnabled(ws.Wnd_k != nullptr);
        BitBtn8->setEnabled(ws.Wnd_k != nullptr);
        BitBtn9->setEnabled(ws.wnd_b != nullptr);
        Button24->setEnabled(ws.wnd_bc != nullptr);
        Button17->setEnabled(ws.window(u"wnd_kbk") != nullptr);
        Button22->setEnabled(Button17->isEnabled());
        Button14->setEnabled(orders::paperRegisterBuilt());
        Button15->setEnabled(ws.window(u"wnd_n") != nullptr);
        rg1->setItemIndex(-1);
        rg1->setItemIndex(int(OrderList::New));
    } catch (...) {
        FormHide();
        throw;
    }
}

void Twnd_rpp::FormHide()
{
    if (presenceModule_ && ws.wnd_main)
        ws.wnd_main->logsout(presenceModule_);
    presenceModule_ = 0;
    closeOrders();
}

void Twnd_rpp::ff14()
{
    const bool orgKindSet = ws.state.org_kind_set;
    rpp_print_view = rg1->itemIndex() == int(OrderList::ToPrint);
    openOrders(orders::orderListFilter(rg1->itemIndex(), orgKindSet, rg14->itemIndex()));
}

void Twnd_rpp::openOrders(const QString& filter)
{
    Tabp->settle();
    closeOrders();
    doc.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("doc")));
    sql::setFilter(*doc, filter);
    Tabp->open(std::make_unique<ui::TableCursor>(*doc));
    Tabp->last();
    TabpDataChange();
}

void Twnd_rpp::closeOrders()
{
    Tabp->close();
    doc.reset();
}

void Twnd_rpp::pageChanged()
{
    rpp_edit_guard = PageControl1->currentWidget() == TabSheet2;
}

// Sent orders and orders marked for printing keep what they hold while the order page is in use; the
// operations that must change them switch the guard off for their own edit.
void Twnd_rpp::guardEdit()
{
    if (!rpp_edit_guard)
        return;
    if (field("KVIT").trimmed() == u"S" || field("PRINT").trimmed() == u"X") {
        ui::refuseAfterLocks(
            dialogs(), QStringLiteral("П.п. отправлено в оплату или подготовлено к печати . Изменение запрещено"));
    }
    // The order panels are open for an order shown unblocked: one another copy blocked meanwhile keeps its details.
    if (numberPanel->isEnabled() && orders::detailsLocked(field("ID"), field("ZR1"))) {
        ui::refuseAfterLocks(dialogs(), QString::fromUtf16(orders::kBlockedNoChange));
    }
}

void Twnd_rpp::refuseDeleting()
{
    ui::checkStored(*Tabp, [this] {
        const QString refusal = orders::deleteRefusal(field("KVIT"), field("Z"), field("r1"), ws.state.user_fio);
        if (!refusal.isEmpty()) {
            ui::refuseAfterLocks(dialogs(), refusal);
        }
    });
}

QString Twnd_rpp::field(const char* name) const
{
    return Tabp->active() ? Tabp->value(QString::fromLatin1(name)).toString() : QString();
}

bool Twnd_rpp::hasOrder() const
{
    return Tabp->active() && (!Tabp->isEmpty() || Tabp->editing());
}

void Twnd_rpp::TabpDataChange()
{
    Label1->setText(QString::number(Tabp->active() ? Tabp->rowCount() : 0));
    if (!Tabp->editing())
        sumEdit->setReadOnly(true);
    const bool taxPayment = field("P101").trimmed().size() == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{Button11, Button12, ccb1, cch1})
        w->setVisible(taxPayment);
    setPayeeControlsEnabled(!(field("N").contains(u"-C") && ws.state.no_summary_payee));
    setOrderPanelsEnabled(!orders::detailsLocked(field("ID"), field("ZR1")));
    showBoxValues();
}

// The boxes show what the order holds; choosing in a box writes its field, showing writes nothing.
void Twnd_rpp::showBoxValues()
{
    const std::pair<QComboBox*, const char*> boxes[] = {{cb1, "VPL"},     {cbst, "P101"},   {cb106, "P106"},
                                                        {cb1071, "P1071"}, {cb1072, "P1072"}, {cb1073, "P1073"},
                                                        {cb110, "P110"}};
    for (const auto& [box, name] : boxes)
        ui::showStored(box, field(name));
}

void Twnd_rpp::setOrderPanelsEnabled(bool on)
{
    for (QWidget* panel : std::initializer_list<QWidget*>{numberPanel, partiesPanel, taxPanel})
        panel->setEnabled(on);
}

// The controls that change the payee; those of operations not built yet stay disabled.
void Twnd_rpp::setPayeeControlsEnabled(bool on)
{
    Button20->setEnabled(on);
    Button21->setEnabled(on);
    Button4->setEnabled(on && ws.Wnd_k != nullptr);
    Button14->setEnabled(on && orders::paperRegisterBuilt());
    ccb1->setEnabled(on);
    for (const char* f : {"INNPOL", "NMPOL", "BNKPOL", "ACCPOL", "BICBPOL", "KPPL", "KABP"})
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("DBEdit_") + QString::fromLatin1(f)))
            edit->setEnabled(on);
}

void Twnd_rpp::Button1Click()
{
    hide();
}

void Twnd_rpp::Panel1Click()
{
    Button23->show();
}

void Twnd_rpp::Button23Click()
{
    shell::innAccepted(ws, field("INNPOL").trimmed());
}

void Twnd_rpp::Button24Click()
{
    if (ws.wnd_bc)
        dialogs().runModal(*ws.wnd_bc);
}

void Twnd_rpp::Label5Click()
{
    sumEdit->setReadOnly(false);
}

void Twnd_rpp::Label12DblClick()
{
    cyin->setEnabled(true);
}

void Twnd_rpp::Button28Click()
{
    ui::chooseFontOf(*DBGrid1, dialogs());
}

// Search panel: forward from the first order, or from the one after the last hit.
void Twnd_rpp::Button8Click()
{
    if (!Tabp->active() || Tabp->isEmpty())
        return;
    const auto kind = orders::SearchKind(qMax(0, rg2->itemIndex()));
    QString sought = Edit1->text();
    if (kind == orders::SearchKind::Amount) {
        const std::optional<double> amount = orders::typedNumber(sought);
        if (!amount) {
            dialogs().message(orders::notNumberText(sought), ui::MessageKind::Warning);
            return;
        }
        sought = text::formatNumber(*amount, u"0.00");
    } else if (kind == orders::SearchKind::Purpose) {
        sought = text::upper(sought);
        Edit1->setText(sought);
    }
    const int n = Tabp->requireField(QStringLiteral("N")), np = Tabp->requireField(QStringLiteral("NP")),
              ground = Tabp->requireField(QStringLiteral("GROUND")), sum = Tabp->requireField(QStringLiteral("SUM"));
    PageControl1->hide();
    const int start = searchAgain_ ? Tabp->currentRow() + 1 : 0;
    for (int row = start; row < Tabp->rowCount(); ++row) {
        const orders::OrderSearchValues order{Tabp->value(row, n).toString(), Tabp->value(row, np).toString(),
                                              Tabp->value(row, ground).toString(), Tabp->value(row, sum).toDouble()};
        if (orders::searchMatches(kind, order, sought)) {
            Tabp->moveTo(row);
            PageControl1->show();
            Button8->setText(QStringLiteral("Далее"));
            searchAgain_ = true;
            return;
        }
    }
    PageControl1->show();
    dialogs().message(QStringLiteral("Не найдено"));
}

// Column search: backwards from the last order, or from the one before the last hit, in the grid's column.
void Twnd_rpp::Button26Click()
{
    if (!Tabp->active() || Tabp->isEmpty())
        return;
    QString column = DBGrid1->currentField();
    if (column.isEmpty())
        column = cbf->currentIndex() == 1 ? QStringLiteral("NP") : QStringLiteral("N");
    const int index = Tabp->requireField(column);
    const char type = Tabp->fields()[index].type;
    const QString sought = eEf->text().trimmed();
    eEf->setText(sought);
    const QString upper = text::upper(sought);
    DBGrid1->hide();
    const int start = columnSearchAgain_ ? Tabp->currentRow() - 1 : Tabp->rowCount() - 1;
    for (int row = start; row >= 0; --row) {
        if (orders::columnSearchText(Tabp->value(row, index), type).contains(upper)) {
            Tabp->moveTo(row);
            DBGrid1->show();
            Button26->setText(QStringLiteral("Далее"));
            columnSearchAgain_ = true;
            return;
        }
    }
    DBGrid1->show();
    Button26->setText(QStringLiteral("Поиск"));
    columnSearchAgain_ = false;
    dialogs().message(QStringLiteral("Не найдено"));
}

void Twnd_rpp::Button27Click()
{
    if (!Tabp->settleOnRecord())
        return;
    const QString bic = field("BICBPL");
    const QString bank = field("BNKPL");
    const int remembered = rg1->itemIndex();
    rg1->setItemIndex(int(OrderList::All));
    QList<orders::TurnoverRow> rows;
    const int bnkpl = Tabp->requireField(QStringLiteral("BNKPL")), bicbpl = Tabp->requireField(QStringLiteral("BICBPL")),
              bicbpol = Tabp->requireField(QStringLiteral("BICBPOL")), kvit = Tabp->requireField(QStringLiteral("KVIT")),
              sum = Tabp->requireField(QStringLiteral("SUM"));
    for (int row = 0; row < Tabp->rowCount(); ++row)
        rows.append({Tabp->value(row, bnkpl).toString(), Tabp->value(row, bicbpl).toString(),
                     Tabp->value(row, bicbpol).toString(), Tabp->value(row, kvit).toString(),
                     Tabp->value(row, sum).toDouble()});
    dialogs().message(orders::turnoverText(rows, bic, bank));
    rg1->setItemIndex(remembered);
}
