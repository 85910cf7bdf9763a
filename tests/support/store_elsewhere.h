// What another copy of the program stores into a record of a shared folder, as its own step writes it: the record
// locked, the values set in order, then posted. Tests use it to change a record behind a window's back.
#pragma once

#include "platform/dbf/table.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace testsupport {

// `values` is any range of (field name, value) pairs: a vector kept in a table of cases, or a list written in place.
template <class Values> void storeElsewhere(const QString& db, const char* table, qint64 rec, const Values& values)
{
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    t.go(rec);
    t.edit();
    for (const auto& [field, value] : values)
        t.field(field).set(value);
    t.post();
}

inline void storeElsewhere(const QString& db, const char* table, qint64 rec,
                           std::initializer_list<std::pair<const char*, QVariant>> values)
{
    storeElsewhere<std::initializer_list<std::pair<const char*, QVariant>>>(db, table, rec, values);
}

} // namespace testsupport
