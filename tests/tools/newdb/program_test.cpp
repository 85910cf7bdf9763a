// The newdb program as scripts/demo runs it: a demo folder named relative to the current folder, nothing said but
// its lines, every login it made named; a demo step that fails makes the program fail with the step's message and
// leaves no half-made demo behind for the next run to take for a ready one.
#include "platform/dbf/table.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out, err;
};

Outcome runNewdb(const QString& folder, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELTO_NEWDB), arguments);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(NewdbProgram, DemoInARelativeFolderSaysOnlyItsLines)
{
    testsupport::TempHome home; // the demo's ~/qel lands inside
    const QDate today = QDate::currentDate();
    const Outcome r = runNewdb(home.path(), {QStringLiteral("--demo"), QStringLiteral("demo")},
                            QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Рабочая папка demo: создано таблиц "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Вход: DEMO, пароль DEMO"))) << lines[1].toStdString();
    // Every login the demo made is named.
    dbf::Table users = dbf::Table::open(home.file(QStringLiteral("demo/db")), QStringLiteral("nms"));
    for (users.first(); !users.eof(); users.next()) {
        const QString login = users.field("KOD").asString().trimmed();
        EXPECT_TRUE(lines[1].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(login))))
            << login.toStdString() << " is not named: " << lines[1].toStdString();
    }
    EXPECT_EQ(lines[2], QStringLiteral("Ярлык для меню рабочих мест: ") + home.file(QStringLiteral("demo.desktop")));
    // The branch's archive was packed in the demo's own exchange folder.
    const QString archive = QStringLiteral("demo/in_out/z12_%1.arj").arg(today.toString(QStringLiteral("MMdd")));
    EXPECT_TRUE(QFile::exists(home.file(archive)) || QDate::currentDate() != today) << archive.toStdString();
}

TEST(NewdbProgram, AFailedDemoStepFailsWithItsMessageAndLeavesNoHalfDemo)
{
    testsupport::TempHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), home.file(QStringLiteral("no-programs-here"))); // the archiver is missing
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an empty folder given" : "a new folder");
        if (existing)
            QDir().mkpath(home.file(QStringLiteral("demo")));
        const Outcome r = runNewdb(home.path(), {QStringLiteral("--demo"), QStringLiteral("demo")}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("newdb: Архив филиала "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("arj"))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(QFileInfo::exists(home.file(QStringLiteral("demo"))), existing);
        EXPECT_TRUE(QDir(home.file(QStringLiteral("demo"))).isEmpty());
    }
}
