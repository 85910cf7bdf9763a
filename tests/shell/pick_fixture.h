// Callers of the reference books standing in for windows not built here: each a window of the caller's instance
// name with the data sources and edit boxes the pick routings write into, every source over a one-row table.
#pragma once

#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <initializer_list>
#include <memory>

namespace picktest {

class Caller : public ui::Window {
public:
    explicit Caller(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("caller")) {}
};

// Amounts are numbers; every other field is text.
inline dbf::FieldList fieldsOf(std::initializer_list<const char*> names)
{
    dbf::FieldList list;
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        if (name == u"D1")
            list << dbf::types::date(name);
        else
            list << (name == u"SPLAN" || name == u"SRUR" ? dbf::types::floating(name) : dbf::types::text(name, 150));
    }
    return list;
}

struct PickBench {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    QString db = home.file("db");

    PickBench()
    {
        QDir().mkpath(db);
        ws.state.db_path = db;
    }

    Caller& window(const QString& name)
    {
        if (ui::Window* w = ws.window(name))
            return static_cast<Caller&>(*w);
        Caller* slot = nullptr;
        Caller& w = ws.create(slot);
        w.setObjectName(name);
        return w;
    }

    // A data source `source` of window `name` over the table `<name>_<source>` with one row of `fields`.
    ui::DataSource& source(const QString& name, const QString& source, std::initializer_list<const char*> fields)
    {
        const QString table = name + u'_' + source;
        dbf::Table::create(db, table, fieldsOf(fields));
        {
            dbf::Table t = dbf::Table::open(db, table);
            t.append();
            t.post();
        }
        auto* s = new ui::DataSource(&window(name));
        s->setObjectName(source);
        s->open(std::make_unique<ui::TableCursor>(dbf::Table::open(db, table)));
        return *s;
    }

    ui::DataSource& of(const QString& name, const QString& source)
    {
        return *window(name).findChild<ui::DataSource*>(source);
    }

    // What the table holds on disk, so a value counts only once it was posted.
    QString stored(const QString& name, const QString& source, const QString& field)
    {
        dbf::Table t = dbf::Table::open(db, name + u'_' + source);
        t.first();
        return t.field(field).asString();
    }

    QLineEdit& edit(const QString& name, const QString& edit)
    {
        if (auto* e = window(name).findChild<QLineEdit*>(edit))
            return *e;
        auto* e = new QLineEdit(&window(name));
        e->setObjectName(edit);
        return *e;
    }

    QComboBox& combo(const QString& name, const QString& combo, const QStringList& items)
    {
        auto* box = new QComboBox(&window(name));
        box->setObjectName(combo);
        box->addItems(items);
        return *box;
    }

    // Every caller of the department and currency book and of the shared reference picker.
    void allCallers()
    {
        source("wnd_z", "DataSource1", {"VAYN", "FIOZ", "DEP", "R3", "VALZ", "KURSZ", "VAL", "KURSO"});
        source("wnd_vks", "Qvv", {"DEP", "EMIT", "GROUND", "R3", "R2"});
        source("wnd_dgv", "Tdg", {"FIOZ", "SPLAN", "SRUR", "R3", "TIPD"});
        source("wnd_dgv", "qet", {"SPLAN", "SRUR", "TIPD"});
        combo("wnd_dgv", "cb1", {"RUR", "USD", "EUR", "GBP"}).setCurrentText("USD");
        source("wnd_pos", "Tabpos", {"FIOZ"});
        source("wnd_kd", "tv", {"FGB", "RUKOV", "FRK", "FKK", "FII"});
        for (const char* view : {"Qvm1", "Qv11", "Qve1"})
            source("wnd_bud", view, {"DEP", "VAYN"});
        source("wnd_spr", "Tabd", {"ND", "DEP", "R1"});
        for (const char* e : {"Edit1", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"})
            edit("wnd_ost", e);
    }
};

} // namespace picktest
