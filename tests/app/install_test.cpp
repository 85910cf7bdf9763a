// The workstation installed as a site installs it: the programs put into a prefix by the install rules, a working
// folder made by the installed newdb, and the program started as the desktop entry newdb wrote beside that folder
// starts it (its Exec= in its Path=).
#include "watched_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The keys of a desktop entry's [Desktop Entry] group, their values unescaped.
QMap<QString, QString> desktopEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || line.startsWith(u'#') || eq < 0)
            continue;
        QString value;
        const QString raw = line.mid(eq + 1).trimmed();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar c = raw[++i];
            value += c == u's'   ? QChar(u' ')
                     : c == u'n' ? QChar(u'\n')
                     : c == u't' ? QChar(u'\t')
                     : c == u'r' ? QChar(u'\r')
                                 : c;
        }
        keys.insert(line.left(eq).trimmed(), value);
    }
    return keys;
}

} // namespace

TEST(Install, InstalledProgramStartsInTheFolderOfTheDesktopEntryNewdbWrote)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("prefix"));
    const QString bin = QDir(prefix).filePath(QStringLiteral("bin"));
    const QString newdb = QDir(bin).filePath(QStringLiteral("newdb"));
    const QProcessEnvironment env = apptest::watchedEnvironment(root.path());
    const apptest::Run install = apptest::runProgram(
        QStringLiteral(ZELTO_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(ZELTO_BUILD_DIR), QStringLiteral("--prefix"), prefix}, root.path(),
        env);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(prefix).filePath(QStringLiteral("share/applications/zelto.desktop"))));

    // A folder name as a site may give it, with a blank the entry's Path= must keep.
    const QString folder = root.filePath(QStringLiteral("Казначейство 2"));
    const QString entryFile = folder + QStringLiteral(".desktop");
    const apptest::Run made = apptest::runProgram(newdb, {folder}, root.path(), env, "пароль\n");
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const QMap<QString, QString> entry = desktopEntry(entryFile);
    EXPECT_EQ(entry.value(QStringLiteral("Path")), folder);
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("zelto"));

    // Started as the menu starts it: the entry's command, found among the installed programs, in its Path=.
    const QStringList command = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
    ASSERT_EQ(command.size(), 1) << entry.value(QStringLiteral("Exec")).toStdString();
    const QString program = QStandardPaths::findExecutable(command.first(), {bin});
    ASSERT_FALSE(program.isEmpty()) << command.first().toStdString() << " is not among the installed programs";
    const apptest::Run started = apptest::runProgram(program, {}, entry.value(QStringLiteral("Path")), env);
    ASSERT_TRUE(started.ended) << started.errors.toStdString();
    EXPECT_EQ(started.seen(), QStringList{QStringLiteral("window: wnd_p")}) << started.errors.toStdString();
    EXPECT_EQ(started.exitCode, 0) << started.errors.toStdString();

    // Run again over the same folder, newdb keeps the entry, which the site may have edited.
    QFile edited(entryFile);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly) && edited.write("[Desktop Entry]\nPath=/mnt/site\n") > 0);
    edited.close();
    const apptest::Run again = apptest::runProgram(newdb, {QStringLiteral("--add-missing"), folder}, root.path(), env);
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_EQ(desktopEntry(entryFile).value(QStringLiteral("Path")), QStringLiteral("/mnt/site"));
}
