// A quarter budget table for tests: rows given as type, code and a few values, written with the budget_row layout
// into a temporary database folder, and read back by code.
#pragma once

#include "budget/article_tree.h"
#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"

#include <QDir>
#include <QFile>
#include <map>
#include <vector>

namespace budgettest {

struct BudgetRow {
    int type;
    const char* code;   // masked or plain; the separators are dropped
    std::map<QString, QVariant> values;   // any other field: amounts, DEP, ZFO, NMB ...
};

inline QString plainCode(const char* code)
{
    return QString::fromUtf8(code).remove(u'-').remove(u' ');
}

// Writes quarter table `table` of `rows` into `db` (replacing it).
inline void writeQuarter(const QString& db, const QString& table, const std::vector<BudgetRow>& rows)
{
    tables::createTable(db, table, tables::budgetRow);
    dbf::Table b = dbf::Table::open(db, table);
    for (const BudgetRow& r : rows) {
        b.append();
        b.field("t").set(r.type);
        b.field("KV").set(QStringLiteral("3"));
        b.field("TPB").set(plainCode(r.code));
        for (const auto& [field, value] : r.values)
            b.field(field).set(value);
        b.post();
    }
}

// The value of `field` in the first row of the table whose code is `code`; invalid when blank or absent.
inline QVariant storedValue(const QString& db, const QString& table, const char* code, const QString& field)
{
    dbf::Table b = dbf::Table::open(db, table);
    for (b.first(); !b.eof(); b.next())
        if (b.field("TPB").asString() == plainCode(code))
            return b.field(field).value();
    return {};
}

struct QuarterFolder {
    testsupport::TempHome home;
    QString db = home.file("db");
    QString table = QStringLiteral("b20263");

    QuarterFolder() { QDir().mkpath(db); }

    void write(const std::vector<BudgetRow>& rows) { writeQuarter(db, table, rows); }
    QVariant value(const char* code, const QString& field) const { return storedValue(db, table, code, field); }

    QByteArray bytes() const
    {
        QFile f(QDir(db).filePath(table + ".dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace budgettest
