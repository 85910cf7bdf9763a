// A database folder with the account tables and one workstation holding the statements windows.
#pragma once

#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace statementtest {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Owns the folder, the dialogs and the workstation together, so a derived fixture can fill tables
// first and open windows on the same data afterwards.
class Folder {
public:
    Folder() : db(QDir(home.path()).filePath(QStringLiteral("db"))), ws(home.path(), dialogs)
    {
        // The folder has to exist before the first table is created in it.
        QDir().mkpath(db);
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
        tables::createTable(db, QStringLiteral("arxkacc"), tables::accountHistory);
        tables::createTable(db, QStringLiteral("NVIP"), tables::statementSettings);
        tables::createTable(db, tables::operationsPoolName, tables::statementLine);
        tables::createTable(db, QStringLiteral("doc"), tables::paydocRecord);
        // Windows find their tables through this path, so it must be set before one is shown.
        ws.state.db_path = db;
    }

    void append(const QString& table, std::initializer_list<Values> rows) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        for (const Values& row : rows) {
            // Each row is appended and posted on its own; fields not named in it keep what
            // append() gave them.
            t.append();
            for (const auto& [field, value] : row)
                t.field(field).set(value);
            t.post();
        }
    }

    // One field of every record, in file order.
    QStringList column(const QString& table, const char* field) const
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next())
            out << t.field(field).asString();
        return out;
    }

    // The records of a table as stored, to see that nothing was written.
    QByteArray records(const QString& table) const
    {
        QFile f(dbf::Table::resolve(db, table));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        // A DBF header stores its own length in bytes 8 and 9, low byte first: 0x61 and 0x01 give
        // 97 + 256 = 353. Skipping that much leaves the records alone, so a changed date in the
        // header does not count as a write. The file must hold at least these ten bytes.
        const int header = quint8(all.at(8)) | quint8(all.at(9)) << 8;
        return all.mid(header);
    }

    // The order of these members matters: db is built from home, and ws from home and dialogs.
    // Destruction runs backwards, so the workstation goes before the things it uses.
    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws;
};

} // namespace statementtest
