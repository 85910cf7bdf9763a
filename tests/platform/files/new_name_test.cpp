// A finished file given its name: never over a file that stands there, whether the rename refuses a taken name itself
// or the name is made sure free first.
#include "platform/files/new_name.h"
#include "support/played_links.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

TEST(NewName, ARenameNeverReplacesAFileThatStandsThere)
{
    testsupport::onEachPlacingFileSystem([&] {
        testsupport::TempHome home;
        const QString scratch = home.file(".new"), name = home.file("pay.txt");
        put(scratch, "new");
        put(name, "there");
        EXPECT_EQ(files::renameToFree(scratch, name), EEXIST);
        EXPECT_EQ(bytesOf(name), "there");
        ASSERT_TRUE(QFile::remove(name));
        EXPECT_EQ(files::renameToFree(scratch, name), 0);
        EXPECT_EQ(bytesOf(name), "new");
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pay.txt"});
    });
}
