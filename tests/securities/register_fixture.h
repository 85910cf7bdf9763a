// A working folder with the bill register's tables and a workstation holding its three windows.
#pragma once

#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "securities/tw_em.h"
#include "securities/tw_f_o.h"
#include "securities/tw_f_v.h"
#include "support/gui_support.h"
#include "support/store_elsewhere.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace billtest {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Gives an invalid QDate if the text does not match the day.month.year pattern, so a mistyped date
// fails quietly here.
inline QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }

// Base of the register tests. Rows are written and read through separate table handles, as another
// running copy would do it, while the window keeps its own dataset. After add or setBill an open
// list needs DataSource1->refresh() before it shows the change.
class RegisterFolder : public ::testing::Test {
protected:
    RegisterFolder() : db(home.file(QStringLiteral("db"))), ws(home.path(), dialogs)
    {
        QDir().mkpath(db);
        tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
        dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
        // The settings table needs its record, since the code counter lives in it. Starting from
        // 10, the first new bill gets code 11.
        data.append();
        data.field("NUMPP1").set(10);
        data.post();
        tables::createTable(db, QStringLiteral("vek_f"), tables::billRecord);
        tables::createTable(db, QStringLiteral("v_emit"), tables::billIssuers);
        tables::createTable(db, QStringLiteral("vek_s"), tables::billDeals);
        // The register reads the deal kinds from this file and refuses to open its list without
        // it. The order of the lines is the order of the choices in the window, so index 2 is "-
        // погашение".
        QFile kinds(QDir(db).filePath(QStringLiteral("vks_s.txt")));
        kinds.open(QIODevice::WriteOnly);
        kinds.write(text::encode(u"+ покупка\r\n- продажа\r\n- погашение\r\n. залог\r\n"));
        // Closed here so that the text is on disk before a window reads it.
        kinds.close();
        ws.state.db_path = db;
        ws.state.user_fio = QStringLiteral("Петрова А.А.");
        ws.create(ws.w_f_v);
        ws.create(ws.w_em);
        ws.create(ws.w_f_o);
        // Collects the paths so that no workbook is opened on the screen during a test.
        ws.w_f_v->showWorkbook = [this](const QString& path) { shownWorkbooks << path; };
    }
    ~RegisterFolder() override { ws.w_f_v->hide(); }

    // All rows go through one handle, each posted on its own, so their order in the table is the
    // order given.
    void add(const QString& table, std::initializer_list<Values> rows)
    {
        dbf::Table t = dbf::Table::open(db, table);
        for (const Values& row : rows) {
            t.append();
            for (const auto& [field, value] : row)
                t.field(field).set(value);
            t.post();
        }
    }
    void addBills(std::initializer_list<Values> rows) { add(QStringLiteral("vek_f"), rows); }

    // Writes into record `rec` of vek_f behind the window's back, as another copy would.
    void setBill(qint64 rec, Values values) { testsupport::storeElsewhere(db, "vek_f", rec, values); }

    // Reads the stored record by its number, counted from 1, not the row the window stands on.
    QVariant bill(qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("vek_f"));
        t.go(rec);
        return t.field(field).value();
    }
    QString billText(qint64 rec, const char* field) const { return bill(rec, field).toString(); }

    qint64 billCount() const { return dbf::Table::open(db, QStringLiteral("vek_f")).recordCount(); }

    qint64 counter() const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("data"));
        return t.field("NUMPP1").asInt();
    }

    // Shows the register on the list of `state` (0 new, 1 active, 2 archive, 3 all).
    Tw_f_v& open(int state = 3)
    {
        Tw_f_v& w = *ws.w_f_v;
        w.show();
        // The list is chosen after the showing. If the window is already visible, show does
        // nothing and just the list changes.
        w.rg1->setItemIndex(state);
        return w;
    }

    // Reads from the window's dataset, so it also tells which bill the window stands on.
    QString current(const char* field) const
    {
        return ws.w_f_v->DataSource1->value(QString::fromLatin1(field)).toString();
    }

    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws;
    QStringList shownWorkbooks;
};

} // namespace billtest
