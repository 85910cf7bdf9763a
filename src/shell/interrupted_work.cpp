// Start-up's pass over the shared folders for what stopped copies left.
#include "shell/interrupted_work.h"

#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "tables/table_once.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

QStringList sharedTableFolders(const ui::WorkingState& st)
{
    QStringList out;
    const auto take = [&](const QString& folder) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && !out.contains(info.canonicalFilePath()))
            out << info.canonicalFilePath();
    };
    for (const QString& root : {st.db_path, st.inplan_dir, st.plan_db_path}) {
        if (root.isEmpty())
            continue;
        take(root);
        // A journals folder itself holds no tables.
        for (const QFileInfo& sub : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (sub.fileName().compare(QLatin1String("journal"), Qt::CaseInsensitive) != 0)
                take(sub.filePath());
    }
    take(st.local_db_dir);
    return out;
}

QStringList recoverInterruptedWork(const ui::WorkingState& st)
{
    QStringList failures;
    for (const QString& folder : sharedTableFolders(st)) {
        try {
            dbf::recoverJournals(folder);
        } catch (const dbf::Error& e) {
            failures << e.message();
        }
        tables::removeAbandonedScratch(folder);
    }
    return failures;
}

} // namespace shell
