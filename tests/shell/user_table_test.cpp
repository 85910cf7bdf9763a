// Login checks against the user table: failures, both stored forms, the legacy table of the older program and
// the upgrade of a legacy password to the one-way form.
#include "shell/user_table.h"

#include "shell/work_folder.h"
#include "support/gui_support.h"

#include <QFile>
#include <gtest/gtest.h>

using shell::LoginCheck;
using shelltest::WorkFolder;

// The cases share one table and run in the listed order, so a change made by an earlier login is
// still there for the later ones.
TEST(Login, Failures)
{
    WorkFolder w;
    w.addUser("ivanov", "Иванов И.И.", *shell::legacyPasswordEncode("ПАРОЛЬ"), {1});
    w.addUser("petrov", "Петров П.П.", "", {});
    w.addUser("kuznetsov", "Кузнецов К.К.", QString::fromLatin1(tables::hashPassword("СЕКРЕТ")), {});
    // Neither a hash nor whole legacy digits. The empty password must fail against it, so a P that
    // cannot be read does not count as a blank one.
    w.addUser("broken", "Сломанный", "12x", {});
    // Both KOD and P are blank, so a plain comparison of the two would let an empty login in. The
    // last two cases expect UnknownUser instead.
    w.addUser("", "", "", {}); // a user added and never filled in
    struct Case {
        const char* kod;
        const char* password;
        LoginCheck::Status status;
        const char* message;
    };
    // The order matters: ivanov's first login replaces the legacy digits with a hash, so the two
    // wrong passwords after it are compared with the hash. The code goes into the message as
    // typed, hence two spaces in a row for "" and three for " ".
    const Case cases[] = {
        {"ivanov", "ПАРОЛЬ", LoginCheck::Ok, ""},
        {"ivanov", "пароль", LoginCheck::WrongPassword, "Неверный пароль"},
        {"ivanov", "ПАРОЛЬ ", LoginCheck::WrongPassword, "Неверный пароль"},
        {"Ivanov", "ПАРОЛЬ", LoginCheck::UnknownUser, "Пользователь Ivanov не найден"},
        {"nobody", "", LoginCheck::UnknownUser, "Пользователь nobody не найден"},
        {"petrov", "", LoginCheck::Ok, ""},
        {"petrov", "x", LoginCheck::WrongPassword, "Неверный пароль"},
        {"kuznetsov", "СЕКРЕТ", LoginCheck::Ok, ""},
        {"kuznetsov", "секрет", LoginCheck::WrongPassword, "Неверный пароль"},
        {"broken", "", LoginCheck::WrongPassword, "Неверный пароль"},
        {"", "", LoginCheck::UnknownUser, "Пользователь  не найден"},
        {" ", "", LoginCheck::UnknownUser, "Пользователь   не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kod) + " / " + c.password);
        const auto r = shell::checkLogin(w.db, QString::fromUtf8(c.kod), QString::fromUtf8(c.password));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        if (c.status == LoginCheck::Ok) {
            EXPECT_EQ(r.user.kod, QString::fromUtf8(c.kod));
        }
    }
}

TEST(Login, MissingUserTable)
{
    WorkFolder w;
    // WorkFolder has already made an empty nms.dbf; with it left in place the result would be
    // UnknownUser.
    QFile::remove(w.db + "/nms.dbf");
    const auto r = shell::checkLogin(w.db, "ivanov", "");
    EXPECT_EQ(r.status, LoginCheck::NoUserTable);
    EXPECT_EQ(r.message, "Ошибка БД системы");
}

TEST(Login, LegacyPasswordStoredAgainOneWay)
{
    WorkFolder w;
    // The digits are the legacy stored form of the password 1234.
    w.addUser("ivanov", "Иванов И.И.", "049051053055", {});
    // The login upgrades P as a side effect, so the checks below mean nothing if it fails; hence
    // ASSERT.
    ASSERT_EQ(shell::checkLogin(w.db, "ivanov", "1234").status, LoginCheck::Ok);
    const QString stored = w.storedPassword("ivanov");
    EXPECT_TRUE(tables::isPasswordHash(stored.toLatin1()));
    EXPECT_FALSE(stored.contains("1234"));
    // The same password now goes through the hash comparison, and 1235 shows that a near miss
    // still fails.
    EXPECT_EQ(shell::checkLogin(w.db, "ivanov", "1234").status, LoginCheck::Ok);
    EXPECT_EQ(shell::checkLogin(w.db, "ivanov", "1235").status, LoginCheck::WrongPassword);
}

TEST(Login, LegacyTableOfTheOlderProgramIsWidenedWithoutLosingUsers)
{
    WorkFolder w;
    // The new lower-case file has to go first: on a case-sensitive file system it would stay
    // beside NMS.DBF, leaving two tables that answer to "nms".
    QFile::remove(w.db + "/nms.dbf");
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath("shell/legacy_nms.dbf"), w.db + "/NMS.DBF"));

    // another copy holding the table: the login stands, the upgrade waits
    {
        // The exclusive hold ends with this block, so the login after it is free to widen P and
        // store the hash.
        dbf::Table held = dbf::Table::open(w.db, "nms", dbf::OpenMode::Exclusive);
        EXPECT_FALSE(shell::widenPasswordField(w.db));
    }
    const auto ivanov = shell::checkLogin(w.db, "ivanov", "ПАРОЛЬ");
    ASSERT_EQ(ivanov.status, LoginCheck::Ok);
    EXPECT_EQ(ivanov.user.fio, "Иванов И.И.");
    EXPECT_TRUE(ivanov.user.right(21));
    EXPECT_TRUE(ivanov.user.right(33));
    EXPECT_FALSE(ivanov.user.right(3));

    // Opened after the login, once the table has been widened. The records are read in file order:
    // ivanov, petrov, sidorov.
    dbf::Table users = dbf::Table::open(w.db, "nms");
    EXPECT_TRUE(shell::passwordFieldWideEnough(users));
    EXPECT_EQ(users.recordCount(), 3);
    users.first();
    EXPECT_TRUE(tables::isPasswordHash(users.field("P").asString().toLatin1()));
    users.next();
    // petrov has not logged in yet, so his VKS and F12 show that widening carries the other fields
    // over.
    EXPECT_EQ(users.field("KOD").asString(), "petrov");
    EXPECT_EQ(users.field("VKS").asString(), "9");
    EXPECT_TRUE(users.field("F12").asBool());
    users.next();
    EXPECT_EQ(users.field("P").asString(), "049051053055"); // upgraded only at its own login
    EXPECT_EQ(users.field("DEPS").asString(), "12");
    EXPECT_EQ(shell::checkLogin(w.db, "sidorov", "1234").status, LoginCheck::Ok);
    EXPECT_EQ(shell::checkLogin(w.db, "petrov", "").status, LoginCheck::Ok);
}

// The start-up converts every legacy password of the older program's table at once: the narrow P widened first,
// a blank P left blank (no secret), "Новый"'s mark and one-way forms left as they are; a table held by another
// copy waits for the next start.
TEST(Login, StartUpConvertsEveryLegacyPassword)
{
    WorkFolder w;
    QFile::remove(w.db + "/nms.dbf");
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath("shell/legacy_nms.dbf"), w.db + "/NMS.DBF"));
    {
        // The default open mode is enough to hold the conversion up; it does not take an exclusive
        // hold as in the test above.
        dbf::Table held = dbf::Table::open(w.db, "nms");
        EXPECT_EQ(shell::convertLegacyPasswords(w.db), 0);
    }
    // Added before the widening, so the mark has to fit the narrow P and come through the change
    // intact.
    w.addUser("novy", "Новый", QString::fromUtf16(shell::kNoPasswordYet), {});
    EXPECT_EQ(shell::convertLegacyPasswords(w.db), 2);   // ivanov and sidorov; petrov's P is blank

    const struct {
        const char* kod;
        const char* password;
        bool hashed;
        LoginCheck::Status status;
    } cases[] = {
        {"ivanov", "ПАРОЛЬ", true, LoginCheck::Ok},
        {"sidorov", "1234", true, LoginCheck::Ok},
        {"petrov", "", false, LoginCheck::Ok},
        {"novy", "", false, LoginCheck::WrongPassword},
        {"novy", "*", false, LoginCheck::WrongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kod);
        // Read before checkLogin, because a login upgrades a legacy password itself and would hide
        // one that the conversion had missed.
        const QString stored = w.storedPassword(QString::fromUtf8(c.kod));
        EXPECT_EQ(tables::isPasswordHash(stored.toLatin1()), c.hashed) << stored.toStdString();
        EXPECT_EQ(shell::checkLogin(w.db, QString::fromUtf8(c.kod), QString::fromUtf8(c.password)).status, c.status);
    }
    EXPECT_TRUE(w.storedPassword("petrov").isEmpty());
    // A second run finds nothing to do: hashes, the blank P and the mark are not counted.
    EXPECT_EQ(shell::convertLegacyPasswords(w.db), 0);
}
