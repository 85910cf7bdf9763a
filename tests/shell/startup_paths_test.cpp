// Start-up folder arithmetic on a table of working folders, and the folders made at start.
#include "shell/startup_paths.h"

#include "support/temp_home.h"
#include "support/gui_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using shell::startupPaths;

// Feeds literal paths to startupPaths, which takes the presence of doc0809.dbf as a flag, so the
// table's folders need not exist on disk. The other two tests use real folders in a temporary
// home: detectStartupPaths finds that flag by looking into db, and makeWorkingFolders creates
// folders from a computed set of paths.
TEST(StartupPaths, DerivedFromWorkingFolder)
{
    struct Case {
        const char* work;
        bool hasDoc0809;
        const char* db;
        const char* inplan;
        const char* planDb;
        bool planning;
    };
    // Two rules run through the rows. In a planning installation planDb equals db, otherwise
    // "/plan/db" is added to the working folder. The flag moves only inplan: "/srv/TREAS/plan"
    // gives "/srv/TREAS/inplan" without it and "/srv/TREAS/plan/inplan" with it.
    const Case cases[] = {
        {"/srv/TREAS", true, "/srv/TREAS/db", "/srv/TREAS/inplan", "/srv/TREAS/plan/db", false},
        {"/srv/TREAS/plan", false, "/srv/TREAS/plan/db", "/srv/TREAS/inplan", "/srv/TREAS/plan/db", true},
        {"/srv/TREAS/plan", true, "/srv/TREAS/plan/db", "/srv/TREAS/plan/inplan", "/srv/TREAS/plan/db", true},
        // "plan" only in capitals is not a planning installation
        {"/srv/TREAS/PLAN", false, "/srv/TREAS/PLAN/db", "/srv/TREAS/inplan", "/srv/TREAS/PLAN/plan/db", false},
        // the word anywhere in the path counts
        {"/srv/planning/treas", true, "/srv/planning/treas/db", "/srv/planning/treas/inplan",
         "/srv/planning/treas/db", true},
        // without doc0809.dbf the plan folder lies beside the working folder, whatever its name's length
        {"/srv/TREASURY", false, "/srv/TREASURY/db", "/srv/inplan", "/srv/TREASURY/plan/db", false},
        {"/srv/TREAS/", true, "/srv/TREAS/db", "/srv/TREAS/inplan", "/srv/TREAS/plan/db", false},
        {"/", false, "/db", "/inplan", "/plan/db", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        const auto p = startupPaths(QString::fromUtf8(c.work), c.hasDoc0809);
        EXPECT_EQ(p.dbPath, QString::fromUtf8(c.db));
        EXPECT_EQ(p.inplanDir, QString::fromUtf8(c.inplan));
        EXPECT_EQ(p.planDbPath, QString::fromUtf8(c.planDb));
        EXPECT_EQ(p.planningInstallation, c.planning);
        EXPECT_EQ(p.tmpDir, p.dbPath + "/tmp");
    }
    EXPECT_EQ(startupPaths(QStringLiteral("/srv/TREAS"), false).outSbudDir, "/srv/TREAS/out_sbud");
}

TEST(StartupPaths, Doc0809FoundInAnyLetterCase)
{
    testsupport::TempHome home;
    const QString work = home.file("treas");
    QDir().mkpath(work + "/db");
    EXPECT_EQ(shell::detectStartupPaths(work).inplanDir, home.file("inplan"));
    // The temporary QFile is destroyed at the end of the statement, so the file is closed before
    // the next detection. It stays empty: its presence alone moves inplan inside the working
    // folder.
    QFile(work + "/db/DOC0809.DBF").open(QIODevice::WriteOnly);
    EXPECT_EQ(shell::detectStartupPaths(work).inplanDir, work + "/inplan");
}

TEST(StartupPaths, MakesMissingFoldersButNeverTheDatabaseFolder)
{
    testsupport::TempHome home;
    const QString withDb = home.file("a");
    const QString withoutDb = home.file("b");
    QDir().mkpath(withDb + "/db");
    QDir().mkpath(withoutDb);

    shell::makeWorkingFolders(startupPaths(withDb, false));
    for (const char* f : {"in_out", "out_sbud/doc", "out_sbud/kor", "out_sbud/arh", "db/logs", "db/tmp", "db/log"})
        EXPECT_TRUE(QFileInfo(withDb + "/" + f).isDir()) << f;
    // These lie beside the working folder "a", not in it.
    for (const char* f : {"qel", "qel/db", "qel/tmp"})
        EXPECT_TRUE(QFileInfo(home.file(f)).isDir()) << f;

    shell::makeWorkingFolders(startupPaths(withoutDb, false));
    EXPECT_TRUE(QFileInfo(withoutDb + "/out_sbud/arh").isDir());
    // With db absent, its subfolders logs, tmp and log are absent too, while the out_sbud branch
    // was still made.
    EXPECT_FALSE(QFileInfo::exists(withoutDb + "/db"));
}
