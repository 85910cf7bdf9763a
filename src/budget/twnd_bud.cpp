// The budget window: its widgets, their layout and their connections.
#include "budget/twnd_bud.h"

#include "budget/article_tree.h"
#include "budget/branch_openers.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Builds one named strip of the window. The FlowLayout takes the frame as its parent and so
// becomes the frame's layout(), which button() and the direct addWidget calls in buildLayout
// depend on: a frame without a layout would give them a null pointer.
QFrame* flowPanel(Twnd_bud& w, const char* name)
{
    auto* frame = w.make<QFrame>(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* flow = new ui::FlowLayout(frame);
    flow->setContentsMargins(2, 2, 2, 2);
    return frame;
}

} // namespace

// The row being edited in the grid, or in the central view's information edits, is left as a click elsewhere leaves
// it: what was typed is stored, a new row nobody typed into dropped; a refusal stops the button.
void Twnd_bud::settleRows()
{
    // shown_ is null while the window is hidden and may be Qvm1 itself, so both pointers are
    // tested and a view that is not open is skipped. The outcome of settle() is not read here, so
    // a refusal can hold back the button's work only by throwing out of this loop.
    for (ui::DataSource* view : {shown_, Qvm1})
        if (view && view->active())
            view->settle();
}

// Sets the window up in a fixed order: data sources, then widgets, then connections. The pointers
// in the header have no initial value, so nothing may use a view or a control before the step that
// creates it.
Twnd_bud::Twnd_bud(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_bud"), QStringLiteral("Бюджет"))
{
    // The list holds the addresses of the members, so the assignment through slot fills the member
    // itself. The first std::pair fixes the element type and the braces after it convert to that.
    // A view added to the header needs an entry here and in the destructor's list, or its pointer
    // stays unset.
    for (auto [slot, name] : {std::pair{&Qve1, "Qve1"}, {&Qv11, "Qv11"}, {&Qvm1, "Qvm1"}, {&Qve2, "Qve2"},
                              {&qv10, "qv10"}, {&Qvmo1, "Qvmo1"}, {&qve3, "qve3"}}) {
        *slot = new ui::DataSource(this);
        (*slot)->setObjectName(QString::fromLatin1(name));
        storeEditsOnLeaving(**slot);
        // The mask is set on all seven sources, so an article code reads the same whichever view
        // the grid is switched to.
        ui::setFieldFormat(**slot, QStringLiteral("TPB"), {{}, {}, QString::fromLatin1(budget::kArticleCodeMask)});
    }
    // Has to come before connectHandlers, which dereferences the buttons, boxes and groups created
    // here.
    buildLayout();
    connectHandlers();
}

// Only closes the views; they are children of the window, and QObject deletes them later, after
// the members of this class are gone. Closing them here means that whatever a close sets off still
// finds those members alive.
Twnd_bud::~Twnd_bud()
{
    for (ui::DataSource* v : {Qve1, Qv11, Qvm1, Qve2, qv10, Qvmo1, qve3})
        v->close();
}

// Makes a named button and appends it to the layout `into` already has, so the panel must come
// from flowPanel or have been given a layout first. Buttons stand in the panel in the order of the
// calls.
QPushButton* Twnd_bud::button(const char* name, const QString& caption, QWidget* into)
{
    auto* b = make<QPushButton>(QString::fromLatin1(name), caption);
    b->setParent(into);
    into->layout()->addWidget(b);
    return b;
}

// Stacks the panels from top to bottom, and inside a panel the order of creation is the order on
// screen. The window's mode is not consulted: every control is created whatever bud_mode says, so
// a handler may touch a control its mode does not use.
void Twnd_bud::buildLayout()
{
    setWindowState(Qt::WindowMaximized);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);

    // Title line with the service buttons a click or a double click on it reveals.
    auto* titleFrame = flowPanel(*this, "titlePanel");
    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    Panel1->setParent(titleFrame);
    titleFrame->layout()->addWidget(Panel1);
    // A copy of the label's font, changed and set back. The same copy makes the heading of the
    // posting panel bold further down.
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    // A QLabel has no signal for a plain click, so clicks on the title are caught in eventFilter.
    Panel1->installEventFilter(this);
    Button35 = button("Button35", QStringLiteral("Button35"), titleFrame);
    Edit13 = make<QLineEdit>(QStringLiteral("Edit13"), QStringLiteral("1"));
    Edit13->setParent(titleFrame);
    Edit13->setMaximumWidth(40);
    titleFrame->layout()->addWidget(Edit13);
    Button47 = button("Button47", QStringLiteral("Rash"), titleFrame);
    Button48 = button("Button48", QStringLiteral("Doh"), titleFrame);
    Button49 = button("Button49", QStringLiteral("prior"), titleFrame);
    root->addWidget(titleFrame);

    // Navigator, search and the article buttons.
    Panel2 = flowPanel(*this, "Panel2");
    dbn1 = make<ui::Navigator>(QStringLiteral("dbn1"));
    dbn1->setParent(Panel2);
    Panel2->layout()->addWidget(dbn1);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setParent(Panel2);
    // The limit holds for text set by code as well as for typing, and for both uses of the box: a
    // name to search for is cut at 17 characters just as a code is.
    Edit1->setMaxLength(17);
    // Measured in the box's own font as 19 zeros, two more than the 17 characters allowed, so a
    // full code of digits fits with room left for the margins.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QString(19, u'0')));
    Edit1->setAccessibleName(QStringLiteral("Поиск"));
    Panel2->layout()->addWidget(Edit1);
    Button14 = button("Button14", QStringLiteral("Поиск"), Panel2);
    enterButton = button("enterButton", QStringLiteral("Ввод"), Panel2);
    Button43 = button("Button43", QStringLiteral("Создать статью"), Panel2);
    Button46 = button("Button46", QStringLiteral("Добавить статью"), Panel2);
    Button16 = button("Button16", QStringLiteral("Орг"), Panel2);
    Button15 = button("Button15", QStringLiteral("Деп"), Panel2);
    Button1 = button("Button1", QStringLiteral("Выход"), Panel2);
    root->addWidget(Panel2);

    // Quarter tables and loads.
    Panel3 = flowPanel(*this, "Panel3");
    // The frame has no click signal either; eventFilter picks up the double click on it.
    Panel3->installEventFilter(this);
    // Button6 and Button25 carry the same caption but run different handlers, so tell them apart
    // by member, not by text.
    Button6 = button("Button6", QStringLiteral("Новый"), Panel3);
    Button25 = button("Button25", QStringLiteral("Новый"), Panel3);
    quarterEdit = make<QLineEdit>(QStringLiteral("quarterEdit"));
    quarterEdit->setParent(Panel3);
    quarterEdit->setMaximumWidth(60);
    quarterEdit->setAccessibleName(QStringLiteral("Квартал"));
    Panel3->layout()->addWidget(quarterEdit);
    Button5 = button("Button5", QStringLiteral("Открыть"), Panel3);
    Button2 = button("Button2", QStringLiteral("Дофин"), Panel3);
    Button26 = button("Button26", QStringLiteral("Загрузка"), Panel3);
    pb1 = make<QProgressBar>(QStringLiteral("pb1"));
    pb1->setParent(Panel3);
    // An explicit hide() outlasts the showing of the panel: the bar stays out of sight until it is
    // shown by its own call.
    pb1->hide();
    Panel3->layout()->addWidget(pb1);
    Button11 = button("Button11", QStringLiteral("Стр.б."), Panel3);
    Button33 = button("Button33", QStringLiteral("EXCEL-ЖУВ"), Panel3);
    root->addWidget(Panel3);

    // Calculation, filters and reports.
    Panel6 = flowPanel(*this, "Panel6");
    Button3 = button("Button3", QStringLiteral("Расчет "), Panel6);
    Button22 = button("Button22", QStringLiteral("Бюджет"), Panel6);
    Button19 = button("Button19", QStringLiteral("Разница "), Panel6);
    Button20 = button("Button20", QStringLiteral("Погрешность"), Panel6);
    Button42 = button("Button42", QStringLiteral("0 доф"), Panel6);
    Button17 = button("Button17", QStringLiteral("В EXCEL"), Panel6);
    Button45 = button("Button45", QStringLiteral("Заявки"), Panel6);
    Button21 = button("Button21", QStringLiteral("Статья"), Panel6);
    Button27 = button("Button27", QStringLiteral("Фильтр"), Panel6);
    departmentLabel = make<QLabel>(QStringLiteral("departmentLabel"), QStringLiteral("КОД ПОДРАЗДЕЛЕНИЯ (пробел -все)"));
    departmentLabel->setParent(Panel6);
    Panel6->layout()->addWidget(departmentLabel);
    Edit7 = make<QLineEdit>(QStringLiteral("Edit7"));
    Edit7->setParent(Panel6);
    Edit7->setMaximumWidth(60);
    departmentLabel->setBuddy(Edit7);
    Panel6->layout()->addWidget(Edit7);
    noZerosBox = make<QCheckBox>(QStringLiteral("noZerosBox"), QStringLiteral("Без 0.0"));
    noZerosBox->setParent(Panel6);
    Panel6->layout()->addWidget(noZerosBox);
    CheckBox1 = make<QCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Редактируемые"));
    CheckBox1->setParent(Panel6);
    Panel6->layout()->addWidget(CheckBox1);
    // The order of the items matters to the calculation: "с даты_" stands sixth and is period type
    // 6 of arbd(). Insert or move an item only together with the code that reads the group.
    rb1 = make<ui::RadioGroup>(QStringLiteral("rb1"), QStringLiteral("Расчет и Отчет По данным архива за месяц"),
                               QStringList{"1", "2", "3", "1+2", "1+2+3", "с даты_ "});
    rb1->setParent(Panel6);
    Panel6->layout()->addWidget(rb1);
    Panel10 = make<QFrame>(QStringLiteral("Panel10"));
    Panel10->setParent(Panel6);
    auto* quarters = new QHBoxLayout(Panel10);
    quarters->setContentsMargins(0, 0, 0, 0);
    int box = 0;
    // The captions fill quarterChecks by position: "1 КВ" goes to slot 0 as quarterCheck1,
    // "Задолженность" to slot 4 as quarterCheck5. The array has exactly five slots, so a sixth
    // caption would write past its end.
    for (const char* q : {"1 КВ", "2 КВ", "3 КВ", "4 КВ", "Задолженность"}) {
        // The captions are Cyrillic, hence fromUtf8; the fromLatin1 used for object names would
        // garble them.
        auto* check = new QCheckBox(QString::fromUtf8(q), Panel10);
        check->setObjectName(QStringLiteral("quarterCheck%1").arg(box + 1));
        quarterChecks[size_t(box++)] = check;
        quarters->addWidget(check);
    }
    Panel6->layout()->addWidget(Panel10);
    dts1 = make<QDateEdit>(QStringLiteral("dts1"));
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    for (QDateEdit* d : {dts1, dtp1}) {
        d->setParent(Panel6);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        Panel6->layout()->addWidget(d);
    }
    Button36 = button("Button36", QStringLiteral("Сводный отчет"), Panel6);
    Button44 = button("Button44", QStringLiteral("Свернутый отчет"), Panel6);
    Button41 = button("Button41", QStringLiteral("Ф.Бюд."), Panel6);
    Button40 = button("Button40", QStringLiteral("Остатки"), Panel6);
    Button37 = button("Button37", QStringLiteral("ВАЙН-бюд."), Panel6);
    Button38 = button("Button38", QStringLiteral("ВАЙН-вд."), Panel6);
    Button29 = button("Button29", QStringLiteral("План"), Panel6);
    Button30 = button("Button30", QStringLiteral("Фин.ст."), Panel6);
    Button10 = button("Button10", QStringLiteral("ФинДеп"), Panel6);
    planFromExcelButton = button("planFromExcelButton", QStringLiteral("План из EXCEL"), Panel6);
    reportsLabel = make<QLabel>(QStringLiteral("reportsLabel"), QStringLiteral("Отчеты :"));
    reportsLabel->setParent(Panel6);
    Panel6->layout()->addWidget(reportsLabel);
    Button4 = button("Button4", QStringLiteral("1"), Panel6);
    Button7 = button("Button7", QStringLiteral("2"), Panel6);
    Button8 = button("Button8", QStringLiteral("3"), Panel6);
    Button9 = button("Button9", QStringLiteral("4"), Panel6);
    root->addWidget(Panel6);

    // Service panel.
    Panel8 = flowPanel(*this, "Panel8");
    Button24 = button("Button24", QStringLiteral("стар-новый ДОРН"), Panel8);
    Button28 = button("Button28", QStringLiteral("Доходн.бюджет ДОРН"), Panel8);
    Button13 = button("Button13", QStringLiteral("Button13"), Panel8);
    Button23 = button("Button23", QStringLiteral("план"), Panel8);
    root->addWidget(Panel8);

    // Posting choice of a statement line.
    Panel7 = flowPanel(*this, "Panel7");
    auto* postingTitle = new QLabel(QStringLiteral("Квитовка платежа"), Panel7);
    postingTitle->setFont(bold);
    Panel7->layout()->addWidget(postingTitle);
    // Adds a caption and a named edit to Panel7 and returns the edit for the caller to keep. The
    // label is not stored anywhere, as Panel7 owns it; the buddy link ties it to its box, for
    // accessibility tools among others.
    const auto labelled = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, Panel7);
        auto* edit = make<QLineEdit>(QString::fromLatin1(name));
        edit->setParent(Panel7);
        edit->setMaximumWidth(140);
        label->setBuddy(edit);
        Panel7->layout()->addWidget(label);
        Panel7->layout()->addWidget(edit);
        return edit;
    };
    Edit2 = labelled("Edit2", QStringLiteral("Сумма"));
    // The user cannot type over the amount, though code can still set it; currency and rate stay
    // editable.
    Edit2->setReadOnly(true);
    Edit3 = labelled("Edit3", QStringLiteral("Валюта"));
    Edit4 = labelled("Edit4", QStringLiteral("Курс"));
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QString(), QStringList{"дофин", "текущ", "задол"});
    rg0 = make<ui::RadioGroup>(QStringLiteral("rg0"), QString(), QStringList{"деньги", "вексель"});
    for (ui::RadioGroup* g : {rg2, rg0}) {
        g->setParent(Panel7);
        Panel7->layout()->addWidget(g);
    }
    Button12 = button("Button12", QStringLiteral("Выбор статьи"), Panel7);
    root->addWidget(Panel7);

    // The grid beside the level group, and the central tabs below.
    auto* middle = new QHBoxLayout;
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    middle->addWidget(DBGrid1, 1);
    auto* levels = new QVBoxLayout;
    // The items come from budget::levelItems(), and the cb9 handler compares this group's index
    // with budget::kEditableItem, so the list and that constant must be changed together.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Уровень бюджета"), budget::levelItems());
    cb9 = make<QCheckBox>(QStringLiteral("cb9"), QStringLiteral("'9'"));
    levels->addWidget(rg1);
    levels->addWidget(cb9);
    levels->addStretch();
    middle->addLayout(levels);
    // The grid row is the only part of the root layout with a stretch factor, so it takes the
    // spare height when the window is maximized.
    root->addLayout(middle, 1);

    Panel9 = make<QTabWidget>(QStringLiteral("Panel9"));
    // Created without a parent; addTab hands it to Panel9 below, which then owns the page and
    // everything on it.
    auto* info = new QWidget;
    auto* infoGrid = new QFormLayout(info);
    // Creates one form row and writes the new edits through the pointers passed in. With a null
    // `name` the row has a single box, as for "Статья"; otherwise a read-only box for the name
    // follows the code, as infoZfoName follows infoZfo.
    const auto infoLine = [&](const QString& caption, QLineEdit** code, QLineEdit** name) {
        auto* line = new QHBoxLayout;
        *code = new QLineEdit(info);
        line->addWidget(*code);
        if (name) {
            *name = new QLineEdit(info);
            (*name)->setReadOnly(true);
            line->addWidget(*name, 1);
        }
        infoGrid->addRow(caption, line);
    };
    infoLine(QStringLiteral("Статья"), &infoTpb, nullptr);
    infoLine(QStringLiteral("Наименование"), &infoNmb, nullptr);
    infoLine(QStringLiteral("ЦФО"), &infoZfo, &infoZfoName);
    infoLine(QStringLiteral("Проект"), &infoProekt, &infoProektName);
    infoLine(QStringLiteral("Вид деятельности"), &infoViddt, &infoViddtName);
    infoLine(QStringLiteral("Организация"), &infoDep, &infoDepName);
    Button18 = make<QPushButton>(QStringLiteral("Button18"), QStringLiteral("SAVE"));
    Button18->setParent(info);
    infoGrid->addRow(Button18);
    Panel9->addTab(info, QStringLiteral("Информация по статье"));
    auto* filter = new QWidget;
    auto* filterGrid = new QFormLayout(filter);
    // The counterpart of infoLine for the filter page, except that its controls are made under
    // object names. A null `box` leaves out the combo box, and boxName is then not read, so it may
    // be null too.
    const auto filterLine = [&](const char* editName, const char* boxName, const QString& caption,
                                QLineEdit** edit, QComboBox** box) {
        auto* line = new QHBoxLayout;
        *edit = make<QLineEdit>(QString::fromLatin1(editName));
        (*edit)->setParent(filter);
        (*edit)->setMaximumWidth(140);
        line->addWidget(*edit);
        if (box) {
            *box = make<QComboBox>(QString::fromLatin1(boxName));
            (*box)->setParent(filter);
            line->addWidget(*box, 1);
        }
        filterGrid->addRow(caption, line);
    };
    // The article filter has no list to choose from, which is why the loop in connectHandlers that
    // wires the combo boxes starts at ed9.
    filterLine("Edit8", nullptr, QStringLiteral("Статья"), &Edit8, nullptr);
    filterLine("Edit9", "ed9", QStringLiteral("Проект"), &Edit9, &ed9);
    filterLine("Edit10", "ed10", QStringLiteral("ЦФО"), &Edit10, &ed10);
    filterLine("Edit11", "ed11", QStringLiteral("Вид деятельности"), &Edit11, &ed11);
    filterLine("Edit12", "ed12", QStringLiteral("Организация"), &Edit12, &ed12);
    auto* filterButtons = new QHBoxLayout;
    Button31 = make<QPushButton>(QStringLiteral("Button31"), QStringLiteral("Фильтр"));
    Button32 = make<QPushButton>(QStringLiteral("Button32"), QStringLiteral("Снять фильтр"));
    for (QPushButton* b : {Button31, Button32}) {
        b->setParent(filter);
        filterButtons->addWidget(b);
    }
    filterButtons->addStretch();
    filterGrid->addRow(filterButtons);
    Panel9->addTab(filter, QStringLiteral("Фильтр по статьям"));
    // Caps the tabs so that they cannot take height from the grid above.
    Panel9->setMaximumHeight(230);
    root->addWidget(Panel9);
}

// Wires the controls in two ways. Those connected directly run their handler with the row being
// edited as it stands; those passed through overRows have settleRows run first. Choose the way for
// a new button by whether its work may meet a half-typed row.
void Twnd_bud::connectHandlers()
{
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_bud::DBGrid1DblClick);
    on(Button12, &QPushButton::clicked, &Twnd_bud::Button12Click);
    on(Button1, &QPushButton::clicked, &Twnd_bud::Button1Click);
    // textEdited fires for typing only, not for setText, so code can fill the box without running
    // Edit1Change.
    on(Edit1, &QLineEdit::textEdited, &Twnd_bud::Edit1Change);
    on(Button14, &QPushButton::clicked, &Twnd_bud::Button14Click);
    // The view is settled for the choice before rg1Click acts on the new level. While the window
    // is hidden there is no view to settle, and rg1Click runs at once.
    on(rg1, &ui::RadioGroup::changed, [this] {
        if (shown_)
            ui::settleForChoice(*shown_, *rg1);
        rg1Click();
    });
    // The tick counts only at the editable level; at another level it changes nothing on view.
    // toggled also fires when code changes the tick, not just on a user's click.
    on(cb9, &QCheckBox::toggled, [this] {
        if (rg1->itemIndex() == budget::kEditableItem)
            rg1Click();
    });
    on(rb1, &ui::RadioGroup::changed, &Twnd_bud::rb1Click);
    // activated is emitted only when the user picks an item, so filling a box or setting its index
    // from code does not run edChange. The box is captured by value because the loop variable
    // changes with each pass.
    for (QComboBox* box : {ed9, ed10, ed11, ed12})
        on(box, &QComboBox::activated, [this, box] { edChange(box); });
    // "Статья" and "Заявки" work on the article of the current row: they leave their view's row themselves (a
    // new row nobody typed into is no article: they then work on none).
    on(Button21, &QPushButton::clicked, &Twnd_bud::Button21Click);
    on(Button45, &QPushButton::clicked, &Twnd_bud::Button45Click);
    // "Орг" and "Деп" pick a value for the row being edited, a new one included: that row is left as it stands.
    on(Button16, &QPushButton::clicked, &Twnd_bud::Button16Click);
    on(Button15, &QPushButton::clicked, &Twnd_bud::Button15Click);
    on(Button18, &QPushButton::clicked, &Twnd_bud::Button18Click);
    // clicked, unlike toggled, is not emitted by setChecked, so code can set the tick without
    // running the handler.
    on(CheckBox1, &QCheckBox::clicked, &Twnd_bud::CheckBox1Click);

    // Every other button works on the rows of the table on view or on its current row: the row being edited is left
    // first (see settleRows), so the button works on the rows as the user sees them, a row just typed included.
    const auto overRows = [this](QPushButton* button, std::function<void()> work) {
        // Both steps share one handler, so an exception from settleRows means work() is not
        // reached. The function is moved into the lambda and lives as long as the connection.
        on(button, &QPushButton::clicked, [this, work = std::move(work)] {
            settleRows();
            work();
        });
    };
    // The table copies the button pointers as they are now, so the buttons must already exist. It
    // is local to this method, which is fine because each connection keeps its own copy of the
    // handler.
    const std::pair<QPushButton*, void (Twnd_bud::*)()> handlers[] = {
        {Button4, &Twnd_bud::Button4Click},   {Button7, &Twnd_bud::Button7Click},
        {Button8, &Twnd_bud::Button8Click},   {Button9, &Twnd_bud::Button9Click},
        {Button17, &Twnd_bud::Button17Click}, {Button33, &Twnd_bud::Button33Click},
        {Button31, &Twnd_bud::Button31Click}, {Button32, &Twnd_bud::Button32Click},
        {Button23, &Twnd_bud::Button23Click}, {Button3, &Twnd_bud::Button3Click},
        {Button43, &Twnd_bud::Button43Click}, {Button46, &Twnd_bud::Button46Click},
        {Button11, &Twnd_bud::Button11Click}, {Button22, &Twnd_bud::Button22Click},
        {Button6, &Twnd_bud::Button6Click},   {Button25, &Twnd_bud::Button25Click},
        {Button5, &Twnd_bud::Button5Click},   {Button2, &Twnd_bud::Button2Click},
        {Button26, &Twnd_bud::Button26Click}, {Button42, &Twnd_bud::Button42Click},
        {Button44, &Twnd_bud::Button44Click}, {Button41, &Twnd_bud::Button41Click},
        {Button28, &Twnd_bud::Button28Click}, {Button27, &Twnd_bud::Button27Click},
        {Button19, &Twnd_bud::Button19Click}, {Button20, &Twnd_bud::Button20Click},
        {Button10, &Twnd_bud::Button10Click}, {Button29, &Twnd_bud::Button29Click},
        {Button30, &Twnd_bud::Button30Click}, {Button35, &Twnd_bud::Button35Click},
        {Button24, &Twnd_bud::Button24Click}, {Button47, &Twnd_bud::Button47Click},
        {Button48, &Twnd_bud::Button48Click}, {Button49, &Twnd_bud::Button49Click},
    };
    // The init-capture copies the member pointer out of the structured binding, so the lambda does
    // not refer to the local table after this method returns.
    for (const auto& [button, handler] : handlers)
        overRows(button, [this, handler = handler] { (this->*handler)(); });
    // "ВАЙН-бюд.", "ВАЙН-вд." and "Остатки" open the branch report windows (twnd_bud_reports.cpp); "Сводный отчет".
    overRows(Button37, [this] { budget::openBranchReport(ws, false); });
    // Opens through the same function as Button37; the flag alone tells the two reports apart.
    overRows(Button38, [this] { budget::openBranchReport(ws, true); });
    overRows(Button40, [this] { budget::openIndicatorBalances(ws); });
    overRows(Button36, [this] { budget::openBudgetSummary(*this, ws); });
    connectRowEvents();
}

// Turns raw mouse events on Panel1 and Panel3 into handler calls. Qt delivers a double click as
// release, double click, release, so on the title Panel1Click runs both before and after
// Panel1DblClick. Only the event type is tested, so any mouse button counts.
bool Twnd_bud::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (watched == Panel1 && (click || doubleClick)) {
        // doubleClick is captured by reference, which relies on dispatch() running the work before
        // it returns.
        dispatch([&] { doubleClick ? Panel1DblClick() : Panel1Click(); });
        // A double click ends here, while a release is passed on to the label as usual.
        return doubleClick;
    }
    // A single click on Panel3 has no meaning here and falls through to the base class.
    if (watched == Panel3 && doubleClick) {
        dispatch([this] { Panel3DblClick(); });
        return true;
    }
    // Everything not handled above must still reach the base class, or filtering done there would
    // stop working.
    return ui::Window::eventFilter(watched, event);
}
