// The login dialog: one attempt, its three messages, the state a good login leaves, and a user already working in
// another copy.
#include "shell/login_window.h"
#include "shell/password_window.h"
#include "shell/user_table.h"

#include "shell/work_folder.h"
#include "support/gui_support.h"
#include "ui/workstation.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using shelltest::WorkFolder;

namespace {

struct LoginTest : ::testing::Test {
    // ivanov is stored with a password in the legacy form, so a good login here also covers its
    // conversion. The logs folder is made because the presence file is expected in it.
    LoginTest()
    {
        w.addUser("ivanov", "Иванов И.И.", *shell::legacyPasswordEncode("ПАРОЛЬ"), {1, 21, 33});
        ws.state.db_path = w.db;
        QDir().mkpath(w.db + "/logs");
    }

    // Scripts one login run typing kod and password.
    void scriptLogin(const QString& kod, const QString& password)
    {
        // The handler runs later, when dostup opens the window, so the texts are captured by value
        // and the script must be set before that call. Edit1 is cleared so that a code already in
        // it cannot join the typed one.
        dialogs.expectModal("wnd_p", [kod, password](ui::Window& m) {
            auto& p = static_cast<Twnd_p&>(m);
            p.Edit1->clear();
            testsupport::typeText(p.Edit1, kod);
            testsupport::typeText(p.Edit2, password);
            p.BitBtn1->click();
        });
    }
    // Passes the fixture's own window pointer, so a test can still read the window after the call.
    bool dostup() { return shell::dostup(ws, ws.create(wnd_p), presence); }
    bool login(const QString& kod, const QString& password)
    {
        scriptLogin(kod, password);
        return dostup();
    }

    WorkFolder w;
    testsupport::TestDialogs dialogs;
    // Declared after dialogs, which its constructor takes. The work folder comes first and so is
    // destroyed last, after presence.
    ui::Workstation ws{"/tmp", dialogs};
    Twnd_p* wnd_p = nullptr;
    shell::Presence presence;
};

TEST_F(LoginTest, GoodLoginSetsUserRightsAndPresence)
{
    ASSERT_TRUE(login("ivanov", "ПАРОЛЬ"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(ws.state.user_fio, "Иванов И.И.");
    EXPECT_TRUE(ws.state.dorn_mode);
    EXPECT_TRUE(ws.state.presence_on);
    EXPECT_TRUE(wnd_p->settings().visible.value("wnd_main.Button2"));
    EXPECT_TRUE(wnd_p->Edit2->text().isEmpty());
    // The file is named after the user's full name: Иванов И.И. becomes Иванов_ИИ, the space an
    // underscore and the dots dropped.
    EXPECT_TRUE(QFile::exists(w.db + "/logs/Иванов_ИИ.0"));
    EXPECT_TRUE(tables::isPasswordHash(w.storedPassword("ivanov").toLatin1()));
}

TEST_F(LoginTest, EachFailureEndsTheOnlyAttempt)
{
    struct Case {
        const char* kod;
        const char* password;
        const char* message;
    };
    // Letter case counts at login, so the lower-case password is refused. The unknown user's
    // message repeats the code as typed.
    const Case cases[] = {
        {"ivanov", "пароль", "Неверный пароль"},
        {"sidorov", "ПАРОЛЬ", "Пользователь sidorov не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kod);
        dialogs.clearShown();
        EXPECT_FALSE(login(QString::fromUtf8(c.kod), QString::fromUtf8(c.password)));
        EXPECT_EQ(dialogs.shown(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(ws.state.user_fio.isEmpty());
    }
    // A missing table gives a fixed message; a damaged one, in the next test, gives the table
    // library's own text.
    QFile::remove(w.db + "/nms.dbf");
    dialogs.clearShown();
    EXPECT_FALSE(login("ivanov", "ПАРОЛЬ"));
    EXPECT_EQ(dialogs.shown(), QStringList{"Ошибка БД системы"});
}

TEST_F(LoginTest, DamagedUserTableEndsTheAttempt)
{
    QFile f(w.db + "/nms.dbf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a table");
    f.close();
    QString fault;
    // Opening the damaged table here fetches the library's wording, so the test need not repeat
    // it. Had the open succeeded, fault would stay empty and the assertion below would end the
    // test.
    try {
        dbf::Table::open(w.db, "nms");
    } catch (const dbf::Error& e) {
        fault = e.text();
    }
    ASSERT_FALSE(fault.isEmpty());
    scriptLogin("ivanov", "ПАРОЛЬ");
    dialogs.expectError(fault);
    EXPECT_FALSE(dostup());
}

TEST_F(LoginTest, EscapeCancels)
{
    dialogs.expectModal("wnd_p", [](ui::Window& m) {
        QTest::keyClick(static_cast<Twnd_p&>(m).Edit1, Qt::Key_Escape);
    });
    EXPECT_FALSE(dostup());
}

TEST_F(LoginTest, SameUserInAnotherCopyEndsTheLogin)
{
    // The code and password are right, so the refusal has to come from the presence file.
    // otherCopy must stay alive until dostup returns, as it is what holds that file.
    shell::Presence otherCopy(w.db + "/logs", "Иванов_ИИ", true);
    otherCopy.logsin(0);
    scriptLogin("ivanov", "ПАРОЛЬ");
    dialogs.expectError(QStringLiteral("Не удалось создать файл %1/logs/Иванов_ИИ.0: файл занят другой копией программы")
                            .arg(w.db));
    EXPECT_FALSE(dostup());
}

// A user whose stored password is blank (or the one-way form of the empty one) logs in with the empty password,
// then sets a non-empty one before the work begins; cancelling that ends the program.
TEST_F(LoginTest, EmptyPasswordMustBeReplacedFirst)
{
    const struct {
        const char* what;
        QString kod;
        QString stored;
        bool setOne;
    } cases[] = {
        {"blank, set", "petrov", "", true},
        {"one-way empty, set", "sidorov", QString::fromLatin1(tables::hashPassword("")), true},
        {"blank, cancelled", "kozlov", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.addUser(c.kod, c.kod, c.stored, {1});
        scriptLogin(c.kod, "");
        const bool setOne = c.setOne;
        // This window opens after wnd_p within the same dostup call, so both scripts are set
        // beforehand, in that order.
        dialogs.expectModal("wnd_pnew", [this, setOne](ui::Window& m) {
            auto& p = static_cast<Twnd_pnew&>(m);
            if (!setOne) {
                p.Button2->click();
                return;
            }
            p.Button1->click();   // both empty: refused, the window stays
            EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(shell::kEmptyPassword));
            // The two entries differ in case alone and are accepted as equal; the capitals are
            // what checkLogin takes below.
            testsupport::typeText(p.Edit1, "новый");
            testsupport::typeText(p.Edit2, "НОВЫЙ");
            p.Button1->click();
        });
        EXPECT_EQ(dostup(), c.setOne);
        const QString now = c.setOne ? QStringLiteral("НОВЫЙ") : QString();
        EXPECT_EQ(shell::checkLogin(w.db, c.kod, now).status, shell::LoginCheck::Ok);
        // The stored field stays blank just in the cancelled case, where the user was blank to
        // begin with and nothing was set.
        EXPECT_EQ(w.storedPassword(c.kod).isEmpty(), !c.setOne && c.stored.isEmpty());
    }
}

TEST_F(LoginTest, LegacyPasswordsAreConvertedBeforeTheLogin)
{
    w.addUser("petrov", "Петров П.П.", *shell::legacyPasswordEncode("СЕКРЕТ"), {1});
    // Escape ends the login, yet both users must come out converted: the conversion does not wait
    // for a user's own login.
    dialogs.expectModal("wnd_p", [](ui::Window& m) {
        QTest::keyClick(static_cast<Twnd_p&>(m).Edit1, Qt::Key_Escape);
    });
    EXPECT_FALSE(dostup());
    for (const char* kod : {"ivanov", "petrov"})
        EXPECT_TRUE(tables::isPasswordHash(w.storedPassword(kod).toLatin1())) << kod;
    EXPECT_EQ(shell::checkLogin(w.db, "petrov", "СЕКРЕТ").status, shell::LoginCheck::Ok);
}

} // namespace
