// The payment schedule window: its layout, the schedule and its filter, rows added by hand and the book of week
// periods in the side panel.
#include "contracts/tw_gp.h"

#include "contracts/grid_column.h"
#include "contracts/payment_schedule.h"
#include "contracts/period_book.h"
#include "contracts/period_collection_link.h"
#include "contracts/schedule_runs.h"
#include "contracts/tw_gpo.h"
#include "contracts/tw_gpp.h"
#include "contracts/week_cursors.h"
#include "platform/dbf/table.h"
#include "platform/sql/expr.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using contracts::column;
using contracts::hidden;

// Widths of Panel2 in pixels, which also hold the state of the side panel: bookOpen compares the
// width with kBookOpen, and there is no separate flag. Keep kBookClosed below kBookOpen, or
// Button6Click could no longer tell the two states apart.
constexpr int kBookClosed = 10;
constexpr int kBookOpen = 300;

// Returns the pointer it was given, so that the call can wrap make() in one expression. The
// placeholder shows only while the field is empty.
QLineEdit* weekEdit(QLineEdit* e)
{
    e->setMaxLength(7);
    e->setPlaceholderText(QStringLiteral("ГГГГММН"));
    return e;
}

} // namespace

// Runs the schedule window on two data sources: Tgp for the schedule and Tpn for the book of weeks
// in the side panel, both read from ws.state.db_path. FormShow applies the editing right, fills
// the centre list and opens the schedule; the book is opened only by Button6Click. Handlers that
// add rows, reopen the schedule or start the plan entry, calculation or report settle Tgp first,
// so a row still being edited is stored before other code reads the table. FormHide closes both
// sources.
Tw_gp::Tw_gp(ui::Workstation& ws) : Window(ws, QStringLiteral("w_gp"), QStringLiteral("График платежей"))
{
    Tgp = new ui::DataSource(this);
    Tgp->setObjectName(QStringLiteral("Tgp"));
    storeEditsOnLeaving(*Tgp);
    Tpn = new ui::DataSource(this);
    Tpn->setObjectName(QStringLiteral("Tpn"));
    storeEditsOnLeaving(*Tpn);
    for (ui::DataSource* schedule : {Tgp, Tpn})
        contracts::declareScheduleFormats(*schedule);
    // Must come after both sources exist, because the grids and navigators are bound to them here,
    // and before the connections below, which use the widgets it creates.
    buildLayout();
    setWindowState(Qt::WindowMaximized);
    on(Button1, &QPushButton::clicked, &Tw_gp::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_gp::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_gp::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_gp::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_gp::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_gp::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_gp::Button7Click);
    on(Button8, &QPushButton::clicked, &Tw_gp::Button8Click);
    // Double clicks only bring the focus to the add button that belongs to the grid; no row is
    // added.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Button1->setFocus(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { Button8->setFocus(); });
}

void Tw_gp::buildLayout()
{
    // Object names are plain ASCII, but the captions are Cyrillic and must be read as UTF-8;
    // fromLatin1 would garble them.
    const auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    Button3 = button("Button3", "Расчет показателей");
    Button4 = button("Button4", "Отчеты");
    Button5 = button("Button5", "Ввод 3-мес.плана");
    Button6 = button("Button6", "Справочник ПН");
    Button7 = button("Button7", "ВЫХОД");
    auto* top = new QHBoxLayout;
    for (QPushButton* b : {Button3, Button4, Button5, Button6})
        top->addWidget(b);
    auto* hint = new QLabel(
        QStringLiteral("при получении 0 итоговых значений возможны сообщения об ошибках при формировании отчета"), this);
    // A long line, broken rather than widening the window past a small screen.
    hint->setWordWrap(true);
    top->addWidget(hint, 1);
    top->addWidget(Button7);
    ProgressBar1 = make<QProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Edit1 = weekEdit(make<QLineEdit>(QStringLiteral("Edit1")));
    Button1 = button("Button1", "Добавить ");
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->setMaxVisibleItems(30);
    cb1->setMinimumContentsLength(16);
    Button2 = button("Button2", "Фильтр");
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tgp);
    auto* rowBar = new QHBoxLayout;
    auto* weekLabel = new QLabel(QStringLiteral("Период"), this);
    weekLabel->setBuddy(Edit1);
    rowBar->addWidget(DBNavigator1);
    rowBar->addWidget(weekLabel);
    rowBar->addWidget(Edit1);
    rowBar->addWidget(Button1);
    rowBar->addWidget(cb1, 1);
    rowBar->addWidget(Button2);

    DBGrid1 = new ui::Grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({column("PN", "Код"), column("KOD", "Код ЦФО"), column("ZFO", "Название ЦФО"),
                         column("SP", "План расх.т.р."), column("SPP", "План дох.т.р."), column("SO", "Оплачено,т.р."),
                         column("SPO", "Поступило,т.р."), column("SPD", "Оформлено"), column("R1", "Ком.расх."),
                         column("R2", "Ком.пост."), column("R3", "Комментарий"), hidden("PM"), hidden("S1")});
    DBGrid1->setDataSource(Tgp);

    Panel2 = make<QFrame>(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Edit2 = weekEdit(make<QLineEdit>(QStringLiteral("Edit2")));
    Edit2->setText(QStringLiteral("ГГГГММН"));
    Button8 = button("Button8", "Добавить");
    DBNavigator2 = make<ui::Navigator>(QStringLiteral("DBNavigator2"));
    DBNavigator2->setDataSource(Tpn);
    DBGrid2 = new ui::Grid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setColumns({column("PN", "Код"), column("D1", "Начало"), column("D2", "Конец"),
                         column("R1", "Комментарий"), column("R2", "R2")});
    DBGrid2->setDataSource(Tpn);
    auto* book = new QVBoxLayout(Panel2);
    auto* bookBar = new QHBoxLayout;
    bookBar->addWidget(Edit2);
    bookBar->addWidget(Button8);
    book->addLayout(bookBar);
    book->addWidget(DBNavigator2);
    book->addWidget(DBGrid2, 1);
    // Starts in the same state closePeriodBook leaves, 10 pixels wide with the contents hidden, so
    // the first press of Button6 opens the book.
    Panel2->setFixedWidth(kBookClosed);
    // The casts give the braced list one element type; without them the loop would not compile,
    // since the four pointers have different classes.
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Button8),
                       static_cast<QWidget*>(DBNavigator2), static_cast<QWidget*>(DBGrid2)})
        w->hide();

    auto* body = new QHBoxLayout;
    auto* schedule = new QVBoxLayout;
    schedule->addLayout(rowBar);
    schedule->addWidget(DBGrid1, 1);
    body->addLayout(schedule, 1);
    body->addWidget(Panel2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(ProgressBar1);
    page->addLayout(body, 1);
}

void Tw_gp::FormCreate()
{
    // Taken once, so a program left running past New Year goes on asking scheduleCentres for the
    // year it started in, both in FormShow and in Button3Click.
    startYear_ = text::today().year();
}

void Tw_gp::nextpn(const QString& code)
{
    // The qualification is needed: a bare nextpn would find this method itself. The result is cut
    // by position, so 2024032 gives "2024", "03" and "2". If the call throws, the three working
    // values keep their earlier content.
    const QString next = contracts::nextpn(code);
    pn_year = next.left(4);
    pn_month = next.mid(4, 2);
    pn_week = next.mid(6, 1);
}

void Tw_gp::FormShow()
{
    // Read on every showing, so a changed right takes effect the next time the window opens.
    const bool edit = ws.state.schedule_edit;
    for (QWidget* w : {Button3, Button5, Button1, Button8})
        w->setVisible(edit);
    // Visibility follows the editing right, but use depends on the link. It is tested on each
    // showing, so setPeriodCollection has to be called before the window is shown.
    Button3->setEnabled(collection_ != nullptr);
    DBGrid1->setReadOnly(!edit);
    DBGrid2->setReadOnly(!edit);
    // The grid's own flag is not enough, because the navigator works on the data source and not
    // through the grid.
    Tgp->setReadOnly(!edit);
    Tpn->setReadOnly(!edit);
    using N = ui::Navigator;
    // Even with the editing right the schedule navigator has no Insert: its rows are added by
    // Button1Click, which checks week and centre first. The book navigator does offer Insert.
    // Without the right both keep only movement and refresh.
    if (edit) {
        DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Delete, N::Post, N::Cancel, N::Refresh});
        DBNavigator2->setVisibleButtons(
            {N::First, N::Prior, N::Next, N::Last, N::Insert, N::Delete, N::Post, N::Cancel, N::Refresh});
    } else {
        for (ui::Navigator* n : {DBNavigator1, DBNavigator2})
            n->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
    }
    const QList<contracts::Centre> centres = contracts::scheduleCentres(ws.state.db_path, startYear_);
    // Rebuilt on every showing, which drops the earlier choice. The blank first item becomes
    // current and means no centre, which Button2Click takes as no filter by centre.
    cb1->clear();
    cb1->addItem(QString());
    for (const contracts::Centre& c : centres)
        cb1->addItem(c.item());
    // The plan entry window gets the same list, so both windows offer the same centres. It may not
    // exist, hence the test.
    if (ws.w_gpp)
        ws.w_gpp->fillCentres(centres);
    // Opened without arguments, so a filter set during an earlier showing is gone.
    openSchedule();
    // Only an empty field is filled, with the week of the first row as the cursor orders them; a
    // week left from before is kept. With no rows the field stays empty.
    if (Edit1->text().trimmed().isEmpty() && Tgp->rowCount() > 0) {
        Tgp->first();
        Edit1->setText(Tgp->value(QStringLiteral("PN")).toString().trimmed());
    }
}

void Tw_gp::FormHide()
{
    // The book has its own pending edit, which closePeriodBook settles before Tpn is closed.
    closePeriodBook();
    Tgp->close();
}

void Tw_gp::FormClose()
{
    closePeriodBook();
}

// Replaces the cursor behind Tgp. The pending row is settled before the close, while its cursor
// still exists. An empty filter shows the whole schedule, otherwise the expression may use :pn and
// :kod.
void Tw_gp::openSchedule(const QString& filter, const QString& week, const QString& centre)
{
    Tgp->settle();
    Tgp->close();
    dbf::Table t = dbf::Table::open(ws.state.db_path, contracts::kScheduleTable);
    if (!filter.isEmpty()) {
        sql::Params params;
        // Both values are set even when the expression names one of them. Passing them as
        // parameters keeps quotes or other signs in a value from changing the expression.
        params.set(QStringLiteral("pn"), week).set(QStringLiteral("kod"), centre);
        sql::setFilter(t, filter, sql::FilterOptions{.caseInsensitive = false, .partialCompare = false}, params);
    }
    // The table is moved into the cursor, so the filter has to be set before this line and t must
    // not be used after it.
    Tgp->open(contracts::scheduleCursor(std::move(t), dialogs()));
}

bool Tw_gp::bookOpen() const
{
    return Panel2->width() >= kBookOpen;
}

void Tw_gp::closePeriodBook()
{
    // An edited book row is settled before the panel shrinks and Tpn closes. This also runs when
    // the book was never opened, from FormHide and FormClose, so each step has to tolerate a
    // closed source.
    Tpn->settle();
    Panel2->setFixedWidth(kBookClosed);
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Button8),
                       static_cast<QWidget*>(DBNavigator2), static_cast<QWidget*>(DBGrid2)})
        w->hide();
    Tpn->close();
}

void Tw_gp::Button6Click()
{
    if (bookOpen()) {
        closePeriodBook();
        return;
    }
    Panel2->setFixedWidth(kBookOpen);
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(DBNavigator2),
                       static_cast<QWidget*>(DBGrid2)})
        w->show();
    // Left out of the loop above because its visibility depends on the editing right, which
    // showing the panel must not override.
    Button8->setVisible(ws.state.schedule_edit);
    contracts::openPeriodBook(*Tpn, ws.state.db_path, Edit2, dialogs());
}

void Tw_gp::Button8Click()
{
    if (!Tpn->active())
        return;
    if (contracts::addBookWeek(*Tpn, ws.state.db_path, Edit2, dialogs()))
        DBGrid2->setFocus();
}

void Tw_gp::Button1Click()
{
    const QString week = Edit1->text().trimmed();
    if (week.isEmpty()) {
        dialogs().message(QStringLiteral("Укажите период"), ui::MessageKind::Warning);
        return;
    }
    const QString centre = cb1->currentText().trimmed();
    // This window passes true as the second argument, while Tw_gpp passes ws.state.dorn_mode. The
    // key goes into KOD, and the text as chosen goes into ZFO.
    const QString key = contracts::centreKey(centre, true);
    Tgp->settle(); // a row added before is stored first, so that the check below knows it
    // An empty string means the row may be added; any other text is the reason shown to the user,
    // and nothing has been inserted by then.
    const QString refusal = contracts::scheduleRowRefusal(ws.state.db_path, week, key);
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    // The row of the week and centre the user chose stays open for the plan to be typed; it is the user's row,
    // stored however it is left.
    Tgp->insert(
        [&] {
            Tgp->setValue(QStringLiteral("PN"), week);
            Tgp->setValue(QStringLiteral("SP"), 0.0);
            Tgp->setValue(QStringLiteral("ZFO"), centre);
            Tgp->setValue(QStringLiteral("KOD"), key);
        },
        ui::NewValues::Users);
    // Moving on to the following week lets repeated presses enter consecutive weeks for the same
    // centre.
    Edit1->setText(contracts::nextpn(week));
    DBGrid1->setFocus();
}

// Chooses one of four views. A centre with a yes to the question filters by centre and week, a
// centre with a no filters by centre alone, a week without a centre filters by week, and with both
// fields empty the whole schedule comes back, which is how a filter is removed.
void Tw_gp::Button2Click()
{
    const QString centre = cb1->currentText().trimmed();
    const QString week = Edit1->text().trimmed();
    if (!centre.isEmpty()) {
        const QString key = contracts::centreKey(centre, true);
        const bool withWeek =
            dialogs().confirm(QStringLiteral("Фильтр с учетом ПН ") + week + QStringLiteral(" ?"));
        // openSchedule takes the week before the centre. Both are QString, so swapped arguments
        // would compile and match nothing sensible.
        openSchedule(withWeek ? QStringLiteral("(KOD = :kod) and (PN = :pn)") : QStringLiteral("KOD = :kod"), week,
                     key);
    } else if (!week.isEmpty()) {
        openSchedule(QStringLiteral("PN = :pn"), week);
    } else {
        openSchedule();
    }
}

void Tw_gp::Button5Click()
{
    if (!ws.w_gpp)
        return;
    // The dialog reads and writes the same table by folder, so a row still being edited here is
    // settled first. The schedule is reread only after Yes; on No the dialog has written nothing.
    Tgp->settle();
    if (ws.w_gpp->showModal() == ui::ModalResult::Yes)
        Tgp->refresh();
}

void Tw_gp::Button3Click()
{
    if (!collection_)
        return;
    Tgp->settle();
    const QList<contracts::Centre> centres = contracts::scheduleCentres(ws.state.db_path, startYear_);
    contracts::CalculationRun run;
    // Captures centres by reference, so the function is valid only while this method runs; it must
    // not be kept for use after the calculation returns.
    run.rowName = [&](const QString& centre) { return centre + u' ' + contracts::centreName(centres, centre); };
    contracts::runScheduleCalculation(ws, *collection_, ProgressBar1, run);
    // Called without arguments, so after a calculation the whole schedule is shown, even if a
    // filter was on before.
    openSchedule();
}

void Tw_gp::Button4Click()
{
    Tgp->settle();
    contracts::runScheduleReport(ws, cb1->currentText(), false, ProgressBar1);
}
