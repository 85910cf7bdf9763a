// A clerk who types on without looking at the screen, on the demo folder: after "Новый" or "+" the keys land in the
// new row's first editable cell, and Tab out of the last cell of a grid's last row never carries them into another
// record. Every table is read back byte for byte.
#include "demo_session.h"
#include "ui/grid.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace typingon {

using namespace demosession;

// Keys typed where the focus stands, one by one: the first key into a cell opens its editor, the rest go to it.
void typeOn(const QString& text)
{
    for (QChar ch : text) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no widget has the focus";
        testsupport::typeText(at, QString(ch));
    }
    settle();
}

void pressOn(Qt::Key key)
{
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr) << "no widget has the focus";
    QTest::keyClick(at, key);
    settle();
}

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

// "Ввод заявок" -> "Курсы": the last row's rate typed, Tab, and the clerk types on a date, a currency and a rate as
// if a new row stood there. The grid adds no row past its end, so the keys land in the rate of that same row.
TEST(TypingOn, TabOutOfTheLastRowKeepsTheKeysInIt)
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
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
        last = grid->dataSource()->cursor()->recordOf(row);
        typeOn(QStringLiteral("90,7600"));
        for (const char* typed : {"26-12-18", "840", "91,0000"}) {
            pressOn(Qt::Key_Tab);
            EXPECT_EQ(grid->currentIndex(), cell);
            typeOn(QString::fromLatin1(typed));
        }
        pressOn(Qt::Key_Return);
    });
    const std::map<qint64, QByteArray> after = liveRecords(db, QStringLiteral("valdn"));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [recNo, bytes] : before)
        if (recNo != last) {
            EXPECT_EQ(after.at(recNo), bytes) << "record " << recNo;
        }
    EXPECT_EQ(storedText(db, QStringLiteral("valdn"), last, "R3"), "91,0000");
    EXPECT_EQ(s.clerk.shown(), QStringList{});
}

} // namespace typingon
