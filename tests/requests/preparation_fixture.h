// A database folder where requests can be prepared: the quarter budget b20241 with one article row, the
// contract and limit tables, the settings record with the request counter at 41, priorities, the year's centre
// dictionary, departments and the document tables; the requests window in entry mode over it.
#pragma once

#include "platform/dbf/table.h"
#include "requests/twnd_z.h"
#include "support/budget_folder.h"
#include "support/gui_support.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QDir>
#include <span>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace preptest {

class NoShell : public requests::ShellLink {
public:
    void logsin(int) override {}
    void logsout(int) override {}
    void sbudp(int) override {}
};

using Values = std::vector<std::pair<const char*, QVariant>>;
using Defaults = std::span<const std::pair<const char*, QVariant>>;

// Appends a record holding `defaults` with `changes` over them; its record number.
inline qint64 appendRecord(dbf::Table& t, Defaults defaults, const Values& changes)
{
    t.append();
    for (const auto& [field, value] : defaults)
        t.field(QString::fromLatin1(field)).set(value);
    for (const auto& [field, value] : changes)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
    return t.recNo();
}

inline const QString kArticle = QStringLiteral("10101000000000000");

// The working modes of a case.
struct Mode {
    bool central = false;      // dorn_mode
    bool regional = false;     // vayn_mode
    bool subsidiary = false;   // luma_mode
    bool simpleControl = false;
    bool budgetDims = false;
    int orgKind = 1;
};

struct PrepFolder : testsupport::BudgetFolder {
    PrepFolder()
    {
        for (const char* t : {"docz", "doc", "docdel", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        tables::createTable(db, "data", tables::settingsRecord);
        tables::createTable(db, "prioritet", tables::paymentPriorities);
        tables::createTable(db, "dep", tables::departments);
        tables::createTable(db, "stat", tables::preparationStats);
        for (const char* t : {"prim", "prim1", "prim2"})
            tables::createTable(db, t, tables::standardTexts);
        const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2024));
        QDir().mkpath(spr);
        tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
        add(QStringLiteral("data"), {{"NUM", 41}});
        add(QStringLiteral("prioritet"), {{"PRI", "01"}, {"NBAL", kArticle}, {"COMM", "материалы"}});
        dbf::Table centres = dbf::Table::open(spr, tables::centresDictionary);
        centres.append();
        centres.field("ZFO").set("1302");
        centres.field("ZFON").set("Капитальное строительство");
        centres.post();
        // Plan 100 thousand in the first month of the quarter, 250 roubles prepared already.
        budgetRow = add(kQuarter, {{"t", 0}, {"KV", "1"}, {"TPB", kArticle}, {"NMB", "Материалы"}, {"SM1T", 100.0},
                                   {"S1T", 250.0}, {"DEP", "1"}, {"VAYN", "2"}, {"ZFO", "1302"},
                                   {"PROEKT", "0102000000"}, {"VIDDT", "05"}});
    }

    // A request complete for every mode; `changes` are applied after the defaults.
    qint64 addRequest(const Values& changes = {}) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        const std::pair<const char*, QVariant> defaults[] = {
            {"Z", "1"},         {"D1", QDate(2024, 3, 10)}, {"KV", 1},          {"NBAL", kArticle},
            {"NMBAL", "Материалы"}, {"FIOZ", "Казначейство"}, {"VALZ", "RUR"},   {"SUMZ", 1000.0},
            {"OSN", "Счет 12"}, {"NMPOL", "ООО \"Поставщик\""}, {"INNPOL", "7707083893"}, {"TBUD", 1},
            {"ZZ", 0},          {"KURSZ", "1"},            {"VAYN", "1"},       {"ZFO", "1302"},
            {"PROEKT", "0102000000"}, {"VIDDT", "05"},     {"EDG", -1},         {"VPL", "ЭЛЕКТРОННО"},
        };
        return appendRecord(t, defaults, changes);
    }

    QString field(const QString& table, qint64 rec, const char* name) const
    {
        return value(table, rec, name).toString();
    }
    double prepared() const { return number(kQuarter, budgetRow, "S1T"); }
    qint64 counter() const { return value(QStringLiteral("data"), 1, "NUM").toLongLong(); }

    void setMode(ui::WorkingState& st, const Mode& m) const
    {
        st.db_path = db;
        st.work_date = QStringLiteral("15.03.2024");
        st.user_fio = QStringLiteral("Петрова А.А.");
        st.dorn_mode = m.central;
        st.vayn_mode = m.regional;
        st.luma_mode = m.subsidiary;
        st.right_simple_control = m.simpleControl;
        st.right_budget_dims = m.budgetDims;
        st.org_kind = m.orgKind;
        st.org_kind_set = m.central && !m.subsidiary;
        st.budget_scale = m.regional ? 1 : 1000;
    }

    qint64 budgetRow = 0;
};

// The requests window in entry mode over the folder.
struct PrepWindow : PrepFolder {
    testsupport::TestDialogs dialogs;
    NoShell shell;
    ui::Workstation ws{home.path(), dialogs};

    PrepWindow() { ws.create(ws.wnd_z).setShellLink(&shell); }
    ~PrepWindow() { ws.wnd_z->hide(); }

    Twnd_z& open(const Mode& m, requests::RequestList list = requests::RequestList::New)
    {
        setMode(ws.state, m);
        ws.state.req_mode = 0;
        ws.wnd_z->hide();
        ws.wnd_z->show();
        if (list != requests::RequestList::New)
            ws.wnd_z->rg1->setItemIndex(int(list));
        return *ws.wnd_z;
    }

    // Moves the window's list to record `rec` of its table.
    void select(qint64 rec)
    {
        ui::DataSource& s = *ws.wnd_z->DataSource1;
        for (int row = 0; row < s.rowCount(); ++row) {
            s.moveTo(row);
            if (ws.wnd_z->Tabz->recNo() == rec)
                return;
        }
        ADD_FAILURE() << "record " << rec << " is not listed";
    }
};

} // namespace preptest
