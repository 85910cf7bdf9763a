// Lock files of the database folder: only the first one is treated, and only on Yes.
#include "shell/lock_files.h"

#include "support/gui_support.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(LockFiles, FirstInNameOrderWhateverTheCase)
{
    testsupport::TempHome home;
    EXPECT_FALSE(shell::firstLockFile(home.path()));
    for (const char* name : {"pdoxusrs.net", "b.lck", "A.LCK"})
        QFile(home.file(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(shell::firstLockFile(home.path()), "A.LCK");
}

TEST(LockFiles, OneRunRemovesOnlyTheFirstOnYes)
{
    testsupport::TempHome home;
    for (const char* name : {"b.lck", "A.LCK"})
        QFile(home.file(name)).open(QIODevice::WriteOnly);
    const QString question = "Обнаружена блокировка базы данных " + home.path() + "/A.LCK\r\nУДАЛЯЕМ ?";
    testsupport::TestDialogs dialogs;
    dialogs.expectAsk(question, ui::Answer::No);
    shell::removeDbLock(home.path(), dialogs);
    dialogs.expectAsk(question, ui::Answer::Yes);
    shell::removeDbLock(home.path(), dialogs);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"b.lck"});
    EXPECT_EQ(dialogs.shown().size(), 2); // the two questions, no failure message
}
