// Generator of department request tables for the benchmarks.
#include "deptreq_records.h"

#include "planning/department_requests.h"
#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDate>
#include <random>

namespace benchplan {

// Fills a table with made-up department requests, drawing states, currencies, amounts and dates
// from one generator seeded by the caller. The table is created first and then opened, and each
// record goes through append, field sets and post. All draws share one sequence, so adding,
// dropping or moving a pick changes the values drawn after it. Articles come from benchArticle,
// which pads the number to three digits: 7 gives a text beginning 1010007.
QString benchArticle(int i)
{
    return QStringLiteral("1010%1000000000").arg(i, 3, 10, QLatin1Char('0'));
}

void generateDepartmentRequests(const QString& folder, const QString& name, int department, int rows, int firstYear,
                                unsigned seed)
{
    tables::createTable(folder, name, tables::departmentRequests);
    dbf::Table t = dbf::Table::open(folder, name, dbf::OpenMode::Exclusive);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QString departmentName = QStringLiteral("Департамент № %1").arg(department);
    for (int i = 0; i < rows; ++i) {
        // Offsets run from 0 to 1094: counted from 1 January 2022, the last possible day is 30
        // December 2024.
        const QDate made = QDate(firstYear, 1, 1).addDays(pick(3 * 365));
        // A third paid; the rest spread over the other states.
        const int stat = i % 3 == 0 ? int(planning::Paid) : 1 + pick(7);
        const bool dollars = pick(20) == 0;
        const double rate = dollars ? 30.0 : 1.0;
        const int positions = 1 + pick(3);
        double total = 0;
        t.append();
        for (int p = 1; p <= positions; ++p) {
            const double amount = double(1000 + pick(10000000)) / 100.0;
            total += amount;
            t.field(planning::positionField("ND", p)).set(department);
            t.field(planning::positionField("NS", p)).set(benchArticle(pick(40)));
            t.field(planning::positionField("SUMZ", p)).set(amount);
        }
        t.field("STAT").set(stat);
        t.field("NUM").set(QStringLiteral("%1/%2/%3").arg(department).arg(made.year() % 100).arg(i + 1));
        t.field("FIOZ").set(departmentName);
        t.field("VALZ").set(dollars ? QStringLiteral("USD") : QStringLiteral("RUR"));
        t.field("KURSZ").set(rate);
        t.field("SUMZ").set(total);
        // Ten digits beginning with 77, the value the budget report benchmark passes as its INN
        // filter.
        t.field("INN").set(QString::number(7700000000LL + pick(99999999)));
        t.field("NMPOL").set(QStringLiteral("ООО \"Поставщик %1\"").arg(pick(500)));
        t.field("OSN").set(QStringLiteral("Оплата по счёту № %1").arg(pick(5000)));
        t.field("SDOG").set(QString::number(pick(900)));
        t.field("DS").set(made);
        t.field("DO").set(made.addDays(1));
        t.field("DZ").set(made.addDays(3));
        if (stat >= planning::InPayment)
            t.field("DP").set(made.addDays(5));
        // Tests the state and not i % 3, because the draw from 1 to 7 can give Paid too.
        if (stat == planning::Paid) {
            const double share = pick(4) == 0 ? 0.5 : 1.0;
            // The rate enters only here; SUMZ stays in the request's own currency. A request of
            // 100 dollars paid by half gets 100 * 30 * 0.5 = 1500.
            t.field("SUMO").set(total * rate * share);
            t.field("DFIN").set(made.addDays(7));
            t.field("NUMPP").set(QString::number(pick(9999) + 1));
            t.field("DPP").set(made.addDays(7));
        }
        t.post();
    }
}

} // namespace benchplan
