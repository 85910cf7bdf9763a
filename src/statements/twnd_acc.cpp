// The accounts window: list order and filter, the default mark, the status switch, new rows and the pick.
#include "statements/twnd_acc.h"

#include "platform/sql/filter.h"
#include "statements/account_rules.h"
#include "statements/tw_ac.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lists the accounts of koracc for viewing, editing or picking, as the flags in ws.state say.
// FormShow opens the table and takes editing rights from acc_edit; FormHide drops the table and
// clears that flag, so it has to be set before each show that is meant for editing. filter_
// outlives the hide and is applied again at the next show. Commands that work on the current row
// settle pending edits first. A double click picks the account into the order window or opens its
// history.
QList<ui::Column> accountColumns()
{
    const std::pair<const char*, const char*> columns[] = {
        {"NAME", "Название"}, {"ACC", "Счет"}, {"VAL", "VAL"}, {"DT", "Дата вып."}, {"SUM0", "Вх.ост"},
        {"OB0", "Приход"}, {"OB1", "Расход"}, {"SUM1", "Текущ.ост"}, {"SUM3", "Контрольный остаток"},
        {"R4", "По умолч."}, {"R1", "Статус"}, {"TP", "кл-банк"}, {"N", "Порядк.номер"},
        {"R2", "Транз.счет (для 99 типа)"}, {"DT1", "Дата посл.оп"}, {"SUM2", "Картотека"}, {"OB2", "Тек.расход"},
        {"BIC", "BIC"}, {"KC", "KC"}, {"INN", "ИНН"}, {"NMPL", "ПЛАТЕЛЬЩИК"}, {"KPPP", "КПП"}, {"NDOG", "N дог."},
        {"DTDG", "Дата дог."}, {"PATH", "Путь для файлов Клиент-Банк"}, {"VIP", "VIP"},
    };
    QList<ui::Column> list;
    for (const auto& [field, caption] : columns) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        if (c.field == u"ACC")
            c.width = 180;
        list << c;
    }
    return list;
}

// Indexed by the items of rg1, so both must keep the same order: 0 takes all accounts, 1 those
// with an empty R1 (active), 2 those with something in R1 (inactive).
const QString kFilters[] = {QString(), QStringLiteral("(r1='')"), QStringLiteral("(r1<>'')")};

} // namespace

Twnd_acc::Twnd_acc(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_acc"), QStringLiteral("Корсчета"))
{
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // A new account (appended by moving down past the last row) starts with the hint to type over and no balance.
    DataSource1->setEvents({.newRecord = [this] {
        DataSource1->setValue(QStringLiteral("VIP"), QStringLiteral("укажите путь к файлу выписки"));
        DataSource1->setValue(QStringLiteral("SUM3"), QStringLiteral("0"));
        DataSource1->setValue(QStringLiteral("R4"), 0);
    }});
    storeEditsOnLeaving(*DataSource1);
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Счета предприятия"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид отбора счетов "),
                               QStringList{QStringLiteral("все"), QStringLiteral("действующие "),
                                           QStringLiteral("недействующие")});
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("По умолчанию"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Д&eйств-Недейств"));

    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(accountColumns());
    DBGrid1->setAppendsPastEnd(true);
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Delete, ui::Navigator::Post});
    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 1);
    top->addWidget(rg1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    resize(1000, 520);

    on(Button1, &QPushButton::clicked, &Twnd_acc::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_acc::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_acc::Button3Click);
    on(rg1, &ui::RadioGroup::changed, [this] {
        ui::settleForChoice(*DataSource1, *rg1);
        rg1Click();
    });
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_acc::DBGrid1DblClick);
}

// TabACC is destroyed right after this body, so the cursor built on it is released first.
Twnd_acc::~Twnd_acc() { DataSource1->close(); }

void Twnd_acc::FormShow()
{
    const auto& st = ws.state;
    Button2->setVisible(st.acc_edit);
    // Closed first because the table under the cursor is about to be replaced, which also covers a
    // show without a hide before it.
    DataSource1->close();
    TabACC.reset();
    TabACC.emplace(dbf::Table::open(st.db_path, QStringLiteral("koracc")));
    // The list is ordered by NAME except when dorn_mode is on and vayn_mode is off; then no order
    // is set.
    if (!(st.dorn_mode && !st.vayn_mode))
        TabACC->setOrder({{QStringLiteral("NAME")}});
    // The source is still closed here, so this only puts filter_ on the new table and the cursor
    // opens on rows already filtered.
    applyFilter();
    DataSource1->open(std::make_unique<ui::TableCursor>(*TabACC));
    DataSource1->setReadOnly(!st.acc_edit);
    DBGrid1->setReadOnly(!st.acc_edit);
    DBNavigator1->setEnabled(st.acc_edit);
    // The status switch writes the row, so it is offered only where the list may be edited.
    Button3->setEnabled(st.acc_edit);
}

void Twnd_acc::FormHide()
{
    ws.state.acc_edit = false;
    DataSource1->close();
    TabACC.reset();
}

void Twnd_acc::Button1Click() { hide(); }

void Twnd_acc::Button2Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // Decided on the account as stored, under the lock the move keeps.
    const bool moved = statements::moveDefaultMark(ws.state.db_path, TabACC->recNo());
    // The mark is moved in the stored table, past DataSource1, so the rows are read again whatever
    // the outcome.
    DataSource1->refresh();
    if (!moved)
        dialogs().message(QString::fromUtf16(kInactiveNotDefault));
}

void Twnd_acc::Button3Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // An R1 of blanks counts as active. The switch writes "0" into an empty R1 and empties an R1
    // that holds anything, so two presses on an active account bring it back to empty.
    const bool inactive = !DataSource1->value(QStringLiteral("R1")).toString().trimmed().isEmpty();
    DataSource1->setValue(QStringLiteral("R1"), inactive ? QString() : QStringLiteral("0"));
    DataSource1->post();
}

void Twnd_acc::rg1Click()
{
    // An index outside 0 to 2, such as -1 for no choice, shows all accounts. The assignment also
    // drops whatever appendFilter had added.
    const int i = rg1->itemIndex();
    filter_ = i >= 0 && i < 3 ? kFilters[i] : QString();
    applyFilter();
}

void Twnd_acc::appendFilter(const QString& more)
{
    // The text is joined as it is, so it must bring its own connective: "(r1='')" with " and
    // (VAL='RUR')" gives "(r1='') and (VAL='RUR')". Repeated calls add up until rg1Click sets the
    // filter anew.
    filter_ += more;
    applyFilter();
}

void Twnd_acc::applyFilter()
{
    // While the window is hidden there is no table; the text just stays in filter_ for the next
    // FormShow.
    if (!TabACC)
        return;
    // Settled before the filter changes, because the new filter may exclude the row being edited.
    DataSource1->settle();
    sql::setFilter(*TabACC, filter_);
    if (DataSource1->active())
        DataSource1->refresh();
}

void Twnd_acc::DBGrid1DblClick()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // Picking goes before editing when both flags are set. The order's data source is looked up by
    // object name; if it is not found, nothing is picked and this window stays open.
    if (ws.state.acc_pick_to_order) {
        ui::Window* orders = ws.window(u"wnd_rpp");
        auto* order = orders ? orders->findChild<ui::DataSource*>(QString::fromLatin1(orderSourceName)) : nullptr;
        if (!order)
            return;
        statements::pickPayerIntoOrder(*order, statements::payerAccountOf(*DataSource1), dialogs());
        hide();
    } else if (ws.state.acc_edit && ws.w_ac) {
        // This window stays shown, since the history takes its account from the current row of
        // DataSource1.
        ws.w_ac->show();
        ws.w_ac->raise();
    }
}
