// The department requests window's pickers: departments and plan articles, employees, and templates.
#include "planning/pickers.h"

#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sql/query.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Runs three modal list windows that share one life cycle: FormShow opens a cursor on DataSource1,
// a double-click or OK copies fields of the current row as trimmed text and ends with
// ModalResult::Ok, and FormHide closes the source. The caller sets the inputs before the showing
// and reads the picked members after it, since FormShow clears them at the next one. Twg_dep puts
// a chosen department into ws.state instead of a member, and source_ decides both what it lists
// and where a pick goes. Twg_d and Twg_s also let rows be edited in place, limited to one
// department.
ui::Grid* makeGrid(ui::Window& w, ui::DataSource* source)
{
    auto* grid = w.make<ui::Grid>(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    return grid;
}

// The two button sets differ only in Cancel; Twg_d asks for it, Twg_s does not.
ui::Navigator* makeNavigator(ui::Window& w, ui::DataSource* source, bool withCancel)
{
    auto* n = w.make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    n->setDataSource(source);
    if (withCancel)
        n->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last,
                              ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Cancel,
                              ui::Navigator::Refresh});
    else
        n->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last,
                              ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Refresh});
    return n;
}

// Trimmed because DBF character fields are padded with blanks; a null value comes out as empty
// text.
QString valueText(const ui::DataSource* source, const QString& field)
{
    return source->value(field).toString().trimmed();
}

// A new template or employee row belongs to the department; it is written once the user typed into it and left it.
void startRowsOfDepartment(ui::Window& w, ui::DataSource* source, const std::function<QVariant()>& department)
{
    // The department arrives as a function, not a value: the windows call this from their
    // constructors, before the caller has set the department, so it is looked up each time a row
    // is started.
    source->setEvents({.newRecord = [source, department] { source->setValue(QStringLiteral("DEP"), department()); }});
    w.storeEditsOnLeaving(*source);
}

} // namespace

// --- Twg_dep ---

Twg_dep::Twg_dep(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("wg_dep"), QStringLiteral("Выберите требуемое значение"))
{
    DataSource1 = new ui::DataSource(this);
    DBGrid1 = makeGrid(*this, DataSource1);
    DBGrid1->setReadOnly(true);
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Показать ВСЕ статьи бюджета"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(cb1);
    root->addWidget(DBGrid1, 1);
    resize(700, 500);
    setCloseOnEscape(true);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twg_dep::DBGrid1DblClick);
    // clicked fires for the user's clicks but not for setChecked(), so the resets in FormShow()
    // and DBGrid1DblClick() do not reload the list.
    connect(cb1, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            dispatch([this] { cb1Click(); });
    });
}

// Only notes what to show; FormShow() opens the table. The check comes before the assignments, so
// a throw leaves the previous choice of source untouched.
void Twg_dep::listPlan(int year, int department)
{
    const QString name = tables::departmentPlanName(year);
    if (!dbf::Table::exists(ws.state.inplan_dir, name))
        throw platform::MessageError(
            QStringLiteral("Нет плана департаментов %1 в папке %2").arg(name, ws.state.inplan_dir));
    source_ = Source::Plan;
    planYear_ = year;
    planDepartment_ = department;
}

void Twg_dep::FormShow()
{
    pickedArticle.clear();
    cb1->setChecked(false);
    // Offered only over a department's plan: the departments list has no articles to widen.
    cb1->setVisible(source_ == Source::Plan);
    if (source_ == Source::Plan) {
        dbf::Table plan = dbf::Table::open(ws.state.inplan_dir, tables::departmentPlanName(planYear_));
        const int dep = plan.fieldIndex(u"DEP");
        // number() gives an optional, so a row with a blank DEP matches no department, not even 0.
        plan.setFilter([dep, d = planDepartment_](const dbf::RecordView& r) { return r.number(dep) == double(d); });
        plan.setOrder({{QStringLiteral("TPB")}});
        DataSource1->open(std::make_unique<ui::TableCursor>(std::move(plan)));
    } else {
        // DBGrid1DblClick() reads ND and DEP from this list, so the query has to keep returning
        // both columns.
        DataSource1->open(std::make_unique<ui::QueryCursor>(
            sql::Query(ws.state.db_path, Twnd_main::departmentPickerQuery())));
    }
}

void Twg_dep::FormHide()
{
    DataSource1->close();
    // A listPlan() call lasts for one showing; without a new call the next showing lists
    // departments again.
    source_ = Source::Departments;
}

// Swaps the plan for the articles of the current year's first-quarter expense budget, whatever
// quarter it is now and whatever planYear_ holds.
void Twg_dep::cb1Click()
{
    const QString budget = tables::expenseBudgetName(text::today().year(), 1);
    if (!dbf::Table::exists(ws.state.db_path, budget)) {
        // Unticked before the throw, so the box agrees with the plan list, which is still open.
        cb1->setChecked(false);
        throw platform::MessageError(QStringLiteral("Нет бюджета %1 в папке %2").arg(budget, ws.state.db_path));
    }
    // There is no way back to the plan within this showing, so the box goes away once the wider
    // list is chosen.
    cb1->hide();
    source_ = Source::AllArticles;
    // t=0 keeps the articles themselves and drops the total rows, whose t is above 0.
    DataSource1->open(std::make_unique<ui::QueryCursor>(
        sql::Query(ws.state.db_path, QStringLiteral("select tpb,nmb,t from ") + budget +
                                         QStringLiteral(" where t=0 order by tpb"))));
}

void Twg_dep::DBGrid1DblClick()
{
    // A double-click on an empty list picks nothing.
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // Only the departments list feeds ws.state; the plan and the full budget both yield an article
    // code from TPB.
    if (source_ == Source::Departments) {
        ws.state.mz_dep_no = valueText(DataSource1, QStringLiteral("ND"));
        ws.state.mz_dep_name = valueText(DataSource1, QStringLiteral("DEP"));
    } else {
        pickedArticle = valueText(DataSource1, QStringLiteral("TPB"));
    }
    cb1->hide();
    cb1->setChecked(false);
    setModalResult(ui::ModalResult::Ok);
}

// --- Twg_d ---

Twg_d::Twg_d(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wg_d"), QStringLiteral("Список сотрудников"))
{
    DataSource1 = new ui::DataSource(this);
    DBNavigator1 = makeNavigator(*this, DataSource1, true);
    DBGrid1 = makeGrid(*this, DataSource1);
    DBGrid1->setColumns(ui::fieldColumns(
        {{"DEP", "Деп"}, {"FIO", "ФИО, конт.тел."}, {"DOL", "Должность (для руководителя)"}}));
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBNavigator1);
    root->addWidget(DBGrid1, 1);
    resize(800, 450);
    setCloseOnEscape(true);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twg_d::DBGrid1DblClick);
    startRowsOfDepartment(*this, DataSource1, [this] { return QVariant(department); });
}

// The filter copies the department as it stands now, while the new-row handler reads the member
// later; the caller should set it before the showing and leave it alone until the window closes.
void Twg_d::FormShow()
{
    pickedDol.clear();
    pickedFio.clear();
    dbf::Table podp = dbf::Table::open(ws.state.inplan_dir, tables::planEmployeesName);
    const int dep = podp.fieldIndex(u"DEP");
    podp.setFilter([dep, d = department](const dbf::RecordView& r) { return r.number(dep) == double(d); });
    DataSource1->open(std::make_unique<ui::TableCursor>(std::move(podp)));
}

void Twg_d::FormHide()
{
    DataSource1->close();
}

void Twg_d::DBGrid1DblClick()
{
    // On false the window stays open and both picked texts stay empty.
    if (!DataSource1->settleOnRecord())
        return;
    pickedDol = valueText(DataSource1, QStringLiteral("DOL"));
    pickedFio = valueText(DataSource1, QStringLiteral("FIO"));
    setModalResult(ui::ModalResult::Ok);
}

// --- Twg_s ---

namespace {

// What one kind of template needs for its showing. The table is held by reference, so each case
// must name a string that outlives the struct; a temporary would dangle. The key is Latin-1, the
// caption UTF-8, and FormShow() converts them accordingly.
struct TemplateBook {
    const QString& table;
    const char* key;
    const char* searchCaption;
    QList<ui::Column> columns;
};

// The key serves as both sort order and search field. Any mode except 0 and 1 means contracts, and
// the switch in Button1Click() must keep the same split, as it reads fields of the table chosen
// here.
TemplateBook templateBook(int mode)
{
    switch (mode) {
    case 0:
        return {tables::payeeTemplatesName, "INN", "Поиск по ИНН",
                ui::fieldColumns({{"DEP", "-"}, {"COM", "Комментарий"}, {"INN", "ИНН"}, {"POL", "Контрагент"},
                                  {"COM1", "COM1"}})};
    case 1:
        return {tables::purposeTemplatesName, "COM", "Поиск по КОММЕНТАРИЮ",
                ui::fieldColumns({{"DEP", "-"}, {"COM", "Комментарий"}, {"NAZN", "Основание"}})};
    default:
        return {tables::contractTemplatesName, "NDOG", "Поиск по № дог.",
                ui::fieldColumns({{"DEP", "-"}, {"COM", "Комментарий"}, {"NDOG", "№ дог"}, {"DDOG", "Дата дог"},
                                  {"COM1", "Резерв"}})};
    }
}

} // namespace

Twg_s::Twg_s(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wg_s"), QStringLiteral("Справочник"))
{
    DataSource1 = new ui::DataSource(this);
    DBNavigator1 = makeNavigator(*this, DataSource1, false);
    DBGrid1 = makeGrid(*this, DataSource1);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(search);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    resize(900, 500);
    setCloseOnEscape(true);
    // textEdited fires for typing and not for setText(), which is why FormShow() calls
    // Edit1Change() itself for a starting text.
    on(Edit1, &QLineEdit::textEdited, &Twg_s::Edit1Change);
    on(Button1, &QPushButton::clicked, &Twg_s::Button1Click);
    on(Button2, &QPushButton::clicked, &Twg_s::Button2Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twg_s::Button1Click);
    startRowsOfDepartment(*this, DataSource1, [this] { return QVariant(department); });
}

// Mode, department and starting text are read here, so they have to be set before the showing.
void Twg_s::FormShow()
{
    pickedText.clear();
    pickedName.clear();
    const TemplateBook book = templateBook(wgs_mode);
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, book.table);
    const int dep = t.fieldIndex(u"DEP");
    // Departments are compared as trimmed text here, not as numbers as in Twg_d: "5 " matches "5",
    // but "05" does not.
    t.setFilter([dep, d = department.trimmed()](const dbf::RecordView& r) { return r.string(dep).trimmed() == d; });
    // Edit1Change() hands the search a value without a field name, so it depends on this order.
    t.setOrder({{QString::fromLatin1(book.key)}});
    // The same window serves all modes, so the columns are set again at each showing.
    DBGrid1->setColumns(book.columns);
    DataSource1->open(std::make_unique<ui::TableCursor>(std::move(t)));
    Label1->setText(QString::fromUtf8(book.searchCaption));
    Edit1->setText(startText);
    if (!startText.isEmpty())
        Edit1Change();
}

void Twg_s::FormHide()
{
    DataSource1->close();
}

void Twg_s::Edit1Change()
{
    if (!DataSource1->active())
        return;
    // Settled first because the lines below move the table directly, behind the data source's
    // back; refresh() at the end brings the grid to the row reached.
    DataSource1->settle();
    // The cast holds because FormShow() opens this source with a TableCursor and nothing else
    // does; another cursor type there would break it.
    auto* cursor = static_cast<ui::TableCursor*>(DataSource1->cursor());
    cursor->table().findNearest({Edit1->text()});
    // A text beyond the last key can leave the search past the end, so it steps back to the last
    // row to keep one current.
    if (cursor->table().eof())
        cursor->table().last();
    DataSource1->refresh();
}

// Also runs on a double-click in the grid. Only payees fill pickedName; in the other modes it
// stays empty as FormShow() left it.
void Twg_s::Button1Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    switch (wgs_mode) {
    case 0:
        pickedText = valueText(DataSource1, QStringLiteral("INN"));
        pickedName = valueText(DataSource1, QStringLiteral("POL"));
        break;
    case 1:
        pickedText = valueText(DataSource1, QStringLiteral("NAZN"));
        break;
    default: {
        pickedText = valueText(DataSource1, QStringLiteral("NDOG"));
        const QString date = valueText(DataSource1, QStringLiteral("DDOG"));
        // Number 15 with a date gives "15 от " and the date text; with a blank date it gives just
        // "15".
        if (!date.isEmpty())
            pickedText += QStringLiteral(" от ") + date;
    }
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twg_s::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
