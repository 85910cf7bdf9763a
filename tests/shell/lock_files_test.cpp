// Lock files of the database folder: only the first one is treated.
#include "shell/lock_files.h"

#include "support/temp_home.h"
#include "support/gui_support.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(LockFiles, FirstInNameOrderWhateverTheCase)
{
    testsupport::TempHome home;
    EXPECT_FALSE(shell::firstLockFile(home.path()));
    for (const char* name : {"pdoxusrs.net", "b.lck", "A.LCK"})
        QFile(home.file(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(shell::firstLockFile(home.path()), "A.LCK");
    EXPECT_EQ(shell::lockFileQuestion("/w/db", "A.LCK"), "Обнаружена блокировка базы данных /w/db/A.LCK\r\nУДАЛЯЕМ ?");
}
