// The department schedule window: a viewer's read-only schedule, the department filter, rows added by hand and
// their refusals, the calculation over the plan folder's week book with the department names found or not and
// the collection's department mark cleared also after a failure, and the report run from the window.
#include "contracts/payment_schedule.h"
#include "contracts/tw_gpo.h"
#include "contracts/tw_gpx.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "stand_in_collection.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The filter list and the schedule's ZFO column show a department as its key, a space and its
// name, so this must stay equal to the ND and DEP of the row the fixture adds for key 2.
const QString kDepartment = QStringLiteral("2 Департамент капитального строительства");

// Notes whether the department mark was set while the collection was rebuilt; can be made to fail.
class MarkedCollection : public StandInCollection {
public:
    explicit MarkedCollection(ui::WorkingState& state) : state_(state) {}
    // Holds the mark as it stood at the latest getdoc call; a test that runs two calculations
    // resets it in between, or the first run would answer for the second.
    bool markSeen = false;
    bool fail = false;
    void getdoc(int kind, const QDate& first, const QDate& last, bool budgetOnly) override
    {
        // Noted before the throw, so that a failing run also tells whether the mark was set.
        markSeen = state_.collect_for_schedule;
        if (fail)
            throw dbf::Error(QStringLiteral("docot занята"));
        StandInCollection::getdoc(kind, first, last, budgetOnly);
    }

private:
    ui::WorkingState& state_;
};

// The order of the fields matters: the paths come from home, the workstation takes home and
// dialogs, and the collection takes the workstation's state.
struct DepartmentSchedule : ::testing::Test {
    testsupport::TempHome home;
    const QString db = home.file(QStringLiteral("db"));
    const QString plan = home.file(QStringLiteral("inplan"));
    text::ScopedClock clock{QDate(2024, 3, 20)};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    MarkedCollection collection{ws.state};
    Tw_gpx* w = nullptr;

    DepartmentSchedule()
    {
        QDir().mkpath(db);
        QDir().mkpath(plan);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        tables::createTable(db, contracts::kPeriodsTable, tables::schedulePeriods);
        // The plan folder gets a week book of its own; the calculation test fills this one and
        // leaves the one in db empty.
        tables::createTable(plan, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(db, QStringLiteral("dep"), tables::departments);
        dbf::Table dep = dbf::Table::open(db, QStringLiteral("dep"));
        // Key 3 is stored before key 2, so that a list in stored order would fail the check of the
        // first department in FilterByDepartment.
        for (const auto& [nd, name] : {std::pair{"3", "Департамент эксплуатации сетей"},
                                       std::pair{"2", "Департамент капитального строительства"}}) {
            dep.append();
            dep.field("ND").set(nd);
            dep.field("DEP").set(name);
            dep.post();
        }
        ws.state.db_path = db;
        ws.state.inplan_dir = plan;
        ws.state.dorn_mode = false;
        // The options window is created as well, because the calculation and the report open it as
        // their modal dialog.
        ws.create(ws.w_gpo);
        w = &ws.create(ws.w_gpx);
        w->setPeriodCollection(&collection);
    }
    // Runs before any field is destroyed, so the window is hidden while the collection, the
    // dialogs and the folder still exist.
    ~DepartmentSchedule() override { w->hide(); }

    // Writes straight into the table, past the window, and puts the bare key into ZFO, where a row
    // added by the window holds key and name.
    void addRow(const char* week, const char* kod, double planned = 0)
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.append();
        t.field("PN").set(week);
        t.field("KOD").set(kod);
        t.field("ZFO").set(kod);
        t.field("SP").set(planned);
        t.post();
    }
    // A missing or doubled row comes back as text, such as "rows: 0" or "rows: 2", so the
    // comparison in the test fails with the count in its message.
    QString zfoOf(const char* week, const char* kod) const
    {
        const auto rows = contracts::scheduleRows(db, QString::fromLatin1(week), QString::fromLatin1(kod));
        if (rows.size() != 1)
            return QStringLiteral("rows: %1").arg(rows.size());
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.go(rows.first().recNo);
        return t.field("ZFO").asString().trimmed();
    }
    // Queues the answer to the options dialog and so has to be called before the click that opens
    // it. The arguments are copied into the handler, which runs after this method has returned.
    void options(const char* from, const char* to, bool expenses, bool receipts,
                 const std::function<void(Tw_gpo&)>& more = {})
    {
        dialogs.expectModal(QStringLiteral("w_gpo"), [=](ui::Window& win) {
            auto& o = static_cast<Tw_gpo&>(win);
            o.e1->setText(QString::fromLatin1(from));
            o.e2->setText(QString::fromLatin1(to));
            o.cb1->setChecked(expenses);
            o.cb2->setChecked(receipts);
            if (more)
                more(o);
            o.Button1->click();
        });
    }
};

TEST_F(DepartmentSchedule, ViewerCannotChangeTheSchedule)
{
    ws.state.schedule_edit = false;
    addRow("2024031", "2");
    w->show();
    for (QPushButton* b : {w->Button2, w->Button3, w->Button7})
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    EXPECT_TRUE(w->Button4->isVisible());
    EXPECT_TRUE(w->Tgp->readOnly());
    EXPECT_FALSE(w->DBNavigator1->button(ui::Navigator::Delete)->isVisible());
    EXPECT_EQ(w->Edit1->text(), "2024031");
}

TEST_F(DepartmentSchedule, FilterByDepartment)
{
    addRow("2024031", "2");
    addRow("2024031", "3");
    addRow("2024032", "2");
    w->show();
    EXPECT_EQ(w->cb1->itemText(1), kDepartment); // in ND order, "ND DEP"
    EXPECT_EQ(w->Tgp->rowCount(), 3);
    EXPECT_EQ(w->Tgp->currentRow(), 2);
    w->cb1->setCurrentIndex(w->cb1->findText(kDepartment));
    w->Button6->click();
    EXPECT_EQ(w->Tgp->rowCount(), 2);
    // After filtering, the window again stands on the last row: 2024031 and 2024032 remain for
    // department 2, and 2024032 is current.
    EXPECT_EQ(w->Tgp->value(QStringLiteral("PN")).toString().trimmed(), "2024032");
    w->cb1->setCurrentIndex(0);
    w->Button6->click();
    EXPECT_EQ(w->Tgp->rowCount(), 3);
}

// "Добавить" posts the row at once; a missing week or department, a malformed week and a second row of one week
// and department are refused.
TEST_F(DepartmentSchedule, AddedRowsAndRefusals)
{
    w->show();
    w->cb1->setCurrentIndex(w->cb1->findText(kDepartment));
    w->Edit1->setText(QStringLiteral("2024034"));
    w->Button7->click();
    EXPECT_FALSE(w->Tgp->editing());
    EXPECT_EQ(zfoOf("2024034", "2"), kDepartment);
    // March's fourth week is its last, so the week offered next is the first of April: 2024034
    // becomes 2024041.
    EXPECT_EQ(w->Edit1->text(), "2024041");

    // Each case breaks one condition. "2024 41" has the seven characters of a proper code, so the
    // length alone doesn't reveal it; 2024034 repeats the row added above.
    const struct {
        const char* week;
        bool department;
        QString message;
    } cases[] = {
        {"", true, "Укажите период"},
        {"2024041", false, "Укажите ЦФО"},
        {"2024 41", true, "Неверный код недели '2024 41': укажите год, месяц и неделю месяца (1-4) в виде ГГГГММН"},
        {"2024034", true, "В графике платежей уже есть строка периода 2024034 ЦФО 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.week);
        w->Edit1->setText(QString::fromLatin1(c.week));
        w->cb1->setCurrentIndex(c.department ? w->cb1->findText(kDepartment) : 0);
        w->Button7->click();
        EXPECT_EQ(dialogs.lastShown(), c.message);
    }
    EXPECT_EQ(w->Tgp->rowCount(), 1);
}

// The weeks come from the plan folder's book; a new row names its department, or its key alone with a message; the
// department mark is set only while the collection is rebuilt, and cleared when that fails.
TEST_F(DepartmentSchedule, CalculationByDepartment)
{
    // Fills the book with 2024031 to 2024034; the code computed after the fourth append is not
    // used.
    QString code = QStringLiteral("2024031");
    for (int i = 0; i < 4; ++i, code = contracts::nextpn(code))
        contracts::appendPeriod(plan, code);
    // 9 March falls into the second week, 2024032, and 2 March into the first, 2024031. Key 9 has
    // no row in dep, which leads to the message about the missing department.
    collection.rows.append({{"ZFO", "2"}, {"D3", QDate(2024, 3, 9)}, {"sumrur", 2500.0}, {"pr", "-"}});
    collection.rows.append({{"ZFO", "9"}, {"D3", QDate(2024, 3, 2)}, {"sumrur", 1000.0}, {"pr", "-"}});
    w->show();

    collection.fail = true;
    options("2024031", "2024034", true, false);
    dialogs.expectError(dbf::Error(QStringLiteral("docot занята")).message());
    w->Button3->click();
    EXPECT_TRUE(collection.markSeen);
    // getdoc threw while the mark was set, so the clearing cannot depend on its normal return.
    EXPECT_FALSE(ws.state.collect_for_schedule);

    collection.fail = false;
    collection.markSeen = false;
    options("2024031", "2024034", true, false);
    w->Button3->click();
    EXPECT_TRUE(collection.markSeen);
    EXPECT_FALSE(ws.state.collect_for_schedule);
    EXPECT_EQ(zfoOf("2024032", "2"), kDepartment);
    EXPECT_EQ(zfoOf("2024031", "9"), "9");
    EXPECT_TRUE(dialogs.shown().contains(QStringLiteral("Ошибка - не определен деп. для 9")));
    EXPECT_EQ(w->Tgp->currentRow(), w->Tgp->rowCount() - 1);
}

// The report is saved into ~/qel only when it ran to its end.
TEST_F(DepartmentSchedule, ReportWritesTheWorkbookOnlyWhenComplete)
{
    // An empty workbook is put into the db folder as gp.xlsx before the report runs; the result is
    // expected in the local folder as gp_1.xlsx.
    sheet::Workbook().save(QDir(db).filePath(QStringLiteral("gp.xlsx")));
    addRow("2024031", "2", 5);
    w->show();
    const QString out = QDir(files::localFolder()).filePath(QStringLiteral("gp_1.xlsx"));
    options("2024011", "2024053", true, true);
    w->Button4->click();
    EXPECT_EQ(dialogs.lastShown(), "Неверно указан диапазон периодов.операция прервана");
    EXPECT_FALSE(QFileInfo::exists(out));

    options("2024031", "2024032", true, true, [](Tw_gpo& o) {
        EXPECT_TRUE(o.cb5->isEnabled());
        EXPECT_FALSE(o.cb10->isEnabled());
    });
    w->Button4->click();
    EXPECT_TRUE(QFileInfo::exists(out));
    const sheet::Workbook book = sheet::Workbook::open(out);
    EXPECT_EQ(book.sheet(1).value(QStringLiteral("A6")).text(), "Месяц_Год");
    EXPECT_EQ(book.sheet(1).value(QStringLiteral("A14")).text(), "2");
}

} // namespace
