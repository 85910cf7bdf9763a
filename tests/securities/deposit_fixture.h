// A working folder with the deposit deals' table, list files and report template, and a workstation holding the
// deposit deals window and its report dialog.
#pragma once

#include "register_fixture.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "securities/tw_f_d.h"
#include "securities/tw_f_do.h"
#include "support/gui_support.h"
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

namespace deposittest {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

using billtest::d; // dd.MM.yyyy

// The constructor fills the folder first and creates the windows last, because the deals window
// reads its list files while it is being created. Tests then write rows straight to the table with
// add() or addDeals(), let the window read them again through open() or rg1Click(), and check the
// stored result with deal().
class DepositFolder : public ::testing::Test {
protected:
    explicit DepositFolder(bool withWindows = true) : db(home.file(QStringLiteral("db"))), ws(home.path(), dialogs)
    {
        QDir().mkpath(db);
        tables::createTable(db, QStringLiteral("depo"), tables::depositDeals);
        writeList("typebnk.txt", u"Банк \"Альфа\"\r\nБанк Бета\r\n");
        writeList("typedep.txt", u"депозит\r\nрасч.сч.\r\nнеснижаемый остаток\r\n");
        writeList("typebud.txt", u"2101\r\n1201\r\n1202\r\n");
        sheet::Workbook report;
        report.sheet(1).set(3, 2, QStringLiteral("№"));
        report.save(QDir(db).filePath(QStringLiteral("depozit.xlsx")));
        ws.state.db_path = db;
        if (withWindows) {
            ws.create(ws.w_f_d);
            ws.create(ws.w_f_do);
            // Paths of finished reports are collected here, so a test can count the workbooks that
            // would have been shown.
            ws.w_f_d->showWorkbook = [this](const QString& path) { shownWorkbooks << path; };
        }
    }
    ~DepositFolder() override
    {
        // Null when the fixture was built without windows. The body runs before the members are
        // destroyed, so the window is hidden while everything it uses still exists.
        if (ws.w_f_d)
            ws.w_f_d->hide();
    }

    void writeList(const char* name, const char16_t* content)
    {
        QFile f(QDir(db).filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text::encode(QString::fromUtf16(content)));
    }

    // Fields not named in a row stay blank, which deal() returns as an invalid QVariant, distinct
    // from a stored 0.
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
    void addDeals(std::initializer_list<Values> rows) { add(QStringLiteral("depo"), rows); }

    // Opens the table anew on each call, so it sees what was posted to the file, not what the
    // window holds. Records count from 1.
    QVariant deal(qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("depo"));
        t.go(rec);
        return t.field(field).value();
    }
    qint64 dealCount() const { return dbf::Table::open(db, QStringLiteral("depo")).recordCount(); }

    // Shows the window on every deal (stage list `stage`, 4 for all) standing on the last one.
    Tw_f_d& open(int stage = 4)
    {
        Tw_f_d& w = *ws.w_f_d;
        if (!w.isVisible())
            w.show();
        w.rg1->setItemIndex(stage);
        w.rg1Click();
        return w;
    }

    // The order of declaration matters: db is built from home, and ws from home and dialogs.
    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws;
    QStringList shownWorkbooks;
};

} // namespace deposittest
