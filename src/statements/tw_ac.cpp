// The account history window: period filter over arxkacc, totals, the turnover check, hand-inserted rows.
#include "statements/tw_ac.h"
#include "platform/text/clock.h"

#include "platform/sql/filter.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/account_rules.h"
#include "statements/twnd_acc.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a window that shows the stored turnover rows of one account, lets the user narrow them to
// a period and totals them. The account comes from accountSource(): the source handed to
// showAccount while one is set, otherwise that of the accounts window. FormShow opens the table
// into t and puts a cursor over it in DataSource2, Button2Click filters and totals that same
// table, and FormHide lets both go. Since the cursor stands on *t, DataSource2 has to be closed
// before t is reset or destroyed.
Tw_ac::Tw_ac(ui::Workstation& ws) : Window(ws, QStringLiteral("w_ac"), QStringLiteral("Обороты по счету"))
{
    DataSource2 = new ui::DataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    // Holds the addresses of the members, so the loop can fill them in order: i = 0 makes DBEdit1,
    // i = 9 makes DBEdit10.
    QLineEdit** edits[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5,
                           &DBEdit6, &DBEdit7, &DBEdit8, &DBEdit9, &DBEdit10};
    for (int i = 0; i < 10; ++i)
        *edits[i] = make<QLineEdit>(QStringLiteral("DBEdit%1").arg(i + 1));
    // These four show the account's own ACC, NAME, BIC and NMPL; DBEdit5 to DBEdit10 are left
    // editable.
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        e->setReadOnly(true);
    dt1 = make<QDateEdit>(QStringLiteral("dt1"));
    dt2 = make<QDateEdit>(QStringLiteral("dt2"));
    for (QDateEdit* d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    Edit4 = make<QLineEdit>(QStringLiteral("Edit4"));
    Label3 = make<QLabel>(QStringLiteral("Label3"), QStringLiteral("Итого "));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Показать"));

    DBGrid1->setDataSource(DataSource2);
    QList<ui::Column> columns;
    // The captions are Cyrillic and need fromUtf8 below, while the field names are plain ASCII,
    // for which fromLatin1 is enough.
    const std::pair<const char*, const char*> shown[] = {
        {"DT", "Дата вып."}, {"SUM0", "Вх.ост"}, {"OB0", "Поступления"}, {"OB1", "Списания"},
        {"SUM1", "Остаток на счете"}, {"VAL", "Вал"}, {"ACC", "Счет"},
    };
    for (const auto& [field, caption] : shown) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        columns << c;
    }
    DBGrid1->setColumns(columns);
    DBNavigator1->setDataSource(DataSource2);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Post, ui::Navigator::Cancel});

    auto* account = new QFormLayout;
    account->addRow(QStringLiteral("Счет"), DBEdit1);
    account->addRow(QStringLiteral("Банк"), DBEdit2);
    account->addRow(QStringLiteral("БИК"), DBEdit3);
    account->addRow(QStringLiteral("Плательщик"), DBEdit4);
    auto* state = new QFormLayout;
    state->addRow(QStringLiteral("Дата вып."), DBEdit5);
    state->addRow(QStringLiteral("Вх.ост"), DBEdit6);
    state->addRow(QStringLiteral("Приход"), DBEdit7);
    state->addRow(QStringLiteral("Расход"), DBEdit8);
    state->addRow(QStringLiteral("Контрольный остаток"), DBEdit9);
    state->addRow(QStringLiteral("Вал"), DBEdit10);
    auto* top = new QHBoxLayout;
    top->addLayout(account, 2);
    top->addLayout(state, 1);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Оборот за период с"), this));
    period->addWidget(dt1);
    period->addWidget(new QLabel(QStringLiteral("По"), this));
    period->addWidget(dt2);
    period->addWidget(Button2);
    period->addStretch();
    auto* totals = new QHBoxLayout;
    totals->addWidget(Label3);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        totals->addWidget(e);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    // Given the window as parent, this layout becomes the window's own; the nested layouts were
    // made without a parent and get their owner when they are added here.
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(period);
    // The grid alone has a stretch factor here, so it takes the extra height when the window
    // grows.
    root->addWidget(DBGrid1, 1);
    root->addLayout(totals);
    root->addLayout(bottom);
    resize(820, 560);

    on(Button1, &QPushButton::clicked, &Tw_ac::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_ac::Button2Click);
    // A new history row belongs to the account shown.
    DataSource2->setEvents({.newRecord = [this] { rowInserted(); }});
    storeEditsOnLeaving(*DataSource2);
}

// DataSource2 is a child object and is deleted only after the members are gone, so its cursor over
// t must be closed here in case the window is destroyed while still open.
Tw_ac::~Tw_ac() { DataSource2->close(); }

void Tw_ac::FormCreate()
{
    // The account fields follow whatever row the accounts window's data source shows.
    bindAccount(nullptr);
}

// Gives null when no source was handed over and there is no accounts window, so callers check the
// result before using it.
ui::DataSource* Tw_ac::accountSource() const
{
    if (account_)
        return account_;
    return ws.wnd_acc ? ws.wnd_acc->DataSource1 : nullptr;
}

// Passing nullptr returns the fields to the accounts window's source. account_ has to be assigned
// before accountSource() is asked, because that reads it.
void Tw_ac::bindAccount(ui::DataSource* account)
{
    // The old links go first, or the edits would stay tied to the previous source as well;
    // qDeleteAll leaves dangling pointers in the list, hence the clear().
    qDeleteAll(accountLinks_);
    accountLinks_.clear();
    account_ = account;
    ui::DataSource* acc = accountSource();
    if (!acc)
        return;
    const std::pair<QLineEdit*, const char*> bound[] = {
        {DBEdit1, "ACC"}, {DBEdit2, "NAME"}, {DBEdit3, "BIC"}, {DBEdit4, "NMPL"}, {DBEdit5, "DT"},
        {DBEdit6, "SUM0"}, {DBEdit7, "OB0"}, {DBEdit8, "OB1"}, {DBEdit9, "SUM3"}, {DBEdit10, "VAL"},
    };
    for (const auto& [edit, field] : bound)
        accountLinks_ << ui::bind(edit, *acc, QString::fromLatin1(field));
}

// Only the address of `account` is kept, until FormHide drops it, so the source must outlive the
// showing.
void Tw_ac::showAccount(ui::DataSource& account)
{
    bindAccount(&account);
    // Shown over a modal list, the history runs modally too, or it could not be reached.
    dialogs().runModal(*this);
}

void Tw_ac::FormShow()
{
    const QDate today = text::today();
    dt2->setDate(today);
    // A month ending today: on 15.03 the period starts at 16.02, so the 15th is not counted in
    // both months.
    dt1->setDate(text::addMonths(today, -1).addDays(1));
    clearTotals();
    // The table is opened anew on each showing, so a filter set on the earlier one does not carry
    // over; rows are narrowed only once Button2Click runs.
    DataSource2->close();
    t.reset();
    t.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("arxkacc")));
    DataSource2->open(std::make_unique<ui::TableCursor>(*t));
}

void Tw_ac::FormHide()
{
    DataSource2->close();
    t.reset();
    // Without this the fields would stay linked to a caller's source that may not live on after
    // the window is hidden.
    if (account_)
        bindAccount(nullptr);
}

void Tw_ac::Button1Click() { hide(); }

void Tw_ac::clearTotals()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Label3->setText(QStringLiteral("Итого "));
}

// The filter is set on *t itself, the table under the grid's cursor, so the totals and the
// refreshed grid come from the same rows.
void Tw_ac::Button2Click()
{
    if (!t || !accountSource())
        return;
    // Comes before the filter and the totals, so that a row still being edited is dealt with while
    // the old selection stands.
    DataSource2->settle();
    const QString acc = accountSource()->value(QStringLiteral("ACC")).toString();
    sql::setFilter(*t, statements::historyFilter(dt1->date(), dt2->date(), acc));
    const std::optional<statements::HistoryTotals> h = statements::historyTotals(*t);
    DataSource2->refresh();
    if (!h)
        return;
    // The order must match `boxes` below: incoming balance, receipts, expenses, outgoing balance.
    const double values[] = {h->incoming, h->receipts, h->expenses, h->outgoing};
    QLineEdit* boxes[] = {Edit1, Edit2, Edit3, Edit4};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(text::formatNumber(values[i], u"0.00"));
    Label3->setText(QStringLiteral("Итого ") + QString::number(h->rows));
    // A disagreement is only reported; the totals stay on display.
    if (!h->agree())
        dialogs().message(QString::fromUtf16(statements::kTurnoversDisagree));
}

void Tw_ac::rowInserted()
{
    // Values can be filled in only while the new row is being edited and there is an account to
    // take them from.
    if (!accountSource() || !DataSource2->editing())
        return;
    const ui::DataSource& acc = *accountSource();
    // Button2Click selects by ACC, so a row without it would not be found among this account's
    // turnovers; the date and the amounts are left for the user to type.
    DataSource2->setValue(QStringLiteral("ACC"), acc.value(QStringLiteral("ACC")));
    DataSource2->setValue(QStringLiteral("VAL"), acc.value(QStringLiteral("VAL")));
}
