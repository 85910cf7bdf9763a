// Values written into query and filter text as literals, so that a quote in a name is just a character.
#pragma once

#include <QDate>
#include <QString>

namespace sql {

// 'text' with every ' doubled: O'Brien -> 'O''Brien'.
QString quote(const QString& value);
// 'dd.mm.yyyy', the form a date field compares with; a null date gives '' (blank).
QString quote(const QDate& value);

} // namespace sql
