// The payment schedule window: a viewer's read-only schedule, rows added by hand and their refusals, the filter, the
// book of week periods, the calculation through the options dialog and the three-month entry.
#include "contracts/payment_schedule.h"
#include "contracts/tw_gp.h"
#include "contracts/tw_gpo.h"
#include "contracts/tw_gpp.h"
#include "stand_in_collection.h"

#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the schedule window through its own buttons and fields, then checks the grids, the
// messages shown and the records in the tables. The fixture builds the tables and the centres
// dictionary, points the workstation at them and creates the windows. Questions and modal dialogs
// are answered by handlers queued in the test dialogs, so a test must queue the answer before the
// click that raises the question. The calculation reads the fixture's collection.
const QString kCentre = QStringLiteral("1302 Капитальное строительство");

struct ScheduleWindow : ::testing::Test {
    testsupport::TempHome home;
    const QString db = home.file(QStringLiteral("db"));
    // Stands above ws so that the date is fixed before the workstation is built. It also gives the
    // calculation its stamp, 20-03-2024 in R1.
    text::ScopedClock clock{QDate(2024, 3, 20)};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    StandInCollection collection;
    Tw_gp* w = nullptr;

    ScheduleWindow()
    {
        QDir().mkpath(db);
        tables::createTable(db, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        // The dictionary folder goes by year, and 2024 matches the fixed clock.
        const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2024));
        QDir().mkpath(spr);
        tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
        // The window offers a centre as its code, a space and its name, so the first pair has to
        // spell out kCentre.
        for (const auto& [code, name] :
             {std::pair{"1302", "Капитальное строительство"}, std::pair{"1303", "Ремонты"}}) {
            dbf::Table t = dbf::Table::open(spr, tables::centresDictionary);
            t.append();
            t.field("ZFO").set(code);
            t.field("ZFON").set(name);
            t.post();
        }
        ws.state.db_path = db;
        ws.state.dorn_mode = true;
        // The options dialog and the three-month entry are created here because Button3 and
        // Button5 of the main window open them later.
        ws.create(ws.w_gpo);
        ws.create(ws.w_gpp);
        w = &ws.create(ws.w_gp);
        // Must come before a click on Button3, so that the calculation reads the prepared rows.
        w->setPeriodCollection(&collection);
    }
    // The destructor body runs before the members are destroyed, so the window is hidden while the
    // workstation and the collection it points to still exist.
    ~ScheduleWindow() override { w->hide(); }

    // Leaves ZFO unset, so the filter and the calculation have to find these rows by KOD.
    qint64 addRow(const char* week, const char* kod, double planned = 0)
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.append();
        t.field("PN").set(week);
        t.field("KOD").set(kod);
        t.field("SP").set(planned);
        t.post();
        return t.recNo();
    }
    QVariant value(const QString& table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return t.field(field).value();
    }
    // findText gives -1 for an unknown item, which would clear the choice, so the text must match
    // an item in full.
    void chooseCentre(QComboBox* box, const QString& item) { box->setCurrentIndex(box->findText(item)); }
};

TEST_F(ScheduleWindow, ViewerCannotChangeTheSchedule)
{
    // The right is read when the window is shown, so it is set before show(); the second half of
    // the test hides and shows the window again for the same reason.
    ws.state.schedule_edit = false;
    addRow("2024031", "1302");
    w->show();
    for (QPushButton* b : {w->Button1, w->Button3, w->Button5})
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    EXPECT_TRUE(w->Tgp->readOnly());
    EXPECT_FALSE(w->DBNavigator1->button(ui::Navigator::Delete)->isVisible());
    EXPECT_FALSE(w->DBNavigator1->button(ui::Navigator::Post)->isVisible());
    EXPECT_TRUE(w->DBNavigator1->button(ui::Navigator::Next)->isVisible());
    EXPECT_EQ(w->Edit1->text(),
              "2024031");   // the week of the first row is offered
    // Opens the period book, which has to follow the same right as the schedule.
    w->Button6->click();
    EXPECT_TRUE(w->DBGrid2->isVisible());
    EXPECT_FALSE(w->Button8->isVisible());
    EXPECT_TRUE(w->Tpn->readOnly());
    EXPECT_FALSE(w->DBNavigator2->button(ui::Navigator::Insert)->isVisible());

    ws.state.schedule_edit = true;
    w->hide();
    w->show();
    for (QPushButton* b : {w->Button1, w->Button3, w->Button5})
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
    EXPECT_FALSE(w->Tgp->readOnly());
}

// "Добавить " refuses an empty or malformed week and a second row of one week and centre.
TEST_F(ScheduleWindow, AddedRowsOneForEachWeekAndCentre)
{
    w->show();
    chooseCentre(w->cb1, kCentre);
    w->Edit1->setText(QStringLiteral("2024031"));
    // The button only starts a new record in the grid; the row reaches the table with post().
    w->Button1->click();
    ASSERT_TRUE(w->Tgp->editing());
    w->Tgp->post();
    // The next week is offered, so a run of weeks can be entered without typing each code.
    EXPECT_EQ(w->Edit1->text(), "2024032");
    const auto rows = contracts::scheduleRows(db, QStringLiteral("2024031"), QStringLiteral("1302"));
    ASSERT_EQ(rows.size(), 1);
    // ZFO takes the whole item, code and name, while KOD holds the code 1302 alone.
    EXPECT_EQ(value(contracts::kScheduleTable, rows.first().recNo, "ZFO").toString(), kCentre);

    struct Case {
        const char* week;
        QString message;
    };
    // 2024-3 has the wrong form and 2024035 only a week digit out of range; the last case is well
    // formed but repeats the row just posted.
    const Case cases[] = {
        {"", QStringLiteral("Укажите период")},
        {"2024-3", QStringLiteral("Неверный код недели '2024-3': укажите год, "
                                  "месяц и неделю месяца (1-4) в виде ГГГГММН")},
        {"2024035", QStringLiteral("Неверный код недели '2024035': укажите год, "
                                   "месяц и неделю месяца (1-4) в виде ГГГГММН")},
        {"2024031", QStringLiteral("В графике платежей уже есть строка периода 2024031 ЦФО 1302")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.week);
        w->Edit1->setText(QString::fromUtf8(c.week));
        w->Button1->click();
        EXPECT_EQ(dialogs.lastShown(), c.message);
        // The refusal comes before the grid starts a record, so there is nothing to cancel and the
        // count stays at 1.
        EXPECT_FALSE(w->Tgp->editing());
        EXPECT_EQ(w->Tgp->rowCount(), 1);
    }
}

TEST_F(ScheduleWindow, FilterByCentreAndWeek)
{
    addRow("2024031", "1302");
    addRow("2024032", "1302");
    addRow("2024031", "1303");
    w->show();
    chooseCentre(w->cb1, kCentre);
    w->Edit1->setText(QStringLiteral("2024031"));
    // With both a centre and a week given, the window asks whether the week counts too. Yes leaves
    // the one row of 1302 in 2024031.
    dialogs.expectAsk(QStringLiteral("Фильтр с учетом ПН 2024031 ?"), ui::Answer::Yes);
    w->Button2->click();
    EXPECT_EQ(w->Tgp->rowCount(), 1);
    // No drops the week from the filter, leaving both rows of 1302.
    dialogs.expectAsk(QStringLiteral("Фильтр с учетом ПН 2024031 ?"), ui::Answer::No);
    w->Button2->click();
    EXPECT_EQ(w->Tgp->rowCount(), 2);
    // The first item stands for no centre, so the week alone filters and no question is queued;
    // 2024031 has a row for each of the two centres.
    w->cb1->setCurrentIndex(0);
    w->Button2->click();
    EXPECT_EQ(w->Tgp->rowCount(), 2);
    w->Edit1->setText(QStringLiteral("2024'1"));   // a value, never part of the filter's text
    w->Button2->click();
    EXPECT_EQ(w->Tgp->rowCount(), 0);
    // With neither a centre nor a week the filter is lifted and the three rows return.
    w->Edit1->clear();
    w->Button2->click();
    EXPECT_EQ(w->Tgp->rowCount(), 3);
}

// The book adds the typed week with its dates and offers the next; a repeated or malformed week is refused, and the
// book opens again on the week after its last.
TEST_F(ScheduleWindow, PeriodBook)
{
    w->show();
    w->Button6->click();
    // An empty book has no last week to count from, so the field shows the pattern of a code.
    // Clicking on with it must be refused and not stored.
    EXPECT_EQ(w->Edit2->text(), "ГГГГММН");
    w->Button8->click();
    EXPECT_EQ(dialogs.lastShown(), "Неверный код недели 'ГГГГММН': укажите год, "
                                   "месяц и неделю месяца (1-4) в виде ГГГГММН");
    EXPECT_EQ(w->Tpn->rowCount(), 0);
    w->Edit2->setText(QStringLiteral("2024024"));
    w->Button8->click();
    // Week 4 of February is followed by week 1 of March.
    EXPECT_EQ(w->Edit2->text(), "2024031");
    ASSERT_EQ(w->Tpn->rowCount(), 1);
    EXPECT_EQ(w->Tpn->value(QStringLiteral("D1")).toString(), "22.02.2024");
    // 2024 is a leap year, so the fourth week of February ends on the 29th.
    EXPECT_EQ(w->Tpn->value(QStringLiteral("D2")).toString(), "29.02.2024");
    w->Edit2->setText(QStringLiteral("2024024"));
    w->Button8->click();
    EXPECT_EQ(dialogs.lastShown(), "Неделя 2024024 уже есть в справочнике");
    EXPECT_EQ(w->Tpn->rowCount(), 1);

    w->Button6->click();   // closed
    EXPECT_FALSE(w->Tpn->active());
    // Cleared so that the week seen after opening again must come from the book, 2024024 plus one,
    // and not from text left in the field.
    w->Edit2->clear();
    w->Button6->click();
    EXPECT_EQ(w->Edit2->text(), "2024031");
}

// The calculation takes one side at a time, and the range is checked in the book before anything is cleared.
TEST_F(ScheduleWindow, CalculationOfActualAmounts)
{
    QString code = QStringLiteral("2024031");
    for (int i = 0; i < 4; ++i, code = contracts::nextpn(code))
        contracts::appendPeriod(db, code);
    const qint64 row = addRow("2024032", "1302", 10);
    // 9 March lies in days 8-14, so the 2500 roubles belong to 2024032, the week of the row above,
    // and give 2.5 there.
    collection.rows.append({{"ZFO", "1302"}, {"D3", QDate(2024, 3, 9)}, {"sumrur", 2500.0}, {"pr", "-"}});
    w->show();
    const auto options = [this](const char* from, const char* to, bool expenses, bool receipts) {
        // The handler runs later, inside the click on Button3, when this call has already
        // returned; it therefore copies its arguments instead of referring to them.
        dialogs.expectModal(QStringLiteral("w_gpo"), [=](ui::Window& win) {
            auto& o = static_cast<Tw_gpo&>(win);
            EXPECT_FALSE(o.cb1->isChecked());   // both sides unchecked before it is shown
            EXPECT_FALSE(o.cb3->isEnabled());
            o.e1->setText(QString::fromLatin1(from));
            o.e2->setText(QString::fromLatin1(to));
            o.cb1->setChecked(expenses);
            o.cb2->setChecked(receipts);
            o.Button1->click();
        });
    };
    options("2024031", "2024034", true, true);
    w->Button3->click();
    EXPECT_EQ(dialogs.lastShown(), "Расчет прерван : выберите расчет либо расходов либо поступлений");
    // The book ends at 2024034, so the last week of this range is missing and the run stops.
    options("2024031", "2024041", true, false);
    w->Button3->click();
    EXPECT_EQ(dialogs.lastShown(), "Расчет прерван : В таблице периодов не "
                                   "найдены или несколько параметров периода ");
    // Neither refused run has written an amount to the row.
    EXPECT_FALSE(value(contracts::kScheduleTable, row, "SO").isValid());
    options("2024031", "2024034", true, false);
    w->Button3->click();
    EXPECT_DOUBLE_EQ(value(contracts::kScheduleTable, row, "SO").toDouble(), 2.5);
    EXPECT_EQ(value(contracts::kScheduleTable, row, "R1").toString(), "20-03-2024");
    // One side was chosen, expenses, so the request is of kind 4 and spans the four weeks of
    // March.
    EXPECT_EQ(collection.asked, "getdoc 4 01.03.2024 31.03.2024 1");
}

// The three-month entry runs over the year's end, and saving twice keeps one row per week and centre.
TEST_F(ScheduleWindow, ThreeMonthEntry)
{
    // Gives the first week an old plan of 7, so the entry must overwrite a row there and add one
    // elsewhere.
    addRow("2024121", "1302", 7);
    w->show();
    const auto entry = [this](const std::function<void(Tw_gpp&)>& fill) {
        dialogs.expectModal(QStringLiteral("w_gpp"), [fill](ui::Window& win) {
            auto& p = static_cast<Tw_gpp&>(win);
            p.cbYear->setCurrentText(QStringLiteral("2024"));
            // The index counts from 0, so 11 is December.
            p.cbMonth->setCurrentIndex(11);
            p.cbZfo->setCurrentIndex(p.cbZfo->findText(kCentre));
            // Button1 sets up the weeks for the year, month and centre chosen above; the amounts
            // are filled in after it and saved by Button2.
            p.Button1->click();
            fill(p);
            p.Button2->click();
        });
        w->Button5->click();
    };
    for (int round = 0; round < 2; ++round)
        entry([](Tw_gpp& p) {
            // Three months of four weeks make labels 0 to 11: 0-3 for December, 4-7 for January
            // and 8-11 for February of the next year.
            EXPECT_EQ(p.labels[0]->text(), "2024121");
            EXPECT_EQ(p.labels[4]->text(), "2025011");
            EXPECT_EQ(p.labels[11]->text(), "2025024");
            p.edits[0]->setText(QStringLiteral("12"));
            // Field 5 belongs to the second week of January, 2025012; the comma is read as a
            // decimal point, giving 3.5.
            p.edits[5]->setText(QStringLiteral("3,5"));
        });
    EXPECT_EQ(contracts::scheduleRows(db, QStringLiteral("2024121"), QStringLiteral("1302")).size(), 1);
    const auto added = contracts::scheduleRows(db, QStringLiteral("2025012"), QStringLiteral("1302"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_DOUBLE_EQ(added.first().planned, 3.5);
    // The mark differs from the one for a receipts plan: here " пр." and the week, there " пд."
    // and the week.
    EXPECT_EQ(value(contracts::kScheduleTable, added.first().recNo, "R3").toString(), " пр. 2025012");
    // The field of this week was left blank, so saving added no row for it.
    EXPECT_TRUE(contracts::scheduleRows(db, QStringLiteral("2025013"), QStringLiteral("1302")).isEmpty());
    EXPECT_EQ(contracts::plannedAmount(db, QStringLiteral("2024121"), QStringLiteral("1302"), false), "12");
}

}   // namespace
