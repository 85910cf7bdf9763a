// Folders of one running copy, derived at start from the working folder: database, exports, plan folders, local folder.
#pragma once

#include <QString>

namespace shell {

struct StartupPaths {
    QString workDir;      // W: the current folder at start
    QString dbPath;       // db_path: W/db
    QString outSbudDir;   // out_sbud_dir: W/out_sbud
    QString tmpDir;       // tmp_dir: db_path/tmp
    QString inplanDir;    // inplan_dir: plan folder shared with the planning installation
    QString planDbPath;   // plan_db_path: database folder of the planning installation
    bool planningInstallation = false; // db_path holds "plan" (lower case)
};

// Appended to the title of a planning installation.
inline constexpr char16_t kPlanningTitleSuffix[] = u" (ПЛАНИРОВАНИЕ И ЗАЯВКИ)";

// Pure path arithmetic. hasDoc0809 tells whether the database folder holds doc0809.dbf: such a treasury keeps the
// plan folder inside its own working folder; otherwise the plan folder lies beside the working folder (a planning
// installation works in W/../plan and shares W/../inplan).
StartupPaths startupPaths(const QString& workDir, bool hasDoc0809);

// Paths of the copy started in workDir: looks for doc0809.dbf (any letter case) in its database folder.
StartupPaths detectStartupPaths(const QString& workDir);

// Makes, one level at a time and each only when missing, the working folders of start-up and the fixed local folder
// (~/qel with db and tmp); a folder that cannot be made is skipped silently (the operations that later write there
// fail in their own way). The database folder itself is never made.
void makeWorkingFolders(const StartupPaths& paths);

} // namespace shell
