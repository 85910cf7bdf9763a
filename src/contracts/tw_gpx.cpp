// The department payment schedule window: the schedule grid with its department filter and rows added by hand,
// and the runs of its calculation (the plan folder's week book) and report.
#include "contracts/tw_gpx.h"

#include "contracts/grid_column.h"
#include "contracts/payment_schedule.h"
#include "contracts/schedule_runs.h"
#include "contracts/tw_epp.h"
#include "contracts/tw_gpp.h"
#include "contracts/week_cursors.h"
#include "platform/dbf/table.h"
#include "platform/sql/expr.h"
#include "platform/sql/filter.h"
#include "tables/classifier_rows.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

using contracts::column;
using contracts::hidden;

// Presents the payment schedule as a grid over the data source Tgp, with rows that can be narrowed
// to one department, added by hand or recalculated. FormShow applies the editing right, reloads
// the department list and opens the table; FormHide closes it. Showing, filtering and the end of a
// calculation all go through openSchedule, so the table is opened in one way only. Handlers that
// hand the schedule to other code settle Tgp first, so that code does not start while a row is
// half edited.
const QString kDepartments = QStringLiteral("dep");

// The department items "ND DEP" in ND order.
QList<contracts::Centre> departments(const QString& db)
{
    // Codes and names are trimmed here because the lookup in department() compares codes exactly,
    // and a padded code would never equal its key.
    QList<contracts::Centre> out;
    for (const tables::ClassifierRow& r : tables::classifierRows(db, kDepartments))
        out.append({r.code.trimmed(), r.name.trimmed()});
    // Codes are compared as text, not as numbers, so "10" comes before "9". The stable sort keeps
    // items with equal codes in the order in which they were read.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return out;
}

} // namespace

// Builds the widgets, their layout and the button connections, but loads no data: departments,
// editing rights and rows all wait for FormShow. The widgets must exist before the layout and the
// connections that use them.
Tw_gpx::Tw_gpx(ui::Workstation& ws) : Window(ws, QStringLiteral("w_gpx"), QStringLiteral("График платежей ХК ГАЛЬТ"))
{
    Tgp = new ui::DataSource(this);
    Tgp->setObjectName(QStringLiteral("Tgp"));
    storeEditsOnLeaving(*Tgp);
    contracts::declareScheduleFormats(*Tgp);
    const auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    ProgressBar1 = make<QProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Button1 = button("Button1", "Справочник ЕПП");
    Button2 = button("Button2", "Ввод плана 3-мес.");
    Button3 = button("Button3", "Расчет");
    Button4 = button("Button4", "Отчеты");
    Button5 = button("Button5", "Выход");
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->setMaxVisibleItems(30);
    cb1->setMinimumContentsLength(30);
    Button6 = button("Button6", "Фильтр");
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    // Seven characters are the full length of the pattern in the placeholder: four for the year,
    // two for the month and one for the week.
    Edit1->setMaxLength(7);
    Edit1->setPlaceholderText(QStringLiteral("ГГГГММН"));
    Button7 = button("Button7", "Добавить");
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tgp);
    DBGrid1 = new ui::Grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({column("PN", "ЕПП"), column("KOD", "Код"), column("ZFO", "Подразделение"),
                         column("SP", "План расх.т.р."), column("SPP", "План дох.т.р."), column("SO", "Оплачено,т.р."),
                         column("SPO", "Поступило,т.р."), column("SPD", "Оформлено"), column("R1", "Ком.расх."),
                         column("R2", "Ком.пост."), column("R3", "Комментарий"), column("PM", "+/-"), hidden("S1")});
    DBGrid1->setDataSource(Tgp);

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        top->addWidget(b);
    top->addStretch();
    auto* bar = new QHBoxLayout;
    bar->addWidget(cb1, 1);
    bar->addWidget(Button6);
    auto* weekLabel = new QLabel(QStringLiteral("ЕПП"), this);
    weekLabel->setBuddy(Edit1);
    bar->addWidget(weekLabel);
    bar->addWidget(Edit1);
    bar->addWidget(Button7);
    bar->addWidget(DBNavigator1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button5);
    auto* page = new QVBoxLayout(this);
    page->addWidget(ProgressBar1);
    page->addLayout(top);
    page->addLayout(bar);
    page->addWidget(DBGrid1, 1);
    page->addLayout(bottom);
    setWindowState(Qt::WindowMaximized);

    on(Button1, &QPushButton::clicked, &Tw_gpx::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_gpx::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_gpx::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_gpx::Button4Click);
    on(Button5, &QPushButton::clicked, [this] { hide(); });
    on(Button6, &QPushButton::clicked, &Tw_gpx::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_gpx::Button7Click);
}

// The editing right is read again on each call, so a change of schedule_edit takes effect at the
// next showing. Without it the grid and the data source are both read-only, and the buttons that
// change the schedule are hidden.
void Tw_gpx::FormShow()
{
    const bool edit = ws.state.schedule_edit;
    for (QWidget* w : {Button2, Button3, Button7})
        w->setVisible(edit);
    Button3->setEnabled(collection_ != nullptr);
    DBGrid1->setReadOnly(!edit);
    Tgp->setReadOnly(!edit);
    using N = ui::Navigator;
    // Even with the editing right there is no Insert button: a new row comes from Button7Click,
    // which checks the week and department and fills the key fields together.
    if (edit)
        DBNavigator1->setVisibleButtons(
            {N::First, N::Prior, N::Next, N::Last, N::Delete, N::Post, N::Cancel, N::Refresh});
    else
        DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
    const QList<contracts::Centre> deps = departments(ws.state.db_path);
    // Refilling drops the earlier choice. The blank item goes in first and so becomes current,
    // which matches the unfiltered schedule opened below.
    cb1->clear();
    cb1->addItem(QString());
    for (const contracts::Centre& d : deps)
        cb1->addItem(d.item());
    if (ws.w_gpp)
        ws.w_gpp->fillCentres(deps);
    openSchedule();
    // Must follow openSchedule, which leaves the cursor on the last row: the week offered is that
    // row's PN. A week already in the box is kept.
    if (Edit1->text().trimmed().isEmpty() && Tgp->rowCount() > 0)
        Edit1->setText(Tgp->value(QStringLiteral("PN")).toString().trimmed());
}

void Tw_gpx::FormHide()
{
    Tgp->close();
}

// Opens the table afresh on its last row. An empty key shows all rows, any other key only the rows
// with that KOD.
void Tw_gpx::openSchedule(const QString& key)
{
    Tgp->settle();
    Tgp->close();
    dbf::Table t = dbf::Table::open(ws.state.db_path, contracts::kScheduleTable);
    if (!key.isEmpty()) {
        // The key travels as a parameter, so a quote inside it cannot change the filter
        // expression. The filter is set before the table is moved into the cursor, after which t
        // must not be used.
        sql::Params params;
        params.set(QStringLiteral("kod"), key);
        sql::setFilter(t, QStringLiteral("KOD = :kod"),
                       sql::FilterOptions{.caseInsensitive = false, .partialCompare = false}, params);
    }
    Tgp->open(contracts::scheduleCursor(std::move(t), dialogs()));
    Tgp->last();
}

void Tw_gpx::Button1Click()
{
    ws.create(ws.w_epp).show();
}

void Tw_gpx::Button2Click()
{
    if (!ws.w_gpp)
        return;
    // The modal window works on the same schedule, so the row being edited here is settled first.
    // Only the answer Yes causes a refresh.
    Tgp->settle();
    if (ws.w_gpp->showModal() == ui::ModalResult::Yes)
        Tgp->refresh();
}

void Tw_gpx::Button6Click()
{
    const QString item = cb1->currentText();
    openSchedule(item.trimmed().isEmpty() ? QString() : contracts::centreKey(item, false));
}

// Adds one row for the typed week and chosen department. All checks come before insert, so a
// refused entry leaves no half-filled row behind.
void Tw_gpx::Button7Click()
{
    const QString week = Edit1->text().trimmed();
    if (week.isEmpty()) {
        dialogs().message(QStringLiteral("Укажите период"), ui::MessageKind::Warning);
        return;
    }
    const QString item = cb1->currentText().trimmed();
    if (item.isEmpty()) {
        dialogs().message(QStringLiteral("Укажите ЦФО"), ui::MessageKind::Warning);
        return;
    }
    // The key is the text before the first blank: "12 Sales" gives "12". KOD receives this key,
    // while ZFO receives the whole item.
    const QString key = item.section(u' ', 0, 0);
    Tgp->settle();
    const QString refusal = contracts::scheduleRowRefusal(ws.state.db_path, week, key);
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    const QString next = contracts::nextpn(week);
    Tgp->insert();
    Tgp->setValue(QStringLiteral("PN"), week);
    Tgp->setValue(QStringLiteral("SP"), 0.0);
    Tgp->setValue(QStringLiteral("ZFO"), item);
    Tgp->setValue(QStringLiteral("KOD"), key);
    Tgp->post();
    // The box moves on to the value from nextpn, so repeated clicks can add rows for one
    // department without retyping the week.
    Edit1->setText(next);
}

// Counts the matches instead of stopping at the first, because a name is used only when exactly
// one item has the key. A key with no item and a key with several both give the message and come
// back bare.
QString Tw_gpx::department(const QList<contracts::Centre>& list, const QString& key)
{
    int found = 0;
    QString name;
    for (const contracts::Centre& d : list)
        if (d.code == key) {
            ++found;
            name = d.name;
        }
    if (found == 1)
        return key + u' ' + name;
    dialogs().message(QStringLiteral("Ошибка - не определен деп. для ") + key, ui::MessageKind::Warning);
    return key;
}

void Tw_gpx::Button3Click()
{
    if (!collection_)
        return;
    Tgp->settle();
    contracts::CalculationRun run;
    run.periodsFolder = ws.state.inplan_dir;
    run.byDepartment = true;
    // One answer (and one message) per department key of the run, from the departments read once.
    const QList<contracts::Centre> list = departments(ws.state.db_path);
    QHash<QString, QString> names;
    // The lambda holds list and names by reference, so it may be called only while this method
    // runs. Testing with contains also remembers keys that had no single department, which keeps
    // their message from repeating.
    run.rowName = [this, &list, &names](const QString& key) {
        if (!names.contains(key))
            names.insert(key, department(list, key));
        return names.value(key);
    };
    contracts::runScheduleCalculation(ws, *collection_, ProgressBar1, run);
    // Opened without a key, so the whole schedule appears after the run, whatever department cb1
    // shows.
    openSchedule();
}

void Tw_gpx::Button4Click()
{
    Tgp->settle();
    // The report gets the current text of cb1, which may differ from the filter on the grid if
    // Button6 was not pressed after the choice.
    contracts::runScheduleReport(ws, cb1->currentText(), true, ProgressBar1);
}
