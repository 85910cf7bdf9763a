// A working folder for department request tests: the database folder with dep, nms and the settings record,
// the plan folder with the request template, plan and books, and the planning database folder's mailbox.
#pragma once

#include "planning/department_requests.h"
#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QDir>
#include <QVariant>
#include <utility>

namespace plantest {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// The table is opened anew on each call, one record is added and only the named fields are set, so
// an empty list posts a record nothing was written to. Field names go through Latin-1 and must be
// plain ASCII.
inline void append(const QString& folder, const QString& table, Values values)
{
    dbf::Table t = dbf::Table::open(folder, table);
    t.append();
    for (const auto& [field, value] : values)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
}

// Members are initialised in the order they are declared: home must stay first, because the three
// paths are built from it, and it is then also destroyed last.
struct PlanFolder {
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("db"));
    QString plan = home.file(QStringLiteral("inplan"));
    QString planDb = home.file(QStringLiteral("plan/db"));

    explicit PlanFolder(int year = 2009)
    {
        // mkpath creates missing parents too, so "plan/db" needs no separate step for "plan". The
        // tables below are created inside these folders.
        for (const QString& f : {db, plan, planDb})
            QDir().mkpath(f);
        tables::createTable(db, QStringLiteral("DATA"), tables::settingsRecord);
        // The settings table gets its single record here, with no field set, so code under test
        // finds a row to read or edit.
        append(db, QStringLiteral("DATA"), {});
        tables::createTable(db, QStringLiteral("nms"), tables::userRecord);
        tables::createTable(db, QStringLiteral("dep"), tables::departments);
        tables::createTable(plan, tables::departmentRequestTemplate, tables::departmentRequests);
        tables::createTable(planDb, tables::approvalMailboxName, tables::departmentRequests);
        // Only the plan table of this one year is made. planRow has its own default of 2009, so a
        // folder built for 2026 needs 2026 passed there as well.
        tables::createTable(plan, tables::departmentPlanName(year), tables::departmentPlan);
        tables::createTable(plan, tables::planEmployeesName, tables::planEmployees);
        tables::createTable(plan, tables::payeeTemplatesName, tables::payeeTemplates);
        tables::createTable(plan, tables::purposeTemplatesName, tables::purposeTemplates);
        tables::createTable(plan, tables::contractTemplatesName, tables::contractTemplates);
    }

    // The name is read as UTF-8 because it may be Cyrillic; the number, code and counter must be
    // Latin-1. Adding the same number twice gives two records, of which counter() sees the first.
    void department(const char* nd, const char* name, const char* pels, const char* counter = "")
    {
        append(db, QStringLiteral("dep"), {{"ND", QString::fromLatin1(nd)}, {"DEP", QString::fromUtf8(name)},
                                           {"PELS", QString::fromLatin1(pels)}, {"R2", QString::fromLatin1(counter)}});
    }

    // Scans from the first record and returns R2 of the first match. Both values are trimmed,
    // since text fields may come back padded to their width. An unknown department gives an empty
    // string, the same as a blank counter.
    QString counter(const char* nd) const
    {
        dbf::Table dep = dbf::Table::open(db, QStringLiteral("dep"));
        for (dep.first(); !dep.eof(); dep.next())
            if (dep.field("ND").asString().trimmed() == QLatin1String(nd))
                return dep.field("R2").asString().trimmed();
        return {};
    }

    // A plan row of `year` with the same amount in every month.
    void planRow(int dep, const char* article, double monthly, int year = 2009)
    {
        dbf::Table t = dbf::Table::open(plan, tables::departmentPlanName(year));
        t.append();
        t.field("DEP").set(dep);
        t.field("TPB").set(QString::fromLatin1(article));
        // Fills SP1 to SP12, so a monthly amount of 100 plans 1200 for the year.
        for (int m = 1; m <= 12; ++m)
            t.field(QStringLiteral("SP%1").arg(m)).set(monthly);
        t.post();
    }

    QString requests(const char* nd) const { return tables::departmentRequestName(QString::fromLatin1(nd)); }

    // A request of department `nd`; its table is made from the template when missing.
    void request(const char* nd, Values values)
    {
        // The template is copied only once: a second request for the same department is appended
        // to the existing table and keeps the first.
        if (!dbf::Table::exists(plan, requests(nd)))
            dbf::Table::copy(plan, tables::departmentRequestTemplate, plan, requests(nd));
        append(plan, requests(nd), values);
    }

    // Returns the requests in table order, read through a freshly opened table.
    QList<planning::Request> rows(const QString& folder, const QString& table) const
    {
        QList<planning::Request> out;
        dbf::Table t = dbf::Table::open(folder, table);
        for (t.first(); !t.eof(); t.next())
            out.append(planning::readRequest(t));
        return out;
    }
};

// A complete rouble request of department 2 for 1000.00 on article "A1", state 1.
inline planning::Request completeRequest()
{
    // SUMZ and SUMZ1 both hold 1000.0; a test that changes one alone gets a request whose total
    // differs from its article amount.
    return {{"STAT", 1},          {"NUM", "101/09/1"}, {"FIOZ", "Департамент"}, {"FBOS", "Смирнов"},
            {"SDOL", "Директор"}, {"FISP", "Козлова"}, {"VALZ", "RUR"},         {"KURSZ", 1.0},
            {"TIPD", 0},          {"SUMZ", 1000.0},    {"INN", "7712345678"},   {"OSN", "Оплата"},
            {"ND1", 2},           {"NS1", "A1"},       {"SUMZ1", 1000.0},       {"DS", QDate(2009, 3, 20)},
            {"SDOG", "15"},       {"SAKT", "1"},       {"SSHET", "112"}};
}

} // namespace plantest
