// The rouble payment-order window: its widgets, their layout and the handlers they run.
#include "orders/twnd_rpp.h"

#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The list's columns in the order of the table's fields; the hidden ones are kept for the searches.
struct RppColumn {
    // Field name in plain Latin letters: setupGrids converts it with fromLatin1, which would
    // garble Cyrillic.
    const char* field;
    // Column heading in UTF-8. Headings repeat, for example КПП for both KPPP and KPPL, so a
    // column can be told apart only by its field.
    const char* caption;
    // False still creates the column in the grid, but hidden.
    bool visible;
};
const RppColumn kRppColumns[] = {
    {"KVIT", "-", true},          {"D1", "Заявка", true},        {"N", "№ заявки", true},
    {"NP", "№ п.п.", true},       {"SUM", "Сумма п.п.", true},   {"VAL", "VAL", false},
    {"VPL", "Вид", true},         {"OPL", "Оч.", true},          {"D4", "Дата п.п.", true},
    {"FIOZ", "Заказчик", true},   {"NBAL", "Статья", true},      {"NMBAL", "Бюджет", false},
    {"SUMPR", "SUMPR", false},    {"OSN", "OSN", false},         {"GROUND", "Назначение", true},
    {"NMPL", "Плательщик", true}, {"INNPL", "ИНН плат.", false}, {"BNKPL", "Банк плательщика", true},
    {"BICBPL", "БИК", false},     {"KABPL", "К/с", false},       {"NMPOL", "Получатель", true},
    {"INNPOL", "ИНН", false},     {"ACCPOL", "Сч получ", true},  {"BNKPOL", "Банк получателя", false},
    {"BICBPOL", "БИК б.получ.", true}, {"KABP", "К/с получ.", false}, {"r1", "Оформление п.п.", true},
    {"R2", "R2", false},          {"R3", "R3", false},           {"KL", "KL", false},
    {"FIOKV", "Готовил", true},   {"ACCPL", "Счет плат", true},  {"D2", "D2", false},
    {"D3", "D3", false},          {"PRINT", "PRINT", false},     {"Z", "Z", false},
    {"SUMPP", "SUMPP", false},    {"SUMZ", "Сумма заявки", true}, {"VALZ", "Вал.з", true},
    {"P101", "Статус", true},     {"KPPP", "КПП", true},         {"KPPL", "КПП", true},
    {"KBK", "КБК", true},         {"OKATO", "ОКТМО", true},      {"P106", "Oснование плат.", true},
    {"P1071", "Налог.пер.", true}, {"P1072", "Налог.пер.", true}, {"P1073", "Налог.пер.", true},
    {"P108", "Налог.номер", true}, {"P109", "Налог.дт.", true},  {"P110", "Налог.тип", true},
    {"R10", "R10", true},         {"SNDS", "НДС", true},         {"ZR1", "Реестр", true},
    {"ID", "Блок", true},         {"KV", "KV", true},            {"R20", "Код (УИН) - 25!", true},
    {"NOMDOC", "ОРГ", true},      {"FPROG", "Приоритет", true},
};

} // namespace

// Tabp comes first because the grids are attached to it, and the widgets are built before
// setupGrids and connectHandlers, which use the member pointers that the builders set. Wiring last
// also keeps the building itself quiet: adding the first tab makes QTabWidget emit currentChanged,
// and pageChanged is not connected yet.
Twnd_rpp::Twnd_rpp(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_rpp"), QStringLiteral("Оформление руб.пп"))
{
    Tabp = new ui::DataSource(this);
    storeEditsOnLeaving(*Tabp);
    // The first pattern groups thousands, so 1234567.5 is shown with separators and two decimals.
    // SUM also has a second pattern without grouping, which SUMZ leaves empty.
    ui::setFieldFormat(*Tabp, QStringLiteral("SUM"), {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
    ui::setFieldFormat(*Tabp, QStringLiteral("SUMZ"), {QStringLiteral("#,#.00"), {}, {}});
    Tabp->setObjectName(QStringLiteral("Tabp"));
    auto* root = new QVBoxLayout(this);
    buildTop(root);
    auto* body = new QHBoxLayout;
    body->addWidget(buildLeftPanel());
    PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
    TabSheet1 = buildListPage();
    TabSheet2 = buildOrderPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Список"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Пл.поручение"));
    body->addWidget(PageControl1, 1);
    root->addLayout(body, 1);
    setupGrids();
    connectHandlers();
    resize(1300, 800);
    setWindowState(Qt::WindowMaximized);
}

QPushButton* Twnd_rpp::newButton(const char* name, const QString& caption)
{
    return make<QPushButton>(QString::fromLatin1(name), caption);
}

// Qt selects the first item when items are added to an empty box, so the index is put back to -1.
// A new box thus shows no value until one is chosen or set, and a caller that needs a default must
// select it afterwards, as buildListPage does for cbf.
QComboBox* Twnd_rpp::newBox(const char* name, const QStringList& items, bool editable)
{
    auto* box = make<QComboBox>(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// Turns the group's existing layout from a column into a row, keeping its buttons. If the layout
// is not a box layout the cast gives null and the group stays as it was.
void Twnd_rpp::inOneLine(ui::RadioGroup* group)
{
    if (auto* box = qobject_cast<QBoxLayout*>(group->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
}

// Runs while Tabp still exists: it is a child object, deleted only later by the base class.
Twnd_rpp::~Twnd_rpp()
{
    closeOrders();
}

// Adds two rows to the root layout: the heading with the exit button, and the row of action
// buttons. It must run before the constructor adds the body, because the layout stacks its items
// in the order they are added.
void Twnd_rpp::buildTop(QVBoxLayout* root)
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Оформление рублевых п.п."));
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Panel1->setFont(bold);
    // A QLabel has no click signal, so eventFilter catches the mouse press and runs Panel1Click.
    Panel1->installEventFilter(this);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Label1->setToolTip(QStringLiteral("Поручений в списке"));
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(44);
    Button23 = newButton("Button23", QStringLiteral("инн"));
    // Hidden at the start but laid out and connected like the others, so showing it is enough to
    // make it work. While hidden it takes no room in the heading.
    Button23->hide();
    Button1 = newButton("Button1", QStringLiteral("Выход"));
    auto* heading = new QHBoxLayout;
    heading->addWidget(Panel1);
    heading->addSpacing(12);
    heading->addWidget(Label1);
    heading->addWidget(Button23);
    heading->addWidget(Memo1, 1);
    heading->addStretch();   // takes the room when there is no memo
    heading->addWidget(Button1);
    root->addLayout(heading);

    BitBtn5 = newButton("BitBtn5", QStringLiteral("Отправить (Выгрузить в Кл-Банк)"));
    BitBtn6 = newButton("BitBtn6", QStringLiteral("Пометить для печати"));
    BitBtn7 = newButton("BitBtn7", QStringLiteral("Печать"));
    ccb2 = make<QCheckBox>(QStringLiteral("ccb2"), QStringLiteral("3"));
    ccb2->setToolTip(QStringLiteral("Печатать короткие номера п.п."));
    cyin = make<QCheckBox>(QStringLiteral("cyin"), QStringLiteral("Код"));
    cyin->setToolTip(QStringLiteral("Код (УИН) в файле банк-клиента"));
    cyin->setEnabled(false);
    BitBtn13 = newButton("BitBtn13", QStringLiteral("Реестры П.П."));
    Button25 = newButton("Button25", QStringLiteral("Реестр Ормида"));
    Button24 = newButton("Button24", QStringLiteral(" Банки"));
    Button27 = newButton("Button27", QStringLiteral("Оборот"));
    Button27->setToolTip(QStringLiteral("Обороты по банку плательщика текущего п.п."));
    // The buttons wrap onto a second line on a narrow screen.
    auto* row = new QWidget(this);
    auto* flow = new ui::FlowLayout(row, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn5, BitBtn6, BitBtn7, ccb2, cyin, BitBtn13, Button25,
                                                     Button24, Button27})
        flow->addWidget(w);
    root->addWidget(row);
}

// The panel keeps a fixed width of 215 pixels, and the pages beside it take the rest of the
// window. It holds the filters, the search, a second set of order buttons and the short list.
QWidget* Twnd_rpp::buildLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setFixedWidth(215);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Фильтр"),
                               QStringList{QStringLiteral("все"), QStringLiteral("новые"), QStringLiteral("к печати"),
                                           QStringLiteral("отправленные")});
    rg14 = make<ui::RadioGroup>(QStringLiteral("rg14"), QStringLiteral("организация"),
                                QStringList{QStringLiteral("ВСЕ"), QStringLiteral("ДОРН"), QStringLiteral("ЛЮМА")});
    inOneLine(rg14);
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("Поиск"),
                               QStringList{QStringLiteral("Номер заявки"), QStringLiteral("Номер П.П."),
                                           QStringLiteral("Сумма П.П."), QStringLiteral("Стр.назн.")});
    // Selected at once so that a search has something to go by. Unlike rg1 and rg14, this group
    // has no handler in connectHandlers: changing it reloads nothing.
    rg2->setItemIndex(0);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("что искать"));
    Button8 = newButton("Button8", QStringLiteral("Поиск"));
    // The search's text and button go inside its box, under the choice of what is sought.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(Button8);
    // The cast is unchecked, so RadioGroup must go on using a QVBoxLayout. This group must also
    // stay vertical: after inOneLine the text and button would land beside the choices instead of
    // under them.
    static_cast<QVBoxLayout*>(rg2->layout())->addLayout(searchRow);
    BitBtn16 = newButton("BitBtn16", QStringLiteral("Заблокировать"));
    Button19 = newButton("Button19", QStringLiteral("Разблокировать"));
    BitBtn15 = newButton("BitBtn15", QStringLiteral("Отменить отправку"));
    BitBtn14 = newButton("BitBtn14", QStringLiteral("Отменить печать"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{rg1, rg14, rg2, BitBtn16, Button19, BitBtn15, BitBtn14})
        layout->addWidget(w);
    // The stretch gives the short list all the height that the controls above it do not need.
    layout->addWidget(DBGrid2, 1);
    return panel;
}

QWidget* Twnd_rpp::buildListPage()
{
    auto* page = new QWidget(this);
    // make names the other widgets as it creates them; this page is a plain QWidget, so its name
    // is set by hand.
    page->setObjectName(QStringLiteral("TabSheet1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    cbf = newBox("cbf", {QStringLiteral("№ заявки"), QStringLiteral("№ п.п.")}, false);
    // newBox leaves the box without a choice; the first column is selected so that the column
    // search can be used straight away.
    cbf->setCurrentIndex(0);
    eEf = make<QLineEdit>(QStringLiteral("eEf"));
    eEf->setPlaceholderText(QStringLiteral("искать в колонке"));
    Button26 = newButton("Button26", QStringLiteral("Поиск"));
    Button18 = newButton("Button18", QStringLiteral("Блокировка п.п."));
    BitBtn12 = newButton("BitBtn12", QStringLiteral("Отменить отправку"));
    BitBtn11 = newButton("BitBtn11", QStringLiteral("Отменить печать"));
    Button15 = newButton("Button15", QStringLiteral("Налоги"));
    Button28 = newButton("Button28", QStringLiteral("Шрифт"));
    BitBtn3 = newButton("BitBtn3", QStringLiteral("Удалить"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    // Moving and searching first, then what is done to the current order; they wrap on a narrow screen.
    auto* tools = new QWidget(page);
    auto* flow = new ui::FlowLayout(tools, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, cbf, eEf, Button26, Button28, Button18,
                                                     BitBtn12, BitBtn11, Button15, BitBtn3})
        flow->addWidget(w);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tools);
    layout->addWidget(DBGrid1, 1);
    return page;
}

// Both grids show the same Tabp, so they share one current record: moving in the short list on the
// left also moves the main list and whatever else follows Tabp. Both are read-only, so cells
// cannot be typed into.
void Twnd_rpp::setupGrids()
{
    QList<ui::Column> columns;
    for (const RppColumn& c : kRppColumns) {
        ui::Column column;
        column.field = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.visible = c.visible;
        columns << column;
    }
    DBGrid1->setDataSource(Tabp);
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    QList<ui::Column> small;
    // Only the first pair names its type. The list's element type is deduced from it as two
    // character pointers, which lets the other pairs be written in bare braces and their strings
    // differ in length.
    for (const auto& [field, caption] :
         {std::pair{"ID", "Блок"}, {"NP", "№ п.п."}, {"SUM", "Сумма п.п."}, {"r1", "Оформление п.п."}}) {
        ui::Column column;
        column.field = QString::fromLatin1(field);
        column.caption = QString::fromUtf8(caption);
        small << column;
    }
    DBGrid2->setDataSource(Tabp);
    DBGrid2->setColumns(small);
    DBGrid2->setReadOnly(true);
    DBNavigator1->setDataSource(Tabp);
    // Only moving and refreshing are offered. There are no insert or delete buttons here; BitBtn3,
    // with its own handler, is the button for deleting.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});
}

// Connects the widgets to their handlers. It reads the button pointers as it runs, so it must come
// after all the builders, and it should run once, since a second run would make each click act
// twice.
void Twnd_rpp::connectHandlers()
{
    // Some actions have a button both on the list page and on the left panel, and each such pair
    // shares a handler: Button18 with BitBtn16, BitBtn11 with BitBtn14, BitBtn12 with BitBtn15. A
    // change to one of these handlers affects both places.
    const std::pair<QPushButton*, void (Twnd_rpp::*)()> buttons[] = {
        {Button1, &Twnd_rpp::Button1Click},   {Button2, &Twnd_rpp::Button2Click},
        {BitBtn3, &Twnd_rpp::BitBtn3Click},   {Button18, &Twnd_rpp::Button18Click},
        {BitBtn16, &Twnd_rpp::Button18Click}, {Button19, &Twnd_rpp::Button19Click},
        {Button8, &Twnd_rpp::Button8Click},   {Button26, &Twnd_rpp::Button26Click},
        {Button27, &Twnd_rpp::Button27Click}, {Button28, &Twnd_rpp::Button28Click},
        {Button23, &Twnd_rpp::Button23Click}, {Button24, &Twnd_rpp::Button24Click},
        {Button3, &Twnd_rpp::Button3Click},   {Button7, &Twnd_rpp::Button7Click},
        {Button4, &Twnd_rpp::Button4Click},   {BitBtn8, &Twnd_rpp::BitBtn8Click},
        {BitBtn9, &Twnd_rpp::BitBtn9Click},   {Button20, &Twnd_rpp::Button20Click},
        {Button21, &Twnd_rpp::Button21Click}, {Button17, &Twnd_rpp::Button17Click},
        {Button22, &Twnd_rpp::Button22Click}, {Button6, &Twnd_rpp::Button6Click},
        {Button16, &Twnd_rpp::Button16Click}, {Button14, &Twnd_rpp::Button14Click},
        {BitBtn6, &Twnd_rpp::BitBtn6Click},   {BitBtn7, &Twnd_rpp::BitBtn7Click},
        {BitBtn11, &Twnd_rpp::BitBtn11Click}, {BitBtn14, &Twnd_rpp::BitBtn11Click},
        {BitBtn2, &Twnd_rpp::BitBtn2Click},   {BitBtn10, &Twnd_rpp::BitBtn10Click},
        {Button10, &Twnd_rpp::Button10Click}, {Button11, &Twnd_rpp::Button11Click},
        {Button12, &Twnd_rpp::Button12Click}, {BitBtn13, &Twnd_rpp::BitBtn13Click},
        {Button25, &Twnd_rpp::Button25Click}, {BitBtn5, &Twnd_rpp::BitBtn5Click},
        {BitBtn12, &Twnd_rpp::BitBtn12Click}, {BitBtn15, &Twnd_rpp::BitBtn12Click},
    };
    for (const auto& [button, handler] : buttons)
        on(button, &QPushButton::clicked, handler);
    // The three buttons share vatClick and differ only in the number passed, so they need lambdas
    // and cannot stand in the table above.
    on(Button5, &QPushButton::clicked, [this] { vatClick(20); });
    on(Button13, &QPushButton::clicked, [this] { vatClick(18); });
    on(Button29, &QPushButton::clicked, [this] { vatClick(10); });
    // Either filter settles the pending edit before ff14 runs. choice is captured by value, so
    // each group's handler refers to its own group after the loop has ended.
    for (ui::RadioGroup* choice : {rg1, rg14})
        on(choice, &ui::RadioGroup::changed, [this, choice] {
            ui::settleForChoice(*Tabp, *choice);
            ff14();
        });
    on(PageControl1, &QTabWidget::currentChanged, &Twnd_rpp::pageChanged);
    // Leaving a search button turns its caption back into "Поиск".
    Button8->installEventFilter(this);
    Button26->installEventFilter(this);
    // Plain connect calls the lambda directly, so the handler is wrapped in dispatch by hand, as
    // in the other plain connects below and in eventFilter.
    connect(Tabp, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { TabpDataChange(); }); });
    // Pairs each box with the order field passed to taxBoxChosen, so one handler serves all six. A
    // new box of this sort needs only a new pair here.
    const std::pair<QComboBox*, const char*> boxes[] = {{cb1, "VPL"},     {cb106, "P106"}, {cb1071, "P1071"},
                                                        {cb1072, "P1072"}, {cb1073, "P1073"}, {cb110, "P110"}};
    for (const auto& [box, field] : boxes) {
        const QString name = QString::fromLatin1(field);
        QComboBox* b = box;
        // Only an editable box has a line edit; for the others lineEdit() is null. textEdited
        // reports typing by the user but not text set by code, so filling a box from the program
        // does not come back as a user's choice.
        if (b->isEditable())
            connect(b->lineEdit(), &QLineEdit::textEdited, this, [this, b, name] { dispatch([=, this] { taxBoxChosen(b, name); }); });
        // textActivated likewise fires only when the user picks an item, even the one already
        // selected. b and name are copies, because the lambda outlives the loop.
        connect(b, &QComboBox::textActivated, this, [this, b, name] { dispatch([=, this] { taxBoxChosen(b, name); }); });
    }
    connect(cbst, &QComboBox::textActivated, this, [this] { dispatch([this] { cbstChosen(); }); });
    // clicked is used rather than toggled, so setting the box from code does not run cndClick.
    on(cnd, &QCheckBox::clicked, &Twnd_rpp::cndClick);
}

// Gives three labels mouse handlers and ends repeated searches. The handled clicks return true and
// go no further, while the pointer leaving a button is still passed to the base class so that the
// button can redraw itself.
bool Twnd_rpp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonPress) {
        dispatch([this] { Panel1Click(); });
        return true;
    }
    if (watched == Label5 && event->type() == QEvent::MouseButtonPress) {
        dispatch([this] { Label5Click(); });
        return true;
    }
    // This label reacts only to a double click; its single press falls through to the base class,
    // unlike the presses on Panel1 and Label5.
    if (watched == Label12 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Label12DblClick(); });
        return true;
    }
    // Each search has its own flag, and the caption and the flag are reset together. If only one
    // changed, the button could offer to continue while the next click started a new search, or
    // the other way round. Leaving one button does not disturb the other's search.
    if (event->type() == QEvent::Leave) {
        if (watched == Button8) {
            Button8->setText(QStringLiteral("Поиск"));
            searchAgain_ = false;
        } else if (watched == Button26) {
            Button26->setText(QStringLiteral("Поиск"));
            columnSearchAgain_ = false;
        }
    }
    return Window::eventFilter(watched, event);
}
