// The execution report window: its controls, the presets of every showing and
// the small handlers. The run itself is in tw_bqel_run.cpp.
#include "budget_reports/tw_bqel.h"

#include "budget/twnd_bud.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "tables/classifier_rows.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the report window once and refills its lists from the database folder on every showing.
// Choices are passed on through ws.state: cbdepChange stores the department there and
// keepIndicators the three indicator codes, while edit1Change makes rg1 follow the chosen unit. Tk
// holds the recode table from FormShow until FormHide. DataSource1 holds the work table of the
// last run, stays open when the window hides and is closed in the destructor at the latest.
QComboBox* editableList(QComboBox* box)
{
    box->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text to the list; the text itself is
    // still returned by currentText().
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

Tw_bqel::Tw_bqel(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_bqel"), QStringLiteral("Отчетность")), showWorkbook([this](const QString& path) {
          dialogs().showFile(path, QStringLiteral("Отчет сформирован в файле ") + path);
      })
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Отчетность по бюджету  ДДС"));
    pb1 = make<QProgressBar>(QStringLiteral("pb1"));
    cb10 = make<QComboBox>(QStringLiteral("cb10"));
    cb10->addItems({QStringLiteral("расходов"), QStringLiteral("доходов")});
    // Its list is the folder's budget years, filled on every showing.
    edit2 = editableList(make<QComboBox>(QStringLiteral("edit2")));
    edit3 = make<QComboBox>(QStringLiteral("edit3"));
    edit3->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1+2"),
                     QStringLiteral("1+2+3"), QStringLiteral("год")});
    dt1 = make<QDateEdit>(QStringLiteral("dt1"));
    dt2 = make<QDateEdit>(QStringLiteral("dt2"));
    for (QDateEdit* d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // The captions carry a Latin "c", as users know them.
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Без статей c нулевым значением"));
    cb1->setChecked(true);
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("Применить таблицу перекодировки"));
    cb3->setEnabled(false);
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("Отразить структуру бюджета"));
    cb4->setChecked(true);
    Label11 = make<QLabel>(QStringLiteral("Label11"), QStringLiteral("ВД (c 2015 г.)"));
    edit1 = make<QComboBox>(QStringLiteral("edit1"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид отчета"),
                               QStringList{QStringLiteral("весь бюджет на 1 лист"),
                                           QStringLiteral("бюджеты б.е. на отд.листах"),
                                           QStringLiteral("бюджет определенной б.е.")});
    // The user cannot click this group: its index follows edit1, 0 with no unit chosen and 2 with
    // one.
    rg1->setEnabled(false);
    Label7 = make<QLabel>(QStringLiteral("Label7"), QStringLiteral("Департамент- ТЕСТОВЫЙ РЕЖИМ"));
    cbdep = make<QComboBox>(QStringLiteral("cbdep"));
    Panel6 = make<QWidget>(QStringLiteral("Panel6"));
    cb1000 = editableList(make<QComboBox>(QStringLiteral("cb1000")));
    cb1001 = editableList(make<QComboBox>(QStringLiteral("cb1001")));
    cb1002 = editableList(make<QComboBox>(QStringLiteral("cb1002")));
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Tk = new ui::DataSource(this);
    Tk->setObjectName(QStringLiteral("Tk"));
    storeEditsOnLeaving(*Tk);
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(Tk);
    DBGrid2->setColumns(ui::fieldColumns({{"T", "Уровень"},
                                          {"NBAL", "Нов.значение"},
                                          {"OBAL", "Прежн.значение"},
                                          {"NMB", "Новое название"},
                                          {"COM", "Комментарий"},
                                          {"R1", "Резерв"}}));
    DBNavigator2 = make<ui::Navigator>(QStringLiteral("DBNavigator2"));
    DBNavigator2->setDataSource(Tk);
    DBNavigator2->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Cancel, ui::Navigator::Refresh});
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // Source and grid are both read-only, because the work table is the result of a run and the
    // next run writes it again.
    DataSource1->setReadOnly(true);
    // Only the navigator is attached to the source here. The grid gets it in openWorkTable after a
    // run, or on a double click.
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons(
        {ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last, ui::Navigator::Refresh});
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Сформировать"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отмена"));

    // The three filters sit in a panel of their own so that FormShow can show or hide them,
    // captions included, with one call.
    auto* indicators = new QFormLayout(Panel6);
    indicators->addRow(QStringLiteral("цфо"), cb1000);
    indicators->addRow(QStringLiteral("проект"), cb1001);
    indicators->addRow(QStringLiteral("вид дт"), cb1002);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("бюджет"), cb10);
    form->addRow(QStringLiteral("структура на основе"), edit2);
    form->addRow(QStringLiteral("план.период, кварт."), edit3);
    auto* facts = new QHBoxLayout;
    facts->addWidget(dt1);
    facts->addWidget(dt2);
    form->addRow(QStringLiteral("факт"), facts);
    form->addRow(Label11, edit1);
    form->addRow(Label7, cbdep);
    auto* boxes = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cb1, cb3, cb4, rg1, Panel6})
        boxes->addWidget(w);
    boxes->addStretch();
    auto* params = new QHBoxLayout;
    params->addLayout(form, 1);
    params->addLayout(boxes);

    auto* pages = new QTabWidget(this);
    auto* recode = new QWidget;
    auto* recodeLayout = new QVBoxLayout(recode);
    recodeLayout->addWidget(Memo1, 1);
    recodeLayout->addWidget(DBNavigator2);
    recodeLayout->addWidget(DBGrid2, 2);
    pages->addTab(recode, QStringLiteral("Таблица перекодировки групп статей"));
    auto* work = new QWidget;
    auto* workLayout = new QVBoxLayout(work);
    workLayout->addWidget(DBNavigator1);
    workLayout->addWidget(DBGrid1, 1);
    pages->addTab(work, QStringLiteral("Врем. рассчитанная табл.бюджета"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb1, 1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addLayout(params);
    main->addWidget(pages, 1);
    main->addLayout(buttons);
    resize(900, 640);

    // The connections come last, when the controls used by the handlers exist: edit1Change writes
    // to rg1, and keepIndicators reads cb10, edit2, edit3 and cb1 through params().
    on(Button2, &QPushButton::clicked, &Tw_bqel::Button2Click);
    on(Button1, &QPushButton::clicked, &Tw_bqel::Button1Click);
    on(cbdep, &QComboBox::currentTextChanged, &Tw_bqel::cbdepChange);
    on(edit1, &QComboBox::currentTextChanged, &Tw_bqel::edit1Change);
    for (QComboBox* box : {cb1000, cb1001, cb1002})
        on(box, &QComboBox::currentTextChanged, &Tw_bqel::keepIndicators);
    // Labels and combo boxes have no double click signal, so these widgets are watched through
    // eventFilter. A widget added here also needs its pair in the handler table there.
    for (QWidget* w : std::initializer_list<QWidget*>{cbdep, Label7, edit1, Label11, DBGrid1})
        w->installEventFilter(this);
}

Tw_bqel::~Tw_bqel()
{
    DataSource1->close();
    Tk->close();
}

// Handles double clicks of the watched widgets and leaves other events to the base class.
// Returning true stops the event, so the widget does not process the same double click itself.
bool Tw_bqel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return Window::eventFilter(watched, event);
    const std::pair<QObject*, void (Tw_bqel::*)()> handlers[] = {{cbdep, &Tw_bqel::cbdepDblClick},
                                                                 {Label7, &Tw_bqel::Label7DblClick},
                                                                 {edit1, &Tw_bqel::edit1DblClick},
                                                                 {Label11, &Tw_bqel::Label11DblClick},
                                                                 {DBGrid1, &Tw_bqel::DBGrid1DblClick}};
    for (const auto& [object, handler] : handlers)
        if (object == watched) {
            // The init-capture copies the member pointer into the lambda, which then does not
            // depend on the local table.
            dispatch([this, handler = handler] { (this->*handler)(); });
            return true;
        }
    return Window::eventFilter(watched, event);
}

// Each showing starts from fresh lists. The fill order matters, since clearing and filling the
// boxes fires their change signals; the final keepIndicators stores what the finished controls
// hold.
void Tw_bqel::FormShow()
{
    // In either of these modes the window offers the indicator filters instead of the business
    // unit choice. writeReport makes the same test for the sheet.
    const bool central = ws.state.dorn_mode || ws.state.luma_mode;
    Panel6->setVisible(central);
    for (QWidget* w : std::initializer_list<QWidget*>{edit1, Label11, rg1})
        w->setVisible(!central);
    for (QComboBox* box : {cb1000, cb1001, cb1002})
        box->clear();
    ws.wnd_main->sbudp(10);
    // An empty combo box selects its first item when it is filled. Going back to -1 also clears
    // the edit text, so no indicator filters the report until the user picks one.
    for (QComboBox* box : {cb1000, cb1001, cb1002})
        box->setCurrentIndex(-1);
    cb10->setCurrentIndex(ws.state.bud_receipts ? 1 : 0);
    // The opener has put the period in already.
    const QString period = edit2->currentText();
    edit2->clear();
    edit2->addItems(budget_reports::budgetPeriods(ws.state.db_path, text::today().year()));
    // A period missing from the list is kept as typed text, which the editable box allows; without
    // this the first listed period would stay selected.
    if (const int listed = edit2->findText(period); listed >= 0)
        edit2->setCurrentIndex(listed);
    else
        edit2->setEditText(period);
    // If the budget window exists, its period choice and dates are taken over; otherwise these
    // three controls keep their values.
    if (Twnd_bud* bud = ws.wnd_bud) {
        edit3->setCurrentIndex(bud->rb1->itemIndex());
        dt1->setDate(bud->dts1->date());
        dt2->setDate(bud->dtp1->date());
    }
    Tk->close();
    if (!dbf::Table::exists(ws.state.db_path,
                            QStringLiteral("zplk"))) // folders made before the recode table
        tables::createTable(ws.state.db_path, QStringLiteral("zplk"), tables::articleRecode);
    Tk->open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("zplk"))));
    edit1->clear();
    // The code stands before the first blank, and writeReport cuts the text there to get it back,
    // so a code must not contain a blank.
    for (const tables::ClassifierRow& row : tables::classifierRows(ws.state.db_path, QStringLiteral("bizp")))
        edit1->addItem(row.code + u' ' + row.name);
    // Adding the first item selected it and so moved rg1 to the single unit report; clearing the
    // selection brings rg1 back to 0.
    edit1->setCurrentIndex(-1);
    cbdep->clear();
    ws.state.bqel_dep_no = -1;
    ws.state.bqel_dep_name.clear();
    // The name comes first so that the sort is by name. cbdepChange takes the text apart again and
    // relies on the blanks around the equals sign.
    QStringList departments;
    for (const tables::ClassifierRow& row : tables::classifierRows(ws.state.db_path, QStringLiteral("dep")))
        departments << row.name + QStringLiteral(" = ") + row.code;
    departments.sort();
    cbdep->addItems(departments);
    // Filling the list selected the first department, which cbdepChange stores in the state. The
    // empty selection makes it store -1 and an empty name again.
    cbdep->setCurrentIndex(-1);
    // Index 4 is "1+2+3", the whole quarter, and replaces the choice taken from the budget window.
    // It is also the last entry that params() does not treat as annual.
    if (central)
        edit3->setCurrentIndex(4);
    rg1->setItemIndex(0);
    keepIndicators();
}

void Tw_bqel::FormHide()
{
    Tk->close();
}

void Tw_bqel::Button1Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}

void Tw_bqel::cbdepChange()
{
    const QString text = cbdep->currentText();
    if (text.isEmpty()) {
        ws.state.bqel_dep_no = -1;
        ws.state.bqel_dep_name.clear();
        return;
    }
    // For "Sales = 12" the sign is at 6, so the number is read from position 8 and gives 12, and
    // the name is cut at 5 and gives "Sales". Both searches take the first sign, so a name must
    // not contain one. A code that is not a number gives 0.
    const qsizetype eq = text.indexOf(u'=');
    ws.state.bqel_dep_no = text.mid(eq + 2).trimmed().toInt();
    ws.state.bqel_dep_name = text.left(text.indexOf(QStringLiteral(" ="))).trimmed();
}

void Tw_bqel::cbdepDblClick()
{
    cbdep->setCurrentIndex(-1);
    // The state is set here too, because a box that is already at -1 sends no change signal.
    ws.state.bqel_dep_no = -1;
    ws.state.bqel_dep_name.clear();
}

void Tw_bqel::edit1Change()
{
    // Index 2 is the report for one unit. Button2Click refuses to run it without a unit, so the
    // two controls have to move together.
    rg1->setItemIndex(edit1->currentText().isEmpty() ? 0 : 2);
}

void Tw_bqel::edit1DblClick()
{
    edit1->setCurrentIndex(-1);
    rg1->setItemIndex(0);
}

void Tw_bqel::DBGrid1DblClick()
{
    DBGrid1->setDataSource(DataSource1);
}

// The indicator codes stay in the working state for every later collection of
// kind 3.
void Tw_bqel::keepIndicators()
{
    // The codes come from params(), so the collection and the report derive them from the same
    // texts. The boxes are editable, so this also runs while the user types.
    const budget_reports::ExecutionParams p = params();
    ws.state.bqel_cfo = p.cfo();
    ws.state.bqel_project = p.project();
    ws.state.bqel_activity = p.activity();
}

void Tw_bqel::log(const QString& line)
{
    Memo1->appendPlainText(line);
}
