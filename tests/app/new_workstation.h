// The whole workstation over a new working folder, every table installed empty, as the application tests
// start it; and the user's rights that shape the main window.
#pragma once

#include "app/create_windows.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "ui/workstation.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

// Every table of a new installation, empty, and the settings record, in the database folder `db`.
inline void installEmptyFolder(const QString& db)
{
    for (const tables::InstalledTable& t : tables::installedTables(text::today().year())) {
        const QString folder = t.folder.isEmpty() ? db : QDir(db).filePath(t.folder);
        QDir().mkpath(folder);
        tables::createTable(folder, t.name, *t.layout);
    }
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.append();
    data.post();
}

struct NewWorkstation {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    std::unique_ptr<ui::Workstation> ws;

    // `beforeStart` sees the folder made, before the windows are created.
    explicit NewWorkstation(const std::function<void(const QString& db)>& beforeStart = {})
    {
        const QString db = home.file(QStringLiteral("db"));
        installEmptyFolder(db);
        // The deposit deals windows read their lists when they are created, as a new folder holds them.
        for (const char* list : {"typebnk.txt", "typedep.txt", "typebud.txt"}) {
            QFile f(QDir(db).filePath(QLatin1String(list)));
            f.open(QIODevice::WriteOnly);
        }
        if (beforeStart)
            beforeStart(db);
        ws = std::make_unique<ui::Workstation>(home.path(), dialogs);
        app::createWindows(*ws);
    }
};

inline shell::UserRecord rights(std::initializer_list<int> numbers)
{
    shell::UserRecord user;
    for (int n : numbers)
        user.f[size_t(n - 1)] = true;
    return user;
}
