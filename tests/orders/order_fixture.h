// A database folder for the rouble order window: the settings record with the order counter, doc, the books
// the details are taken from, the KBK and OKATO directories; the window, the VAT dialog and the directory.
#pragma once

#include "orders/tw_nds.h"
#include "orders/twnd_kbk.h"
#include "orders/twnd_rpp.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <vector>

namespace ordertest {

using Values = std::vector<std::pair<const char*, QVariant>>;

// OrderWindow signs in with this name and the tests store the same string in an order's r1, so
// ownership checks compare two copies of one constant.
inline const char* const kUser = "Петрова А.А.";

// Each helper opens its table anew, so a test reads what was posted and does not move the window's
// own cursor.
struct OrderFolder {
    OrderFolder()
    {
        QDir().mkpath(db);
        tables::createTable(db, "data", tables::settingsRecord);
        // doc and docz share one record layout.
        for (const char* t : {"doc", "docz"})
            tables::createTable(db, t, tables::paydocRecord);
        tables::createTable(db, "kl", tables::counterparty);
        tables::createTable(db, "BNKSEEK", tables::bankDirectory);
        tables::createTable(db, "TNP", tables::placeKinds);
        tables::createTable(db, "koracc", tables::accountRecord);
        tables::createTable(db, "kbkf", tables::kbkDirectory);
        tables::createTable(db, "okato", tables::okatoDirectory);
        tables::createTable(db, "finn", tables::taxpayersOnControl);
        tables::createTable(db, "sablon", tables::orderTemplates);
        tables::createTable(db, "nalog", tables::taxTemplates);
        // The one settings record. counter() reads it by number 1, so it must stay the first; the
        // counter starts at 41.
        add("data", {{"NUMPP2", 41}, {"KPP", "770201001"}});
    }

    // Appends one record and returns its number, which value(), select() and changeOrders() take
    // later. Fields not named keep what append() gave them.
    qint64 add(const QString& table, const Values& values) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
        return t.recNo();
    }

    // An order in preparation from a request, complete but for its number.
    qint64 addOrder(const Values& changes = {}) const
    {
        // With these defaults an order is in the list of new orders and counts as made from a
        // request, so deleting it is refused until a test empties Z.
        Values values{{"Z", "1"},          {"KVIT", "O"},          {"VAL", "RUR"},
                      {"N", "12/24"},      {"D1", QDate(2024, 3, 10)}, {"D4", QDate(2024, 3, 15)},
                      {"SUM", 1500.0},     {"FIOKV", "Иванова"},   {"NMPL", "АО \"Сети\""},
                      {"INNPL", "7702070139"}, {"BNKPL", "ПАО Банк"}, {"BICBPL", "044525225"},
                      {"NMPOL", "ООО \"Поставщик\""}, {"INNPOL", "7707083893"}, {"ACCPOL", "40702810638050013199"},
                      {"BICBPOL", "044525225"}, {"KABP", "30101810400000000225"}, {"GROUND", "Оплата по счету 5"},
                      {"NOMDOC", "1"}};
        for (const auto& change : changes) {
            // QByteArray makes this a comparison of characters; == on two const char* would
            // compare addresses. Case matters: "r1" and "R1" are two different names here.
            auto same = std::find_if(values.begin(), values.end(),
                                     [&](const auto& v) { return QByteArray(v.first) == change.first; });
            // A field outside the defaults, such as PRINT, is appended. One that is present is
            // replaced, so no field is set twice.
            if (same == values.end())
                values.push_back(change);
            else
                same->second = change.second;
        }
        return add("doc", values);
    }

    QVariant value(const QString& table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return t.field(field).value();
    }
    QString text(qint64 rec, const char* field) const { return value("doc", rec, field).toString(); }
    // Writes `values` into the orders `recs` of doc, or into every order when none are named, as another copy would.
    void changeOrders(const Values& values, const std::vector<qint64>& recs = {}) const
    {
        dbf::Table t = dbf::Table::open(db, "doc");
        std::vector<qint64> all = recs;
        // The record numbers are collected before the first edit, so the walk through the table
        // does not depend on what the edits do to it.
        if (all.empty())
            for (t.first(); !t.eof(); t.next())
                all.push_back(t.recNo());
        for (const qint64 rec : all) {
            t.go(rec);
            t.edit();
            for (const auto& [field, value] : values)
                t.field(QString::fromLatin1(field)).set(value);
            t.post();
        }
    }
    qint64 counter() const { return value("data", 1, "NUMPP2").toLongLong(); }
    void setCounter(qint64 v) const
    {
        dbf::Table t = dbf::Table::open(db, "data");
        t.first();
        t.edit();
        t.field("NUMPP2").set(v);
        t.post();
    }
    // The operation log lines of this month: operation and text.
    QStringList logged() const
    {
        QStringList lines;
        const QString name = tables::operationLogName(text::today());
        // No log table for the month gives an empty list, which is how a test sees that refused
        // operations logged nothing.
        if (!dbf::Table::exists(db, name))
            return lines;
        dbf::Table log = dbf::Table::open(db, name);
        for (log.first(); !log.eof(); log.next())
            lines << log.field("OP").asString() + u'|' + log.field("KOM").asString();
        return lines;
    }

    // Must stay above db, whose initialiser calls home.file().
    testsupport::TempHome home;
    QString db = home.file("db");
};

// The order window over the folder, shown on the list of new orders.
struct OrderWindow : OrderFolder {
    // Declared before ws, which takes it by reference, so it is built first and destroyed last.
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_rpp* w = nullptr;

    OrderWindow()
    {
        // The state is filled before the windows are created, so they find the folder, date and
        // user in place.
        ws.state.db_path = db;
        ws.state.work_date = QStringLiteral("15.03.2024");
        ws.state.user_fio = QString::fromUtf8(kUser);
        w = &ws.create(ws.wnd_rpp);
        ws.create(ws.wnd_kbk);
        ws.create(ws.w_nds);
    }
    // Hides the windows while ws, dialogs and the tables still exist; the members are destroyed
    // after this body.
    ~OrderWindow()
    {
        for (ui::Window* window : {static_cast<ui::Window*>(ws.wnd_kbk), static_cast<ui::Window*>(ws.wnd_rpp)})
            window->hide();
    }

    Twnd_rpp& open()
    {
        // Hiding first makes show() a real showing each time, so a test can change ws.state and
        // call open() again.
        w->hide();
        w->show();
        return *w;
    }
    // Moves the list to record `rec` of doc.
    void select(qint64 rec)
    {
        for (int row = 0; row < w->Tabp->rowCount(); ++row) {
            w->Tabp->moveTo(row);
            if (w->doc->recNo() == rec)
                return;
        }
        // A non-fatal failure: the test goes on with the cursor on the last row tried.
        ADD_FAILURE() << "record " << rec << " is not listed";
    }
    void orderPage() { w->PageControl1->setCurrentWidget(w->TabSheet2); }
    // Runs a handler as a click would.
    void run(const std::function<void()>& handler) { w->dispatch(handler); }
};

} // namespace ordertest
