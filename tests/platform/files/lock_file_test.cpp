// The lock on a shared file itself: held against other copies, following a file replaced while waited for.
#include "platform/files/error.h"
#include "platform/files/lock_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);   // a new file renamed into place, as a copy rewriting the file does
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.commit());
}

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(FileLock, HeldAgainstAnotherCopyAndFollowsAReplacedFile)
{
    testsupport::TempHome home;
    const QString path = home.file("klbank.txt");
    EXPECT_FALSE(files::FileLock(path).exists());
    write(path, "first");
    QByteArray seen;
    std::thread waiting;
    {
        files::FileLock held(path);
        ASSERT_TRUE(held.exists());
        try {
            files::FileLock(path, 50);
            ADD_FAILURE() << "a held lock was taken again";
        } catch (const files::Error& e) {
            EXPECT_EQ(e.message(), "Файл " + path + " занят другой копией программы. Повторите операцию позже");
        }
        // Another copy waits for the lock while this one replaces the file: it then reads the new file.
        waiting = std::thread([&] { seen = files::FileLock(path).readAll(); });
        QThread::msleep(50);
        write(path, "second");
    }
    waiting.join();
    EXPECT_EQ(seen, "second");
    EXPECT_EQ(everything(home.path()).filter("klbank"), QStringList{"klbank.txt"});
}

// Other copies replacing the file again and again while this one waits for it: the whole wait goes to the file,
// and the lock is had on the last one, however many times it was replaced.
TEST(FileLock, WaitsItsWholeWaitHoweverOftenTheFileIsReplaced)
{
    testsupport::TempHome home;
    const QString path = home.file("klbank.txt");
    write(path, "0");
    auto held = std::make_unique<files::FileLock>(path);
    QByteArray seen;
    QString refused;
    std::thread waiting([&] {
        try {
            seen = files::FileLock(path).readAll();
        } catch (const files::Error& e) {
            refused = e.message();
        }
    });
    QThread::msleep(50);
    for (int i = 1; i <= 6; ++i) {
        // The next copy holds the new file before the last one lets go of the old.
        write(path, QByteArray::number(i));
        auto next = std::make_unique<files::FileLock>(path);
        held = std::move(next);
        QThread::msleep(20);
    }
    held.reset();
    waiting.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(seen, "6");
}
