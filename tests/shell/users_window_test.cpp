// The administration window: passwords stored one-way (an older table widened first), differing passwords,
// the password never in the grid, and the logged-in user who cannot be deleted.
#include "shell/users_window.h"

#include "shell/user_table.h"
#include "shell/work_folder.h"
#include "support/gui_support.h"
#include "ui/grid.h"
#include "ui/workstation.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using shelltest::WorkFolder;

namespace {

// Each test gets its own folder, dialogs and workstation, with the window created but not yet
// shown. That leaves room to add users or replace nms.dbf before show() displays them.
struct UsersWindowTest : ::testing::Test {
    UsersWindowTest()
    {
        ws.state.db_path = w.db;
        ws.create(wnd);
    }
    // Goes through the typing helper and not setText, so that the fields' own handling of input
    // takes part. Both are cleared first because a refused pair may still be standing in them.
    void typePasswords(const QString& a, const QString& b)
    {
        wnd->Edit1->clear();
        wnd->Edit2->clear();
        testsupport::typeText(wnd->Edit1, a);
        testsupport::typeText(wnd->Edit2, b);
    }

    WorkFolder w;
    testsupport::TestDialogs dialogs;
    // Declared after dialogs, which it is built with, and therefore destroyed before it.
    ui::Workstation ws{"/tmp", dialogs};
    Twnd_padm* wnd = nullptr;
};

TEST_F(UsersWindowTest, PasswordOfAnOlderTableStoredOneWay)
{
    // The window exists but has not been shown, so the table can still be exchanged and show()
    // meets the narrow P.
    QFile::remove(w.db + "/nms.dbf");
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath("shell/legacy_nms.dbf"), w.db + "/nms.dbf"));
    wnd->show();
    wnd->Tabuser.moveTo(1); // petrov
    // The two differ as typed and agree once they are in upper case.
    typePasswords("новый1", "НОВЫЙ1");
    EXPECT_EQ(wnd->Edit1->text(), "НОВЫЙ1");
    wnd->Button4->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(wnd->Edit1->text().isEmpty());
    wnd->hide();

    EXPECT_TRUE(tables::isPasswordHash(w.storedPassword("petrov").toLatin1()));
    EXPECT_EQ(shell::checkLogin(w.db, "petrov", "НОВЫЙ1").status, shell::LoginCheck::Ok);
    // Upper-casing belongs to the window; checkLogin itself compares the case exactly.
    EXPECT_EQ(shell::checkLogin(w.db, "petrov", "новый1").status, shell::LoginCheck::WrongPassword);
    // ivanov's password was not edited here, so its legacy form must have come through the
    // widening.
    EXPECT_EQ(shell::checkLogin(w.db, "ivanov", "ПАРОЛЬ").status, shell::LoginCheck::Ok);
}

// A pair that differs or is empty stores nothing; up to 64 characters (upper case) are stored one-way.
TEST_F(UsersWindowTest, PasswordRules)
{
    // The third case types 67 letters into each field; the last three are dropped and the first 64
    // log in.
    const QString longest(64, u'Я');
    const struct {
        QString typed, again;
        QString refusal;   // empty: stored
        QString loginWith;
    } cases[] = {
        {"ABC", "ABD", "Повторите ввод пароля", {}},
        {"", "", "Пароль не может быть пустым", {}},
        {longest + "ЯЯЯ", longest + "ЯЯЯ", {}, longest},
        {"парольq", "ПАРОЛЬQ", {}, "ПАРОЛЬQ"},
    };
    // The table's single record is current after show(), so the loop needs no moveTo.
    w.addUser("ivanov", "Иванов И.И.", "049051053055", {});
    wnd->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Compared after a refusal, which must leave P exactly as it was.
        const QString before = w.storedPassword("ivanov");
        dialogs.clearShown();
        typePasswords(c.typed, c.again);
        wnd->Button4->click();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(dialogs.shown(), QStringList{c.refusal});
            EXPECT_EQ(w.storedPassword("ivanov"), before);
            continue;
        }
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_EQ(shell::checkLogin(w.db, "ivanov", c.loginWith).status, shell::LoginCheck::Ok);
    }
}

// "Новый" gives no login until a password is saved: neither the empty password nor any other matches.
TEST_F(UsersWindowTest, NewUserHasNoLoginUntilAPasswordIsSaved)
{
    w.addUser("ivanov", "Иванов И.И.", "", {});
    wnd->show();
    EXPECT_EQ(wnd->windowTitle(), "Редактирование пользователей системы");
    wnd->Button2->click();
    testsupport::typeText(wnd->DBEdit1, "novy");
    wnd->hide();
    // WrongPassword and not UnknownUser: this also shows that hide() wrote the new row.
    for (const char* password : {"", "*"})
        EXPECT_EQ(shell::checkLogin(w.db, "novy", password).status, shell::LoginCheck::WrongPassword) << password;
    wnd->show();
    // Rows count from 0, so this is the new user, behind ivanov.
    wnd->Tabuser.moveTo(1);
    typePasswords("НОВЫЙ", "НОВЫЙ");
    wnd->Button4->click();
    EXPECT_EQ(shell::checkLogin(w.db, "novy", "НОВЫЙ").status, shell::LoginCheck::Ok);
}

TEST_F(UsersWindowTest, PasswordNeverInTheGrid)
{
    w.addUser("ivanov", "Иванов И.И.", "049051053055", {});
    wnd->show();
    EXPECT_EQ(wnd->DBGrid1->gridModel()->columnOf("P"), -1);
    // Guards the check above, since a grid without columns would give -1 for P as well.
    EXPECT_GE(wnd->DBGrid1->gridModel()->columnOf("KOD"), 0);
}

TEST_F(UsersWindowTest, LoggedInUserCannotBeDeleted)
{
    w.addUser("ivanov", "Иванов И.И.", "", {});
    w.addUser("petrov", "Петров П.П.", "", {});
    wnd->setLoggedInUser("ivanov");
    wnd->show();
    // The first row, ivanov, is current after show().
    wnd->Button3->click();
    EXPECT_EQ(dialogs.shown(), QStringList{QString::fromUtf16(shell::kCannotDeleteSelf)});
    EXPECT_EQ(wnd->Tabuser.rowCount(), 2);
    wnd->Tabuser.moveTo(1);
    wnd->Button3->click();
    EXPECT_EQ(wnd->Tabuser.rowCount(), 1);
    // checkLogin reads the table itself, so the deletion has reached the file and not just the
    // window.
    EXPECT_EQ(shell::checkLogin(w.db, "petrov", "").status, shell::LoginCheck::UnknownUser);
}

} // namespace
