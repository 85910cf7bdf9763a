// Showing and hiding the budget window: the views each mode opens, what each mode, working mode and right shows,
// and the names the views and the central tabs look up.
#include "budget/twnd_bud.h"

#include "platform/files/paths.h"
#include "platform/sql/query.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/classifier_rows.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// work_date is text. When it does not parse as a date, today stands in, so the dictionary year and
// the budget table's name can still be derived.
QDate businessDate(const ui::WorkingState& st)
{
    const QDate d = text::parseDate(st.work_date);
    return d.isValid() ? d : text::today();
}

// Code -> name of a classifier table; nothing when the table is missing.
QHash<QString, QString> namesOf(const QString& folder, const QString& table)
{
    QHash<QString, QString> names;
    if (!dbf::Table::exists(folder, table))
        return names;
    for (const tables::ClassifierRow& row : tables::classifierRows(folder, table))
        names.insert(row.code, row.name);
    return names;
}

QString twoDigits(const QString& code)
{
    bool numeric = false;
    const int v = code.toInt(&numeric);
    return numeric ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : code;
}

} // namespace

bool Twnd_bud::central() const
{
    return ws.state.dorn_mode;
}

// Set-up that FormShow does not repeat. The widgets hidden here are in none of applyVisibility's
// rules, so they stay hidden until other code shows them; FormHide hides Button46 and Button43
// again.
void Twnd_bud::FormCreate()
{
    viewFolder_ = ws.state.db_path;
    const QDate today = text::today();
    dtp1->setDate(today);
    dts1->setDate(today.addDays(-30));
    for (QWidget* w : std::initializer_list<QWidget*>{Button35, Edit13, Button42, Button47, Button48, Button49, Panel8,
                                                      Button20, Button43, Button46})
        w->hide();
    ui::bind(infoTpb, *Qvm1, QStringLiteral("TPB"));
    ui::bind(infoNmb, *Qvm1, QStringLiteral("NMB"));
    ui::bind(infoZfo, *Qvm1, QStringLiteral("ZFO"));
    ui::bind(infoProekt, *Qvm1, QStringLiteral("PROEKT"));
    ui::bind(infoViddt, *Qvm1, QStringLiteral("VIDDT"));
    ui::bind(infoDep, *Qvm1, QStringLiteral("DEP"));
    // The name labels are not bound to a field: whenever Qvm1's data changes they are looked up by
    // the codes of its current row. An inactive view or an unknown code leaves the label blank.
    connect(Qvm1, &ui::DataSource::dataChanged, this, [this] {
        const auto name = [this](const QHash<QString, QString>& names, const char* field, bool twoDigit = false) {
            if (!Qvm1->active())
                return QString();
            const QString code = Qvm1->value(QString::fromLatin1(field)).toString().trimmed();
            // Activity kinds are looked up without a leading zero, so the code is turned into a
            // number and back: "03" is sought as "3", and a blank code as "0".
            return names.value(twoDigit ? QString::number(code.toInt()) : code);
        };
        infoZfoName->setText(name(cfoNames_, "ZFO"));
        infoProektName->setText(name(projectNames_, "PROEKT"));
        infoViddtName->setText(name(activityNames_, "VIDDT", true));
        infoDepName->setText(name(unitNames_, "DEP"));
    });
}

// dictionaryYear_ has to be set before this runs, since it picks the folder of the centres,
// projects and activity kinds; units and departments come from the database folder itself. A
// missing table gives an empty hash, and so blank names, not an error.
void Twnd_bud::loadNames()
{
    const auto& st = ws.state;
    const QString spr = files::join(st.db_path, tables::dictionaryFolderName(dictionaryYear_));
    unitNames_ = namesOf(st.db_path, QStringLiteral("bizp"));
    departmentNames_ = namesOf(st.db_path, QStringLiteral("dep"));
    cfoNames_ = namesOf(spr, tables::centresDictionary);
    projectNames_ = namesOf(spr, tables::projectsDictionary);
    activityNames_ = namesOf(spr, tables::activityKindsDictionary);
}

// The filter lists of the central mode are filled once: code + "/" + name, activity kinds with two digits.
void Twnd_bud::fillFilterBoxes()
{
    if (ed10->count() > 0)
        return;
    const auto fill = [](QComboBox* box, const QHash<QString, QString>& names, bool twoDigit) {
        QStringList codes = names.keys();
        std::sort(codes.begin(), codes.end());
        for (const QString& code : codes)
            box->addItem((twoDigit ? twoDigits(code) : code) + u'/' + names.value(code));
        // Qt selects the first entry added to an empty box; this takes the selection off, so that
        // no filter is chosen at the start.
        box->setCurrentIndex(-1);
    };
    fill(ed12, unitNames_, false);
    fill(ed10, cfoNames_, false);
    fill(ed11, activityNames_, true);
    fill(ed9, projectNames_, false);
}

// Resets what the last showing left, then opens the views of the working mode. The order matters:
// the names are loaded before a view opens, as the labels look them up from its data;
// applyVisibility shows and enables widgets broadly, so the mode branches, applyEditRights and
// applyPlanPageLayout, which hide and disable, come after it.
void Twnd_bud::FormShow()
{
    auto& st = ws.state;
    try {
        viewFolder_ = st.db_path;
        localCopy_ = false;
        searching_ = false;
        workDocuments = true;
        reportCaption_.clear();
        Button14->setText(QStringLiteral("Поиск"));
        if (!central() && shell_)
            shell_->removeLockFile();
        dictionaryYear_ = businessDate(st).year();
        loadNames();
        if (central())
            fillFilterBoxes();
        applyVisibility();
        if (central()) {
            centralFilterOn_ = false;
            Button32->setEnabled(false);
            Button31->setEnabled(true);
        }
        noZerosBox->setChecked(false);
        rb1->setItemIndex(-1);

        if (st.bud_mode == 1) {
            openMode1();
        } else if (st.bud_mode == 2) {
            st.bud_table_work = st.budget_table;
            openList(central() ? Qvmo1 : Qve2);
            Edit1->setText(st.last_article);
            Edit1Change();
            for (QWidget* w : std::initializer_list<QWidget*>{Panel3, Panel6, rg1, cb9})
                w->hide();
            Panel7->show();
        } else {
            st.bud_table_work =
                central() && !st.bud_open_table.trimmed().isEmpty() ? st.bud_open_table : st.budget_table;
            openList(central() ? Qvmo1 : st.bud_receipts ? qv10 : Qve2);
            // A blank bud_search puts the edit's previous text back, so the list stands on the code found last.
            const QString search = st.bud_search.trimmed().isEmpty() ? Edit1->text() : st.bud_search;
            Edit1->clear();
            Edit1->setText(search);
            Edit1Change();
            for (QWidget* w : std::initializer_list<QWidget*>{Panel3, Panel6, Panel7, rg1, cb9})
                w->hide();
        }
        setTitle();
        applyEditRights();
        if (st.from_plan_page)
            applyPlanPageLayout();
    } catch (...) {
        // The window stays closed: the presence file its opener made goes again.
        if (st.bud_mode == 1 && shell_)
            shell_->logsout(4);
        throw;
    }
}

// budget_table keeps the expense table's name even for receipts; only bud_table_work switches to
// the twin. Both names follow the business date, so work_date decides which budget is opened.
void Twnd_bud::openMode1()
{
    auto& st = ws.state;
    const QString expenses = tables::expenseBudgetName(businessDate(st));
    st.budget_table = expenses;
    st.bud_table_work = st.bud_receipts ? tables::receiptBudgetTwin(expenses) : expenses;
    const budget::ViewQuery all{QStringLiteral("select * from ") + st.bud_table_work + QStringLiteral(" order by tpb"),
                                {}};
    for (ui::DataSource* v : {Qvm1, Qve1, Qv11})
        queries_[v] = all;
    Panel3->show();
    Panel6->show();
    rg1->show();
    cb9->show();
    Panel7->hide();
    {
        // With signals blocked the two index changes trigger nothing, and rg1Click runs once, by
        // the call after this block.
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(-1);
        rg1->setItemIndex(budget::kEveryRowItem);
    }
    rg1Click();
}

// A query kept for the view, as by setListQuery, is opened as it stands; only without one is the
// default composed, which lists the rows whose t is 0 or 9.
void Twnd_bud::openList(ui::DataSource* view)
{
    budget::ViewQuery q = queries_.value(view);
    if (q.text.isEmpty())
        q.text = QStringLiteral("select * from ") + ws.state.bud_table_work +
                 QStringLiteral(" where ((t=0)or(t=9)) order by tpb");
    if (view != Qve2) {
        openView(view, q);
        return;
    }
    view->settle(); // a refusal is the user's to correct, not a busy table
    try {
        openView(view, q);
    } catch (...) {
        // openView attaches the grid only after a successful open, so that is done here for the
        // closed view: the window then stands with an empty list behind the message.
        view->close();
        showView(view);
        dialogs().message(QStringLiteral("База данных занята. Закройте окно бюджета и повторите попытку"),
                          ui::MessageKind::Warning);
    }
}

void Twnd_bud::setListQuery(ui::DataSource* view, const budget::ViewQuery& query)
{
    queries_[view] = query;
}

// The cursor reads from viewFolder_, which is how the same query text runs on the shared table or
// on the roll-up's local copy. The query is stored before the opening, so it is remembered even
// when that throws.
void Twnd_bud::openView(ui::DataSource* view, const budget::ViewQuery& query)
{
    view->settle();
    queries_[view] = query;
    view->open(std::make_unique<ui::QueryCursor>(sql::Query(viewFolder_, query.text, query.params)));
    showView(view);
}

// Columns are set up only when the view changes, so reopening the same one leaves them alone.
// FormHide clears shown_, which forces a new set-up at the next showing.
void Twnd_bud::showView(ui::DataSource* view)
{
    if (shown_ != view || DBGrid1->dataSource() != view) {
        DBGrid1->setDataSource(view);
        dbn1->setDataSource(view);
        setColumnsFor(view);
    }
    shown_ = view;
}

void Twnd_bud::reopen()
{
    // Hiding ends the receipts budget; the opener's choice is kept for the new showing.
    const bool receipts = ws.state.bud_receipts;
    if (isVisible())
        hide();
    ws.state.bud_receipts = receipts;
    show();
    raise();
    activateWindow();
}

// The text goes beyond this window: Button41Click passes it to the load window, which tests a
// file's quarter against it, and openBudgetSummary uses it as the report title. The table name has
// to stay in it.
void Twnd_bud::setTitle()
{
    QString title = QStringLiteral("Справочник статей бюджета ") + ws.state.bud_table_work;
    if (localCopy_)
        title += QStringLiteral(" ЛОКАЛЬНАЯ КОПИЯ !");
    Panel1->setText(title);
}

// Each rule sets its widgets both ways, shown or hidden, so their visibility does not carry over
// from a showing in another mode. No widget is in two rules; if one were, the later rule would
// win.
void Twnd_bud::applyVisibility()
{
    const auto& st = ws.state;
    const bool c = central(), v = st.vayn_mode, r = st.bud_receipts, work = st.bud_mode == 1;
    struct Rule {
        std::initializer_list<QWidget*> widgets;
        bool shown;
    };
    const Rule rules[] = {
        {{Button45, Button36, Button44, Button27, departmentLabel, Edit7, noZerosBox, Button33, Button6, Button2,
          Button41, rb1, Button4, Button7, Button8, Button9, reportsLabel, rg2, rg0},
         !c},
        {{Button37, Button38}, v},
        {{enterButton, Button40, Panel10, dts1, Button26, Button25}, c},
        {{Button16, Button15}, !v},
        {{Button29, Button30, Button10}, c && !v},
        {{Button3, Button17, Button5, Button11, Button22, Button19}, true},
        {{planFromExcelButton}, false},
        {{Panel9}, work && c},
        {{CheckBox1, Button21}, work && !r},
    };
    for (const Rule& rule : rules)
        for (QWidget* w : rule.widgets)
            w->setVisible(rule.shown);
    // Every operation is open again, but the two buttons that have none ("Ввод" of the central mode and the service
    // panel's "Button13"); the rules of the modes and rights below close what they close.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setEnabled(b != enterButton && b != Button13);
    Button44->setText(QStringLiteral("Свернутый отчет"));
}

// Only hides widgets that applyVisibility has a rule for, so the next showing sets them anew
// without any undo here.
void Twnd_bud::applyPlanPageLayout()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Button6, Button25, Button2, Button41, Button36, Button33, Button4,
                                                      Button7, Button8, Button9, Button26, CheckBox1, noZerosBox,
                                                      reportsLabel})
        w->hide();
    Button44->setText(QStringLiteral("Отчет по исп.бюдж."));
}

// Editing the table, and the writes the window makes on its own ("Орг", "Деп", "план", "SAVE"), need the right
// to edit the budget; picking and the roll-up do not.
void Twnd_bud::applyEditRights()
{
    const bool edit = ws.state.right_edit_budget;
    using N = ui::Navigator;
    if (edit)
        dbn1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Insert, N::Delete, N::Refresh});
    else
        dbn1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
    dbn1->button(N::Delete)->setToolTip(QStringLiteral("Удалить строку бюджета ?"));
    DBGrid1->setReadOnly(!edit);
    for (ui::DataSource* v : {Qve1, Qv11, Qvm1, Qve2, qv10, Qvmo1})
        v->setReadOnly(!edit);
    // With the right these buttons are enabled, so none that must stay disabled may be listed:
    // enterButton, Button13 and Button32 are left out.
    for (QPushButton* b : {Button16, Button15, Button23, Button19, Button20, Button6, Button25, Button2, Button26,
                           Button42, Button28, Button10, Button29, Button30, Button35, Button24, Button47, Button48,
                           Button49})
        b->setEnabled(edit);
    // "SAVE" starts disabled whatever the right; Qvm1's stateChanged handler in connectRowEvents
    // enables it once a row is edited or begun.
    Button18->setEnabled(false);
}

void Twnd_bud::pointAtDatabase()
{
    viewFolder_ = ws.state.db_path;
    localCopy_ = false;
}

// The views are closed before viewFolder_ is turned back, as their cursors may still be reading
// the local copy. bud_receipts drops to false, so an opener that wants the receipts budget has to
// set it before each showing.
void Twnd_bud::FormHide()
{
    auto& st = ws.state;
    Button46->hide();
    Button43->hide();
    if (shell_)
        shell_->logsout(4);
    for (ui::DataSource* v : {qv10, Qv11, Qvm1, Qvmo1, Qve1, Qve2, qve3})
        v->close();
    shown_ = nullptr;
    st.bud_receipts = false;
    pointAtDatabase();
}
