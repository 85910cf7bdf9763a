// The plan input window: quarter tables of plan entries, the entry rules and the administrator's operations.
#include "planning/twg_inplan.h"

#include "planning/twg_plan.h"
#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/table_once.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Lets a department's plan entries be entered and maintained quarter by quarter, one table per
// quarter, with extra operations for the administrator. Button10Click opens the quarter chosen in
// cb1 through op_t and openTable, which puts the table behind DataSource1; grid, edit fields and
// choice lists work on that source. Its events carry the entry rules: the year check before edit
// and insert, the block checks before post and delete, the stamp on a new record. openTable_ names
// the open table and is empty when none is open. Bulk operations copy that name, call closeTable,
// work on the tables directly and then reopen.
const QString kPlanBlocked = QStringLiteral("План заблокирован. Изменение запрещено");

// Field values are compared and copied without their surrounding blanks, so a padded department
// number or article code still equals the plain one.
QString trimmedField(dbf::Table& t, const char* field)
{
    return t.field(field).asString().trimmed();
}

} // namespace

Twg_inplan::Twg_inplan(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("wg_inplan"), QStringLiteral("Ввод плановых данных подразделения"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowMaximized);
    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    // QLabel has no double-click signal, so Panel1's mouse events are routed through eventFilter.
    Panel1->installEventFilter(this);
    departmentLine = make<QLabel>(QStringLiteral("departmentLine"));
    countLabel = make<QLabel>(QStringLiteral("countLabel"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->addItems({"1", "2", "3", "4"});
    // No quarter is preselected; Button10Click refuses to open anything until the user picks one.
    cb1->setCurrentIndex(-1);
    Button10 = make<QPushButton>(QStringLiteral("Button10"), QStringLiteral("Открыть"));
    Button11 = make<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Копия в "));
    cb3 = make<QComboBox>(QStringLiteral("cb3"));
    cb3->addItems({"1", "2", "3", "4"});
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Отчет по план.заявкам "));
    Button12 = make<QPushButton>(QStringLiteral("Button12"), QStringLiteral("Бюджет за год"));
    cvd = make<QComboBox>(QStringLiteral("cvd"));
    cvd->addItems({QStringLiteral("ВСЕ"), QStringLiteral("ОД"), QStringLiteral("ИД")});
    cball = make<QCheckBox>(QStringLiteral("cball"), QStringLiteral("ВСЕ"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Добавить"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Изменить"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Удалить"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Блок"));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("Снять блок"));

    entryPanel = make<QFrame>(QStringLiteral("entryPanel"));
    auto* form = new QGridLayout(entryPanel);
    // Adds a caption at the given column and its edit field at column + 1, so fields on one row
    // must be placed two columns apart.
    const auto edit = [&](const char* name, const QString& caption, int row, int column, bool readOnly) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        form->addWidget(new QLabel(caption, entryPanel), row, column);
        form->addWidget(e, row, column + 1);
        return e;
    };
    eDEP = edit("eDEP", QStringLiteral("Деп"), 0, 0, true);
    eMON = edit("eMON", QStringLiteral("Мес"), 0, 2, true);
    eKTO = edit("eKTO", QStringLiteral("Создатель"), 0, 4, true);
    eKOGDA = edit("eKOGDA", QStringLiteral("-"), 0, 6, true);
    eSUMMA = edit("eSUMMA", QStringLiteral("Сумма"), 1, 0, false);
    dbc1 = make<QComboBox>(QStringLiteral("dbc1"));
    form->addWidget(new QLabel(QStringLiteral("Статья"), entryPanel), 1, 2);
    form->addWidget(dbc1, 1, 3, 1, 5);
    eNBAL = edit("eNBAL", QStringLiteral("Статья"), 2, 0, true);
    eNMBAL = edit("eNMBAL", QStringLiteral("Наименование статьи"), 2, 2, true);
    eKOMM = edit("eKOMM", QStringLiteral("Основание"), 3, 0, false);
    cvdo = make<QComboBox>(QStringLiteral("cvdo"));
    cvdo->addItems(
        {QStringLiteral("Операционная деят."), QStringLiteral("Финансовая деят."), QStringLiteral("Инвест деят.")});
    form->addWidget(cvdo, 3, 2, 1, 2);
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Сохранить изменения"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("Отменить изменения"));
    form->addWidget(Button8, 4, 0, 1, 2);
    form->addWidget(Button9, 4, 2, 1, 2);

    blockedLabel = make<QLabel>(QStringLiteral("blockedLabel"));
    blockedLabel->setStyleSheet(QStringLiteral("color: red"));
    modeLabel = make<QLabel>(QStringLiteral("modeLabel"));
    modeLabel->setStyleSheet(QStringLiteral("color: green"));
    DataSource1 = new ui::DataSource(this);
    ui::setFieldFormat(*DataSource1, QStringLiteral("SUMMA"), {QStringLiteral("#,#.000"), QStringLiteral("#.000"), {}});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    // Changes are made in entryPanel, which Button2Click and Button3Click enable after their block
    // checks; the grid itself takes no input.
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumns(ui::fieldColumns({{"DEP", "Деп"},
                                          {"MON", "Мес"},
                                          {"NBAL", "Статья"},
                                          {"NMBAL", "Наименование статьи"},
                                          {"SUMMA", "Сумма"},
                                          {"KOMM", "Основание"},
                                          {"KTO", "Создатель"},
                                          {"KOGDA", "-"},
                                          {"B", "Блок"}}));
    dbn1 = make<ui::Navigator>(QStringLiteral("dbn1"));
    dbn1->setDataSource(DataSource1);
    using N = ui::Navigator;
    // The navigator offers moves and refresh only. Insert, edit and delete stay with the buttons,
    // whose handlers test the block and switch the entry panel.
    dbn1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
    Button13 = make<QPushButton>(QStringLiteral("Button13"), QStringLiteral("Загрузить план квартала в Бюджет"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button14 = make<QPushButton>(QStringLiteral("Button14"), QStringLiteral("Названия"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    ui::bind(eDEP, *DataSource1, QStringLiteral("DEP"));
    ui::bind(eMON, *DataSource1, QStringLiteral("MON"));
    ui::bind(eKTO, *DataSource1, QStringLiteral("KTO"));
    ui::bind(eKOGDA, *DataSource1, QStringLiteral("KOGDA"));
    ui::bind(eSUMMA, *DataSource1, QStringLiteral("SUMMA"));
    ui::bind(eNBAL, *DataSource1, QStringLiteral("NBAL"));
    ui::bind(eNMBAL, *DataSource1, QStringLiteral("NMBAL"));
    ui::bind(eKOMM, *DataSource1, QStringLiteral("KOMM"));

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 1);
    top->addWidget(countLabel);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Квартал"), this), cb1, Button10,
                                                      Button11, cb3, cb2, Button4, Button12, cvd, cball})
        tools->addWidget(w);
    tools->addStretch();
    auto* entries = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button2, Button3, Button6, Button5, Button7, blockedLabel, modeLabel})
        entries->addWidget(w);
    entries->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button13);
    bottom->addWidget(Edit1);
    bottom->addWidget(Button14);
    bottom->addWidget(new QLabel(
        QStringLiteral("У одного подразделения НЕЛЬЗЯ планировать по одной статье но разным видам деятельности"),
        this));
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(departmentLine);
    root->addLayout(tools);
    root->addLayout(entries);
    root->addWidget(entryPanel);
    root->addWidget(dbn1);
    root->addWidget(DBGrid1, 1);
    root->addStretch();   // keeps the lines at the top while no quarter is open and the grid is hidden
    root->addLayout(bottom);

    // The rules sit on the data source, so they also hold for edits that start without a button,
    // such as those dbc1Click and cvdoChange begin. Throwing ui::Abort leaves the calling handler
    // as well: in Button2Click, for instance, setEntryPanel(true) is then not reached.
    DataSource1->setEvents(
        {.beforeEdit =
             [this] {
                 if (!yearOpen()) {
                     dialogs().message(QStringLiteral("Изменение информации запрещено"), ui::MessageKind::Warning);
                     throw ui::Abort();
                 }
             },
         .beforeInsert =
             [this] {
                 if (!yearOpen()) {
                     dialogs().message(QStringLiteral("Изменение информации запрещено "), ui::MessageKind::Warning);
                     throw ui::Abort();
                 }
             },
         // The entry's stamp, department and quarter: a new entry holding only them is no entry of the user's.
         .newRecord = [this] { stampEntry(true); },
         .beforePost =
             [this] {
                 // A block set by another copy while the entry was edited.
                 if (blok(0, true)) {
                     dialogs().message(kPlanBlocked, ui::MessageKind::Warning);
                     throw ui::Abort();
                 }
             },
         // The entry and its department as stored, under the lock the deletion keeps: another copy may have blocked
         // them since the entry was shown.
         .beforeDelete =
             [this] {
                 // Button6Click has already made the same test, but on its own, before the
                 // deletion starts. This second test runs inside checkStored, and a refusal goes
                 // through refuseAfterLocks instead of a direct message.
                 ui::checkStored(*DataSource1, [this] {
                     if (entryOrDepartmentBlocked())
                         ui::refuseAfterLocks(dialogs(), QStringLiteral("Документ заблокирован. Удаление запрещено"));
                 });
             },
         .afterPost =
             [this] {
                 // Any successful post ends entry mode, whether it came from Button8Click or from
                 // cvdoChange.
                 setEntryPanel(false);
                 showCount();
             }});
    storeEditsOnLeaving(*DataSource1);
    // Both signals lead to one handler: a move to another row changes the block mark and the
    // article, and a change of state changes the mode text.
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    connect(DataSource1, &ui::DataSource::stateChanged, this,
            [this] { dispatch([this] { DataSource1DataChange(); }); });

    on(Button10, &QPushButton::clicked, &Twg_inplan::Button10Click);
    on(Button11, &QPushButton::clicked, &Twg_inplan::Button11Click);
    on(Button2, &QPushButton::clicked, &Twg_inplan::Button2Click);
    on(Button3, &QPushButton::clicked, &Twg_inplan::Button3Click);
    on(Button6, &QPushButton::clicked, &Twg_inplan::Button6Click);
    on(Button5, &QPushButton::clicked, &Twg_inplan::Button5Click);
    on(Button7, &QPushButton::clicked, &Twg_inplan::Button7Click);
    on(Button8, &QPushButton::clicked, &Twg_inplan::Button8Click);
    on(Button9, &QPushButton::clicked, &Twg_inplan::Button9Click);
    on(Button14, &QPushButton::clicked, &Twg_inplan::Button14Click);
    on(Button1, &QPushButton::clicked, &Twg_inplan::Button1Click);
    on(Button13, &QPushButton::clicked, &Twg_inplan::Button13Click);
    on(Button4, &QPushButton::clicked, &Twg_inplan::Button4Click);
    on(Button12, &QPushButton::clicked, &Twg_inplan::Button12Click);
    // The article list shows the entry's article (DataSource1DataChange); the kind list its kind, the first for a
    // blank one.
    on(dbc1, &QComboBox::activated, [this] {
        dbc1Click();
        showArticle();
    });
    ui::followItems(dbc1, this, [this] { showArticle(); });
    // R1 holds the position in cvdo as text: "0" for the first kind, "1" for the second, "2" for
    // the third. The order of the items added to cvdo is therefore stored data and must not be
    // changed.
    ui::bindChoice(cvdo, *DataSource1, QStringLiteral("R1"), {ui::ItemValue::Position, 0, [this] { cvdoChange(); }});
    on(cb1, &QComboBox::activated, &Twg_inplan::cb1Change);
}

Twg_inplan::~Twg_inplan()
{
    // The source is a child object and outlives this class's own members during destruction, while
    // its event handlers capture this. Closing it here happens while those members still exist.
    DataSource1->close();
}

bool Twg_inplan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Panel1DblClick(); });
        // Returning true consumes the double click, so the label does not process it as well.
        return true;
    }
    return ui::Window::eventFilter(watched, event);
}

Twg_plan& Twg_inplan::plan() const
{
    // The year, the department and the receipts or expense choice all come from the wg_plan
    // window, so it must exist before this window is shown. A missing window raises an exception
    // instead of a null pointer being used.
    auto* p = dynamic_cast<Twg_plan*>(ws.window(u"wg_plan"));
    if (!p)
        throw std::logic_error("Окно wg_plan не создано");
    return *p;
}

QString Twg_inplan::quarterTable(int year, int quarter) const
{
    // A quarter is named by its first month: quarters 1, 2, 3 and 4 give months 1, 4, 7 and 10.
    // stampEntry and Button11Click use the same formula for MON, so the three must change
    // together.
    return tables::planEntriesName(year, 3 * quarter - 2);
}

// A new quarter table is made under a scratch name and linked into place: two copies making it at once end with
// one table.
void Twg_inplan::ensureQuarterTable(const QString& name) const
{
    const QString folder = ws.state.inplan_dir;
    tables::createTableOnce(folder, name,
                            [&](const QString& scratch) { tables::createTable(folder, scratch, tables::planEntries); });
}

// The plan year is open to entry while it is the clock's year; the administrator may work on any year.
bool Twg_inplan::yearOpen() const
{
    // Both the administrator flag and the year are read on each call, so a window left open over
    // New Year applies the new year to the next edit.
    return ws.state.plan_admin || plan().year() == text::today().year();
}

void Twg_inplan::closedLayout()
{
    // Hides the controls that need an open quarter. The quarter choice, Button10 and the exit
    // button are not in the list, so the user can still open a table or leave.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, dbn1, Button2, Button3, Button6, Button5, Button7,
                                                      entryPanel, Button11, cb3, cb2, Button4, Button12, cball, cvd,
                                                      Button13, blockedLabel, modeLabel})
        w->hide();
    setEntryPanel(false);
}

// Prepares the window for the department, kind and year currently set in wg_plan, and leaves it in
// the closed layout. cb1 is not reset here, so an earlier quarter choice stays, but its table has
// to be opened again with Button10.
void Twg_inplan::FormShow()
{
    const bool admin = ws.state.plan_admin;
    Twg_plan& p = plan();
    Panel1->setText(QStringLiteral("Ввод тек.план.данных ") + p.kindText() + QStringLiteral(" за ") +
                    QString::number(p.year()) + QStringLiteral(" год"));
    departmentLine->setText(p.departmentItem());
    const int year = text::today().year();
    cb2->clear();
    // Offers three years back to one ahead; in 2025 that is 2022 to 2026. Button11Click accepts
    // just the clock's year as a target, which is the one preselected here.
    for (int y = year - 3; y <= year + 1; ++y)
        cb2->addItem(QString::number(y));
    cb2->setCurrentText(QString::number(year));
    cb2->setEnabled(admin);
    // Index 1 is the item "2", so the copy target starts as the second quarter.
    cb3->setCurrentIndex(1);
    Button11->setEnabled(admin);
    Edit1->setText(tables::expenseBudgetName(text::today()));
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Button14})
        w->setVisible(admin);
    closedLayout();
    Button5->setEnabled(admin);
    Button7->setEnabled(admin);
}

void Twg_inplan::FormHide()
{
    closeTable();
}

void Twg_inplan::closeTable()
{
    // A pending edit must be settled while the table is still open. If settle throws, close is not
    // reached and openTable_ goes on naming the table that is still open.
    DataSource1->settle();
    DataSource1->close();
    openTable_.clear();
    countLabel->clear();
    // Button13 is visible only between a Button10Click by the administrator and the next close or
    // quarter choice, so each reopening through openTable leaves it hidden.
    Button13->hide();
}

void Twg_inplan::openTable(const QString& name, bool allDepartments)
{
    // closeTable clears openTable_, so a caller must not pass openTable_ itself: name is a
    // reference and would become empty here. The bulk operations pass their own copy, reopen, for
    // this reason.
    closeTable();
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, name);
    if (!allDepartments) {
        // The department number is encoded once to the table's code page, so the filter compares
        // bytes without converting each record to a QString. Both values are captured by copy
        // because the filter outlives this method.
        const std::string dep = text::encode(plan().departmentNumber()).toStdString();
        const int DEP = t.fieldIndex(QStringLiteral("DEP"));
        t.setFilter([dep, DEP](const dbf::RecordView& r) { return r.trimmed(DEP) == dep; });
    }
    DataSource1->open(std::make_unique<ui::TableCursor>(std::move(t)));
    // Set after the table has opened; when the open fails, openTable_ stays empty and the handlers
    // that test it do nothing.
    openTable_ = name;
    showCount();
}

// Opens the quarter selected in cb1, making its table first if needed. cb1 must have a selection:
// an empty text converts to quarter 0, which gives month -2.
void Twg_inplan::op_t()
{
    const QString name = quarterTable(plan().year(), cb1->currentText().toInt());
    ensureQuarterTable(name);
    openTable(name);
}

void Twg_inplan::showCount()
{
    // Counts the rows the source presents, and shows an empty text when no table is open instead
    // of a zero.
    countLabel->setText(DataSource1->active() ? QString::number(DataSource1->rowCount()) : QString());
}

// The leaf articles of this quarter's budget table (of today's date): TPB/DEP/NMB in code order.
void Twg_inplan::fillArticles()
{
    const auto& st = ws.state;
    const QDate today = text::today();
    const QString table = plan().receipts() ? tables::receiptBudgetName(today) : tables::expenseBudgetName(today);
    // The list is emptied before the table is looked for, so a missing budget leaves no articles
    // of an earlier table on offer.
    articles_.clear();
    dbc1->clear();
    if (!dbf::Table::exists(st.db_path, table)) {
        dialogs().message(QStringLiteral("Не найдена таблица бюджета ") + table +
                              QStringLiteral(". Список статей пуст"),
                          ui::MessageKind::Warning);
        return;
    }
    // The map sorts by code, while rows that share a code stay in their table order inside the
    // string list. An article present under two kinds of activity thus gives two neighbouring
    // items.
    std::map<QString, QStringList> byCode;
    const dbf::Scan scan(st.db_path, table);
    const dbf::Layout& l = scan.layout();
    const int t = l.indexOf(u"t"), tpb = l.indexOf(u"TPB"), dep = l.indexOf(u"DEP"), nmb = l.indexOf(u"NMB");
    scan.forEach([&](const dbf::RecordView& r) {
        // Rows with t equal to 0 are taken; a blank or unreadable t counts as -1 and is skipped.
        if (r.number(t).value_or(-1) != 0)
            return;
        const QString code = r.string(tpb).trimmed();
        // The item text is parsed again elsewhere: dbc1Click cuts it at fixed positions and
        // showArticle matches its start. Changing this format means changing both.
        byCode[code] << code + u'/' + r.string(dep).trimmed() + u'/' + r.string(nmb).trimmed();
    });
    for (const auto& [code, items] : byCode)
        articles_ << items;
    dbc1->addItems(articles_);
}

void Twg_inplan::Button10Click()
{
    if (cb1->currentIndex() < 0) {
        dialogs().message(QStringLiteral("Сначала укажите период планирования"));
        return;
    }
    // The table is opened before the controls appear, so a failed open leaves the layout as it
    // was.
    op_t();
    fillArticles();
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBGrid1, dbn1, Button2, Button3, Button6, Button5, Button7, entryPanel,
                                         Button11, cb3, cb2, Button4, Button12, cvd, blockedLabel, modeLabel})
        w->show();
    // The loop above also shows Button5 and Button7, so for other users they are hidden again
    // here. Button13 must come after op_t, because openTable hides it through closeTable.
    cball->setVisible(ws.state.plan_admin);
    Button13->setVisible(ws.state.plan_admin);
    Button5->setVisible(ws.state.plan_admin);
    Button7->setVisible(ws.state.plan_admin);
    setEntryPanel(false);
    DataSource1DataChange();
}

void Twg_inplan::cb1Change()
{
    // A newly picked quarter no longer has to match the open table, so loading into the budget is
    // withdrawn until Button10 opens that quarter.
    Button13->hide();
}

// dep.B: type 0 tells whether the department's first row is blocked (no row: open); 1 blocks, 2 unblocks.
bool Twg_inplan::blok(int type, bool oneDepartment)
{
    if (type < 0 || type > 2)
        return false;
    // dep is opened anew on each call, so a block set meanwhile by another copy of the program is
    // seen.
    dbf::Table dep = dbf::Table::open(ws.state.db_path, QStringLiteral("dep"));
    const QString number = plan().departmentNumber();
    std::vector<qint64> recs;
    // With oneDepartment false the query looks at the first row of the whole table; the calls with
    // type 0 here pass true.
    for (dep.first(); !dep.eof(); dep.next())
        if (!oneDepartment || trimmedField(dep, "ND") == number)
            recs.push_back(dep.recNo());
    if (type == 0) {
        if (recs.empty())
            return false;
        dep.go(recs.front());
        return !trimmedField(dep, "B").isEmpty();
    }
    // The department's mark is "V", but the query accepts any non-blank value. The entries' own B
    // uses "1" and is compared with exactly that, so the two marks are not interchangeable.
    dbf::rewriteRecords(dep, recs,
                              [&](qint64) { dep.field("B").set(type == 1 ? QStringLiteral("V") : QString()); });
    return true;
}

// Tests the current entry's B first, which needs no table access, and then the department's mark.
// With no entry on show the department's mark alone decides, as when adding to an empty quarter.
bool Twg_inplan::entryOrDepartmentBlocked()
{
    if (DataSource1->active() && !DataSource1->isEmpty() &&
        DataSource1->value(QStringLiteral("B")).toString().trimmed() == u"1")
        return true;
    return blok(0, true);
}

void Twg_inplan::setEntryPanel(bool on)
{
    entryPanel->setEnabled(on);
}

// Writes the time and user into the record being edited, so the source must already be in edit or
// insert state. With inserting set it also fills the fields that tie a new entry to its department
// and quarter.
void Twg_inplan::stampEntry(bool inserting)
{
    auto& src = *DataSource1;
    src.setValue(QStringLiteral("KOGDA"), text::formatDateTime(text::now(), u"dd.mm.yy hh:nn:ss"));
    // An administrator's change renews the time but leaves the name in KTO, so the entry stays
    // under the user who made it.
    if (!ws.state.plan_admin)
        src.setValue(QStringLiteral("KTO"), ws.state.user_fio);
    if (!inserting)
        return;
    src.setValue(QStringLiteral("DEP"), plan().departmentNumber());
    // MON is taken from cb1, not from the open table, which is why Button2Click first checks that
    // the two agree.
    src.setValue(QStringLiteral("MON"), QString::number(3 * cb1->currentText().toInt() - 2));
    src.setValue(QStringLiteral("B"), QString());
    src.setValue(QStringLiteral("R1"), QStringLiteral("0"));
    src.setValue(QStringLiteral("R3"), plan().departmentName());
}

void Twg_inplan::Button2Click()
{
    if (!DataSource1->active())
        return;
    if (entryOrDepartmentBlocked()) {
        dialogs().message(kPlanBlocked, ui::MessageKind::Warning);
        return;
    }
    // If quarter 1 is open and cb1 has since been moved to 2, a new entry would get MON "4" inside
    // the table of quarter 1. Comparing the names catches this, and also a change of year in
    // wg_plan.
    const QString expected = quarterTable(plan().year(), cb1->currentText().toInt());
    if (expected.compare(openTable_, Qt::CaseInsensitive) != 0) {
        dialogs().message(expected + u' ' + openTable_ + QStringLiteral(" Операция отменяется.") + u'\n' +
                              QStringLiteral("Месяц плановых заявок не совпадает с указанным в поле выбора"),
                          ui::MessageKind::Warning);
        cb1->setFocus();
        return;
    }
    // insert runs the year check and then stampEntry(true) through the source's events. The panel
    // is enabled afterwards, so a refused insert leaves it disabled.
    DataSource1->insert();
    setEntryPanel(true);
}

void Twg_inplan::Button3Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    if (entryOrDepartmentBlocked()) {
        dialogs().message(QStringLiteral("Документ заблокирован. Изменение запрещено"), ui::MessageKind::Warning);
        return;
    }
    DataSource1->edit();
    setEntryPanel(true);
    // The stamp is written as soon as editing begins and becomes stored with the post;
    // Button9Click drops it together with the other changes.
    stampEntry(false);
    // Setting the index from code does not emit activated, so dbc1Click is not run and the entry
    // keeps its article.
    dbc1->setCurrentIndex(-1);
}

void Twg_inplan::Button6Click()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    if (entryOrDepartmentBlocked()) {
        dialogs().message(QStringLiteral("Документ заблокирован. Удаление запрещено"), ui::MessageKind::Warning);
        return;
    }
    DataSource1->remove();
    // The count is refreshed here because a deletion does not pass through afterPost.
    showCount();
}

void Twg_inplan::Button8Click()
{
    if (DataSource1->active())
        DataSource1->settle();
    // The panel is disabled even when there was nothing to store and afterPost did not run.
    setEntryPanel(false);
}

void Twg_inplan::Button9Click()
{
    if (DataSource1->active() && DataSource1->editing()) {
        try {
            DataSource1->cancel();
        } catch (const dbf::Error&) {
            // a failure of the engine while the change is dropped changes nothing stored
        }
    }
    setEntryPanel(false);
}

void Twg_inplan::dbc1Click()
{
    const QString item = dbc1->currentText();
    if (item.isEmpty() || !DataSource1->active())
        return;
    if (!DataSource1->editing())
        DataSource1->edit();
    // The cuts assume a 17-character code and a one-character DEP: the code is at 0 to 16, a slash
    // at 17, DEP at 18, a slash at 19 and the name from 20. A DEP of "2" gives R1 "1", which is
    // the second position in cvdo.
    DataSource1->setValue(QStringLiteral("NBAL"), item.left(17));
    DataSource1->setValue(QStringLiteral("R1"), QString::number(item.mid(18, 1).toInt() - 1));
    DataSource1->setValue(QStringLiteral("NMBAL"), item.mid(20, 200));
}

void Twg_inplan::cvdoChange()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    if (!DataSource1->editing())
        DataSource1->edit();
    DataSource1->setValue(QStringLiteral("R1"), QString::number(cvdo->currentIndex()));
    // The choice is stored at once with whatever else was being edited, and afterPost then
    // disables the entry panel. dbc1Click differs: it leaves the entry in edit state.
    DataSource1->post();
}

// The item of the entry's article: its code, "/" and the budget row's DEP, which carries the kind of activity as
// R1 + 1 (a blank R1 the first kind); no item when the entry has no article or the list lacks it.
void Twg_inplan::showArticle()
{
    int item = -1;
    // A new entry may have no current row yet, so the editing state is accepted as well.
    if (DataSource1->active() && (DataSource1->currentRow() >= 0 || DataSource1->editing())) {
        const QString code = DataSource1->value(QStringLiteral("NBAL")).toString().trimmed();
        const int kind = DataSource1->value(QStringLiteral("R1")).toString().trimmed().toInt();
        // With R1 "1" the search is for the code followed by "/2/". The closing slash keeps a DEP
        // of 1 from matching one that merely begins with 1.
        const QString prefix = code + u'/' + QString::number(kind + 1) + u'/';
        for (int i = 0; !code.isEmpty() && item < 0 && i < dbc1->count(); ++i)
            if (dbc1->itemText(i).startsWith(prefix))
                item = i;
    }
    // The list follows the entry here, so its signals are held back while the index is set, and
    // this update cannot be taken for a change of selection.
    const QSignalBlocker quiet(dbc1);
    dbc1->setCurrentIndex(item);
}

void Twg_inplan::DataSource1DataChange()
{
    // Runs before the test for an open table, so that closing the source also clears the article
    // shown.
    showArticle();
    if (!DataSource1->active())
        return;
    blockedLabel->setText(DataSource1->value(QStringLiteral("B")).toString().trimmed() == u"1"
                              ? QStringLiteral("Заблокировано на изменения")
                              : QString());
    modeLabel->setText(DataSource1->editing() ? QStringLiteral("Режим ввода") : QStringLiteral("Режим просмотра"));
}

void Twg_inplan::setEntryBlock(const QString& table, const QString& value, bool allDepartments)
{
    if (!dbf::Table::exists(ws.state.inplan_dir, table))
        return; // a quarter nobody opened has no entries
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, table);
    const QString number = plan().departmentNumber();
    // The record numbers are gathered in one pass and handed over together, so the walk through
    // the table is finished before any record is rewritten.
    std::vector<qint64> recs;
    for (t.first(); !t.eof(); t.next())
        if (allDepartments || trimmedField(t, "DEP") == number)
            recs.push_back(t.recNo());
    dbf::rewriteRecords(t, recs, [&](qint64) { t.field("B").set(value); });
}

void Twg_inplan::Button5Click()
{
    if (!ws.state.plan_admin || openTable_.isEmpty())
        return;
    // Declining the question does not cancel the operation: all becomes false and the block is set
    // for the current department alone.
    const bool all = cball->isChecked() && dialogs().confirm(QStringLiteral("Блокируем план ВСЕХ подразделений ?"));
    const QString reopen = openTable_;
    // The table is closed before its rows are rewritten through a separate dbf::Table; closing
    // also settles a pending edit before the block takes effect, since beforePost would refuse it
    // afterwards.
    closeTable();
    blok(1, !all);
    // Blocking covers the four quarters of the plan year, whereas Button7Click clears the entry
    // marks of the open quarter alone. Entries of the other quarters keep B "1" until each is
    // opened and unblocked.
    for (int quarter = 1; quarter <= 4; ++quarter)
        setEntryBlock(quarterTable(plan().year(), quarter), QStringLiteral("1"), all);
    if (all)
        dialogs().message(QStringLiteral("Заблокированы планы всех подразделений"));
    openTable(reopen);
}

void Twg_inplan::Button7Click()
{
    if (!ws.state.plan_admin || openTable_.isEmpty())
        return;
    const bool all = cball->isChecked();
    const QString reopen = openTable_;
    closeTable();
    // The department's mark in dep is not kept per quarter, so clearing it here lifts the
    // department block for the whole plan, unlike the entry marks cleared next.
    blok(2, !all);
    setEntryBlock(reopen, QString(), all);
    openTable(reopen);
    if (all)
        dialogs().message(QStringLiteral("Разблокированы планы всех подразделений"));
}

// Copies the rows on show into another quarter of the current year and then switches the window to
// that quarter. The checks come first, so a refusal leaves no target table created.
void Twg_inplan::Button11Click()
{
    if (openTable_.isEmpty())
        return;
    const int openYear = text::today().year();
    const int targetYear = cb2->currentText().toInt();
    if (targetYear != openYear) {
        dialogs().message(QStringLiteral("Копировать информацию можно только в ") + QString::number(openYear) +
                              QStringLiteral(" г."),
                          ui::MessageKind::Warning);
        return;
    }
    if (blok(0, true)) {
        dialogs().message(kPlanBlocked, ui::MessageKind::Warning);
        return;
    }
    const int targetQuarter = cb3->currentText().toInt();
    const QString target = quarterTable(targetYear, targetQuarter);
    if (target.compare(openTable_, Qt::CaseInsensitive) == 0) {
        dialogs().message(QStringLiteral("Нельзя делать копию плановых данных в тот же период того же года"),
                          ui::MessageKind::Warning);
        return;
    }
    struct Entry {
        QString nbal, nmbal, komm, r1, r2;
        double summa;
    };
    // The rows are read into memory first, so the copy no longer depends on the source's current
    // row while the target is written.
    std::vector<Entry> source;
    for (int row = 0; row < DataSource1->rowCount(); ++row) {
        const auto v = [&](const char* f) {
            return DataSource1->value(row, DataSource1->fieldIndex(QString::fromLatin1(f)));
        };
        source.push_back({v("NBAL").toString().trimmed(), v("NMBAL").toString().trimmed(),
                          v("KOMM").toString().trimmed(), v("R1").toString().trimmed(), v("R2").toString().trimmed(),
                          v("SUMMA").toDouble()});
    }
    ensureQuarterTable(target);
    const QString number = plan().departmentNumber();
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, target);
    // Holds the department's article codes already in the target. A copied row whose code is held
    // gets the sum 0, so the copy does not add to an amount already planned: with article A
    // present, a source row A of 500 arrives as A with 0.
    QSet<QString> held;
    for (t.first(); !t.eof(); t.next())
        if (trimmedField(t, "DEP") == number)
            held.insert(trimmedField(t, "NBAL"));
    std::vector<qint64> appended;
    try {
        for (const Entry& e : source) {
            t.append();
            t.field("KOGDA").set(text::formatDateTime(text::now(), u"dd.mm.yy hh:nn:ss"));
            if (!ws.state.plan_admin)
                t.field("KTO").set(ws.state.user_fio);
            t.field("DEP").set(number);
            t.field("MON").set(QString::number(3 * targetQuarter - 2));
            t.field("R3").set(plan().departmentName());
            t.field("SUMMA").set(held.contains(e.nbal) ? 0.0 : e.summa);
            t.field("NBAL").set(e.nbal);
            t.field("NMBAL").set(e.nmbal);
            t.field("KOMM").set(e.komm);
            t.field("R1").set(e.r1);
            t.field("R2").set(e.r2);
            t.post();
            // Recorded after the post, so the list names just the rows that were really stored and
            // have to be removed on a failure.
            appended.push_back(t.recNo());
            // Codes just copied count as held too: two source rows of one article with 100 and 40
            // arrive as 100 and 0.
            held.insert(e.nbal);
        }
    } catch (...) {
        // The copy is all or nothing: the rows appended so far go again.
        for (qint64 rec : appended) {
            // A row that cannot be removed must not stop the removal of the others, nor replace
            // the first error, which is rethrown below.
            try {
                t.go(rec);
                t.remove();
            } catch (...) {
            }
        }
        throw;
    }
    // The quarter choice and the plan year are moved to the target together with the table;
    // otherwise the name check in Button2Click would refuse new entries.
    cb1->setCurrentIndex(targetQuarter - 1);
    plan().setYear(targetYear);
    openTable(target);
    Panel1->setText(QStringLiteral("Ввод тек.план.данных ") + plan().kindText() + QStringLiteral(" за ") +
                    QString::number(targetYear) + QStringLiteral(" год"));
    dialogs().message(QStringLiteral("Копирование плановых данных завершено"));
}

void Twg_inplan::Button14Click()
{
    if (!ws.state.plan_admin || openTable_.isEmpty())
        return;
    // Only a quarter table of the database folder: "b" or "bp", a year and a quarter 1 to 4.
    const QString name = Edit1->text().trimmed();
    // The names that pass look like "b20251" or "bp20253": prefix, four-digit year, quarter. The
    // name is lowered for this match alone, so capitals are accepted.
    static const QRegularExpression pattern(QStringLiteral("^bp?\\d{4}[1-4]$"));
    if (!pattern.match(name.toLower()).hasMatch() || !dbf::Table::exists(ws.state.db_path, name)) {
        dialogs().message(QStringLiteral("Не найдена таблица бюджета ") + name, ui::MessageKind::Warning);
        return;
    }
    QHash<QString, QString> names;
    {
        const dbf::Scan scan(ws.state.db_path, name);
        const int tpb = scan.layout().indexOf(u"TPB"), nmb = scan.layout().indexOf(u"NMB");
        scan.forEach([&](const dbf::RecordView& r) {
            const QString code = r.string(tpb).trimmed();
            // The first row met for a code supplies its name; later rows with the same code are
            // ignored.
            if (!names.contains(code))
                names.insert(code, r.string(nmb).trimmed());
        });
    }
    const QString reopen = openTable_;
    closeTable();
    // Opened without a filter, so the names are corrected for every department in the quarter, not
    // just the one on show.
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, reopen);
    int changed = 0;
    for (t.first(); !t.eof(); t.next()) {
        const QString nbal = trimmedField(t, "NBAL");
        const auto found = names.constFind(nbal);
        // An article the budget lacks is reported and keeps its old name; the run goes on with the
        // next entry.
        if (found == names.constEnd()) {
            dialogs().message(QStringLiteral("В бюджете не найдена статья ") + nbal);
            continue;
        }
        const QString old = trimmedField(t, "NMBAL");
        if (*found == old)
            continue;
        dialogs().message(QStringLiteral("Изменено название статьи ") + nbal + u'\r' + old + u'\r' + *found + u'\r');
        t.edit();
        t.field("NMBAL").set(*found);
        // The time is renewed but KTO is left alone, so the entry still names the user who made
        // it.
        t.field("KOGDA").set(text::formatDateTime(text::now(), u"dd.mm.yy hh:nn:ss"));
        t.post();
        ++changed;
    }
    openTable(reopen);
    dialogs().message(changed == 0 ? QStringLiteral("Измененных названий не обнаружено")
                                   : QStringLiteral("Выполните загрузку плана. Изменено наименований ") +
                                         QString::number(changed));
}

void Twg_inplan::Button1Click()
{
    // A pending edit is settled before the window gets its result; if that throws, the result is
    // not set.
    closeTable();
    setModalResult(ui::ModalResult::Ok);
}

void Twg_inplan::Panel1DblClick()
{
    dialogs().message(ws.state.plan_admin ? QStringLiteral("ok") : QStringLiteral("--"));
}
