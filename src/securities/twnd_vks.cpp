// The paper register window: layout, showing by list state and access level, the list of the chosen type, and the
// card following the current paper.
#include "securities/twnd_vks.h"

#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "securities/form_parts.h"
#include "securities/paper_register.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/workstation.h"

#include <QCheckBox>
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
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {

using securities::calendar;
using securities::formRow;
using securities::framedPanel;
using securities::gridColumn;

QList<ui::Column> vksListColumns()
{
    // Amounts are grouped by thousands with two decimals; percentages, calculated interest and the
    // discount have two decimals without grouping.
    const char* money = "#,#.00";
    const char* rate = "#.00";
    return {
        gridColumn("ER", "-"),
        gridColumn("TP", "тип"),
        gridColumn("VID", "вид"),
        gridColumn("BUD", "BUD"),
        gridColumn("EMIT", "Эмитент"),
        gridColumn("DEP", "Подразделение"),
        gridColumn("DT1", "Дата сост."),
        gridColumn("DT2", "Дата аваля"),
        gridColumn("NUMV", "N век"),
        gridColumn("SERV", "Серия век"),
        gridColumn("SP", "SP"),
        gridColumn("SPCOM", "SPCOM"),
        gridColumn("NOMIN", "Номинал", money),
        gridColumn("SUMPO", "Сумма покупки", money),
        gridColumn("SUMPR", "Сумма продажи", money),
        gridColumn("SROK", "Срок погашен"),
        gridColumn("DELTA", "DELTA", rate),
        gridColumn("PRST", "%", rate),
        gridColumn("SPROC", "Сумма % рассч", rate),
        gridColumn("SPROP", "Сумма % получ", rate),
        gridColumn("DT3", "Дата пред"),
        gridColumn("DT4", "Дата опл"),
        gridColumn("SUMOP", "Сумма опл", money),
        gridColumn("MST", "MST"),
        gridColumn("MSTKOM", "Местонахождение"),
        gridColumn("NPR", "N указ."),
        gridColumn("DPR", "Дата указ"),
        gridColumn("NAKT", "N акта"),
        gridColumn("DAKT", "Дата акта"),
        gridColumn("GROUND", "Назначение"),
        gridColumn("R1", "R1"),
        gridColumn("R2", "R2"),
        gridColumn("R3", "R3"),
        gridColumn("R4", "R4"),
        gridColumn("VD", "VD"),
        gridColumn("DPP", "Дата выдачи"),
        gridColumn("SDP", "SDP"),
        gridColumn("FIO1", "Создатель"),
        gridColumn("FIO2", "Посл.изменение"),
        gridColumn("STAT", "STAT"),
        gridColumn("DK1", "DK1"),
        gridColumn("DK2", "DK2"),
        gridColumn("NPO", "Прих док"),
        gridColumn("NRO", "Расх док"),
        gridColumn("DPO", "DPO"),
        gridColumn("DRO", "DRO"),
        gridColumn("R5", "R5"),
        gridColumn("R6", "R6"),
        gridColumn("DSD", "В депозитарий"),
        gridColumn("DED", "Из депозитария"),
    };
}

// Fills a box and leaves it with no choice. Qt selects the first item when items are added to an
// empty box, so the index is put back to -1; otherwise the box would show a code before any paper
// gave one.
QComboBox* comboOf(QComboBox* box, const QStringList& items)
{
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

// Qvv comes first because the edits, the grid and the navigator made by buildLayout are attached
// to it; connectHandlers comes after the layout because it uses the widgets. No list is opened
// here: that waits for a choice in rg1.
Twnd_vks::Twnd_vks(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_vks"), QStringLiteral("Векселя и депозитные сертификаты")),
      showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    Qvv = new ui::DataSource(this);
    Qvv->setObjectName(QStringLiteral("Qvv"));
    storeEditsOnLeaving(*Qvv);
    buildLayout();
    connectHandlers();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Qvv is a child object and would be deleted only after the window's own members are gone, so the
// list is closed here, while the window its handlers work on is still whole.
Twnd_vks::~Twnd_vks()
{
    Qvv->close();
}

void Twnd_vks::buildLayout()
{
    // The item index is the paper type used by the rest of the window: paperTableName and
    // paperArchiveName turn it into a table, and applyType tests it for 1 and 2. Reordering the
    // items would change which table is opened.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Тип векселя / деп.сертификата"),
                               securities::paperTypeItems());
    if (auto* box = qobject_cast<QBoxLayout*>(rg1->layout()))
        box->setDirection(QBoxLayout::LeftToRight);
    // A thin line between the type choice and the buttons that also takes a double click; the
    // event filter passes it to Panel3DblClick.
    Panel3 = make<QFrame>(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::HLine);
    Panel3->setFixedHeight(6);
    Panel3->installEventFilter(this);

    // Object names are plain Latin text while captions are Russian text in UTF-8, hence the two
    // conversions.
    const auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    Panel4 = framedPanel(make<QFrame>(QStringLiteral("Panel4")));
    Button11 = button("Button11", "Оформить");
    Button12 = button("Button12", "Выдать");
    Button13 = button("Button13", "В архив");
    Button14 = button("Button14", "Отмена");
    Button17 = button("Button17", "Контроль");
    printDocButton = button("printDocButton", "Печать док.");
    Button25 = button("Button25", "Справка");
    Button23 = button("Button23", "Невыдан");
    Button24 = button("Button24", "Просроч");
    Button20 = button("Button20", "Перечень");
    Button21 = button("Button21", "Депозитарий");
    Button22 = button("Button22", "Касса");
    // The state operations wrap onto a second line on a narrow screen.
    auto* bar = new ui::FlowLayout(Panel4, 6);
    // The order of this list is the order on the screen. applyState and rg1Click later show or
    // hide some of these buttons, depending on the list state.
    for (QPushButton* b : {Button11, Button12, Button13, Button14, Button17, printDocButton, Button25, Button23,
                           Button24, Button20, Button21, Button22})
        bar->addWidget(b);

    Panel7 = make<QLabel>(QStringLiteral("Panel7"));
    Panel7->setAlignment(Qt::AlignCenter);
    QFont heading = Panel7->font();
    heading.setBold(true);
    Panel7->setFont(heading);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Qvv);
    DBGrid1->setColumns(vksListColumns());
    // The grid only shows and selects; changes to a paper go through the card on the left, which
    // is bound to the same Qvv.
    DBGrid1->setReadOnly(true);
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(Panel7);
    listLayout->addWidget(DBGrid1, 1);

    // Holds the card. FormCreate and FormShow hide it, and rg1Click shows it once a list is open.
    Panel5 = make<QFrame>(QStringLiteral("Panel5"));
    auto* editing = new QVBoxLayout(Panel5);
    editing->setContentsMargins(0, 0, 0, 0);
    // The card scrolls, so that the maximised window keeps "Выход" and the creator's line on the screen.
    QScrollArea* card = ui::scrollingPanel(buildCard(), Panel5);
    editing->addWidget(card);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(Panel5);
    splitter->addWidget(listSide);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({520, 800});
    ui::keepCardWhole(splitter, card);

    exitButton = button("exitButton", "Выход");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(exitButton);
    // Read-only stamps of the current paper. QvvBeforePost writes FIO2 when the paper is posted,
    // so it is not for the user to type.
    const std::pair<const char*, const char*> stamps[]
        = {{"FIO1", "Создатель"}, {"R4", "Дата"}, {"FIO2", "Посл.изменение"}};
    for (const auto& [field, caption] : stamps) {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        e->setReadOnly(true);
        ui::bind(e, *Qvv, QString::fromLatin1(field));
        bottom->addWidget(new QLabel(QString::fromUtf8(caption), this));
        bottom->addWidget(e);
    }
    bottom->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addWidget(rg1);
    main->addWidget(Panel3);
    main->addWidget(Panel4);
    main->addWidget(splitter, 1);
    main->addLayout(bottom);
    resize(1320, 820);
}

QWidget* Twnd_vks::buildCard()
{
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);

    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Qvv);
    // There is no Insert button: adding is left to newButton and copyButton, which applyState
    // shows in state 0 only.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Delete, ui::Navigator::Refresh});
    newButton = make<QPushButton>(QStringLiteral("newButton"), QStringLiteral("Новый"));
    copyButton = make<QPushButton>(QStringLiteral("copyButton"), QStringLiteral("Копия"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("поиск"));
    searchButton = make<QPushButton>(QStringLiteral("searchButton"), QStringLiteral("Поиск"));
    layout->addWidget(formRow(card, {DBNavigator1, newButton, copyButton, Edit1, searchButton}));

    const auto edit = [this](const char* field) {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        ui::bind(e, *Qvv, QString::fromLatin1(field));
        return e;
    };
    // A picker is not bound to a field itself; connectHandlers pairs it with one and hands a
    // picked date to pickDate. The edit placed beside it is what shows the date held in the
    // record.
    const auto picker = [this](const char* name) { return calendar(make<QDateEdit>(QString::fromLatin1(name))); };
    dtp1 = picker("dtp1");
    dtp2 = picker("dtp2");
    dtp3 = picker("dtp3");
    dtp4 = picker("dtp4");
    dtp5 = picker("dtp5");
    dtp6 = picker("dtp6");
    dtp10 = picker("dtp10");
    dkk1 = picker("dkk1");
    dkk2 = picker("dkk2");
    dtppo = picker("dtppo");
    dtpro = picker("dtpro");
    DTPDSD = picker("DTPDSD");
    DTPDED = picker("DTPDED");

    // Panel10 holds the paper's basic data and is enabled in state 0 only, see applyState. The
    // fields outside it are not locked by that and follow listReadOnly.
    Panel10 = framedPanel(make<QFrame>(QStringLiteral("Panel10")));
    // The record stores the position of the chosen item, so the order of the items in this box and
    // in cb2, cb10 and cb3 must not change: a shifted item would give stored papers another
    // meaning.
    cb1 = comboOf(make<QComboBox>(QStringLiteral("cb1")), securities::paperKindItems());
    cb2 = comboOf(make<QComboBox>(QStringLiteral("cb2")), securities::paperTermItems());
    cb10 = comboOf(make<QComboBox>(QStringLiteral("cb10")), securities::paperFormItems());
    issuerButton = make<QPushButton>(QStringLiteral("issuerButton"), QStringLiteral("Эмитент"));
    purposeButton = make<QPushButton>(QStringLiteral("purposeButton"), QStringLiteral("Назначение"));
    departmentButton = make<QPushButton>(QStringLiteral("departmentButton"), QStringLiteral("Подразделение"));
    auto* main = new QFormLayout(Panel10);
    main->addRow(QStringLiteral("Дата сост."), formRow(Panel10, {edit("DT1"), dtp1}));
    main->addRow(QStringLiteral("вид"), formRow(Panel10, {cb1, cb10}));
    main->addRow(QStringLiteral("Серия век"),
                 formRow(Panel10, {edit("SERV"), new QLabel(QStringLiteral("N век"), Panel10), edit("NUMV")}));
    main->addRow(issuerButton, edit("EMIT"));
    main->addRow(purposeButton, edit("GROUND"));
    main->addRow(QStringLiteral("Срок"), cb2);
    main->addRow(QStringLiteral("с / не ранее"), formRow(Panel10, {edit("DK1"), dkk1}));
    main->addRow(QStringLiteral("не позднее"), formRow(Panel10, {edit("DK2"), dkk2}));
    main->addRow(departmentButton, edit("DEP"));
    // Bound separately because the edit helper above takes no format, and the nominal is shown
    // grouped with two decimals.
    auto* nominal = make<QLineEdit>(QStringLiteral("DBEditNOMIN"));
    ui::bind(nominal, *Qvv, QStringLiteral("NOMIN"), QStringLiteral("#,#.00"));
    main->addRow(QStringLiteral("Номинал"), nominal);
    layout->addWidget(Panel10);

    auto* tabs = make<QTabWidget>(QStringLiteral("PageControl1"));
    tabs->addTab(buildSumsPage(), QStringLiteral("Суммы , расчеты , депозитарий"));
    tabs->addTab(buildMorePage(), QStringLiteral("Доп.информация , плат.документы"));
    layout->addWidget(tabs);

    DBMemo1 = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
    securities::bindMemo(DBMemo1, *Qvv, QStringLiteral("R1"), 400);
    DBMemo1->setMaximumHeight(56);
    layout->addWidget(DBMemo1);

    auto* place = framedPanel(make<QFrame>(QStringLiteral("Panel8")));
    cb3 = comboOf(make<QComboBox>(QStringLiteral("cb3")), securities::paperLocationItems());
    // Kept as a member because applyType rewrites the caption for the chosen type; the NPR edit
    // beside it serves both the order number and the contract number.
    orderLabel = make<QLabel>(QStringLiteral("orderLabel"), QStringLiteral("N приказа"));
    auto* where = new QFormLayout(place);
    where->addRow(QStringLiteral("Местонахождение"), cb3);
    where->addRow(orderLabel,
                  formRow(place, {edit("NPR"), new QLabel(QStringLiteral("от"), place), edit("DPR"), dtp5}));
    layout->addWidget(place);
    layout->addStretch();
    return card;
}

QWidget* Twnd_vks::buildSumsPage()
{
    auto* page = new QWidget(this);
    const auto edit = [this](const char* field, const char* format = "") {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        ui::bind(e, *Qvv, QString::fromLatin1(field), QString::fromLatin1(format));
        return e;
    };
    const auto label = [this](const char* name, const char* caption) {
        return make<QLabel>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    interestButton = make<QPushButton>(QStringLiteral("interestButton"), QStringLiteral("Сумма %"));
    discountButton = make<QPushButton>(QStringLiteral("discountButton"), QStringLiteral("Дисконт"));
    saleButton = make<QPushButton>(QStringLiteral("saleButton"), QStringLiteral("Сумма продажи"));
    depositoryButton = make<QPushButton>(QStringLiteral("depositoryButton"), QStringLiteral("Депозитарий"));
    // These labels are members, unlike the plain ones in the grid below, because
    // DataSource1DataChange hides either the interest or the discount set.
    rateLabel = label("rateLabel", "% ставка");
    interestLabel = label("interestLabel", "Сумма %");
    interestReceivedLabel = label("interestReceivedLabel", "Получ.");
    discountLabel = label("discountLabel", "Дисконт");
    discountReceivedLabel = label("discountReceivedLabel", "Получ.");
    DBEditPRST = edit("PRST", "#.00");
    DBEditSPROC = edit("SPROC", "#.00");
    DBEditSPROP = edit("SPROP", "#.00");
    DBEditDELTA = edit("DELTA", "#.00");
    DBEditSDP = edit("SDP", "#.00");

    auto* grid = new QGridLayout(page);
    // `row` moves on in the last cell of each line, so a cell added after that row++ would land on
    // the next line. Seven lines take rows 0 to 6, and the final value 7 is an empty row that
    // takes the spare height.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Сумма покупки"), page), row, 0);
    grid->addWidget(edit("SUMPO", "#,#.00"), row, 1);
    grid->addWidget(saleButton, row, 2);
    grid->addWidget(edit("SUMPR", "#,#.00"), row++, 3);
    grid->addWidget(rateLabel, row, 0);
    grid->addWidget(DBEditPRST, row, 1);
    grid->addWidget(interestButton, row, 2);
    grid->addWidget(formRow(page, {DBEditSPROC, interestReceivedLabel, DBEditSPROP}), row++, 3);
    // Interest and discount share this line: DataSource1DataChange shows one set at a time, so
    // interestLabel and the discount fields are not seen together.
    grid->addWidget(interestLabel, row, 2);
    grid->addWidget(discountLabel, row, 0);
    grid->addWidget(formRow(page, {DBEditDELTA, discountButton}), row, 1);
    grid->addWidget(formRow(page, {discountReceivedLabel, DBEditSDP}), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Дата пред"), page), row, 0);
    grid->addWidget(formRow(page, {edit("DT3"), dtp3}), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата опл"), page), row, 2);
    grid->addWidget(formRow(page, {edit("DT4"), dtp4}), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Сумма опл"), page), row, 0);
    grid->addWidget(edit("SUMOP", "#,#.00"), row++, 1);
    grid->addWidget(depositoryButton, row, 0);
    grid->addWidget(edit("R2"), row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("В депозитарий"), page), row, 0);
    grid->addWidget(formRow(page, {edit("DSD"), DTPDSD}), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Из депозитария"), page), row, 2);
    grid->addWidget(formRow(page, {edit("DED"), DTPDED}), row++, 3);
    grid->setRowStretch(row, 1);
    return page;
}

// buildCard must have made the date pickers before it calls this method or buildSumsPage: both
// pages only place them in their rows.
QWidget* Twnd_vks::buildMorePage()
{
    auto* page = new QWidget(this);
    const auto edit = [this](const char* field) {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
        ui::bind(e, *Qvv, QString::fromLatin1(field));
        return e;
    };
    // The act and aval labels and edits are members so that applyType can hide them, together with
    // their pickers, for the types that have no such data.
    actLabel = make<QLabel>(QStringLiteral("actLabel"), QStringLiteral("N акта"));
    actDateLabel = make<QLabel>(QStringLiteral("actDateLabel"), QStringLiteral("Дата акта"));
    avalLabel = make<QLabel>(QStringLiteral("avalLabel"), QStringLiteral("Дата аваля"));
    DBEditNAKT = edit("NAKT");
    DBEditDAKT = edit("DAKT");
    DBEditDT2 = edit("DT2");
    articleButton = make<QPushButton>(QStringLiteral("articleButton"), QStringLiteral("Ст.бюджета"));
    cbbud = make<QCheckBox>(QStringLiteral("cbbud"));
    cbbud->setToolTip(QStringLiteral("Бюджет расходов - поступлений"));
    bankButton = make<QPushButton>(QStringLiteral("bankButton"), QStringLiteral("Банк"));

    auto* grid = new QGridLayout(page);
    int row = 0;
    grid->addWidget(actLabel, row, 0);
    grid->addWidget(DBEditNAKT, row, 1);
    grid->addWidget(actDateLabel, row, 2);
    grid->addWidget(formRow(page, {DBEditDAKT, dtp6}), row++, 3);
    grid->addWidget(avalLabel, row, 0);
    grid->addWidget(formRow(page, {DBEditDT2, dtp2}), row++, 1);
    grid->addWidget(formRow(page, {articleButton, cbbud}), row, 0);
    grid->addWidget(edit("BUD"), row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Местонахождение"), page), row, 0);
    grid->addWidget(edit("MSTKOM"), row++, 1, 1, 3);

    Panel11 = framedPanel(make<QFrame>(QStringLiteral("Panel11")));
    auto* issue = new QGridLayout(Panel11);
    issue->addWidget(new QLabel(QStringLiteral("Дата выдачи"), Panel11), 0, 0);
    issue->addWidget(formRow(Panel11, {edit("DPP"), dtp10}), 0, 1);
    issue->addWidget(bankButton, 1, 0);
    issue->addWidget(edit("R3"), 1, 1);
    grid->addWidget(Panel11, row++, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Прих док"), page), row, 0);
    grid->addWidget(formRow(page, {edit("NPO"), edit("DPO"), dtppo}), row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Расх док"), page), row, 0);
    grid->addWidget(formRow(page, {edit("NRO"), edit("DRO"), dtpro}), row++, 1, 1, 3);
    grid->setRowStretch(row, 1);
    return page;
}

void Twnd_vks::connectHandlers()
{
    // Both signals are connected: one follows changes in the current paper, the other covers a
    // reloaded list, so the card fits the paper in either case.
    connect(Qvv, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    connect(Qvv, &ui::DataSource::rowsReset, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    ui::DataEvents events;
    events.beforePost = [this] { QvvBeforePost(); };
    Qvv->setEvents(events);
    // quiet_ is set while FormShow and FormHide clear the group, so that clearing is not treated
    // as a choice and does not reach settleForChoice.
    connect(rg1, &ui::RadioGroup::changed, this, [this] {
        if (!quiet_)
            dispatch([this] {
                ui::settleForChoice(*Qvv, *rg1);
                rg1Click();
            });
    });
    // One table serves these buttons because every handler in it has the same signature; a further
    // button needs only one more line here.
    const std::pair<QPushButton*, void (Twnd_vks::*)()> buttons[] = {
        {Button11, &Twnd_vks::Button11Click},
        {Button12, &Twnd_vks::Button12Click},
        {Button13, &Twnd_vks::Button13Click},
        {Button14, &Twnd_vks::Button14Click},
        {Button17, &Twnd_vks::Button17Click},
        {Button20, &Twnd_vks::Button20Click},
        {Button21, &Twnd_vks::Button21Click},
        {Button22, &Twnd_vks::Button22Click},
        {Button23, &Twnd_vks::Button23Click},
        {Button24, &Twnd_vks::Button24Click},
        {Button25, &Twnd_vks::Button25Click},
        {printDocButton, &Twnd_vks::printDocButtonClick},
        {newButton, &Twnd_vks::newButtonClick},
        {copyButton, &Twnd_vks::copyButtonClick},
        {searchButton, &Twnd_vks::searchButtonClick},
        {issuerButton, &Twnd_vks::issuerButtonClick},
        {purposeButton, &Twnd_vks::purposeButtonClick},
        {bankButton, &Twnd_vks::bankButtonClick},
        {depositoryButton, &Twnd_vks::depositoryButtonClick},
        {departmentButton, &Twnd_vks::departmentButtonClick},
        {articleButton, &Twnd_vks::articleButtonClick},
        {interestButton, &Twnd_vks::interestButtonClick},
        {discountButton, &Twnd_vks::discountButtonClick},
        {saleButton, &Twnd_vks::saleButtonClick},
        {exitButton, &Twnd_vks::exitButtonClick},
    };
    for (const auto& [b, handler] : buttons)
        on(b, &QPushButton::clicked, handler);
    // The boxes show the paper's codes (an item's position); a choice runs its handler.
    const std::tuple<QComboBox*, const char*, void (Twnd_vks::*)()> boxes[] = {{cb1, "VID", &Twnd_vks::cb1Change},
                                                                               {cb2, "SPCOM", &Twnd_vks::cb2Change},
                                                                               {cb10, "VD", &Twnd_vks::cb10Change},
                                                                               {cb3, "MST", &Twnd_vks::cb3Change}};
    // The handler is copied into the lambda as h, because the lambda is called long after the
    // local table `boxes` is gone.
    for (const auto& [box, field, handler] : boxes)
        ui::bindChoice(box, *Qvv, QString::fromLatin1(field),
                       {ui::ItemValue::Position, -1, [this, h = handler] { (this->*h)(); }});
    // cb3 has two hooks: a choice runs cb3Change, and leaving the box runs cb3Exit through
    // eventFilter, whether or not the choice was changed.
    cb3->installEventFilter(this);
    const std::pair<QDateEdit*, const char*> pickers[] = {
        {dtp1, "DT1"}, {dtp2, "DT2"}, {dtp3, "DT3"},  {dtp4, "DT4"},  {dtp5, "DPR"},   {dtp6, "DAKT"},  {dtp10, "DPP"},
        {dkk1, "DK1"}, {dkk2, "DK2"}, {dtppo, "DPO"}, {dtpro, "DRO"}, {DTPDSD, "DSD"}, {DTPDED, "DED"},
    };
    // The lambda copies two pointers, the picker owned by the window and a string literal, so both
    // stay valid after this local table is gone.
    for (const auto& [picker, field] : pickers)
        connect(picker, &QDateEdit::dateChanged, this, [this, picker, field] {
            // FormShow moves the pickers to the work date with quiet_ set; without this test each
            // of those moves would go to pickDate as if the user had picked a date.
            if (!quiet_)
                dispatch([this, picker, field] { pickDate(picker, field); });
        });
}

// The card and the buttons stay hidden until a type is chosen, as there is no list yet for them to
// work on.
void Twnd_vks::FormCreate()
{
    Panel5->hide();
    Panel4->hide();
}

void Twnd_vks::FormShow()
{
    auto& st = ws.state;
    st.pick_caller = 1;
    // The wanted state is forced into the range from 0 to paperListArchive: -1 becomes 0, and
    // anything above the archive state becomes the archive. The methods below read listState_ and
    // not the shared value, so a later change of vks_list_state does not reach them until the next
    // showing.
    listState_ = std::clamp(st.vks_list_state, 0, securities::paperListArchive);
    // The double-click switch lasts for one showing at most.
    forcedEditable_ = false;
    closeList();
    {
        // Clearing rg1 and setting the pickers would otherwise run their handlers. The guard puts
        // quiet_ back at the end of the block, also when an exception leaves it.
        const QScopedValueRollback quiet(quiet_, true);
        rg1->setItemIndex(-1);
        const QDate work = text::parseDate(st.work_date);
        for (QDateEdit* picker : {dtp1, dtp2, dtp3, dtp4, dtp5, dtp6, dtp10, dkk1, dkk2, dtppo, dtpro, DTPDSD, DTPDED})
            picker->setDate(work);
    }
    Panel5->hide();
    Panel4->hide();
    // rg1Click shows these again, according to the list state, once a type is chosen.
    for (QPushButton* b : {Button17, Button21, Button22})
        b->hide();
    applyState();
}

// The buttons of the list state, then what the user's access level takes away.
void Twnd_vks::applyState()
{
    // In state 2, level 3 shows only "Отмена" of the buttons set here, and level 4 adds "В архив".
    // In state 3 none of them is visible.
    const int state = listState_;
    Button11->setVisible(state == 0);
    Button12->setVisible(state == 1);
    Button13->setVisible(state == 2 && ws.state.bills_access >= 4);
    Button14->setVisible(state < 3 && ws.state.bills_access >= 3);
    newButton->setVisible(state == 0);
    copyButton->setVisible(state == 0);
    Panel10->setEnabled(state == 0);
}

bool Twnd_vks::listReadOnly() const
{
    // The switch wins over both rules below. Without it the archive is read-only at every level,
    // and the other lists can be changed from level 2 up: in state 0, level 1 gives true and level
    // 2 gives false.
    if (forcedEditable_)
        return false;
    return listState_ == securities::paperListArchive || ws.state.bills_access < 2;
}

void Twnd_vks::FormHide()
{
    closeList();
    Panel5->hide();
    // The type is cleared quietly, so the next showing starts with none chosen, and picking the
    // same type again is a new choice that opens its list.
    const QScopedValueRollback quiet(quiet_, true);
    rg1->setItemIndex(-1);
}

void Twnd_vks::settlePaper()
{
    Qvv->settle();
}

void Twnd_vks::closeList()
{
    Qvv->close();
}

void Twnd_vks::rg1Click()
{
    // With no type chosen there is no list to open; the steps below rely on a valid index.
    if (rg1->itemIndex() < 0)
        return;
    Button20->show();
    Button21->setVisible(listState_ == 1);
    Button22->setVisible(listState_ == 1);
    Button17->setVisible(listState_ < securities::paperListArchive);
    applyType();
    // The captions and the list are ready before the panels are shown, so the card appears already
    // filled. The list then opens on its last paper.
    openList();
    Panel5->show();
    Panel4->show();
    Qvv->last();
}

// Labels and fields that belong to one type: other issuers' papers have
// contracts and no destruction act, only avalised bills have an aval date.
void Twnd_vks::applyType()
{
    // Type 0 gives "N приказа", the act fields and no aval date; type 1 adds the aval date; type 2
    // gives "N догов." and hides both groups.
    const int type = rg1->itemIndex();
    orderLabel->setText(type == 2 ? QStringLiteral("N догов.") : QStringLiteral("N приказа"));
    for (QWidget* w : std::initializer_list<QWidget*>{actLabel, actDateLabel, DBEditNAKT, DBEditDAKT, dtp6})
        w->setVisible(type != 2);
    for (QWidget* w : std::initializer_list<QWidget*>{avalLabel, DBEditDT2, dtp2})
        w->setVisible(type == 1);
}

void Twnd_vks::openList()
{
    // The pending edit is settled before the close, while the list it belongs to is still open.
    settlePaper();
    closeList();
    const int type = rg1->itemIndex();
    if (type < 0)
        return;
    const QString& db = ws.state.db_path;
    QString text;
    sql::Params params;
    // A working list is one table filtered by stat, so in state 1 the value 1 is bound to :state.
    // The archive is a separate table and takes no condition. A table name cannot be bound as a
    // parameter, so it is joined into the text.
    if (listState_ < securities::paperListArchive) {
        text = QStringLiteral("select * from ") + securities::paperTableName(type)
            + QStringLiteral(" where stat=:state");
        params.set(QStringLiteral("state"), listState_);
    } else {
        text = QStringLiteral("select * from ") + securities::paperArchiveName(type);
    }
    Qvv->open(std::make_unique<ui::QueryCursor>(sql::Query(db, text, params)));
    // Set after each opening, since the answer depends on the list state, the access level and
    // forcedEditable_; this is why Panel3DblClick reopens the list instead of only setting its
    // flag.
    Qvv->setReadOnly(listReadOnly());
}

bool Twnd_vks::hasPaper() const
{
    return securities::hasCurrentRecord(*Qvv);
}

QString Twnd_vks::text(const char* field) const
{
    return securities::currentText(*Qvv, QString::fromLatin1(field));
}

void Twnd_vks::DataSource1DataChange()
{
    // Decides which half of the sums page is seen. VID codes 1 and 3 show the discount fields;
    // other values, an empty code included, show the interest fields.
    const QString kind = text("VID");
    const bool discounted = kind == u"1" || kind == u"3";
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBEditDELTA, discountLabel, discountButton, DBEditSDP, discountReceivedLabel})
        w->setVisible(discounted);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEditPRST, rateLabel, interestButton, DBEditSPROC, DBEditSPROP,
                                                      interestReceivedLabel, interestLabel})
        w->setVisible(!discounted);
}

void Twnd_vks::QvvBeforePost()
{
    // FIO2 is overwritten at each post, so it names the user who made the last change; FIO1 is not
    // touched here.
    Qvv->setValue(QStringLiteral("FIO2"), ws.state.user_fio);
}

bool Twnd_vks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel3 && event->type() == QEvent::MouseButtonDblClick)
        dispatch([this] { Panel3DblClick(); });
    else if (watched == cb3 && event->type() == QEvent::FocusOut)
        dispatch([this] { cb3Exit(); });
    // The event goes on to the base class in each case, so cb3 still gets its own focus handling
    // after cb3Exit has been dispatched.
    return Window::eventFilter(watched, event);
}

void Twnd_vks::Panel3DblClick()
{
    // The hidden switch reopens the list editable only for users allowed to
    // archive papers.
    if (ws.state.bills_access < 4 || rg1->itemIndex() < 0)
        return;
    // Set before openList, which asks listReadOnly. The flag stays on until the next FormShow, so
    // lists of other types chosen meanwhile are editable too.
    forcedEditable_ = true;
    openList();
    Qvv->last();
}

void Twnd_vks::exitButtonClick()
{
    // The window is hidden, not destroyed; the next FormShow resets the state, the type and the
    // pickers.
    hide();
}
