// Start-up folder arithmetic and the making of missing working folders.
#include "shell/startup_paths.h"

#include "platform/dbf/table.h"
#include "platform/files/error.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"

#include <QDir>

namespace shell {

namespace {

using files::join;

// The folder that holds dir (a clean absolute path); the root stays the root.
QString parentOf(const QString& dir)
{
    const qsizetype slash = dir.lastIndexOf(u'/');
    // "/srv/app" gives "/srv". For "/app" the slash is at 0, and cutting there would give an empty
    // path, so the root is returned.
    return slash <= 0 ? QStringLiteral("/") : dir.left(slash);
}

} // namespace

StartupPaths startupPaths(const QString& workDir, bool hasDoc0809)
{
    StartupPaths p;
    // Cleaning drops a trailing slash; without it parentOf would turn "/srv/app/" into "/srv/app"
    // instead of "/srv".
    p.workDir = QDir::cleanPath(workDir);
    p.dbPath = join(p.workDir, QStringLiteral("db"));
    p.outSbudDir = join(p.workDir, QStringLiteral("out_sbud"));
    p.tmpDir = join(p.dbPath, QStringLiteral("tmp"));
    // For "/srv/app" this is "/srv/app/inplan" with doc0809 present and "/srv/inplan" without it.
    p.inplanDir = join(hasDoc0809 ? p.workDir : parentOf(p.workDir), QStringLiteral("inplan"));
    // Looks at the whole path, not just one folder name: "/srv/planner/db" counts, "/srv/PLAN/db"
    // does not.
    p.planningInstallation = p.dbPath.contains(QStringLiteral("plan"), Qt::CaseSensitive);
    p.planDbPath = p.planningInstallation ? p.dbPath : join(p.workDir, QStringLiteral("plan/db"));
    return p;
}

StartupPaths detectStartupPaths(const QString& workDir)
{
    // Must name the same folder as dbPath in startupPaths, which needs the answer before it builds
    // its paths.
    const QString db = join(QDir::cleanPath(workDir), QStringLiteral("db"));
    return startupPaths(workDir, dbf::Table::exists(db, QStringLiteral("doc0809")));
}

void makeWorkingFolders(const StartupPaths& p)
{
    // The order matters: mkdir makes one level only, so out_sbud stands before its subfolders.
    const QString folders[] = {
        join(p.workDir, QStringLiteral("in_out")),
        p.outSbudDir,
        join(p.outSbudDir, QStringLiteral("doc")),
        join(p.outSbudDir, QStringLiteral("kor")),
        join(p.outSbudDir, QStringLiteral("arh")),
        join(p.dbPath, QStringLiteral("logs")),
        p.tmpDir,
        join(p.dbPath, QStringLiteral("log")),
    };
    for (const QString& f : folders)
        if (!files::isFolder(f))
            QDir().mkdir(f);
    // A failure with the local folders does not stop the start-up.
    try {
        files::makeLocalFolders();
    } catch (const files::Error&) {
    }
}

} // namespace shell
