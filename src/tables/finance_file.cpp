// The department finance file, made once from its template.
#include "tables/finance_file.h"

#include "platform/dbf/error.h"
#include "platform/files/paths.h"
#include "tables/table_once.h"

#include <QDir>

namespace tables {

// Locates the finance folder, creates it and its table when missing, then opens the table for the
// caller.
QString financeFileDir(const QString& dbPath)
{
    return files::resolveOrNew(dbPath, financeFileFolder);
}

dbf::Table openFinanceFile(const QString& dbPath)
{
    const QString folder = financeFileDir(dbPath);
    if (!QDir().mkpath(folder))
        throw dbf::Error(QStringLiteral("Не удалось создать папку %1").arg(folder), folder);
    // The folder must exist by now, because the template is copied into it under the scratch name
    // createTableOnce supplies.
    createTableOnce(folder, financeFileName,
                    [&](const QString& scratch) { dbf::Table::copy(dbPath, financeFileTemplate, folder, scratch); });
    return dbf::Table::open(folder, financeFileName);
}

} // namespace tables
