// The code and name rows of the small classifier tables: business units, departments, the year's ЦФО, projects
// and activity kinds.
#pragma once

#include <QList>
#include <QString>

namespace tables {

struct ClassifierRow {
    QString code; // first column
    QString name; // second column
};

// The code and name (first two columns) of every record of the classifier table `table` in `folder`; numeric
// codes are written plainly ("5"). Throws dbf::Error when the table is missing or unreadable.
QList<ClassifierRow> classifierRows(const QString& folder, const QString& table);

} // namespace tables
