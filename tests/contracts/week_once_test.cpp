// A week stored once however many copies store it at once: the book of week periods of the schedule window, the plan
// folder's book and the schedule's rows of a week and centre. Two copies of the program add the same week; the one
// that stores it second is refused with the message, its row stays for the clerk to take back or correct, and the
// table holds the week once. Copies storing one week at the same moment store it once.
#include "contracts/payment_schedule.h"
#include "contracts/tw_epp.h"
#include "contracts/tw_gp.h"
#include "contracts/tw_gpo.h"
#include "contracts/tw_gpp.h"
#include "contracts/week_cursors.h"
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

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace weekonce {

const QString kCentre = QStringLiteral("1302 Капитальное строительство");

// A database folder and a plan folder with empty books of week periods and an empty schedule, and the centres of the
// year's dictionary.
struct ScheduleFolders {
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("db"));
    QString plan = home.file(QStringLiteral("inplan"));

    ScheduleFolders()
    {
        for (const QString& folder : {db, plan}) {
            QDir().mkpath(folder);
            tables::createTable(folder, contracts::kPeriodsTable, tables::schedulePeriods);
        }
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2027));
        QDir().mkpath(spr);
        tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
        dbf::Table t = dbf::Table::open(spr, tables::centresDictionary);
        t.append();
        t.field("ZFO").set(QStringLiteral("1302"));
        t.field("ZFON").set(QStringLiteral("Капитальное строительство"));
        t.post();
    }

    // PN of the live records of a table, in file order.
    static QStringList weeks(const QString& folder, const QString& table)
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(folder, table);
        for (t.first(); !t.eof(); t.next())
            out << t.field("PN").asString().trimmed();
        return out;
    }
};

// One copy of the program over the folders, its schedule windows made.
struct Copy {
    testsupport::TestDialogs dialogs;
    std::unique_ptr<ui::Workstation> ws;

    explicit Copy(const ScheduleFolders& f)
    {
        ws = std::make_unique<ui::Workstation>(f.home.path(), dialogs);
        ws->state.db_path = f.db;
        ws->state.inplan_dir = f.plan;
        ws->state.dorn_mode = true;
        ws->state.schedule_edit = true;
        ws->create(ws->w_gpo);
        ws->create(ws->w_gpp);
        ws->create(ws->w_gp);
        ws->create(ws->w_epp);
    }
    ~Copy()
    {
        for (ui::Window* w : {static_cast<ui::Window*>(ws->w_epp), static_cast<ui::Window*>(ws->w_gp)})
            w->hide();
    }
};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

void click(QWidget* w)
{
    ASSERT_TRUE(w && w->isVisible() && w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

template <class T> T* child(ui::Window& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Where a week is added, and how the clerk gets there.
struct Place {
    const char* what;
    std::function<ui::Window&(Copy&)> open;
    const char* grid;
    const char* weekEdit;
    const char* add;
    const char* navigator;
    bool planFolder;
    QString table;
    QString refusal;
};

const Place kPlaces[] = {
    {"the schedule window's book of week periods",
     [](Copy& c) -> ui::Window& {
         c.ws->w_gp->show();
         click(c.ws->w_gp->Button6);
         return *c.ws->w_gp;
     },
     "DBGrid2", "Edit2", "Button8", "DBNavigator2", false, contracts::kPeriodsTable,
     QStringLiteral("Неделя 2027024 уже есть в справочнике")},
    {"the plan folder's book of week periods",
     [](Copy& c) -> ui::Window& {
         c.ws->w_epp->show();
         return *c.ws->w_epp;
     },
     "DBGrid1", "Edit1", "Button1", "DBNavigator1", true, contracts::kPeriodsTable,
     QStringLiteral("Неделя 2027024 уже есть в справочнике")},
    {"the schedule's row of a week and centre",
     [](Copy& c) -> ui::Window& {
         c.ws->w_gp->show();
         QComboBox* centres = c.ws->w_gp->cb1;
         centres->setCurrentIndex(centres->findText(kCentre));
         return *c.ws->w_gp;
     },
     "DBGrid1", "Edit1", "Button1", "DBNavigator1", false, contracts::kScheduleTable,
     QStringLiteral("В графике платежей уже есть строка периода 2027024 ЦФО 1302")},
};

// The week typed into the window's week edit and added: the new row left in edit.
void addWeek(ui::Window& w, const Place& p, const char* week)
{
    auto* edit = child<QLineEdit>(w, p.weekEdit);
    edit->setFocus();
    edit->selectAll();
    testsupport::typeText(edit, QString::fromLatin1(week));
    click(child<QPushButton>(w, p.add));
    ASSERT_EQ(child<ui::Grid>(w, p.grid)->dataSource()->state(), ui::EditState::Insert);
}

void postByNavigator(ui::Window& w, const Place& p)
{
    click(child<ui::Navigator>(w, p.navigator)->button(ui::Navigator::Post));
}

// The cell of `field` in the grid's current row typed over, as the clerk does: the first key opens its editor.
void typeIntoCell(ui::Grid& grid, const QString& field, const QString& text)
{
    const QModelIndex cell = grid.model()->index(grid.dataSource()->currentRow(), grid.gridModel()->columnOf(field));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    settle();
    ASSERT_EQ(grid.currentIndex(), cell);
    testsupport::typeText(&grid, text.left(1));
    ASSERT_NE(grid.openEditor(), nullptr);
    testsupport::typeText(grid.openEditor(), text.mid(1));
}

enum class Then { TakenBack, Corrected };

TEST(WeekOnce, TwoCopiesAddingOneWeekStoreItOnce)
{
    for (const Place& p : kPlaces)
        for (const Then then : {Then::TakenBack, Then::Corrected}) {
            SCOPED_TRACE(p.what);
            SCOPED_TRACE(then == Then::TakenBack ? "then taken back" : "then corrected");
            const text::ScopedClock clock(QDate(2027, 6, 1));
            ScheduleFolders f;
            const QString folder = p.planFolder ? f.plan : f.db;
            Copy first(f), second(f);
            ui::Window& a = p.open(first);
            ui::Window& b = p.open(second);
            // Both begin the week before either stores it: each check at "Добавить" finds it new.
            addWeek(a, p, "2027024");
            addWeek(b, p, "2027024");
            postByNavigator(a, p);
            EXPECT_EQ(first.dialogs.shown(), QStringList());
            EXPECT_EQ(ScheduleFolders::weeks(folder, p.table), QStringList{"2027024"});

            postByNavigator(b, p);
            EXPECT_EQ(second.dialogs.shown(), QStringList{p.refusal});
            ui::Grid* grid = child<ui::Grid>(b, p.grid);
            ui::DataSource* rows = grid->dataSource();
            ASSERT_EQ(rows->state(), ui::EditState::Insert) << "the refused row is not kept for the clerk";
            EXPECT_EQ(rows->value(QStringLiteral("PN")).toString().trimmed(), "2027024");
            EXPECT_EQ(ScheduleFolders::weeks(folder, p.table), QStringList{"2027024"});

            if (then == Then::TakenBack) {
                QTest::keyClick(grid, Qt::Key_Escape);
                settle();
                EXPECT_FALSE(rows->editing());
                EXPECT_EQ(ScheduleFolders::weeks(folder, p.table), QStringList{"2027024"});
            } else {
                typeIntoCell(*grid, QStringLiteral("PN"), QStringLiteral("2027031"));
                postByNavigator(b, p);
                EXPECT_FALSE(rows->editing());
                EXPECT_EQ(ScheduleFolders::weeks(folder, p.table), (QStringList{"2027024", "2027031"}));
            }
            EXPECT_EQ(second.dialogs.shown(), QStringList{p.refusal}) << "told more than once";
            first.dialogs.verifyDone();
            second.dialogs.verifyDone();
        }
}

// A stored week whose code is typed over with a week the book holds is refused the same way; a row whose week stays
// is stored whatever the book held before (a week a former version stored twice: its comment can still be written).
TEST(WeekOnce, AWeekTypedOverWithAnotherOneTheBookHoldsIsRefused)
{
    const text::ScopedClock clock(QDate(2027, 6, 1));
    ScheduleFolders f;
    for (const char* week : {"2027024", "2027031", "2027031"})
        contracts::appendPeriod(f.db, QString::fromLatin1(week));
    Copy copy(f);
    ui::Window& w = kPlaces[0].open(copy);
    ui::Grid* grid = child<ui::Grid>(w, "DBGrid2");
    ui::DataSource* rows = grid->dataSource();
    rows->moveTo(1);
    typeIntoCell(*grid, QStringLiteral("R1"), QStringLiteral("вторая"));
    postByNavigator(w, kPlaces[0]);
    EXPECT_FALSE(rows->editing());
    typeIntoCell(*grid, QStringLiteral("PN"), QStringLiteral("2027024"));
    postByNavigator(w, kPlaces[0]);
    EXPECT_EQ(copy.dialogs.shown(), QStringList{QStringLiteral("Неделя 2027024 уже есть в справочнике")});
    ASSERT_EQ(rows->state(), ui::EditState::Edit);
    QTest::keyClick(grid, Qt::Key_Escape);
    settle();
    EXPECT_EQ(ScheduleFolders::weeks(f.db, contracts::kPeriodsTable), (QStringList{"2027024", "2027031", "2027031"}));
    dbf::Table book = dbf::Table::open(f.db, contracts::kPeriodsTable);
    book.go(2);
    EXPECT_EQ(book.field("R1").asString().trimmed(), "вторая");
}

// Copies storing one week at the same moment, each through the cursor its window shows the table with: one stores it,
// every other one is refused with the message, and the table holds it once.
TEST(WeekOnce, CopiesStoringOneWeekAtTheSameMomentStoreItOnce)
{
    struct Table {
        const char* what;
        QString name;
        std::unique_ptr<ui::Cursor> (*cursor)(dbf::Table&&, ui::Dialogs&);
        QString refusal;
    };
    const Table tables[] = {
        {"a book of week periods", contracts::kPeriodsTable, contracts::periodBookCursor,
         QStringLiteral("Неделя 2027024 уже есть в справочнике")},
        {"the schedule", contracts::kScheduleTable, contracts::scheduleCursor,
         QStringLiteral("В графике платежей уже есть строка периода 2027024 ЦФО 1302")},
    };
    constexpr int kCopies = 6;
    enum : int { Stored = 0, Refused = 1, Failed = 2 };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.what);
        ScheduleFolders f;
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kCopies; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                QStringList unexpected;
                ui::ScriptedDialogs dialogs([&](const QString& what) { unexpected << what; });
                ui::DataSource rows;
                rows.open(t.cursor(dbf::Table::open(f.db, t.name), dialogs));
                rows.append(
                    [&] {
                        rows.setValue(QStringLiteral("PN"), QStringLiteral("2027024"));
                        if (rows.fieldIndex(QStringLiteral("KOD")) >= 0)
                            rows.setValue(QStringLiteral("KOD"), QStringLiteral("1302"));
                    },
                    ui::NewValues::Users);
                char go = 0;
                while (::read(start[0], &go, 1) > 0) {
                } // every copy ready, all at once
                int code = Failed;
                try {
                    rows.post();
                    code = Stored;
                } catch (const ui::Abort&) {
                    code = dialogs.shown() == QStringList{t.refusal} ? Refused : Failed;
                } catch (...) {
                }
                rows.close();
                ::_exit(unexpected.isEmpty() ? code : Failed);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        std::vector<int> codes;
        for (const pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::sort(codes.begin(), codes.end());
        std::vector<int> once(kCopies, Refused);
        once.front() = Stored;
        EXPECT_EQ(codes, once);
        EXPECT_EQ(ScheduleFolders::weeks(f.db, t.name), QStringList{"2027024"});
    }
}

} // namespace weekonce
