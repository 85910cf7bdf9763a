// Table file names: case-insensitive lookup (Cyrillic included) and companion files.
#include "platform/dbf/table_files.h"

#include "platform/dbf/error.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

namespace dbf::detail {

namespace {
// Turns table names into paths within a folder. Lookups go through resolveName, where an empty
// result means no such file and a failed lookup throws; callers then report the absence, skip it
// or build the path to create.
const QStringList companionSuffixes = {QStringLiteral("dbt"), QStringLiteral("mdx"), QStringLiteral("ndx")};

QString withSuffix(const QString& name)
{
    // "a.DBF" stays as it is, while "a.b" becomes "a.b.dbf".
    return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".dbf");
}

// The one place that matches a file name in a folder.
QString resolveName(const QString& folder, const QString& fileName)
{
    try {
        return files::resolve(folder, fileName);
    } catch (const files::Error& e) {
        // Rethrown as dbf::Error with the full path, so callers handle one error type.
        throw Error(e.message(), files::join(folder, fileName));
    }
}
} // namespace

QString findTable(const QString& folder, const QString& name)
{
    return resolveName(folder, withSuffix(name));
}

QString requireTable(const QString& folder, const QString& name)
{
    const QString path = findTable(folder, name);
    if (path.isEmpty())
        throw Error(QStringLiteral("Нет таблицы"), files::join(folder, name));
    return path;
}

QString tablePath(const QString& folder, const QString& name)
{
    const QString found = findTable(folder, name);
    return found.isEmpty() ? files::join(folder, withSuffix(name)) : found;
}

QString companionPath(const QString& dbfPath, const QString& suffix)
{
    const QFileInfo fi(dbfPath);
    // completeBaseName drops only the last suffix: "a.b.dbf" with "dbt" gives "a.b.dbt".
    const QString name = fi.completeBaseName() + QLatin1Char('.') + suffix;
    const QString found = resolveName(fi.path(), name);
    return found.isEmpty() ? files::join(fi.path(), name) : found;
}

QStringList companions(const QString& dbfPath)
{
    const QFileInfo fi(dbfPath);
    QStringList r;
    for (const QString& suffix : companionSuffixes) {
        // Results follow the order of companionSuffixes.
        const QString found = resolveName(fi.path(), fi.completeBaseName() + QLatin1Char('.') + suffix);
        if (!found.isEmpty())
            r << found;
    }
    return r;
}

QString sparePath(const QString& dbfPath)
{
    const QFileInfo fi(dbfPath);
    // Built from the name alone, without a lookup: "a.dbf" gives ".a.dbf.spare", whether or not
    // that file exists.
    return fi.dir().filePath(u'.' + fi.fileName() + QStringLiteral(".spare"));
}

} // namespace dbf::detail
