// A workstation over a temporary working folder with the main window created, stand-in windows of later
// subsystems carrying the components the openers touch, and users of every kind.
#pragma once

#include "platform/dbf/table.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>
#include <memory>

namespace mainwindow_test {

// A window of a later subsystem, standing in with the components named for it.
class StandIn : public ui::Window {
public:
    // The name given here is provisional: Bench::standIn replaces it with the name of the window
    // being stood in for before adding components.
    explicit StandIn(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("stand_in")) {}
    // Counts the showings, so that a test can tell a window shown anew from one merely left open.
    int shows = 0;
    void FormShow() override { ++shows; }

    template <class T>
    T& add(const QString& name)
    {
        return *make<T>(name);
    }
};

// The components the openers and the classifier lists reach in each window.
inline void addParts(StandIn& w)
{
    // The window's own name selects the components, so setObjectName must come first. A name
    // without a branch here gets no components, and a test then adds what it needs itself.
    const QString name = w.objectName();
    const auto widgets = [&w](std::initializer_list<const char*> names) {
        for (const char* n : names)
            w.add<QWidget>(QString::fromLatin1(n));
    };
    const auto combos = [&w](std::initializer_list<const char*> names) {
        for (const char* n : names)
            w.add<QComboBox>(QString::fromLatin1(n));
    };
    if (name == u"wnd_z") {
        widgets({"p1", "Button21", "Button16", "Button13", "Button6", "Button42", "Button5", "Button25",
                 "Button14", "Button15", "Button41", "DBNavigator4", "Panel4"});
        combos({"ccb1", "ccb2", "ccb3", "ccb4"});
    } else if (name == u"wnd_acc") {
        w.add<ui::RadioGroup>(QStringLiteral("rg1")).setItems({"все", "действующие ", "недействующие"});
        widgets({"Button2", "Button3"});
    } else if (name == u"wnd_vn") {
        widgets({"DBNavigator1"});
        w.add<ui::Grid>(QStringLiteral("DBGrid3"));
    } else if (name == u"wnd_fc") {
        // The size is fixed because tests compare pixel widths: with these 800 pixels they expect
        // Panel4 of wnd_fc to become 380 or 780 wide.
        w.add<QWidget>(QStringLiteral("Panel3")).resize(800, 100);
        widgets({"Panel4", "Panel5"});
        QList<ui::Column> columns;
        // The order matters: tests read the visible columns back in grid order and compare them as
        // one string.
        for (const char* field : {"DK", "DATA", "NUM", "KRE", "DEB", "INNPOL", "PAC", "POL", "PBIC", "KL", "OSN",
                                  "NAZN", "DPP", "KPP", "PKS", "PBN", "R1", "R2", "COR", "ACCOR", "NMPL", "R3",
                                  "R4", "R5", "R6"})
        {
            ui::Column column;
            column.field = QString::fromLatin1(field);
            columns.append(column);
        }
        w.add<ui::Grid>(QStringLiteral("DBGrid1")).setColumns(columns);
    } else if (name == u"wnd_pos") {
        w.add<QLabel>(QStringLiteral("Panel1"));
        combos({"cb1", "cb2", "cb3", "cb4"});
    } else if (name == u"wnd_rpp") {
        widgets({"BitBtn5"});
    } else if (name == u"wnd_kv") {
        widgets({"BitBtn4"});
    } else if (name == u"wnd_vks") {
        w.add<QLabel>(QStringLiteral("Panel7"));
    } else if (name == u"w_bqel") {
        // Editable, because a fixed-list QComboBox ignores setCurrentText for a text that is not
        // among its items, and this list is empty.
        w.add<QComboBox>(QStringLiteral("edit2")).setEditable(true);
        combos({"cb1000", "cb1001", "cb1002"});
    } else if (name == u"wg_plan") {
        combos({"cb4"});
    } else if (name == u"wnd_ar") {
        combos({"ccb1", "ccb2", "ccb3", "ccb4"});
    } else if (name == u"w_felk") {
        combos({"cb1"});
    } else if (name == u"wnd_doc") {
        combos({"ccb1", "ccb2", "ccb3", "ccbz"});
    }
}

// Every window the main window opens.
inline QStringList allTargets()
{
    // A button's target may join several windows with "+", so "a+b" yields two names and an empty
    // target none. Names already collected are skipped, since standInAll creates one window for
    // every entry.
    QStringList names;
    for (const shell::MainButton& b : shell::mainButtons())
        for (const QString& n : QString::fromLatin1(b.target).split(u'+', Qt::SkipEmptyParts))
            if (!names.contains(n))
                names << n;
    return names;
}

// Members are destroyed in reverse order, so the workstation goes before the dialogs it was given
// and before the temporary folder it works in.
struct Bench {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    std::unique_ptr<ui::Workstation> ws;
    Twnd_main* main = nullptr;
    QString db;

    Bench()
    {
        db = QDir(home.path()).filePath(QStringLiteral("db"));
        QDir().mkpath(db);
        // The main window needs a settings record when it is created; without the table it reports
        // an error and asks the program to quit. Hence the order: folder, table, one blank record,
        // workstation, main window.
        tables::createTable(db, QStringLiteral("DATA"), tables::settingsRecord);
        {
            dbf::Table data = dbf::Table::open(db, QStringLiteral("DATA"));
            data.append();
            data.post();
        }
        ws = std::make_unique<ui::Workstation>(home.path(), dialogs);
        main = &ws->create(ws->wnd_main);
    }

    StandIn& standIn(const QString& name)
    {
        // The workstation fills a pointer variable at creation. A local one is enough here,
        // because tests find the window again by its name.
        StandIn* slot = nullptr;
        StandIn& w = ws->create(slot);
        w.setObjectName(name);
        addParts(w);
        return w;
    }

    // The name must belong to a window made by standIn. The cast is unchecked, so a real window
    // such as Twnd_bud must be reached through its own reference instead.
    StandIn& of(const QString& name) { return static_cast<StandIn&>(*ws->window(name)); }

    void standInAll()
    {
        for (const QString& name : allTargets())
            standIn(name);
    }
};

// The operation log of this month in `db`: "op|text" of every record, the text whole (kom and r2).
inline QStringList logLines(const QString& db)
{
    QStringList lines;
    const QString name = tables::operationLogName(QDate::currentDate());
    // A month without a log table gives an empty list instead of an error from opening it.
    if (!dbf::Table::exists(db, name))
        return lines;
    dbf::Table log = dbf::Table::open(db, name);
    for (log.first(); !log.eof(); log.next())
        lines << log.field("op").asString() + u'|' + log.field("kom").asString() + log.field("r2").asString();
    return lines;
}

// A user with the rights F<n> given, and the bills level and department.
inline shell::UserRecord user(std::initializer_list<int> rights, const QString& vks = {}, const QString& deps = {})
{
    shell::UserRecord u;
    // Rights are numbered from 1 and the array from 0: F34 is f[33]. A right of 0 would wrap round
    // to a huge index, so numbers start at 1.
    for (int n : rights)
        u.f[size_t(n - 1)] = true;
    u.vks = vks;
    u.deps = deps;
    return u;
}

// The kinds of users whose layouts differ.
inline shell::UserRecord centralUser() { return user({1, 2, 3, 4, 8, 9, 13, 14, 21, 33, 34, 40}); }
inline shell::UserRecord regionalUser() { return user({1, 2, 12, 20, 24, 31}, QStringLiteral("1")); }
inline shell::UserRecord subsidiaryUser() { return user({4, 9, 10, 11, 21, 35, 40}); }
// The department is what separates this user from subsidiaryUser, which has F35 too: the layout
// tests expect the single page TS6 here and the ordinary pages there.
inline shell::UserRecord branchUser() { return user({6, 9, 12, 15, 35}, {}, QStringLiteral("12")); }
inline shell::UserRecord planInputUser() { return user({38}, {}, QStringLiteral("07")); }
inline shell::UserRecord planFinanceUser() { return user({38, 39}); }

} // namespace mainwindow_test
