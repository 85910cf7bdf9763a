// A working folder for the budget load window: the quarter table b20063 with a small expense tree, the business
// units, t_bnew, amounts files made in in_out with the shared layout, and w_bin showing the budget b20063.
#pragma once

#include "budget_reports/budget_load.h"
#include "budget_reports/tw_bin.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QVariant>
#include <map>
#include <vector>

namespace loadtest {

using Values = std::map<QString, QVariant>;

// Adds one record and posts it; fields not named in values are left as append made them. An
// unknown table or field name is the caller's mistake.
inline void append(const QString& folder, const QString& table, const Values& values)
{
    dbf::Table t = dbf::Table::open(folder, table);
    t.append();
    for (const auto& [field, value] : values)
        t.field(field).set(value);
    t.post();
}

// A file that cannot be opened gives an empty array, not an error.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A budget row: type, code, unit and amounts.
inline Values budgetRow(int t, const char* tpb, Values amounts = {}, const char* dep = "")
{
    // The name is built from the first five digits: 20101000000000000 becomes "Статья 20101".
    Values v = {{"t", t},
                {"TPB", QString::fromLatin1(tpb)},
                {"NMB", QStringLiteral("Статья ") + QString::fromLatin1(tpb).left(5)},
                {"DEP", QString::fromLatin1(dep)},
                {"TIPP", 7}};
    // insert keeps keys that are already there, so amounts can add fields but cannot replace t,
    // TPB, NMB, DEP or TIPP.
    v.insert(amounts.begin(), amounts.end());
    return v;
}

// A row of an amounts file: type, code, unit, name and amounts.
inline Values fileRow(int t, const char* tpb, const char* be, Values amounts = {}, const char* name = "Статья файла")
{
    Values v = {{"T", t}, {"TPB", QString::fromLatin1(tpb)}, {"BE", QString::fromLatin1(be)},
                {"NMB", QString::fromUtf8(name)}};
    // Here too the fixed fields win over amounts with the same key.
    v.insert(amounts.begin(), amounts.end());
    return v;
}

// The members depend on their order: the paths need home, and ws needs home and dialogs, so they
// are declared first and destroyed after it.
struct LoadFolder {
    // Stands before the other members so that the fixed date already holds while they and the
    // window are made.
    text::ScopedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30))};
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("db"));
    QString inout = home.file(QStringLiteral("in_out"));
    QString log = home.file(QStringLiteral("db/log"));
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Tw_bin* w = nullptr;

    LoadFolder()
    {
        // The folders must exist before tables are created in them; log lies inside db.
        for (const QString& folder : {db, inout, log})
            QDir().mkpath(folder);
        tables::createTable(db, QStringLiteral("bizp"), tables::businessUnits);
        append(db, QStringLiteral("bizp"), {{"NUM", "5"}, {"NAME", QStringLiteral("Филиал Север")}});
        append(db, QStringLiteral("bizp"), {{"NUM", "25"}, {"NAME", QStringLiteral("Вне списка")}});
        tables::createTable(db, QStringLiteral("t_bnew"), tables::correspondenceTable);
        tables::createTable(db, QStringLiteral("b20063"), tables::budgetRow);
        // Three nested totals without leaves: 2, 201 and 20101. Tests add the rows they need with
        // budget.
        for (const Values& row : {budgetRow(8, "20000000000000000"), budgetRow(7, "20100000000000000"),
                                  budgetRow(6, "20101000000000000")})
            append(db, QStringLiteral("b20063"), row);
        // The database path and the editing right are set before the window is created, so it
        // already finds them.
        ws.state.db_path = db;
        ws.state.right_edit_budget = true;
        w = &ws.create(ws.w_bin);
        // The table name at the end of this text is the budget being loaded; a receipts test puts
        // bp20063 there instead.
        w->Panel1->setText(QStringLiteral("Данные будут загружены в Справочник статей бюджета b20063"));
        w->show();
    }
    // Hides the window while the workstation, dialogs and folder it uses are still alive; the
    // members are destroyed after this body.
    ~LoadFolder() { w->hide(); }

    void budget(const std::vector<Values>& rows)
    {
        for (const Values& r : rows)
            append(db, QStringLiteral("b20063"), r);
    }
    void link(const char* nbal, const char* nbalf)
    {
        append(db, QStringLiteral("t_bnew"), {{"NBAL", QString::fromLatin1(nbal)}, {"NBALF", QString::fromLatin1(nbalf)}});
    }
    // Makes the table in in_out and gives its full path, ready to be passed to choose.
    QString amountsFile(const QString& name, const std::vector<Values>& rows)
    {
        tables::createTable(inout, name, tables::budgetAmountsFile);
        for (const Values& r : rows)
            append(inout, name, r);
        return QDir(inout).filePath(name + QStringLiteral(".dbf"));
    }
    void choose(const QString& path)
    {
        // The answer is queued before the click because the file dialog is asked for during it.
        dialogs.expectOpenFile(path);
        w->Button2Click();
    }
    // Runs the load; the lines of the protocol file written, empty when none was.
    QStringList run(bool change)
    {
        w->cb1->setChecked(change);
        w->dispatch([this] { w->Button3Click(); });
        // entryList sorts by name, so with several protocols the one whose name sorts last is
        // read.
        const QStringList files = QDir(log).entryList(QDir::Files);
        if (files.isEmpty())
            return {};
        const QString text = text::decode(fileBytes(QDir(log).filePath(files.constLast())));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The text ends with a line break, which split turns into one empty item. Just that one is
        // dropped; blank lines inside the protocol stay.
        if (lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The budget rows by code and unit: field -> value.
    std::map<QString, Values> rows(const QString& table = QStringLiteral("b20063")) const
    {
        std::map<QString, Values> all;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next()) {
            // The key is "code/unit", with nothing after the slash for a row without a unit, as in
            // "20101000000000000/". Rows with the same code and unit share one entry, and the
            // later row's values remain.
            Values& v = all[t.field("TPB").asString().trimmed() + u'/' + t.field("DEP").asString().trimmed()];
            for (const char* f : {"t", "NMB", "KV", "TIPP", "SO", "SM1T", "SM2T", "SM3T", "SM1Z", "zpt", "zpz"})
                v[QString::fromLatin1(f)] = t.field(f).value();
        }
        return all;
    }
};

} // namespace loadtest
