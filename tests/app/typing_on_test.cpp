// A clerk who types on without looking at the screen, on the demo folder: after "Новый" or "+" the keys land in the
// new row's first editable cell, Tab out of the last cell of a grid's last row never carries them into another
// record, nor Tab out of a refused value into the cell beside it, and Enter stores the row where the cursor stands.
// Every table is read back byte for byte.
#include "demo_session.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace typingon {

using namespace demosession;

struct NewRowWindow {
    const char* what;
    std::vector<const char*> path; // as the grid entry test gives it
    const char* window;
    const char* table;
    const char* button; // the window's "Новый" or "+"
    const char* field;  // the first editable column
    const char* typed;
};

const NewRowWindow kNewRowWindows[] = {
    {"counterparties", {"Button28"}, "Wnd_k", "db/kl", "Button11", "COMMENT", "ТЕСТ"},
    {"banks", {"Button28", "Wnd_k.Button14"}, "wnd_b", "db/BNKSEEK", "Button4", "NEWNUM", "044525999"},
    {"order templates", {"Button4", "wnd_rpp.Button10"}, "wnd_s", "db/sablon", "BitBtn1", "COMMENT", "Проверка"},
    {"priorities", {"Button69"}, "w_pri", "db/prioritet", "DBNavigator1/Insert", "PRI", "7"},
};

TEST(TypingOn, KeysTypedAtOnceAfterANewRowLandInItsFirstCell)
{
    for (const NewRowWindow& n : kNewRowWindows) {
        SCOPED_TRACE(n.what);
        Session s(QStringLiteral("DEMO"));
        const QString db = QFileInfo(s.folder() + u'/' + QString::fromLatin1(n.table)).path();
        const QString table = QFileInfo(QString::fromLatin1(n.table)).fileName();
        std::map<qint64, QByteArray> before;
        s.workIn(n.path, QString::fromLatin1(n.window), [&](ui::Window& w) {
            before = liveRecords(db, table);
            QAbstractButton* button = Session::buttonAt(w, QString::fromLatin1(n.button));
            ASSERT_NE(button, nullptr);
            clickButton(button);
            typeOn(QString::fromUtf8(n.typed));
            pressOn(Qt::Key_Return);
        });
        const std::map<qint64, QByteArray> after = liveRecords(db, table);
        ASSERT_EQ(after.size(), before.size() + 1);
        for (const auto& [recNo, bytes] : before)
            EXPECT_EQ(after.at(recNo), bytes) << "record " << recNo;
        EXPECT_EQ(storedText(db, table, after.rbegin()->first, n.field), n.typed);
        EXPECT_EQ(s.clerk.shown(), QStringList{});
    }
}

// "Ввод заявок" -> "Курсы", a click on the rate of the last row, the last cell of the grid, then what `type` does
// there: only that record of valdn changes, its rate becoming `stored`, and nothing is told.
void onTheLastRate(const std::function<void(ui::Grid&, const QModelIndex&)>& type, const char* stored)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = s.folder() + QStringLiteral("/db");
    std::map<qint64, QByteArray> before;
    qint64 last = 0;
    s.workIn({"Button2", "wnd_z.Button13"}, QStringLiteral("wnd_valdn"), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        before = liveRecords(db, QStringLiteral("valdn"));
        const int row = grid->model()->rowCount() - 1;
        const QModelIndex cell = grid->model()->index(row, grid->model()->columnCount() - 1);
        ASSERT_EQ(grid->gridModel()->columnAt(cell.column())->field, u"R3");
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
        last = grid->dataSource()->cursor()->recordOf(row);
        type(*grid, cell);
    });
    const std::map<qint64, QByteArray> after = liveRecords(db, QStringLiteral("valdn"));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [recNo, bytes] : before)
        if (recNo != last) {
            EXPECT_EQ(after.at(recNo), bytes) << "record " << recNo;
        }
    EXPECT_EQ(storedText(db, QStringLiteral("valdn"), last, "R3"), stored);
    EXPECT_EQ(s.clerk.shown(), QStringList{});
}

// The last row's rate typed, Tab, and the clerk types on a date, a currency and a rate as if a new row stood there.
// The grid adds no row past its end, so the keys land in the rate of that same row.
TEST(TypingOn, TabOutOfTheLastRowKeepsTheKeysInIt)
{
    onTheLastRate(
        [](ui::Grid& grid, const QModelIndex& cell) {
            typeOn(QStringLiteral("90,7600"));
            for (const char* typed : {"26-12-18", "840", "91,0000"}) {
                pressOn(Qt::Key_Tab);
                EXPECT_EQ(grid.currentIndex(), cell);
                typeOn(QString::fromLatin1(typed));
            }
            pressOn(Qt::Key_Return);
        },
        "91,0000");
}

// The last row's rate typed, Tab (the cursor stays in that cell, no editor open), Enter: the row is stored.
TEST(TypingOn, EnterAfterTabOutOfTheLastRowStoresIt)
{
    onTheLastRate(
        [](ui::Grid& grid, const QModelIndex&) {
            typeOn(QStringLiteral("91,1"));
            pressOn(Qt::Key_Tab);
            ASSERT_EQ(grid.openEditor(), nullptr);
            pressOn(Qt::Key_Return);
            EXPECT_FALSE(grid.dataSource()->editing()) << "the row stayed in edit";
        },
        "91,1");
}

// "Поступления": "+", "32.13.2026" typed into "Дата пост", Tab: the date is refused once and the cursor stays on it,
// so the "9" typed next goes into "Дата пост" and never replaces "Дата п.п" beside it. Esc then leaves the table as
// it was.
TEST(TypingOn, AKeyTypedAfterARefusalOnTabCorrectsTheRefusedCell)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = s.folder() + QStringLiteral("/db");
    const std::map<qint64, QByteArray> before = liveRecords(db, QStringLiteral("docp"));
    s.workIn({"Button18"}, QStringLiteral("wnd_pos"), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        clickButton(Session::buttonAt(w, QStringLiteral("DBNavigator1/Insert")));
        typeInto(*grid, QStringLiteral("D1"), QStringLiteral("32.13.2026"));
        s.clerk.expectError(QStringLiteral("'32.13.2026' не является датой"));
        pressOn(Qt::Key_Tab);
        s.clerk.verifyDone();
        const int row = grid->dataSource()->currentRow();
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(row, grid->gridModel()->columnOf(QStringLiteral("D1"))));
        typeOn(QStringLiteral("9"));
        ASSERT_NE(grid->openEditor(), nullptr);
        EXPECT_EQ(grid->currentIndex().column(), grid->gridModel()->columnOf(QStringLiteral("D1")));
        EXPECT_EQ(grid->dataSource()->value(QStringLiteral("D2")), QVariant()) << "the key went into \"Дата п.п\"";
        pressOn(Qt::Key_Escape);
        pressOn(Qt::Key_Escape);
        EXPECT_FALSE(grid->dataSource()->editing());
    });
    EXPECT_TRUE(liveRecords(db, QStringLiteral("docp")) == before);
    EXPECT_EQ(s.clerk.shown(), QStringList{QStringLiteral("'32.13.2026' не является датой")});
}

// The same in the receipt's own edit "Дата пост" beside the grid: Tab out of 32.13.2026 tells it once, and once the
// box is gone the keyboard is back in "Дата пост", its text chosen, so the date typed next replaces it and never
// lands in "Дата п.п", where the Tab had gone. Esc then takes the new row back: the table as it was.
TEST(TypingOn, ADateTypedAfterARefusalOnTabCorrectsTheRefusedEdit)
{
    Session s(QStringLiteral("DEMO"));
    s.clerk.setBoxesTakeFocus(true);
    const QString db = s.folder() + QStringLiteral("/db");
    const std::map<qint64, QByteArray> before = liveRecords(db, QStringLiteral("docp"));
    s.workIn({"Button18"}, QStringLiteral("wnd_pos"), [&](ui::Window& w) {
        auto* received = w.findChild<QLineEdit*>(QStringLiteral("DBD1"));
        auto* paid = w.findChild<QLineEdit*>(QStringLiteral("DBD2"));
        ASSERT_TRUE(received && paid);
        ui::DataSource& receipts = *w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"))->dataSource();
        clickButton(Session::buttonAt(w, QStringLiteral("DBNavigator1/Insert")));
        QTest::mouseClick(received, Qt::LeftButton);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), received);
        typeOn(QStringLiteral("32.13.2026"));
        s.clerk.expectError(QStringLiteral("Поле \"Дата пост\": '32.13.2026' не является датой"));
        pressOn(Qt::Key_Tab);
        s.clerk.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), received) << "the keyboard is not back in \"Дата пост\"";

        typeOn(QStringLiteral("01.02.2026"));
        pressOn(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), paid);
        EXPECT_EQ(receipts.value(QStringLiteral("D1")).toDate(), QDate(2026, 2, 1));
        EXPECT_EQ(receipts.value(QStringLiteral("D2")), QVariant()) << "a key went into \"Дата п.п\"";
        pressOn(Qt::Key_Escape);
        EXPECT_FALSE(receipts.editing());
    });
    EXPECT_TRUE(liveRecords(db, QStringLiteral("docp")) == before);
    EXPECT_EQ(s.clerk.shown(), QStringList{QStringLiteral("Поле \"Дата пост\": '32.13.2026' не является датой")});
}

// "Поступления": "+", a text the receipt's own edit refuses typed into it, then Enter or the window's close button:
// told once, and once the box is gone the keyboard is in that edit with its text chosen, as after Tab, so the key
// typed next replaces the refused text and is never added to it ("32.13.20267"). Esc then leaves the table as it was.
struct RefusedEdit {
    const char* edit;
    const char* typed;
    const char* refusal;
    const char* next;
};

const RefusedEdit kRefusedEdits[] = {
    {"DBD1", "32.13.2026", "Поле \"Дата пост\": '32.13.2026' не является датой", "0"},
    {"DBSUMZ", "12abc", "Поле \"Сумма\": '12abc' не является числом", "1"},
};

TEST(TypingOn, AKeyTypedAfterARefusalOnEnterOrTheCloseButtonReplacesTheRefusedText)
{
    for (const RefusedEdit& r : kRefusedEdits)
        for (const bool byClose : {false, true}) {
            SCOPED_TRACE(r.edit);
            SCOPED_TRACE(byClose ? "the close button" : "Enter");
            Session s(QStringLiteral("DEMO"));
            s.clerk.setBoxesTakeFocus(true);
            const QString db = s.folder() + QStringLiteral("/db");
            const std::map<qint64, QByteArray> before = liveRecords(db, QStringLiteral("docp"));
            const QString refusal = QString::fromUtf8(r.refusal);
            s.workIn({"Button18"}, QStringLiteral("wnd_pos"), [&](ui::Window& w) {
                auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(r.edit));
                ASSERT_NE(edit, nullptr);
                ui::DataSource& receipts = *w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"))->dataSource();
                clickButton(Session::buttonAt(w, QStringLiteral("DBNavigator1/Insert")));
                QTest::mouseClick(edit, Qt::LeftButton);
                settle();
                ASSERT_EQ(QApplication::focusWidget(), edit);
                typeOn(QString::fromUtf8(r.typed));
                s.clerk.expectError(refusal);
                if (byClose)
                    closeByTitleBar(w);
                else
                    pressOn(Qt::Key_Return);
                s.clerk.verifyDone();
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(QApplication::focusWidget(), edit) << "the keyboard is not back in the refused edit";
                typeOn(QString::fromLatin1(r.next));
                EXPECT_EQ(edit->text(), QString::fromLatin1(r.next)) << "the key did not replace the refused text";
                pressOn(Qt::Key_Escape);
                EXPECT_FALSE(receipts.editing());
            });
            EXPECT_TRUE(liveRecords(db, QStringLiteral("docp")) == before);
            EXPECT_EQ(s.clerk.shown(), QStringList{refusal});
        }
}

// A button refused for want of a value its window takes in a box of its own: once the refusal is gone the keyboard is
// in that box, so what the clerk types at once is the value asked for, not keys lost on the button pressed; typing it
// stores nothing.
struct AskedBox {
    const char* what;
    const char* user;
    std::vector<const char*> path;
    const char* window;
    std::function<void(Session&, ui::Window&)> ready; // up to the press refused
    const char* button;
    QString refusal;
    const char* box;
    const char* typed;
};

const AskedBox kAskedBoxes[] = {
    {"the quarter of the budget's load",
     "DEMO",
     {"Button17"},
     "wnd_bud",
     {},
     "Button26",
     QStringLiteral("Квартал указывается годом и номером квартала (например 20263): "),
     "quarterEdit",
     "20264"},
    {"the number of the offset",
     "DEMO",
     {"Button20"},
     "wnd_zz",
     [](Session&, ui::Window& w) { // the number the demo's offset holds rubbed out
         auto* number = w.findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
         ASSERT_NE(number, nullptr);
         QTest::mouseClick(number, Qt::LeftButton);
         settle();
         number->selectAll();
         QTest::keyClick(number, Qt::Key_Backspace);
         settle();
         ASSERT_EQ(number->text(), QString());
     },
     "Button3",
     QStringLiteral("Предварительно укажите номер зачета и статью бюджета доходов"),
     "DBEdit2",
     "16"},
    {"the invoice of the register split",
     newdb::subsidiaryDemoLogin,
     {"Button18", "wnd_pos.DBGrid1@NP=123", "wnd_pos.Button18"},
     "w_inrst",
     [](Session& s, ui::Window& w) {
         s.clerk.expectOpenFile(QDir(s.folder()).filePath(QStringLiteral("reestr/reestr.xlsx")));
         clickButton(Session::buttonAt(w, QStringLiteral("Button2")));
         auto* sheets = w.findChild<QComboBox*>(QStringLiteral("cb1"));
         ASSERT_NE(sheets, nullptr);
         chooseItem(w, "cb1", sheets->findText(QStringLiteral("Реестр")));
         clickButton(Session::buttonAt(w, QStringLiteral("Button3")));
         s.clerk.clearShown();
     },
     "Button4",
     QStringLiteral("Укажите номер счета для разбивки документа !"),
     "Edit4",
     "77"},
};

TEST(TypingOn, KeysTypedAfterARefusalAskingForAValueLandInItsBox)
{
    for (const AskedBox& a : kAskedBoxes) {
        SCOPED_TRACE(a.what);
        Session s(QString::fromLatin1(a.user));
        s.clerk.setBoxesTakeFocus(true);
        s.workIn(a.path, QString::fromLatin1(a.window), [&](ui::Window& w) {
            if (a.ready)
                a.ready(s, w);
            auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(a.box));
            ASSERT_NE(box, nullptr);
            s.clerk.clearShown();
            clickButton(Session::buttonAt(w, QString::fromLatin1(a.button)));
            EXPECT_EQ(s.clerk.shown(), QStringList{a.refusal});
            EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard is not in the box asked for";
            const auto before = everyTableButTheLog(s.folder());
            typeOn(QString::fromLatin1(a.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(a.typed));
            EXPECT_EQ(changedTables(before, everyTableButTheLog(s.folder())), QStringList{});
        });
        s.clerk.verifyDone();
    }
}

} // namespace typingon
