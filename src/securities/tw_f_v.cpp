// The bill register window: layout, the list by state, the card of the current bill and its panels by state.
#include "securities/tw_f_v.h"

#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "securities/bill_register.h"
#include "securities/form_parts.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <tuple>

namespace {

using securities::calendar;
using securities::formRow;
using securities::framedPanel;
using securities::gridColumn;

// Builds the bill window, lists the bills of the chosen state and keeps the card's panels in line
// with the current bill. A change of rg1 leads to openList, which opens vek_f into Tv, filters it
// by T and gives DataSource1 a cursor over it. The source's signals lead to DataSource1DataChange,
// which updates the count and calls applyStatePanels. While listing_ is set, date changes made by
// the code do not reach the date handlers. Closing must keep its order: the source first, then the
// table.
QList<ui::Column> listColumns()
{
    return {
        gridColumn("ID", "код"),       gridColumn("T", "-"),
        gridColumn("TP", "тип"),       gridColumn("VV", "вид"),
        gridColumn("EMIT", "эмитент"), gridColumn("SN", "серия, номер"),
        gridColumn("S1", "номинал"),   gridColumn("S2", "уч.стоимость"),
        gridColumn("S3", "доход"),     gridColumn("UP", "усл.погашен."),
        gridColumn("ST", "%/Д"),       gridColumn("D1", "дт.сост"),
        gridColumn("D2", "дт.пг1"),    gridColumn("D3", "дт.пг2"),
        gridColumn("D4", "дт приема"), gridColumn("D5", "дт снятия"),
        gridColumn("IDS", "сделка"),   gridColumn("IDN", "№ сделки"),
    };
}

} // namespace

Tw_f_v::Tw_f_v(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_f_v"), QStringLiteral("Векселя")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    // Created before buildLayout, which binds the grid, the navigator and the card's editors to
    // it.
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    // Both patterns carry two decimals; the first also groups thousands, the second does not.
    for (const char* amount : {"S1", "S2", "S3"})
        ui::setFieldFormat(*DataSource1, QString::fromLatin1(amount),
                           {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
    // Has to run before the connections below, since it creates the buttons, lists and calendars
    // they use.
    buildLayout();
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    // A reset of the rows needs the same work as a change of data: the count and the panels depend
    // on which rows are listed.
    connect(DataSource1, &ui::DataSource::rowsReset, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] {
        // The source is settled for the new choice first, because rg1Click closes the list and
        // opens another under it.
        ui::settleForChoice(*DataSource1, *rg1);
        rg1Click();
    }); });
    on(Button1, &QPushButton::clicked, &Tw_f_v::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_f_v::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_f_v::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_f_v::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_f_v::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_f_v::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_f_v::Button7Click);
    on(Button8, &QPushButton::clicked, &Tw_f_v::Button8Click);
    on(Button9, &QPushButton::clicked, &Tw_f_v::Button9Click);
    on(Button10, &QPushButton::clicked, &Tw_f_v::Button10Click);
    on(Button11, &QPushButton::clicked, &Tw_f_v::Button11Click);
    // Each list shows the bill's own value; a choice runs its handler.
    const std::tuple<QComboBox*, const char*, void (Tw_f_v::*)()> lists[] = {{cb1, "TP", &Tw_f_v::cb1Change},
                                                                             {cb2, "VV", &Tw_f_v::cb2Change},
                                                                             {cb3, "UP", &Tw_f_v::cb3Change},
                                                                             {cb4, "IDN", &Tw_f_v::cb4Change}};
    // The closure keeps its own copy of the member pointer, as it is called long after the loop's
    // binding is gone.
    for (const auto& [list, field, handler] : lists)
        ui::bindChoice(list, *DataSource1, QString::fromLatin1(field),
                       {ui::ItemValue::Text, -1, [this, h = handler] { (this->*h)(); }});
    const std::pair<QDateEdit*, void (Tw_f_v::*)()> pickers[] = {
        {dt1, &Tw_f_v::dt1Change}, {dt2, &Tw_f_v::dt2Change}, {dt3, &Tw_f_v::dt3Change},
        {dt4, &Tw_f_v::dt4Change}, {dt5, &Tw_f_v::dt5Change}};
    for (const auto& [dt, handler] : pickers)
        connect(dt, &QDateEdit::dateChanged, this, [this, handler] {
            // The flag is tested when the signal arrives, not when it is connected. Without the
            // test, FormShow's setDate calls would run the handlers as if the user had picked a
            // date.
            if (!listing_)
                dispatch([this, handler] { (this->*handler)(); });
        });
}

// Tv is a member and is destroyed right after this body, while DataSource1 is a child object
// deleted later by the QObject base. Closing here keeps the source from holding a cursor over a
// table that is gone.
Tw_f_v::~Tw_f_v()
{
    DataSource1->close();
}

void Tw_f_v::buildLayout()
{
    // The order of the items matters: openList takes indexes 0 to 2 as values of the T field and
    // sets no filter for any later item.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("состояние"), securities::stateFilterItems());
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Создать"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Удалить"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Копия"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Отчеты"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("Поиск"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("серия номер"));
    // Starts at today when the window is built. FormShow does not reset it with dt1 to dt5, so a
    // chosen date survives hiding and showing the window.
    dtp55 = calendar(make<QDateEdit>(QStringLiteral("dtp55"), text::today()));
    Button10 = make<QPushButton>(QStringLiteral("Button10"), QStringLiteral("Погашение в мес"));
    Button11 = make<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Погашение в кв"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button3, Button5, Button4, Button6, Edit1, Button9})
        tools->addWidget(w);
    tools->addStretch();

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(listColumns());
    // Bills are edited in the card, not in the grid.
    DBGrid1->setReadOnly(true);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    // Only movement and refresh are offered here; creating and deleting have their own buttons,
    // Button3 and Button4.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});
    countLabel = make<QLabel>(QStringLiteral("countLabel"));
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(DBNavigator1);
    listHead->addWidget(countLabel);
    listHead->addStretch();
    listLayout->addLayout(listHead);
    listLayout->addWidget(DBGrid1, 1);

    auto* splitter = new QSplitter(this);
    // buildCard also creates Panel1, Panel2 and Panel3, which applyStatePanels uses without a null
    // check, so it must have run before the first call of that method.
    QScrollArea* card = ui::scrollingPanel(buildCard(), this);
    splitter->addWidget(card);
    splitter->addWidget(listSide);
    // Extra width goes to the list at index 1, while the card keeps the default factor 0.
    splitter->setStretchFactor(1, 1);
    // 440 for the card and 840 for the list add up to the 1280 of the window's initial width.
    splitter->setSizes({440, 840});
    ui::keepCardWhole(splitter, card);

    Panel4 = framedPanel(make<QFrame>(QStringLiteral("Panel4")));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("<- Этап"));
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Этап ->"));
    // The stage buttons stay off for every bill until Panel4DblClick enables them;
    // applyStatePanels does not touch them.
    Button7->setEnabled(false);
    Button8->setEnabled(false);
    auto* bottom = new QHBoxLayout(Panel4);
    bottom->addWidget(Button7);
    bottom->addWidget(Button8);
    bottom->addSpacing(24);
    bottom->addWidget(new QLabel(QStringLiteral("Дата"), Panel4));
    bottom->addWidget(dtp55);
    bottom->addWidget(Button10);
    bottom->addWidget(Button11);
    bottom->addStretch();
    bottom->addWidget(Button1);
    // A QFrame has no double-click signal, so eventFilter watches for the event on this panel.
    Panel4->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // If the group's layout is not a box layout the cast gives null, and the items keep their own
    // arrangement.
    if (auto* box = qobject_cast<QBoxLayout*>(rg1->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
    top->addWidget(rg1);
    top->addLayout(tools, 1);
    main->addLayout(top);
    main->addWidget(splitter, 1);
    main->addWidget(Panel4);
    resize(1280, 720);
}

// Creates the card's panels and binds their editors to DataSource1, which must exist by now. The
// caller places the returned widget in a scrolling panel.
QWidget* Tw_f_v::buildCard()
{
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    // The object name is built from the field, so "D1" gives "DBEditD1", and the same field name
    // is used for the binding.
    const auto edit = [this](const char* field, bool readOnly) {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        e->setReadOnly(readOnly);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
        return e;
    };
    const auto combo = [this](const char* name, const QStringList& items) {
        auto* c = make<QComboBox>(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };

    Panel1 = framedPanel(make<QFrame>(QStringLiteral("Panel1")));
    // Without this the panel would not paint its own background, and the shade that
    // applyStatePanels puts into its palette would not show.
    Panel1->setAutoFillBackground(true);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Эмитент"));
    cb1 = combo("cb1", {QStringLiteral("собственный"), QStringLiteral("др.эмитента")});
    cb2 = combo("cb2", {QStringLiteral("процентный"), QStringLiteral("дисконтный")});
    // The added empty item lets the list stand for a bill with no maturity condition.
    cb3 = combo("cb3", securities::maturityConditions() << QString());
    dt1 = calendar(make<QDateEdit>(QStringLiteral("dt1")));
    dt2 = calendar(make<QDateEdit>(QStringLiteral("dt2")));
    dt3 = calendar(make<QDateEdit>(QStringLiteral("dt3")));
    auto* main = new QFormLayout(Panel1);
    main->addRow(QStringLiteral("Код"), edit("ID", true));
    main->addRow(QStringLiteral("Тип"), formRow(Panel1, {edit("TP", true), cb1}));
    // The edit is read-only and shows the stored value; the list beside it is the way to change
    // it. VV, UP and IDN are paired with their lists in the same way.
    main->addRow(QStringLiteral("Вид"), formRow(Panel1, {edit("VV", true), cb2}));
    // The button takes the place of the row's label, and the issuer cannot be typed in by hand.
    main->addRow(Button2, edit("EMIT", true));
    main->addRow(QStringLiteral("Серия, номер"), edit("SN", false));
    main->addRow(QStringLiteral("Номинал"), edit("S1", false));
    main->addRow(QStringLiteral("Уч.ст."), edit("S2", false));
    main->addRow(QStringLiteral("Дата составления"), formRow(Panel1, {edit("D1", false), dt1}));
    main->addRow(QStringLiteral("Условия погашения"), formRow(Panel1, {edit("UP", true), cb3}));
    main->addRow(QStringLiteral("С"), formRow(Panel1, {edit("D2", false), dt2}));
    main->addRow(QStringLiteral("По"), formRow(Panel1, {edit("D3", false), dt3}));

    Panel2 = framedPanel(make<QFrame>(QStringLiteral("Panel2")));
    auto* rate = new QFormLayout(Panel2);
    rate->addRow(QStringLiteral("% ставка/ дисконт"), edit("ST", false));
    rate->addRow(QStringLiteral("Доход"), edit("S3", false));

    Panel3 = framedPanel(make<QFrame>(QStringLiteral("Panel3")));
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    dt4 = calendar(make<QDateEdit>(QStringLiteral("dt4")));
    dt5 = calendar(make<QDateEdit>(QStringLiteral("dt5")));
    DBEditD4 = edit("D4", false);
    DBEditD5 = edit("D5", false);
    // Read-only until Panel4DblClick lifts it.
    DBEditR2 = edit("R2", true);
    // These are disabled one by one, apart from Panel3. Qt keeps an explicitly disabled child
    // disabled when its parent is enabled, so applyStatePanels can open Panel3 without opening the
    // booking dates.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEditD4, DBEditD5, dt4, dt5})
        w->setEnabled(false);
    auto* book = new QGridLayout(Panel3);
    book->addWidget(new QLabel(QStringLiteral("Прием на учет"), Panel3), 0, 0);
    book->addWidget(formRow(Panel3, {DBEditD4, dt4, edit("IDN", true), cb4, edit("IDS", true)}), 0, 1);
    book->addWidget(new QLabel(QStringLiteral("Снятие с учета"), Panel3), 1, 0);
    book->addWidget(formRow(Panel3, {DBEditD5, dt5, edit("IDN1", true), edit("IDS1", true)}), 1, 1);
    book->addWidget(new QLabel(QStringLiteral("Залог"), Panel3), 2, 0);
    book->addWidget(DBEditR2, 2, 1);

    DBMemo1 = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
    DBMemo2 = make<QPlainTextEdit>(QStringLiteral("DBMemo2"));
    securities::bindMemo(DBMemo1, *DataSource1, QStringLiteral("R3"));
    securities::bindMemo(DBMemo2, *DataSource1, QStringLiteral("R4"));
    DBMemo1->setPlaceholderText(QStringLiteral("Комментарий"));
    DBMemo2->setPlaceholderText(QStringLiteral("Комментарий 2"));
    for (QPlainTextEdit* memo : {DBMemo1, DBMemo2})
        memo->setMaximumHeight(60);

    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3);
    layout->addWidget(DBMemo1);
    layout->addWidget(DBMemo2);
    layout->addStretch();
    return card;
}

void Tw_f_v::FormCreate()
{
    // No list is open yet, so this sets the panels as for no current bill.
    applyStatePanels();
}

void Tw_f_v::FormShow()
{
    // Closed first so that no bill is current while cb4 is emptied and refilled. It also means
    // that the early return below leaves an empty window, not the previous list.
    closeList();
    const std::optional<QStringList> kinds = securities::readDealKinds(ws.state.db_path);
    cb4->clear();
    if (!kinds) {
        dialogs().message(securities::dealKindsMissing(ws.state.db_path), ui::MessageKind::Error);
        return;
    }
    cb4->addItems(*kinds);
    // The setDate calls must stay between the two assignments, as each may emit dateChanged and so
    // reach a handler that is meant for the user's choice.
    listing_ = true;
    for (QDateEdit* dt : {dt1, dt2, dt3, dt4, dt5})
        dt->setDate(text::today());
    listing_ = false;
    // Before any choice the index is negative, and setting it to 0 opens the list through the
    // changed signal. On later showings the index stays as it was and gives no signal, so openList
    // is called directly.
    if (rg1->itemIndex() < 0)
        rg1->setItemIndex(0);   // opens the list
    else
        openList();
}

// The table is not kept open while the window is hidden; FormShow opens it again with the state
// still chosen in rg1.
void Tw_f_v::FormHide()
{
    closeList();
}

void Tw_f_v::rg1Click()
{
    openList();
}

// The source lets go of its cursor before the table under it is destroyed, so the two lines must
// not be swapped. Calling it with nothing open is allowed, as FormShow does on the first showing.
void Tw_f_v::closeList()
{
    DataSource1->close();
    Tv.reset();
}

void Tw_f_v::openList()
{
    // Must come before closeList, while the source still has its old cursor and current row.
    DataSource1->settle();
    closeList();
    // If opening the table throws, the window is left with a closed source and an empty Tv, since
    // closeList has already run.
    Tv.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("vek_f")));
    const int index = rg1->itemIndex();
    // Index -1, meaning no choice, and indexes from 3 up leave the table unfiltered.
    if (index >= 0 && index < 3) {
        const int t = Tv->fieldIndex(u"T");
        const QByteArray state = QByteArray::number(index);
        // The filter is called after this method has returned, so it holds copies of the field
        // index and the text. Index 1 gives "1", which matches a record whose T is "1" once its
        // padding is trimmed.
        Tv->setFilter([t, state](const dbf::RecordView& r) { return r.trimmed(t) == state.constData(); });
    }
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tv));
    // The last listed bill becomes the current one each time the list is opened.
    DataSource1->last();
}

QString Tw_f_v::fieldText(const QString& field) const
{
    return securities::currentText(*DataSource1, field);
}

void Tw_f_v::DataSource1DataChange()
{
    // The row count is asked for only while the source is active; a closed list shows 0.
    countLabel->setText(QString::number(DataSource1->active() ? DataSource1->rowCount() : 0));
    applyStatePanels();
}

// Runs after each data change, so the panels follow the current bill's fields and not only a move
// to another row. With no list or an empty one it falls back to a default BillPanels without
// reading a bill.
void Tw_f_v::applyStatePanels()
{
    // The manual opening of Panel1 lasts only until the next data change, when the panel goes back
    // to what billPanels allows.
    mainPanelUnlocked_ = false;
    const bool any = DataSource1->active() && !DataSource1->isEmpty();
    const securities::BillPanels panels = any ? securities::billPanels(bill()) : securities::BillPanels{};
    Panel1->setEnabled(panels.main);
    Panel2->setEnabled(panels.others);
    Panel3->setEnabled(panels.others);
    // Starts from the window's own palette each time, so the shade disappears when the next bill
    // is not attached.
    QPalette shade = palette();
    if (panels.attached)
        shade.setColor(QPalette::Window, QColor(0xBF, 0xCD, 0xDB));   // the inactive caption's colour
    Panel1->setPalette(shade);
}

// Only starts the handler. The event is then passed to the base class, so the panel's usual
// processing goes on.
bool Tw_f_v::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel4 && event->type() == QEvent::MouseButtonDblClick)
        dispatch([this] { Panel4DblClick(); });
    return Window::eventFilter(watched, event);
}

// Levels of 4 and above pass; level 3, for example, returns without a message.
void Tw_f_v::Panel4DblClick()
{
    // The hidden switch opens the stage buttons and booking dates only to users allowed to move bills by hand.
    if (ws.state.bills_access < 4)
        return;
    unlocked_ = true;
    // The date editors are children of Panel3, so they still cannot be used while that panel is
    // disabled for the current bill. The stage buttons are in Panel4 and respond at once.
    for (QWidget* w : std::initializer_list<QWidget*>{Button7, Button8, dt4, dt5, DBEditD4, DBEditD5, Panel1})
        w->setEnabled(true);
    // Holds only for the current bill's display: applyStatePanels clears it, while unlocked_ is
    // left set there.
    mainPanelUnlocked_ = true;
    DBEditR2->setReadOnly(false);
}
