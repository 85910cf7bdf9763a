// Table file names: case-insensitive lookup (Cyrillic included) and companion files.
#include "platform/dbf/table_files.h"

#include <QDir>
#include <QFileInfo>

namespace dbf::detail {

namespace {
const QStringList companionSuffixes = {QStringLiteral("dbt"), QStringLiteral("mdx"), QStringLiteral("ndx")};

QString withSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".dbf");
}

// The one place that matches a file name in a folder; swapped for the shared files helper when it lands.
QString resolveName(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
} // namespace

QString findTable(const QString& folder, const QString& name)
{
    return resolveName(folder, withSuffix(name));
}

QString tablePath(const QString& folder, const QString& name)
{
    const QString found = findTable(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(withSuffix(name)) : found;
}

QStringList companions(const QString& dbfPath)
{
    const QFileInfo fi(dbfPath);
    QStringList r;
    for (const QString& suffix : companionSuffixes) {
        const QString found = resolveName(fi.path(), fi.completeBaseName() + QLatin1Char('.') + suffix);
        if (!found.isEmpty())
            r << found;
    }
    return r;
}

} // namespace dbf::detail
