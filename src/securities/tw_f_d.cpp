// The deposit deals window: layout, the deal list by stage, the card of the current deal with its panels by
// stage, and the grid of operations found in the archives.
#include "securities/tw_f_d.h"

#include "platform/sheet/workbook.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "securities/deposits.h"
#include "securities/form_parts.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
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

namespace {

using securities::calendar;
using securities::formRow;
using securities::framedPanel;
using securities::gridColumn;

// Builds the window over the table depo and keeps its card, row count and panels in step with the
// current deal. openList opens the table into Tq, filtered by the stage chosen in rg1, and gives
// DataSource1 a cursor over it; the deal grid, the navigator and the card's editors work through
// that source. Its change signals lead to DataSource1DataChange, which renews the count and
// enables the panels that the deal's field S allows. A second pair, DataSource2 and Ttop, serves
// the operations grid. In both pairs the source is closed before its table is dropped.
const char* const money = "#,#.00";

// SUM1, SUM2, SUM3 and ST carry no format here because the constructor sets theirs on DataSource1
// by field name.
QList<ui::Column> dealColumns()
{
    return {
        gridColumn("S", "-"),
        gridColumn("T", "-"),
        gridColumn("SUM1", "Сумма"),
        gridColumn("ST", "Ставка"),
        gridColumn("BNK", "Банк"),
        gridColumn("COM", "Комментарий"),
        gridColumn("DT1", "Начало"),
        gridColumn("DT2", "Заверш"),
        gridColumn("KD", "Дни"),
        gridColumn("SUM2", "План сум %"),
        gridColumn("SUM3", "Факт сум %"),
        gridColumn("NP1", "п.п.разм"),
        gridColumn("DP1", "дт разм"),
        gridColumn("NP2", "п.п. возв"),
        gridColumn("DP2", "дт возв"),
        gridColumn("NP3", "п.п. %"),
        gridColumn("DP3", "дт %"),
        gridColumn("KG", "-"),
    };
}

// S1 names its format in the column itself, as the constructor sets no field formats on
// DataSource2.
QList<ui::Column> operationColumns()
{
    return {
        gridColumn("TP", "Тип"),   gridColumn("S1", "Сумма", money), gridColumn("BNK", "Банк"),
        gridColumn("OSN", "Назначение п.п."), gridColumn("DO", "Дт оп"), gridColumn("NP", "№"),
        gridColumn("DP", "Дт. п.п"), gridColumn("R1", "-"),      gridColumn("R2", "-"),
    };
}

// The column choice of the list search and the field each item selects.
const std::pair<const char*, const char*> searchColumns[] = {
    {"сумма сделки", "SUM1"}, {"сумма % план", "SUM2"}, {"сумма % факт", "SUM3"},
    {"комментарий", "COM"},   {"дата начала", "DT1"},   {"дата оконч", "DT2"},
};

} // namespace

// The order of the steps matters: buildLayout attaches grids and editors to the two data sources,
// so they exist before it, and the connections below need the widgets it makes. showWorkbook
// starts out as a call that shows the file through dialogs().
Tw_f_d::Tw_f_d(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_f_d"), QStringLiteral("Сделки")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    ui::setFieldFormat(*DataSource1, QStringLiteral("ST"), {QStringLiteral("0.0000"), QStringLiteral("0.0000"), {}});
    // The first pattern groups the thousands and the second leaves the grouping out.
    for (const char* amount : {"SUM1", "SUM2", "SUM3"})
        ui::setFieldFormat(*DataSource1, QString::fromLatin1(amount),
                           {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
    DataSource2 = new ui::DataSource(this);
    buildLayout();
    // A change within the rows and a reset of the whole list take the same path, since either can
    // alter the row count and the stage of the current deal.
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    connect(DataSource1, &ui::DataSource::rowsReset, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    // Both steps run in one dispatch, so the pending edit is dealt with before the list changes,
    // and an exception from the first step keeps rg1Click from running.
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] {
        ui::settleForChoice(*DataSource1, *rg1);
        rg1Click();
    }); });
    on(Button1, &QPushButton::clicked, &Tw_f_d::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_f_d::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_f_d::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_f_d::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_f_d::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_f_d::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_f_d::Button7Click);
    on(Button8, &QPushButton::clicked, &Tw_f_d::Button8Click);
    on(Button9, &QPushButton::clicked, &Tw_f_d::Button9Click);
    on(Button10, &QPushButton::clicked, &Tw_f_d::Button10Click);
    on(cb1, &QComboBox::activated, &Tw_f_d::cb1Change);
    // A type or bank can be picked from the list or typed, and the two ways raise different
    // signals, hence two connections. lineEdit() is null for a combo box that is not editable, so
    // this relies on buildCard having made both editable.
    for (QComboBox* box : {cb2, cb3}) {
        on(box, &QComboBox::activated, &Tw_f_d::typeOrBankChange);
        on(box->lineEdit(), &QLineEdit::editingFinished, &Tw_f_d::typeOrBankChange);
    }
    on(DBGrid2, &QAbstractItemView::doubleClicked, &Tw_f_d::DBGrid2DblClick);
    // Each calendar stands beside the editor of the same field in buildCard; the pairs here must
    // match the rows there, dtp3 with DP1, dtp4 with DP2 and dtp5 with DP3.
    const std::pair<QDateEdit*, const char*> calendars[] = {{dtp3, "DP1"}, {dtp4, "DP2"}, {dtp5, "DP3"}};
    for (const auto& [dt, field] : calendars) {
        const QString name = QString::fromLatin1(field);
        connect(dt, &QDateEdit::dateChanged, this, [this, dt, name] {
            // dateChanged is also raised when code sets the date, not only when the user does.
            // While listing_ is true such a change is ignored and does not reach the deal.
            if (!listing_)
                dispatch([this, dt, name] {
                    const QDate date = dt->date();
                    // The 2 is the last stage at which applyStagePanels leaves PanelOrders
                    // enabled. The field name and date are captured by value because the loop's
                    // variables are gone when the signal comes.
                    writeOnStage(2, [this, name, date] { DataSource1->setValue(name, date); });
                });
        });
    }
    // The two calendars of the terms obey listing_ as well, but go to handlers of their own
    // instead of writing a field directly.
    connect(dtp1, &QDateEdit::dateChanged, this, [this] {
        if (!listing_)
            dispatch([this] { dtp1Change(); });
    });
    connect(dtp2, &QDateEdit::dateChanged, this, [this] {
        if (!listing_)
            dispatch([this] { dtp2Change(); });
    });
}

Tw_f_d::~Tw_f_d()
{
    // Both sources are child objects and outlive the tables held as members, so they are closed
    // here, before the tables go.
    DataSource2->close();
    DataSource1->close();
}

void Tw_f_d::buildLayout()
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Учет сделок"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Panel1->setFont(bold);
    // A label has no double click signal, so eventFilter catches the event for it.
    Panel1->installEventFilter(this);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("состояние сделки"),
                               securities::depositStageItems());
    // The group's items are laid in one line to suit the heading row; a layout of another kind is
    // left as it is.
    if (auto* box = qobject_cast<QBoxLayout*>(rg1->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Создать"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Копия"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Удалить"));
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Отчет"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("<- Этап"));
    Button10 = make<QPushButton>(QStringLiteral("Button10"), QStringLiteral("Этап ->"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    // Each item shows the caption and carries the field name as its data, so "сумма сделки" brings
    // SUM1 with it.
    for (const auto& [caption, field] : searchColumns)
        cb1->addItem(QString::fromUtf8(caption), QString::fromLatin1(field));
    // A combo box selects its first item when it is filled; this resets it, so no column is chosen
    // until the user picks one.
    cb1->setCurrentIndex(-1);
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Поиск"));

    // The heading row wraps on a narrow screen rather than pushing "Выход" past its edge.
    auto* headPanel = new QWidget(this);
    auto* head = new ui::FlowLayout(headPanel, 6);
    head->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Panel1, rg1, Button2, Button4, Button3, Button8, Button9, Button10, Button1})
        head->addWidget(w);

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(dealColumns());
    DBGrid1->setReadOnly(true);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    // Only moving and refreshing are offered, in keeping with the read-only grid.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});
    Label14 = make<QLabel>(QStringLiteral("Label14"));
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(DBNavigator1);
    listHead->addWidget(Label14);
    listHead->addSpacing(16);
    listHead->addWidget(cb1);
    listHead->addWidget(e1);
    listHead->addWidget(Button5);
    listHead->addStretch();
    listLayout->addLayout(listHead);
    listLayout->addWidget(DBGrid1, 3);
    listLayout->addWidget(buildSearch(), 2);

    auto* splitter = new QSplitter(this);
    QScrollArea* card = ui::scrollingPanel(buildCard(), this);
    splitter->addWidget(card);
    splitter->addWidget(listSide);
    // Extra width goes to pane 1, the list; the card in pane 0 does not grow with the window.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({430, 850});
    ui::keepCardWhole(splitter, card);

    auto* main = new QVBoxLayout(this);
    main->addWidget(headPanel);
    main->addWidget(splitter, 1);
    resize(1280, 760);
}

// Makes the three panels that applyStagePanels switches by stage: PanelMain, PanelTerms and
// PanelOrders. They are separate frames so that each can be enabled as a whole, together with the
// editors in it. The caller wraps the returned widget in a scrolling panel.
QWidget* Tw_f_d::buildCard()
{
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes an editor bound to a field of the current deal. Its object name comes from the field,
    // SUM1 giving DBEditSUM1, so a second editor for the same field would repeat the name.
    const auto edit = [this](const char* field, const char* format = "") {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        ui::bind(e, *DataSource1, QString::fromLatin1(field), QString::fromLatin1(format));
        return e;
    };
    const auto combo = [this](const char* name, const char* field) {
        auto* c = make<QComboBox>(QString::fromLatin1(name));
        // Editable, so that a value not in the list can be typed; the constructor also connects to
        // the line edit that this creates.
        c->setEditable(true);
        c->setMinimumContentsLength(16);
        ui::bind(c, *DataSource1, QString::fromLatin1(field));
        return c;
    };

    PanelMain = framedPanel(make<QFrame>(QStringLiteral("PanelMain")));
    cb2 = combo("cb2", "T");
    cb2->addItems(securities::builtInDepositTypes());
    cb3 = combo("cb3", "BNK");
    DBMemo1 = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(54);
    securities::bindMemo(DBMemo1, *DataSource1, QStringLiteral("COM"));
    auto* main = new QFormLayout(PanelMain);
    main->addRow(QStringLiteral("Тип"), cb2);
    main->addRow(QStringLiteral("Банк"), cb3);
    main->addRow(QStringLiteral("Комментарий"), DBMemo1);

    PanelTerms = framedPanel(make<QFrame>(QStringLiteral("PanelTerms")));
    dtp1 = calendar(make<QDateEdit>(QStringLiteral("dtp1")));
    dtp2 = calendar(make<QDateEdit>(QStringLiteral("dtp2")));
    drg1 = make<ui::RadioGroup>(QStringLiteral("drg1"), QString(),
                                QStringList{QStringLiteral("360"), QStringLiteral("365"), QStringLiteral("366")});
    // Values pair with the captions by position: 360 is "0", 365 is "1" and 366 is "2". KG
    // therefore holds the code and not the number of days.
    drg1->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    if (auto* box = qobject_cast<QBoxLayout*>(drg1->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
    ui::bind(drg1, *DataSource1, QStringLiteral("KG"));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("Сумма план %"));
    QLineEdit* currency = edit("VAL");
    QLineEdit* rate = edit("K");
    // Currency and rate are shown next to the amount but cannot be edited in this card.
    currency->setEnabled(false);
    rate->setEnabled(false);
    auto* terms = new QFormLayout(PanelTerms);
    terms->addRow(QStringLiteral("Сумма"), formRow(PanelTerms, {edit("SUM1"), currency, rate}));
    terms->addRow(QStringLiteral("Начало"), formRow(PanelTerms, {edit("DT1"), dtp1}));
    terms->addRow(QStringLiteral("Заверш."), formRow(PanelTerms, {edit("DT2"), dtp2}));
    terms->addRow(QStringLiteral("Дни"), edit("KD"));
    terms->addRow(QStringLiteral("Ставка %"), edit("ST"));
    terms->addRow(QStringLiteral("Дней в году"), drg1);
    // The button takes the place of the row's label, next to the planned interest it is captioned
    // for.
    terms->addRow(Button7, edit("SUM2"));
    terms->addRow(QStringLiteral("Факт сум %"), edit("SUM3"));

    PanelOrders = framedPanel(make<QFrame>(QStringLiteral("PanelOrders")));
    dtp3 = calendar(make<QDateEdit>(QStringLiteral("dtp3")));
    dtp4 = calendar(make<QDateEdit>(QStringLiteral("dtp4")));
    dtp5 = calendar(make<QDateEdit>(QStringLiteral("dtp5")));
    auto* orders = new QGridLayout(PanelOrders);
    // One line for each payment order: caption, number field, date field and calendar. The first
    // gives row 0 with NP1, DP1 and dtp3.
    const std::tuple<const char*, const char*, const char*, QDateEdit*> lines[] = {
        {"П.П.перечисление ср-в", "NP1", "DP1", dtp3},
        {"П.П.возврат ср-в", "NP2", "DP2", dtp4},
        {"П.П. % полученные", "NP3", "DP3", dtp5},
    };
    int r = 0;
    for (const auto& [caption, number, date, dt] : lines) {
        auto* label = new QLabel(QString::fromUtf8(caption), PanelOrders);
        QLineEdit* numberEdit = edit(number);
        label->setBuddy(numberEdit);
        orders->addWidget(label, r, 0);
        orders->addWidget(numberEdit, r, 1);
        orders->addWidget(edit(date), r, 2);
        orders->addWidget(dt, r, 3);
        ++r;
    }

    layout->addWidget(PanelMain);
    layout->addWidget(PanelTerms);
    layout->addWidget(PanelOrders);
    // The stretch takes up spare height and keeps the panels together at the top.
    layout->addStretch();
    return card;
}

// Builds the lower part of the list side. The grid is attached to DataSource2 while that source is
// still closed, so it stays empty until operations are opened.
QWidget* Tw_f_d::buildSearch()
{
    Panel4 = framedPanel(make<QFrame>(QStringLiteral("Panel4")));
    Panel4->installEventFilter(this);
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Поиск расчетных операций"));
    dtp6 = calendar(make<QDateEdit>(QStringLiteral("dtp6")));
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    cb4->hide();
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DataSource2);
    DBGrid2->setColumns(operationColumns());
    DBGrid2->setReadOnly(true);
    auto* layout = new QVBoxLayout(Panel4);
    auto* line = new QHBoxLayout;
    line->addWidget(Button6);
    line->addWidget(new QLabel(QStringLiteral("с"), Panel4));
    line->addWidget(dtp6);
    line->addStretch();
    layout->addLayout(line);
    layout->addWidget(DBGrid2, 1);
    return Panel4;
}

bool Tw_f_d::eventFilter(QObject* watched, QEvent* event)
{
    // Panel1 and Panel4 are the only widgets given this filter. The event is not consumed: it goes
    // on to the base class after the handler has been dispatched.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Panel1)
            dispatch([this] { Panel1DblClick(); });
        else if (watched == Panel4)
            dispatch([this] { Panel4DblClick(); });
    }
    return Window::eventFilter(watched, event);
}

void Tw_f_d::closeList()
{
    // The cursor in DataSource1 was made over *Tq, so it must be closed before reset destroys the
    // table. Calling this with nothing open leaves Tq empty.
    DataSource1->close();
    Tq.reset();
}

void Tw_f_d::closeOperations()
{
    // Same order as in closeList: the source first, then the table it reads.
    DataSource2->close();
    Ttop.reset();
}

void Tw_f_d::openList()
{
    // A pending edit has to be settled while its table is still open, thus before closeList.
    DataSource1->settle();
    closeList();
    // The table is opened and filtered in a local variable and moved into Tq only when ready. If
    // either step throws, Tq stays empty and the list closed.
    dbf::Table table = dbf::Table::open(ws.state.db_path, QStringLiteral("depo"));
    // Items 0 to 3 filter by the field s, so item 2 lists the deals whose s is 2. With no item
    // chosen (-1) or one above 3 no filter is set and every deal is listed.
    const int stage = rg1->itemIndex();
    if (stage >= 0 && stage <= 3)
        sql::setFilter(table, QStringLiteral("s=") + sql::quote(QString::number(stage)));
    Tq.emplace(std::move(table));
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tq));
    DataSource1->last();
}

bool Tw_f_d::hasDeal() const
{
    return securities::hasCurrentRecord(*DataSource1);
}

QString Tw_f_d::fieldText(const QString& field) const
{
    return securities::currentText(*DataSource1, field);
}

void Tw_f_d::DataSource1DataChange()
{
    // The row count is asked for only when the source is active; a closed list shows 0.
    Label14->setText(QString::number(DataSource1->active() ? DataSource1->rowCount() : 0));
    applyStagePanels();
}

void Tw_f_d::applyStagePanels()
{
    // With no current deal the stage is -1, which disables all three panels. A blank or
    // non-numeric S converts to 0 and is handled as stage 0.
    const int stage = hasDeal() ? fieldText(QStringLiteral("S")).toInt() : -1;
    // The panels close one after another as the deal advances: stage 0 enables all three, stage 1
    // PanelTerms and PanelOrders, stage 2 PanelOrders alone, stage 3 none.
    PanelMain->setEnabled(stage == 0);
    PanelTerms->setEnabled(stage == 0 || stage == 1);
    PanelOrders->setEnabled(stage >= 0 && stage <= 2);
    // The operations grid is disabled at stage 3 only, so it stays enabled even when there is no
    // current deal.
    DBGrid2->setEnabled(stage != 3);
}
