// Reads tables back through python3-dbfread, an outside reader, so tests check files and not our own decoder.
#pragma once

#include "tables/layouts.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testsupport {

// Fields of every table below `folder`, keyed by relative path without ".dbf"; each field "NAME TYPE WIDTH DECIMALS".
QMap<QString, QStringList> readBackFields(const QString& folder);

// The records of one table file as dbfread decodes them.
QList<QJsonObject> readBackRecords(const QString& file);

// What readBackFields should give for a table of this layout.
QStringList expectedFields(const tables::Layout& layout);

} // namespace testsupport
