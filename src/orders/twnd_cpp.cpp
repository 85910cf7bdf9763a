// The currency payment-order window: layout, the list and its filters, the edit guard and the operations on the
// current order.
#include "orders/twnd_cpp.h"

#include "orders/currency_orders.h"
#include "orders/order_rules.h"
#include "orders/order_print.h"
#include "platform/files/local_folder.h"
#include "platform/report/engine.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/report_rows.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

using orders::CurrencyList;

namespace {

// Edits, marks, prints and sends the currency payment orders of the table doc. Tabp holds the rows
// passing the filter chosen in rg1, and both the list page and the order page show it. Its events,
// set in FormCreate, run guardEdit when an edit begins, put the user in R1 before a post and run
// refuseDeleting before a deletion. PRINT is "X" on a marked order and KVIT is "S" on a sent one.
// Two flags steer the handlers: cpp_edit_guard follows the page in front and cpp_print_view
// follows the filter.
struct ListColumn {
    const char* field;
    const char* caption;
    bool visible;
};
// The rows give the order of the grid columns. Captions repeat the field names except for D1; VPL,
// OPL, SUMPR and OSN are set up but not shown.
const ListColumn kListColumns[] = {
    {"KVIT", "KVIT", true},     {"VAL", "VAL", true},       {"VPL", "VPL", false},      {"OPL", "OPL", false},
    {"D4", "D4", true},         {"N", "N", true},           {"NP", "NP", true},         {"FIOZ", "FIOZ", true},
    {"NBAL", "NBAL", true},     {"NMBAL", "NMBAL", true},   {"SUM", "SUM", true},       {"SUMPR", "SUMPR", false},
    {"OSN", "OSN", false},      {"GROUND", "GROUND", true}, {"NMPL", "NMPL", true},     {"INNPL", "INNPL", true},
    {"BNKPL", "BNKPL", true},   {"BICBPL", "BICBPL", true}, {"KABPL", "KABPL", true},   {"NMPOL", "NMPOL", true},
    {"INNPOL", "INNPOL", true}, {"ACCPOL", "ACCPOL", true}, {"BNKPOL", "BNKPOL", true}, {"BICBPOL", "BICBPOL", true},
    {"KABP", "KABP", true},     {"R1", "R1", true},         {"R2", "R2", true},         {"R3", "R3", true},
    {"KL", "KL", true},         {"FIOKV", "FIOKV", true},   {"D1", "Дата з.", true},    {"D2", "D2", true},
    {"D3", "D3", true},         {"ACCPL", "ACCPL", true},   {"PRINT", "PRINT", true},   {"Z", "Z", true},
    {"ZZ", "ZZ", true},         {"VAYN", "VAYN", true},     {"DEP", "DEP", true},
};

// The order page: field, label, and whether the text runs over several lines.
struct OrderField {
    const char* field;
    const char* label;
    bool lines;
};
// Drives buildOrderPage: one form row per entry, in this order. Go by the labels for what a field
// holds here: SUMPR carries the intermediary bank and GROUND the "Account with" text. The D4 entry
// must stay, as the currency row is added after it.
const OrderField kOrderFields[] = {
    {"NP", "№", false},
    {"D4", "Дата", false},
    {"SUM", "Сумма", false},
    {"ACCPL", "Счет плательщика", false},
    {"NMPOL", "Beneficiary", true},
    {"KABP", "Account number", false},
    {"ACCPOL", "Account for comission", false},
    {"SUMPR", "Intermediary bank", true},
    {"GROUND", "Account with", true},
    {"OSN", "Details of payment", true},
};

} // namespace

Twnd_Cpp::Twnd_Cpp(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_Cpp"), QStringLiteral("Оформление вал.пп"))
{
    Tabp = new ui::DataSource(this);
    storeEditsOnLeaving(*Tabp);
    Tabp->setObjectName(QStringLiteral("Tabp"));
    auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Оформление валютных п.п."));
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Panel1->setFont(bold);
    Button1 = button("Button1", "Выход");
    BitBtn6 = button("BitBtn6", "Пометить для печати");
    BitBtn7 = button("BitBtn7", "Печать");
    BitBtn5 = button("BitBtn5", "Отправить (Выгрузить в Кл-Банк)");
    BitBtn2 = button("BitBtn2", "Сохранить как шаблон");
    BitBtn10 = button("BitBtn10", "Взять шаблон");
    BitBtn8 = button("BitBtn8", "Спр. корреспондентов");
    BitBtn9 = button("BitBtn9", "Спр.банков");
    BitBtn3 = button("BitBtn3", "Удалить");
    BitBtn11 = button("BitBtn11", "Отменить печать");
    BitBtn12 = button("BitBtn12", "Отменить отправку");
    // The choices must follow the values of CurrencyList, since the index is cast to it and back.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Фильтр"),
                               QStringList{QStringLiteral("все"), QStringLiteral("новые"), QStringLiteral("к печати"),
                                           QStringLiteral("отправленные")});

    auto* root = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Panel1);
    heading->addStretch();
    heading->addWidget(Button1);
    root->addLayout(heading);
    auto* tools = new QWidget(this);
    auto* flow = new ui::FlowLayout(tools, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // BitBtn11 and BitBtn12 are absent because buildListPage puts them beside the navigator, so
    // they can be reached just from the list page.
    for (QWidget* w :
         std::initializer_list<QWidget*>{BitBtn6, BitBtn7, BitBtn5, BitBtn2, BitBtn10, BitBtn8, BitBtn9, BitBtn3})
        flow->addWidget(w);
    root->addWidget(tools);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(rg1);
    left->addStretch();
    body->addLayout(left);
    PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
    // The pages use buttons and the source made above, so they are built after them.
    TabSheet1 = buildListPage();
    TabSheet2 = buildOrderPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Список"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Пл.поручение"));
    body->addWidget(PageControl1, 1);
    root->addLayout(body, 1);
    // Connected last: adding the first tab makes the tab widget report a new current page, which
    // should not reach pageChanged while the window is still being built.
    connectHandlers();
    resize(1200, 760);
    setWindowState(Qt::WindowMaximized);
}

Twnd_Cpp::~Twnd_Cpp()
{
    // The source is a child object deleted after the members, so it is closed here, before the
    // table under its cursor goes.
    closeOrders();
}

QWidget* Twnd_Cpp::buildListPage()
{
    auto* page = new QWidget(this);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(DBNavigator1);
    tools->addWidget(BitBtn11);
    tools->addWidget(BitBtn12);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(DBGrid1, 1);

    // Three columns get a width of their own: SUM 30 * 8 = 240, NMBAL 25 * 8 = 200 and GROUND 60 *
    // 8 = 480. The others keep the default.
    QList<ui::Column> columns;
    for (const ListColumn& c : kListColumns) {
        ui::Column column;
        column.field = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.visible = c.visible;
        if (column.field == u"SUM") {
            column.format = QStringLiteral("#,#.00");
            column.width = 30 * 8;
        } else if (column.field == u"NMBAL") {
            column.width = 25 * 8;
        } else if (column.field == u"GROUND") {
            column.width = 60 * 8;
        }
        columns << column;
    }
    DBGrid1->setDataSource(Tabp);
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    DBNavigator1->setDataSource(Tabp);
    // Moving and refreshing only. Deleting goes through BitBtn3Click, which checks the order and
    // shows a notice first.
    DBNavigator1->setVisibleButtons(
        {ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last, ui::Navigator::Refresh});
    return page;
}

QWidget* Twnd_Cpp::buildOrderPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    VAL = make<QComboBox>(QStringLiteral("VAL"));
    // The list is a help, not a limit: a code that is not in it can be typed.
    VAL->setEditable(true);
    VAL->addItems({QStringLiteral("USD"), QStringLiteral("DEM"), QStringLiteral("GBP"), QStringLiteral("JPY"),
                   QStringLiteral("FRF"), QStringLiteral("ATS")});
    // Adding items selects the first one, so the choice is cleared to keep USD from showing before
    // an order is bound.
    VAL->setCurrentIndex(-1);
    for (const OrderField& f : kOrderFields) {
        const QString name = QString::fromLatin1(f.field);
        QWidget* editor = nullptr;
        if (f.lines) {
            auto* edit = make<QPlainTextEdit>(QStringLiteral("DBEdit_") + name);
            edit->setMaximumHeight(64);
            ui::bind(edit, *Tabp, name);
            editor = edit;
        } else {
            auto* edit = make<QLineEdit>(QStringLiteral("DBEdit_") + name);
            // SUM alone gets a number format; the other fields are shown as stored.
            ui::bind(edit, *Tabp, name, name == u"SUM" ? QStringLiteral("#,#.00") : QString());
            editor = edit;
        }
        form->addRow(QString::fromUtf8(f.label), editor);
        // The currency is no entry of kOrderFields, as it needs a combo box; its row goes in right
        // after the date.
        if (name == u"D4")
            form->addRow(QStringLiteral("Валюта"), VAL);
    }
    ui::bind(VAL, *Tabp, QStringLiteral("VAL"));
    return page;
}

void Twnd_Cpp::connectHandlers()
{
    // A new button needs its pair here. Everything is joined to its handler in this one method,
    // after the widgets exist.
    const std::pair<QPushButton*, void (Twnd_Cpp::*)()> buttons[] = {
        {Button1, &Twnd_Cpp::Button1Click},   {BitBtn2, &Twnd_Cpp::BitBtn2Click},   {BitBtn3, &Twnd_Cpp::BitBtn3Click},
        {BitBtn10, &Twnd_Cpp::BitBtn10Click}, {BitBtn6, &Twnd_Cpp::BitBtn6Click},   {BitBtn7, &Twnd_Cpp::BitBtn7Click},
        {BitBtn8, &Twnd_Cpp::BitBtn8Click},   {BitBtn9, &Twnd_Cpp::BitBtn9Click},   {BitBtn5, &Twnd_Cpp::BitBtn5Click},
        {BitBtn11, &Twnd_Cpp::BitBtn11Click}, {BitBtn12, &Twnd_Cpp::BitBtn12Click},
    };
    for (const auto& [b, handler] : buttons)
        on(b, &QPushButton::clicked, handler);
    on(rg1, &ui::RadioGroup::changed, &Twnd_Cpp::rg1Click);
    on(PageControl1, &QTabWidget::currentChanged, &Twnd_Cpp::pageChanged);
}

void Twnd_Cpp::FormCreate()
{
    // Sent and marked orders are told from the order as stored, once its edit has read it again; the deletion decides
    // on the stored order too, under the lock it keeps.
    Tabp->setEvents({.afterEdit = [this] { guardEdit(); },
                     .beforePost = [this] { Tabp->setValue(QStringLiteral("R1"), ws.state.user_fio); },
                     .beforeDelete = [this] { refuseDeleting(); }});
}

void Twnd_Cpp::FormShow()
{
    // The jump to -1 makes the next line a change even if "все" was already chosen, so rg1Click
    // runs and opens the list on each showing. rg1Click ignores the -1 itself.
    rg1->setItemIndex(-1);
    rg1->setItemIndex(int(CurrencyList::All));
}

void Twnd_Cpp::FormHide()
{
    closeOrders();
}

void Twnd_Cpp::rg1Click()
{
    if (rg1->itemIndex() < 0)
        return;
    // Comes before the list is replaced, while an unfinished edit still has its record.
    ui::settleForChoice(*Tabp, *rg1);
    // True just for the list of orders to print, where BitBtn6Click takes the mark off instead of
    // putting it on.
    cpp_print_view = false;
    if (rg1->itemIndex() == int(CurrencyList::ToPrint))
        cpp_print_view = true;
    openOrders();
}

// Reopens doc under the current filter. A pending edit is settled first, then the source is closed
// before its table, and the filter is set before the cursor is made, so the source starts on the
// filtered rows. The last order ends up current.
void Twnd_Cpp::openOrders()
{
    Tabp->settle();
    closeOrders();
    doc.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("doc")));
    // With no choice the index is -1, and qMax turns it into 0, the first list.
    sql::setFilter(*doc, orders::currencyListFilter(CurrencyList(qMax(0, rg1->itemIndex()))));
    Tabp->open(std::make_unique<ui::TableCursor>(*doc));
    Tabp->last();
}

// The source goes first, as its cursor was built on the table in doc.
void Twnd_Cpp::closeOrders()
{
    Tabp->close();
    doc.reset();
}

void Twnd_Cpp::pageChanged()
{
    // The guard is on with the order page in front and off with the list page, where marks are
    // taken off again.
    cpp_edit_guard = PageControl1->currentWidget() == TabSheet2;
}

// Every edit passes the guard, those of the buttons too: while the order page is in use a sent or marked order
// can be neither changed nor marked or sent again.
void Twnd_Cpp::guardEdit()
{
    if (!cpp_edit_guard)
        return;
    // Either state is enough for a refusal. Values are trimmed first, so "S " counts as sent.
    if (field("KVIT").trimmed() == u"S" || field("PRINT").trimmed() == u"X") {
        ui::refuseAfterLocks(
            dialogs(), QStringLiteral("П.п. отправлено в оплату или подготовлено к печати . Изменение запрещено"));
    }
}

// A sent order, or one made from a request, stays: told from the order as stored.
void Twnd_Cpp::refuseDeleting()
{
    ui::checkStored(*Tabp, [this] {
        // An empty text means that the deletion may go on.
        const QString refusal = orders::sentOrFromRequestRefusal(field("KVIT"), field("Z"));
        if (!refusal.isEmpty()) {
            ui::refuseAfterLocks(dialogs(), refusal);
        }
    });
}

// A closed source gives an empty string, so callers can compare the result without asking whether
// an order is there.
QString Twnd_Cpp::field(const char* name) const
{
    return Tabp->active() ? Tabp->value(QString::fromLatin1(name)).toString() : QString();
}

bool Twnd_Cpp::hasOrder() const
{
    // An order still being entered counts, even when the list has no rows yet.
    return Tabp->active() && (!Tabp->isEmpty() || Tabp->editing());
}

void Twnd_Cpp::Button1Click()
{
    hide();
}

// Puts the print mark on the current order, or takes it off while the list of orders to print is
// shown. The write goes through Tabp, so guardEdit can refuse it and R1 gets the user.
void Twnd_Cpp::BitBtn6Click()
{
    if (!Tabp->settleOnRecord())
        return;
    ui::writeRecord(*Tabp, {{"PRINT", cpp_print_view ? QString() : QStringLiteral("X")}}, true);
}

// Takes the mark off whichever list is shown, unlike BitBtn6Click, which depends on
// cpp_print_view.
void Twnd_Cpp::BitBtn11Click()
{
    if (!Tabp->settleOnRecord())
        return;
    ui::writeRecord(*Tabp, {{"PRINT", QString()}}, true);
}

// Every order the preview listed loses its mark, whoever marked it; an order another copy unmarked meanwhile is
// left alone.
void Twnd_Cpp::BitBtn7Click()
{
    Tabp->settle();
    rg1->setItemIndex(int(CurrencyList::ToPrint));
    // The window's own table is closed for the time of the preview, since the marks are later
    // cleared in doc by path and not through Tabp.
    closeOrders();
    // Holds the record numbers of the orders in the preview. An order marked while the preview is
    // open is not among them and keeps its mark.
    QList<qint64> printed;
    {
        dbf::Table marked = dbf::Table::open(ws.state.db_path, QStringLiteral("doc"));
        sql::setFilter(marked, orders::currencyListFilter(CurrencyList::ToPrint));
        for (marked.first(); !marked.eof(); marked.next())
            printed << marked.recNo();
        ui::TableRows rows(marked);
        dialogs().preview(report::buildDocument(orders::customerTransferLayout(text::today()), rows));
    }
    cpp_edit_guard = false;
    // This write bypasses the events of Tabp, so the user for R1 is handed over explicitly.
    orders::clearPrintMarks(ws.state.db_path, printed, std::nullopt, {{QStringLiteral("R1"), ws.state.user_fio}});
    openOrders();
    PageControl1->setCurrentWidget(TabSheet1);
    // Set after the page switch, because pageChanged turns the guard off when the list page comes
    // to the front.
    cpp_edit_guard = true;
}

// The payer's account is checked on the order as stored, under the lock of the edit that marks it sent.
void Twnd_Cpp::BitBtn5Click()
{
    if (!Tabp->settleOnRecord())
        return;
    ui::writeStored(*Tabp, [this] {
        // The refusal has to leave the function by itself, as no return stands between it and the
        // marking below.
        if (!orders::currencySendable(field("ACCPL"))) {
            ui::refuseAfterLocks(dialogs(), QStringLiteral("Укажите счет плательщика (20 знаков)"));
        }
        Tabp->setValue(QStringLiteral("KVIT"), QStringLiteral("S"));
    });
}

void Twnd_Cpp::BitBtn12Click()
{
    if (!Tabp->settleOnRecord())
        return;
    // The undo is what makes a sent order editable again: the guard, left on by printing while the list is in
    // front, does not stop it.
    bool fileGone = true;
    {
        // The former value comes back at the end of the block, also when the undo leaves by an
        // exception.
        const QScopedValueRollback unguarded(cpp_edit_guard, false);
        fileGone = orders::undoCurrencySending(*Tabp, files::localFolder());
    }
    // The sending is undone either way; this answer just adds the notice that the order must be
    // deleted in the client-bank program too.
    if (!fileGone)
        dialogs().message(QStringLiteral("отправка п.п. отменена , но оно уже загружено в программу клиент-банк. "
                                         "Удалите его и там "),
                          ui::MessageKind::Warning);
}

void Twnd_Cpp::BitBtn3Click()
{
    if (!hasOrder())
        return;
    // Before the notice on the order as stored now, and again under the lock the deletion keeps.
    Tabp->writeKeepingRecord([this] { refuseDeleting(); });
    dialogs().message(QStringLiteral("Корректировку выполнения статей бюджета проведите вручную"));
    // Runs refuseDeleting again through beforeDelete, as the order may have been sent while the
    // notice was open.
    Tabp->remove();
}

// The template keeps the amount and the parties; the intermediary bank and the details of payment stay out.
void Twnd_Cpp::BitBtn2Click()
{
    if (!Tabp->settleOnRecord())
        return;
    dbf::Table templates = dbf::Table::open(ws.state.db_path, QStringLiteral("sablon"));
    // Each press adds a new template; an existing one is not looked for or overwritten.
    templates.append();
    // Field names are the same in both tables, so one list serves reading and writing. KVIT and
    // PRINT are not in it, so a template made from a sent or marked order does not take over that
    // state; number, date and currency are not copied either.
    for (const char* f : {"BNKPOL", "ACCPOL", "BICBPOL", "KABP", "INNPOL", "NMPOL", "BNKPL", "ACCPL", "BICBPL", "KABPL",
                          "INNPL",  "NMPL",   "GROUND",  "SUM",  "VPL",    "OPL",   "R2",    "NBAL",  "NMBAL",  "FIOZ"})
        templates.field(QString::fromLatin1(f)).set(Tabp->value(QString::fromLatin1(f)));
    templates.post();
}

void Twnd_Cpp::BitBtn10Click()
{
    ui::bringUp(ws.window(u"wnd_s"));
}

void Twnd_Cpp::BitBtn8Click()
{
    // These flags live in the state shared by the windows, so values left from an earlier use are
    // cleared before the window comes up.
    ws.state.cpty_to_request = false;
    ws.state.cpty_to_order = false;
    ui::bringUp(ws.window(u"Wnd_k"));
}

void Twnd_Cpp::BitBtn9Click()
{
    // Cleared for the same reason as the flags in BitBtn8Click.
    ws.state.bank_to_cpty = false;
    ui::bringUp(ws.window(u"wnd_b"));
}
