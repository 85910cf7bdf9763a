// A small working folder for shell tests: W with db holding the settings record and users, made with the layouts.
#pragma once

#include "platform/dbf/table.h"
#include "shell/legacy_password.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/password.h"

#include <QDir>
#include <initializer_list>

namespace shelltest {

class WorkFolder {
public:
    WorkFolder()
    {
        QDir().mkpath(db);
        tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
        tables::createTable(db, QStringLiteral("nms"), tables::userRecord);
        tables::createTable(db, QStringLiteral("tabnr"), tables::registerJournal);
    }

    // Appends a DATA record; the first one is the settings record.
    void addSettings(const QString& sim, const QString& dt = {}, qint64 num = 0, const QString& r2 = {})
    {
        dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
        data.append();
        data.field("SIM").set(sim);
        data.field("DT").set(dt);
        data.field("NUM").set(num);
        data.field("R2").set(r2);
        data.field("SBX").set(home.file("sbx"));
        data.post();
    }

    // Appends a user; `stored` goes into P as given (legacy digits, a hash, or empty).
    void addUser(const QString& kod, const QString& fio, const QString& stored, std::initializer_list<int> rights,
                 const QString& vks = {})
    {
        dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
        users.append();
        users.field("KOD").set(kod);
        users.field("FIO").set(fio);
        users.field("P").set(stored);
        users.field("VKS").set(vks);
        for (int n : rights)
            users.field(QStringLiteral("F%1").arg(n)).set(true);
        users.post();
    }

    QString storedPassword(const QString& kod)
    {
        dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
        for (users.first(); !users.eof(); users.next())
            if (users.field("KOD").asString() == kod)
                return users.field("P").asString();
        return {};
    }

    testsupport::TempHome home;
    const QString work = home.file("treas");
    const QString db = work + "/db";
};

} // namespace shelltest
