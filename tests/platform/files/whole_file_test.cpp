// Saving a file whole: a disk that refuses any write, the sync or the new name leaves what stood at the name byte for
// byte, told in Russian with the cause; a save that succeeds replaces the file whole, keeping its mode.
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "support/played_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using testsupport::DiskFault;
using testsupport::PlayedDisk;

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// 200 KiB in pieces of 1 KiB, gathered into four writes (three of 64 KiB, the rest), then the sync: a disk that
// fills may refuse any of the five.
const QByteArray kNewContent(200 * 1024, 'n');
void inPieces(const std::function<void(std::string_view)>& write)
{
    for (qsizetype at = 0; at < kNewContent.size(); at += 1024)
        write(std::string_view(kNewContent.constData() + at, 1024));
}

} // namespace

TEST(SavedFiles, ARefusedSaveLeavesTheFileThatStoodThereByteForByte)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PlayedDisk>(const QString& folder)> play;
        const char* cause;
        bool once = false; // the same over an old file or none
        std::function<void(const QString& path)> prepare = {};
    };
    const auto full = [](int fromCall) {
        return [fromCall](const QString& folder) {
            return std::make_unique<PlayedDisk>(folder, DiskFault::Full, fromCall);
        };
    };
    const char* const noRoom = "на диске нет места";
    const Case cases[] = {
        {"a full disk, at the first write", full(1), noRoom},
        {"a full disk, at the third write", full(3), noRoom},
        {"a full disk, at the last write", full(4), noRoom},
        {"a full disk, at the sync", full(5), noRoom},
        {"no right to write into the folder",
         [](const QString& folder) { return std::make_unique<PlayedDisk>(folder, DiskFault::NoRightToWrite); },
         "нет прав на запись (папка или файл закрыты для этого пользователя)"},
        {"a read-only file", [](const QString&) { return nullptr; }, "файл доступен только для чтения", true,
         [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup); }},
        {"a folder at the name", [](const QString&) { return nullptr; }, "на месте файла стоит папка", true,
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkpath(path + "/inside");
         }},
        {"a missing folder", [](const QString&) { return nullptr; }, "папка или файл не найдены", true,
         [](const QString& path) { QDir(QFileInfo(path).path()).removeRecursively(); }},
    };
    for (const Case& c : cases)
        for (const bool overOld : {true, false}) {
            if (c.once && !overOld)
                continue;
            SCOPED_TRACE(std::string(c.name) + (overOld ? ", over an old file" : ", where none stood"));
            testsupport::TempHome home;
            const QString folder = home.file("отчеты");
            const QString path = folder + "/реестр.txt";
            QDir().mkpath(folder);
            if (overOld)
                writeBytes(path, "old\r\n");
            if (c.prepare)
                c.prepare(path);
            const QStringList before = testsupport::filesUnder(home.path());
            const mode_t mode = modeOf(path);
            try {
                const auto played = c.play(folder);
                files::saveFile(path, inPieces);
                ADD_FAILURE() << "saved";
            } catch (const files::Error& e) {
                EXPECT_EQ(e.message(), QString("Не удалось записать файл %1: %2").arg(path, c.cause));
                EXPECT_EQ(e.reason(), c.cause);
            }
            EXPECT_EQ(testsupport::filesUnder(home.path()), before);
            EXPECT_EQ(modeOf(path), mode);
        }
}

// What the content's maker throws passes through, the old file kept and nothing left beside it.
TEST(SavedFiles, AContentThatFailsHalfWayLeavesTheOldFile)
{
    testsupport::TempHome home;
    const QString path = home.file("список.txt");
    writeBytes(path, "old");
    EXPECT_THROW(files::saveFile(path,
                                 [](const auto& write) {
                                     write(std::string_view(kNewContent.constData(), size_t(kNewContent.size())));
                                     throw std::runtime_error("the table went away");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(testsupport::filesUnder(home.path()),
              QStringList{"список.txt=" + QString::fromLatin1(QByteArray("old").toHex())});
}

// A file saved again is the new content whole, with the mode the old one had; a save through a symbolic link writes
// the file it leads to and leaves the link.
TEST(SavedFiles, ASaveReplacesTheFileWholeWithItsMode)
{
    testsupport::TempHome home;
    const QString path = home.file("budget.txt");
    writeBytes(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(path, home.file("link.txt")));

    files::saveFile(home.file("link.txt"), kNewContent);

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), kNewContent);
    EXPECT_EQ(modeOf(path), mode_t(0640));
    EXPECT_EQ(QFileInfo(home.file("link.txt")).symLinkTarget(), path);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"budget.txt", "link.txt"}));
}

// A copy (a table made from its template, an export handed to another system) that the disk refuses at any of its
// writes or at its sync leaves the target as it stood, or none where none stood, and nothing beside it.
TEST(SavedFiles, ARefusedCopyLeavesTheTargetAsItWas)
{
    // The 200 KiB are copied in four writes, then synced.
    for (int fromCall = 1; fromCall <= 5; ++fromCall)
        for (const bool overOld : {true, false}) {
            SCOPED_TRACE("refused from call " + std::to_string(fromCall) +
                         (overOld ? ", over an old file" : ", where none stood"));
            testsupport::TempHome home;
            const QString source = home.file("шаблон.dbf");
            const QString folder = home.file("банк");
            const QString target = folder + "/work.dbf";
            QDir().mkpath(folder);
            writeBytes(source, kNewContent);
            if (overOld)
                writeBytes(target, "old");
            const QStringList before = testsupport::filesUnder(home.path());
            try {
                const PlayedDisk disk(folder, DiskFault::Full, fromCall);
                files::copyFile(source, target);
                ADD_FAILURE() << "copied";
            } catch (const files::Error& e) {
                EXPECT_EQ(e.message(),
                          QString("Не удалось скопировать файл %1 в %2: на диске нет места").arg(source, target));
            }
            EXPECT_EQ(testsupport::filesUnder(home.path()), before);
        }
}
