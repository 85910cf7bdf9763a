// The deals window: layout, the deal list by stage and type, the bill list under it, and the card of the
// current deal with its panels by stage.
#include "securities/tw_f_s.h"

#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "platform/text/dates.h"
#include "securities/bill_deals.h"
#include "securities/form_parts.h"
#include "ui/choice_list.h"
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
#include <array>

namespace {

using securities::calendar;
using securities::formRow;
using securities::framedPanel;
using securities::gridColumn;

// Runs the screen on two data sources: DataSource1 reads deals from vek_s through Tv and feeds
// both the list and the card, DataSource2 reads bills from vek_f through Tv2 for the grid under
// the list. A change of record or of rows leads to DataSource1DataChange, which sets the counter,
// the pledge fields and the enabled panels. The constructor must create DataSource1 before
// buildLayout, which binds the edits to it, and build the widgets before connecting their signals.
// Each data source is closed before the table it reads is dropped.
QList<ui::Column> sDealColumns()
{
    QList<ui::Column> columns = {
        gridColumn("ID", "код"),          gridColumn("T", "-"),           gridColumn("TP", "сделка"),
        gridColumn("INN", "инн"),         gridColumn("NM", "контрагент"), gridColumn("S1", "Номинал"),
        gridColumn("S2", "Уч.стоимость"), gridColumn("NA", "№ перв.д."),  gridColumn("DA", "Дт.перв.док."),
        gridColumn("NP", "№ п.п."),       gridColumn("DP", "Дт.п.п."),
    };
    // The unnumbered NP and DP are the first payment order, so captions run one ahead of the field
    // names: n = 1 gives NP1 with the caption "№ п.п. 2", n = 4 gives NP4 with "№ п.п. 5".
    for (int n = 1; n <= 4; ++n) {
        columns.append(gridColumn(QStringLiteral("NP%1").arg(n).toLatin1().constData(),
                              QStringLiteral("№ п.п. %1").arg(n + 1).toUtf8().constData()));
        columns.append(gridColumn(QStringLiteral("DP%1").arg(n).toLatin1().constData(),
                              QStringLiteral("Дт.п.п. %1").arg(n + 1).toUtf8().constData()));
    }
    columns << gridColumn("NF", "№ факт") << gridColumn("DF", "Дт.факт") << gridColumn("R3", "Прим.");
    return columns;
}

// The plus and minus captions mark two links to deals: IDS and IDN on one side, IDS1 and IDN1 on
// the other. Fields captioned with their own name are shown as they are stored.
QList<ui::Column> billColumns()
{
    const char* money = "#,#.00";
    return {
        gridColumn("T", "-"),           gridColumn("ID", "-"),            gridColumn("SN", "Серия-номер"),
        gridColumn("S1", "Номинал", money), gridColumn("S2", "Уч.ст.", money), gridColumn("EMIT", "Эмитент"),
        gridColumn("D1", "Дт сост"),    gridColumn("UP", "Условия"),      gridColumn("D2", "с"),
        gridColumn("D3", "по"),         gridColumn("IDS", "ID сделки +"), gridColumn("IDN", "сделка +"),
        gridColumn("D4", "дт приема"),  gridColumn("D5", "дт снятия"),    gridColumn("IDS1", "ID сделки -"),
        gridColumn("IDN1", "сделка -"), gridColumn("R2", "залог"),        gridColumn("S3", "S3", money),
        gridColumn("ST", "ST"),         gridColumn("R1", "R1"),           gridColumn("R3", "примечание"),
        gridColumn("TP", "TP"),         gridColumn("VV", "VV"),           gridColumn("R4", "R4"),
    };
}

} // namespace

Tw_f_s::Tw_f_s(ui::Workstation& ws) : Window(ws, QStringLiteral("w_f_s"), QStringLiteral("Сделки с векселями"))
{
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    for (const char* amount : {"S1", "S2"})
        ui::setFieldFormat(*DataSource1, QString::fromLatin1(amount),
                           {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
    DataSource2 = new ui::DataSource(this);
    buildLayout();
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    // A reopened list must refresh the card as well, even if it has no rows: the counter goes to 0
    // and the panels are disabled.
    connect(DataSource1, &ui::DataSource::rowsReset, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] {
        // A pending edit is settled before rg1Click deals with the new state, while the record it
        // belongs to is still the current one.
        ui::settleForChoice(*DataSource1, *rg1);
        rg1Click();
    }); });
    on(Button1, &QPushButton::clicked, &Tw_f_s::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_f_s::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_f_s::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_f_s::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_f_s::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_f_s::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_f_s::Button7Click);
    on(Button8, &QPushButton::clicked, &Tw_f_s::Button8Click);
    on(Button9, &QPushButton::clicked, &Tw_f_s::Button9Click);
    ui::bindChoice(cb3, *DataSource1, QStringLiteral("TP"), {ui::ItemValue::Text, -1, [this] { cb3Change(); }});
    on(dg2, &QAbstractItemView::doubleClicked, &Tw_f_s::dg2DblClick);
    // Each calendar writes its date into the text field beside it and posts.
    const std::pair<QDateEdit*, const char*> calendars[] = {{dt1, "DA"},  {dt2, "DP"},  {dt21, "DP1"}, {dt22, "DP2"},
                                                            {dt23, "DP3"}, {dt24, "DP4"}, {dt3, "DF"},   {dt31, "DF1"}};
    // The lambda outlives the loop, so it keeps the calendar pointer and the field name by value.
    // A pick in dt21, for example, goes to DP1.
    for (const auto& [dt, field] : calendars) {
        const QString name = QString::fromLatin1(field);
        connect(dt, &QDateEdit::dateChanged, this, [this, dt, name] {
            if (!listing_)
                dispatch([this, dt, name] { writeDocumentDate(name, dt->date()); });
        });
    }
}

Tw_f_s::~Tw_f_s()
{
    // Tv and Tv2 are destroyed right after this body, but the data sources are child objects
    // deleted later by the base class. Closing them here keeps their cursors from outliving the
    // tables they were opened on.
    DataSource2->close();
    DataSource1->close();
}

void Tw_f_s::buildLayout()
{
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("состояние"),
                               QStringList{QStringLiteral("новые"), QStringLiteral("действующие"),
                                           QStringLiteral("архив"), QStringLiteral("все")});
    // The states are laid in a row to fit the tool line. If the group's layout is not a box
    // layout, the cast gives null and the arrangement stays as it is.
    if (auto* box = qobject_cast<QBoxLayout*>(rg1->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Создать"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Удалить"));
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Векселя по сделке"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("<- Этап"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Этап ->"));
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    cb4->setMinimumContentsLength(14);
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("Фильтр"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    // The tool row wraps on a narrow screen rather than pushing "Выход" past its edge.
    auto* toolPanel = new QWidget(this);
    auto* tools = new ui::FlowLayout(toolPanel, 6);
    tools->setContentsMargins(0, 0, 0, 0);
    auto* type = new QLabel(QStringLiteral("Тип"), toolPanel);
    type->setBuddy(cb4);
    // The order of this list is the order on screen, from left to right and then by wrapped rows.
    for (QWidget* w : std::initializer_list<QWidget*>{rg1, Button2, Button3, Button8, Button5, Button6, type, cb4,
                                                      Button7, Button1})
        tools->addWidget(w);

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(sDealColumns());
    DBGrid1->setReadOnly(true);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});
    ln = make<QLabel>(QStringLiteral("ln"));
    dg2 = make<ui::Grid>(QStringLiteral("dg2"));
    dg2->setDataSource(DataSource2);
    dg2->setColumns(billColumns());
    dg2->setReadOnly(true);
    // The bill grid stays hidden until openBillList shows it; the event filter below is what
    // closes it again when the focus goes elsewhere.
    dg2->hide();
    dg2->installEventFilter(this);

    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(DBNavigator1);
    listHead->addWidget(ln);
    listHead->addStretch();
    listLayout->addLayout(listHead);
    // The deals and the bills share the height 3 to 2 while both are visible; with the bill grid
    // hidden the deal list takes it whole.
    listLayout->addWidget(DBGrid1, 3);
    listLayout->addWidget(dg2, 2);

    auto* splitter = new QSplitter(this);
    QScrollArea* card = ui::scrollingPanel(buildCard(), this);
    splitter->addWidget(card);
    splitter->addWidget(listSide);
    // Index 1 is the list side, so extra width goes to the list and the card keeps its size. The
    // starting sizes 520 and 760 add up to the window's 1280.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({520, 760});
    ui::keepCardWhole(splitter, card);

    auto* main = new QVBoxLayout(this);
    main->addWidget(toolPanel);
    main->addWidget(splitter, 1);
    resize(1280, 760);
}

// Builds the three panels that applyStagePanels later enables or disables as units, so a new
// control belongs in the panel whose stage rule it should follow.
QWidget* Tw_f_s::buildCard()
{
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    // The object name and the binding both come from the field name: edit("S1") makes DBEditS1
    // bound to S1. Using it twice for one field would give two widgets the same name.
    const auto edit = [this](const char* field, const char* format = "") {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        ui::bind(e, *DataSource1, QString::fromLatin1(field), QString::fromLatin1(format));
        return e;
    };

    Panel1 = framedPanel(make<QFrame>(QStringLiteral("Panel1")));
    QLineEdit* type = edit("TP");
    // The type is shown here but chosen in cb3, which is bound to the same field TP.
    type->setReadOnly(true);
    cb3 = make<QComboBox>(QStringLiteral("cb3"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("Контрагент"));
    QLineEdit* inn = edit("INN");
    QLineEdit* name = edit("NM");
    // The counterparty is not typed in: both fields are disabled and shown beside Button9, and
    // FormCreate registers this window with the issuer book as the target for a picked one.
    inn->setEnabled(false);
    name->setEnabled(false);
    QLineEdit* nominal = edit("S1");
    nominal->setReadOnly(true);
    auto* head = new QFormLayout(Panel1);
    QLineEdit* id = edit("ID");
    id->setReadOnly(true);
    head->addRow(QStringLiteral("Код"), id);
    head->addRow(QStringLiteral("Сделка"), formRow(Panel1, {type, cb3}));
    head->addRow(Button9, formRow(Panel1, {inn, name}));
    head->addRow(QStringLiteral("Номинал"), nominal);
    head->addRow(QStringLiteral("Уч.стоимость"), edit("S2"));

    Panel2 = framedPanel(make<QFrame>(QStringLiteral("Panel2")));
    dt1 = calendar(make<QDateEdit>(QStringLiteral("dt1")));
    dt2 = calendar(make<QDateEdit>(QStringLiteral("dt2")));
    dt21 = calendar(make<QDateEdit>(QStringLiteral("dt21")));
    dt22 = calendar(make<QDateEdit>(QStringLiteral("dt22")));
    dt23 = calendar(make<QDateEdit>(QStringLiteral("dt23")));
    dt24 = calendar(make<QDateEdit>(QStringLiteral("dt24")));
    dt3 = calendar(make<QDateEdit>(QStringLiteral("dt3")));
    dt31 = calendar(make<QDateEdit>(QStringLiteral("dt31")));
    auto* docs = new QGridLayout(Panel2);
    // Lays one document as caption, number, date text and calendar in columns 0 to 3. The label is
    // returned because the row of NF1 has to hide its caption together with its fields.
    const auto docRow = [&](int r, const QString& caption, QLineEdit* number, QLineEdit* date, QDateEdit* dt) {
        auto* label = new QLabel(caption, Panel2);
        label->setBuddy(number);
        docs->addWidget(label, r, 0);
        docs->addWidget(number, r, 1);
        docs->addWidget(date, r, 2);
        docs->addWidget(dt, r, 3);
        return label;
    };
    docRow(0, QStringLiteral("Перв. документ"), edit("NA"), edit("DA"), dt1);
    docRow(1, QStringLiteral("П.п."), edit("NP"), edit("DP"), dt2);
    // Calendars in the order of the fields DP1 to DP4. For n = 1 the loop fills grid row 2 with
    // the caption "П.п. 2", NP1, DP1 and orderDates[0], which is dt21; n = 4 fills row 5, so
    // "Факт" follows in row 6.
    const std::array<QDateEdit*, 4> orderDates = {dt21, dt22, dt23, dt24};
    for (int n = 1; n <= 4; ++n)
        docRow(n + 1, QStringLiteral("П.п. %1").arg(n + 1), edit(QStringLiteral("NP%1").arg(n).toLatin1().constData()),
               edit(QStringLiteral("DP%1").arg(n).toLatin1().constData()), orderDates[size_t(n - 1)]);
    docRow(6, QStringLiteral("Факт"), edit("NF"), edit("DF"), dt3);
    // These two edits, the calendar dt31 and the label are kept in members, since
    // DataSource1DataChange shows them for pledge deals and hides them for the others.
    DBEditNF1 = edit("NF1");
    DBEditDF1 = edit("DF1");
    returnLabel = docRow(7, QStringLiteral("По"), DBEditNF1, DBEditDF1, dt31);
    DBMemo1 = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
    DBMemo1->setPlaceholderText(QStringLiteral("Прим."));
    DBMemo1->setMaximumHeight(54);
    securities::bindMemo(DBMemo1, *DataSource1, QStringLiteral("R3"), 60);
    docs->addWidget(DBMemo1, 8, 0, 1, 4);

    Panel3 = framedPanel(make<QFrame>(QStringLiteral("Panel3")));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("+ вексель"));
    auto* slotGrid = new QGridLayout(Panel3);
    slotGrid->addWidget(new QLabel(QStringLiteral("Векселя (двойной щелчок открепляет)"), Panel3), 0, 0, 1, 4);
    slotGrid->addWidget(Button4, 0, 4);
    // Slots count from 1 while DBEditSlot counts from 0, and widget names start at DBEdit12. Five
    // fit in a row below the heading: slot 7 is DBEdit18, stored at index 6 and placed in row 2,
    // column 1.
    for (int n = 1; n <= securities::kDealSlots; ++n) {
        QLineEdit* e = make<QLineEdit>(QStringLiteral("DBEdit%1").arg(n + 11));
        ui::bind(e, *DataSource1, securities::slotField(n));
        e->setReadOnly(true);
        e->setToolTip(securities::slotField(n));
        // A line edit has no double-click signal, so eventFilter catches the event for the slots.
        e->installEventFilter(this);
        DBEditSlot[n - 1] = e;
        slotGrid->addWidget(e, 1 + (n - 1) / 5, (n - 1) % 5);
    }

    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3);
    layout->addStretch();
    return card;
}

// Watches the slot edits for double clicks and the bill grid for loss of focus. Closing the bill
// list is queued, so the grid is not hidden and its table not dropped in the middle of the grid's
// own event. Other events, and the focus event itself, go on to the base class.
bool Tw_f_s::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int n = 0; n < securities::kDealSlots; ++n)
            if (watched == DBEditSlot[n]) {
                // The handler expects the number in the widget's name, so index 0 is passed as 12,
                // matching DBEdit12 for slot 1.
                dispatch([this, n] { DBEditDblClick(n + 12); });
                // Returning true ends the event here, so the edit does not also select the word
                // under the mouse.
                return true;
            }
    }
    // The bill list closes as soon as it loses the focus.
    if (watched == dg2 && event->type() == QEvent::FocusOut && dg2->isVisible())
        QMetaObject::invokeMethod(this, [this] { closeBillList(); }, Qt::QueuedConnection);
    return Window::eventFilter(watched, event);
}

void Tw_f_s::FormCreate()
{
    // The issuer book writes a counterparty picked with target 1 into this window's current deal.
    if (ws.w_em)
        ws.w_em->setDealTarget(this);
    // No deal is open at this point, so this leaves the three panels disabled until a record
    // arrives.
    applyStagePanels();
}

void Tw_f_s::FormHide()
{
    closeBillList();
    closeList();
}

QString Tw_f_s::stateFilter() const
{
    const int index = rg1->itemIndex();
    // The fourth item, "все", has index 3 and means no condition, as does -1 when nothing is
    // chosen. An empty filter therefore stands for the whole table.
    if (index < 0 || index > 2)
        return {};
    // The state's position in rg1 is the value compared with field t, so "архив" looks for 2. The
    // order of the radio items must stay in step with the stored values.
    return QStringLiteral("(t=") + sql::quote(QString::number(index)) + u')';
}

// The cursor inside DataSource1 was opened on *Tv, so it has to go before the table does.
void Tw_f_s::closeList()
{
    DataSource1->close();
    Tv.reset();
}

void Tw_f_s::openList(const QString& filter)
{
    // An edit in progress is settled while its table is still open; closeList then drops both the
    // cursor and the table.
    DataSource1->settle();
    closeList();
    dbf::Table table = dbf::Table::open(ws.state.db_path, QStringLiteral("vek_s"));
    // The filter is set before the cursor is opened, so the rows and the counter start out with
    // the filtered deals. The list then stands on its last record.
    sql::setFilter(table, filter);
    Tv.emplace(std::move(table));
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tv));
    DataSource1->last();
}

// Can be called with no bill list open, as openBillList and FormHide do. It leaves billFilter_
// untouched, so the filter last used is still known after closing.
void Tw_f_s::closeBillList()
{
    DataSource2->close();
    Tv2.reset();
    dg2->hide();
}

void Tw_f_s::openBillList(const QString& filter)
{
    closeBillList();
    billFilter_ = filter;
    dbf::Table table = dbf::Table::open(ws.state.db_path, QStringLiteral("vek_f"));
    sql::setFilter(table, filter);
    Tv2.emplace(std::move(table));
    DataSource2->open(std::make_unique<ui::TableCursor>(*Tv2));
    dg2->show();
    // The grid must have the focus, since losing it is what closes the list in eventFilter.
    dg2->setFocus();
}

bool Tw_f_s::hasDeal() const
{
    return securities::hasCurrentRecord(*DataSource1);
}

QString Tw_f_s::fieldText(const QString& field) const
{
    return securities::currentText(*DataSource1, field);
}

void Tw_f_s::DataSource1DataChange()
{
    // A closed data source counts as 0 deals rather than leaving the number of the former list on
    // screen.
    ln->setText(QString::number(DataSource1->active() ? DataSource1->rowCount() : 0));
    const QString type = fieldText(QStringLiteral("TP"));
    const bool pledge = securities::dealKind(type) == securities::DealKind::Pledge;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEditNF1, DBEditDF1, dt31, returnLabel})
        w->setVisible(pledge);
    // Attaching a bill and listing the deal's bills both need the kind of deal, so without a type
    // their buttons disappear.
    Button4->setVisible(!type.isEmpty());
    Button8->setVisible(!type.isEmpty());
    applyStagePanels();
}

// Header and bill slots are open for a new deal only, while the documents follow their own rule in
// dealDocumentsOpen. hasDeal() stands first in both conditions so that deal() is not called
// without a current record; with none, the three panels are disabled.
void Tw_f_s::applyStagePanels()
{
    const bool isNew = hasDeal() && securities::dealIsNew(deal());
    Panel1->setEnabled(isNew);
    Panel2->setEnabled(hasDeal() && securities::dealDocumentsOpen(deal()));
    Panel3->setEnabled(isNew);
}
