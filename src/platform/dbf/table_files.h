// Finding table files whatever their letter case, and their companion files (.dbt .mdx .ndx).
#pragma once

#include <QString>
#include <QStringList>

namespace dbf::detail {

// "name" or "name.dbf" in folder, matched whatever the letter case; empty when there is no such file.
QString findTable(const QString& folder, const QString& name);
// As findTable, but a missing table is an Error naming it.
QString requireTable(const QString& folder, const QString& name);
// The path a new table `name` gets in folder (an existing file of another letter case is reused).
QString tablePath(const QString& folder, const QString& name);
// Existing companions of a table file: same base name, any letter case.
QStringList companions(const QString& dbfPath);
// The hidden spare a work table keeps of the file it replaced (".name.dbf.spare" beside it); see TableWriter.
QString sparePath(const QString& dbfPath);
// The companion `suffix` ("dbt") of a table file: the existing one in any letter case, else the path to make.
QString companionPath(const QString& dbfPath, const QString& suffix);

} // namespace dbf::detail
