// The windows that store the row being edited when they close, each holding a row whose value or store is refused:
// closed by the title bar and by "Выход", the refusal is told once, in one box however the box takes the focus, the
// window stays with the row in edit and the focus is back where the row is typed into (Esc there takes it back);
// once the user takes the edit back the window closes, no record lock of this copy is left (tried from another
// process), the table is as it was byte for byte, and the window opens again as ever.
#include "demo_session.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace refusedclose {

using namespace demosession;

struct ClosingWindow {
    const char* what;
    const char* user;
    // The buttons pressed to open the window, as the grid entry test gives them.
    std::vector<const char*> path;
    const char* window;
    const char* grid;        // the grid showing the table the edit is in
    const char* exit;        // the window's "Выход"
    const char* message;     // the refusal, told at each try
    bool error;              // a value the field refuses (told as an error) rather than the window's check
    const char* refusedIn;   // the widget the focus is back in after each try
    // The user's refused edit of a row the table holds, then the user's way of taking it back (by default Esc
    // pressed at once where the focus stands).
    std::function<void(Session&, ui::Window&)> edit;
    std::function<void(ui::Window&)> takeBack = {};
    // What the user does in the window opened again, beyond finding it as ever.
    std::function<void(ui::Window&)> reopened = {};
};

// Types the text into the cell of `field` in the grid's first row, leaving the editor open.
std::function<void(Session&, ui::Window&)> typeIntoFirstRow(const char* grid, const char* field, const char* text)
{
    return [=](Session&, ui::Window& w) {
        auto* g = w.findChild<ui::Grid*>(QString::fromLatin1(grid));
        ASSERT_NE(g, nullptr) << grid;
        const QModelIndex first = g->model()->index(0, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(first).center());
        settle();
        typeInto(*g, QString::fromLatin1(field), QString::fromUtf8(text));
    };
}

// The focus stands in the widget named (or in a part of it, a cell editor say).
bool focusIn(ui::Window& w, const char* widget)
{
    const QWidget* target = w.findChild<QWidget*>(QString::fromLatin1(widget));
    for (const QWidget* f = QApplication::focusWidget(); target && f; f = f->parentWidget())
        if (f == target)
            return true;
    return false;
}

// "Изменить" on the plan input's entry of 120 in the quarter of today.
void changePlanEntry(Session& s, ui::Window& w)
{
    chooseItem(w, "cb1", (text::today().month() - 1) / 3);
    s.press(QStringLiteral("wg_inplan.Button10"));
    s.press(QStringLiteral("wg_inplan.DBGrid1@SUMMA=120"));
    s.press(QStringLiteral("wg_inplan.Button3"));
}

// The quarter opens again, and "Выход" leaves.
void reopenPlanInput(ui::Window& w)
{
    chooseItem(w, "cb1", (text::today().month() - 1) / 3);
    clickButton(Session::buttonAt(w, QStringLiteral("Button10")));
    clickButton(Session::buttonAt(w, QStringLiteral("Button1")));
    EXPECT_FALSE(w.isVisible()) << "\"Выход\" did not close the plan input";
}

const ClosingWindow kWindows[] = {
    {"plan input",
     "DEP2",
     {"Button35", "wg_plan.Button1"},
     "wg_inplan",
     "DBGrid1",
     "Button1",
     "План заблокирован. Изменение запрещено",
     false,
     "eSUMMA",
     // "Изменить" on an open entry, a new amount typed, and meanwhile the administrator blocks the department.
     [](Session& s, ui::Window& w) {
         changePlanEntry(s, w);
         typeLine(w, "eSUMMA", "125");
         dbf::Table dep = dbf::Table::open(s.ws().state.db_path, QStringLiteral("dep"));
         for (dep.first(); !dep.eof(); dep.next())
             if (dep.field("ND").asString().trimmed() == u"2") {
                 dep.edit();
                 dep.field("B").set(QStringLiteral("V"));
                 dep.post();
             }
     },
     [](ui::Window& w) { clickButton(Session::buttonAt(w, QStringLiteral("Button9"))); },
     reopenPlanInput},
    {"plan input, an amount refused",
     "DEP2",
     {"Button35", "wg_plan.Button1"},
     "wg_inplan",
     "DBGrid1",
     "Button1",
     "Поле \"SUMMA\": '12abc' не является числом",
     true,
     "eSUMMA",
     [](Session& s, ui::Window& w) {
         changePlanEntry(s, w);
         typeLine(w, "eSUMMA", "12abc");
     },
     {},
     reopenPlanInput},
    {"daily rates",
     "DEMO",
     {"Button2", "wnd_z.Button13"},
     "wnd_valdn",
     "DBGrid1",
     "Button1",
     "Курс '9x,5' не является числом",
     false,
     "DBGrid1",
     typeIntoFirstRow("DBGrid1", "R3", "9x,5")},
    {"currencies",
     "DEMO",
     {"Button33"},
     "wnd_spr",
     "DBGrid1",
     "Button1",
     "'z1' не является числом",
     true,
     "DBGrid1",
     typeIntoFirstRow("DBGrid1", "ID", "z1")},
    {"receipts",
     "DEMO",
     {"Button18"},
     "wnd_pos",
     "DBGrid1",
     "Button1",
     "'32.13.2026' не является датой",
     true,
     "DBGrid1",
     typeIntoFirstRow("DBGrid1", "D1", "32.13.2026")},
    {"budget rows",
     "DEMO",
     {"Button17"},
     "wnd_bud",
     "DBGrid1",
     "Button1",
     "'12abc' не является числом",
     true,
     "DBGrid1",
     typeIntoFirstRow("DBGrid1", "SO", "12abc")},
    {"bill register",
     "DEMO2",
     {"Button22", "wnd_vks.rg1/0"},
     "wnd_vks",
     "DBGrid1",
     "exitButton",
     "Поле \"Номинал\": '12abc' не является числом",
     true,
     "DBEditNOMIN",
     [](Session&, ui::Window& w) { typeLine(w, "DBEditNOMIN", "12abc"); }},
    {"orders",
     "DEMO",
     {"Button4"},
     "wnd_rpp",
     "DBGrid1",
     "Button1",
     "Поле \"НДС\": '12abc' не является числом",
     true,
     "DBEdit_SNDS",
     // The VAT amount on the order's page.
     [](Session&, ui::Window& w) {
         Session::turnTo(w.findChild<QWidget*>(QStringLiteral("DBEdit_SNDS")));
         typeLine(w, "DBEdit_SNDS", "12abc");
     }},
    {"register list",
     "DEMO",
     {"Button26", "wnd_dgv.Button15"},
     "w_prim",
     "DBGrid1",
     "Button1",
     "'12abc' не является числом",
     true,
     "DBGrid1",
     typeIntoFirstRow("DBGrid1", "NM", "12abc")},
};

// Records of the table that another copy of the program finds locked, tried from a child process without waiting.
int recordsLockedElsewhere(const QString& folder, const QString& table)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int locked = 0;
        try {
            dbf::Table t = dbf::Table::open(folder, table);
            t.setLockWait(0);
            for (qint64 rec = 1; rec <= t.recordCount(); ++rec) {
                t.go(rec);
                try {
                    t.edit();
                    t.cancel();
                } catch (const dbf::Error& e) {
                    locked += e.fault() == QString::fromUtf8(dbf::recordLockedText) ? 1 : 0;
                }
            }
        } catch (...) {
            ::_exit(255);
        }
        ::_exit(std::min(locked, 250));
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool editing(const ui::Window& w)
{
    const QList<ui::DataSource*> sources = w.findChildren<ui::DataSource*>();
    return std::any_of(sources.begin(), sources.end(), [](ui::DataSource* s) { return s->active() && s->editing(); });
}

void closeRefused(Session& s, const ClosingWindow& c)
{
    QString table;
    QByteArray before;
    s.workIn(c.path, QString::fromLatin1(c.window), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(c.grid));
        ASSERT_TRUE(grid && grid->dataSource());
        c.edit(s, w);
        table = tableShown(*grid->dataSource());
        before = fileBytes(table);
        ASSERT_TRUE(editing(w)) << "no row in edit";
        const QFileInfo file(table);
        EXPECT_GT(recordsLockedElsewhere(file.absolutePath(), file.completeBaseName()), 0)
            << "the row in edit holds no lock";

        const QString message = QString::fromUtf8(c.message);
        const auto tryToLeave = [&](const std::function<void()>& leave, const char* way) {
            SCOPED_TRACE(way);
            s.clerk.clearShown();
            if (c.error)
                s.clerk.expectError(message);
            leave();
            s.clerk.verifyDone();
            EXPECT_EQ(s.clerk.shown(), QStringList{message});
            EXPECT_TRUE(w.isVisible()) << "the window went with a row in edit";
            EXPECT_TRUE(editing(w)) << "the refused edit was dropped";
            EXPECT_TRUE(focusIn(w, c.refusedIn)) << "the focus is not back in " << c.refusedIn;
            EXPECT_EQ(fileBytes(table), before);
        };
        tryToLeave([&] { closeByTitleBar(w); }, "the title bar");
        tryToLeave([&] { clickButton(Session::buttonAt(w, QString::fromLatin1(c.exit))); }, "\"Выход\"");

        s.clerk.clearShown();
        if (c.takeBack) {
            c.takeBack(w);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle();
        }
        EXPECT_FALSE(editing(w));
        closeByTitleBar(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(s.clerk.shown(), QStringList{});
    });
    const QFileInfo file(table);
    EXPECT_EQ(recordsLockedElsewhere(file.absolutePath(), file.completeBaseName()), 0) << "a lock outlived the window";
    EXPECT_EQ(fileBytes(table), before);
}

TEST(RefusedClose, TheWindowStaysWithTheRowUntilTakenBackAndLeavesNoLock)
{
    for (const ClosingWindow& c : kWindows) {
        SCOPED_TRACE(c.what);
        Session s(QString::fromLatin1(c.user));
        s.clerk.setBoxesTakeFocus(true);
        closeRefused(s, c);
        // Opened again, the window is as ever: nothing in edit, nothing told.
        s.clerk.clearShown();
        s.workIn(c.path, QString::fromLatin1(c.window), [&](ui::Window& w) {
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(editing(w));
            if (c.reopened)
                c.reopened(w);
            if (w.isVisible())
                closeByTitleBar(w);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(s.clerk.shown(), QStringList{});
        s.clerk.verifyDone();
    }
}

} // namespace refusedclose
