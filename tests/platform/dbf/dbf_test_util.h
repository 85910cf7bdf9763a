// Small helpers shared by the table engine tests: a temporary folder and quick table setup.
#pragma once

#include "platform/dbf/table.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace dbftest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Appends one row per list of values, fields in declaration order.
inline void fill(dbf::Table& t, const QList<QVariantList>& rows)
{
    for (const QVariantList& row : rows) {
        t.append();
        for (qsizetype i = 0; i < row.size(); ++i)
            t.field(int(i)).set(row[i]);
        t.post();
    }
}

// Values of one field in cursor order.
inline QStringList column(dbf::Table& t, const char* field)
{
    QStringList r;
    for (t.first(); !t.eof(); t.next())
        r << t.field(field).asString();
    return r;
}

} // namespace dbftest
