// Start-up folder arithmetic and the making of missing working folders.
#include "shell/startup_paths.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The folder that holds dir (a clean absolute path); the root stays the root.
QString parentOf(const QString& dir)
{
    const qsizetype slash = dir.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : dir.left(slash);
}

} // namespace

StartupPaths startupPaths(const QString& workDir, const QString& homeDir, bool hasDoc0809)
{
    StartupPaths p;
    p.workDir = QDir::cleanPath(workDir);
    p.dbPath = join(p.workDir, QStringLiteral("db"));
    p.outSbudDir = join(p.workDir, QStringLiteral("out_sbud"));
    p.tmpDir = join(p.dbPath, QStringLiteral("tmp"));
    p.inplanDir = join(hasDoc0809 ? p.workDir : parentOf(p.workDir), QStringLiteral("inplan"));
    p.planningInstallation = p.dbPath.contains(QStringLiteral("plan"), Qt::CaseSensitive);
    p.planDbPath = p.planningInstallation ? p.dbPath : join(p.workDir, QStringLiteral("plan/db"));
    p.localDir = join(QDir::cleanPath(homeDir), QStringLiteral("qel"));
    p.localDbDir = join(p.localDir, QStringLiteral("db"));
    p.localTmpDir = join(p.localDir, QStringLiteral("tmp"));
    return p;
}

StartupPaths detectStartupPaths(const QString& workDir, const QString& homeDir)
{
    const QString db = join(QDir::cleanPath(workDir), QStringLiteral("db"));
    const bool hasDoc0809 = !QDir(db).entryList({QStringLiteral("doc0809.dbf")}, QDir::Files | QDir::Hidden).isEmpty();
    return startupPaths(workDir, homeDir, hasDoc0809);
}

void makeWorkingFolders(const StartupPaths& p)
{
    const QString folders[] = {
        join(p.workDir, QStringLiteral("in_out")),
        p.outSbudDir,
        join(p.outSbudDir, QStringLiteral("doc")),
        join(p.outSbudDir, QStringLiteral("kor")),
        join(p.outSbudDir, QStringLiteral("arh")),
        join(p.dbPath, QStringLiteral("logs")),
        p.tmpDir,
        join(p.dbPath, QStringLiteral("log")),
        p.localDir,
        p.localDbDir,
        p.localTmpDir,
    };
    for (const QString& f : folders) {
        if (!QFileInfo(f).isDir())
            QDir().mkdir(f);
    }
}

} // namespace shell
