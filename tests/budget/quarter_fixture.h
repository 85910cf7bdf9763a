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
    return budget::unmaskedArticleCode(QString::fromUtf8(code));
}

struct QuarterFolder {
    testsupport::TempHome home;
    QString db = home.file("db");
    QString table = QStringLiteral("b20263");

    QuarterFolder() { QDir().mkpath(db); }

    void write(const std::vector<BudgetRow>& rows, const QString& name = {})
    {
        const QString t = name.isEmpty() ? table : name;
        tables::createTable(db, t, tables::budgetRow);
        dbf::Table b = dbf::Table::open(db, t);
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

    // The value of `field` in the first row whose code is `code`; invalid when blank.
    QVariant value(const char* code, const QString& field, const QString& name = {}) const
    {
        dbf::Table b = dbf::Table::open(db, name.isEmpty() ? table : name);
        for (b.first(); !b.eof(); b.next())
            if (b.field("TPB").asString() == plainCode(code))
                return b.field(field).value();
        return {};
    }

    QByteArray bytes(const QString& name = {}) const
    {
        QFile f(QDir(db).filePath((name.isEmpty() ? table : name) + ".dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace budgettest
