// The demo folder's plan sources of the budget: the previous quarter's tables, the finance department's plan findep
// with every kind of row, a budgeting-system plan in the exchange folder's "bud", the finance department's structure
// file and the structure table s1.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>

namespace newdb {

namespace {

// The previous quarter's table: the articles and amounts of this one under that quarter's name and digit.
void addPreviousQuarter(const QString& db, const QString& current, const QString& previous, int quarter)
{
    if (dbf::Table::exists(db, previous) || !dbf::Table::exists(db, current))
        return;
    dbf::Table::copy(db, current, db, previous);
    dbf::Table t = dbf::Table::open(db, previous);
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field("KV").set(QString::number(quarter));
        t.post();
    }
}

} // namespace

void addDemoBudgetPlans(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    const QDate before = today.addMonths(-3);
    const int quarter = tables::quarterOfMonth(today.month());
    addPreviousQuarter(db, tables::expenseBudgetName(today), tables::expenseBudgetName(before),
                       tables::quarterOfMonth(before.month()));
    addPreviousQuarter(db, tables::receiptBudgetName(today), tables::receiptBudgetName(before),
                       tables::quarterOfMonth(before.month()));

    // findep: the three dictionaries (the demo's own entries and one centre more), two totals and plan amounts of the
    // expenses' third section, one of them for an article the budget does not have yet.
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(today.year()));
    tables::createTable(spr, QStringLiteral("findep"), tables::findepPlan);
    dbf::Table findep = dbf::Table::open(spr, QStringLiteral("findep"));
    const auto planRow = [&](const char* statia, const char* name, const char* zfo, const char* proekt,
                             const char* viddt, double summa) {
        appendRow(findep, {{"KV", quarter},
                           {"STATIA", s(statia)},
                           {"STATIAN", s(name)},
                           {"ZFO", s(zfo)},
                           {"PROEKT", s(proekt)},
                           {"VIDDT", s(viddt)},
                           {"SUMMA", summa},
                           {"TIPPLAN", 1}});
    };
    planRow("X3010100000000", "Аренда помещений", "13010000", "0101100000", "05", 250000);
    for (const demo::Code& c : demo::centres)
        appendRow(findep, {{"ZFO", s(c.code)}, {"ZFON", s(c.name)}});
    appendRow(findep, {{"ZFO", s("13040000")}, {"ZFON", s("Служба учета")}});
    for (const demo::Code& p : demo::projectList)
        appendRow(findep, {{"PROEKT", s(p.code)}, {"PROEKTN", s(p.name)}});
    for (const demo::Activity& a : demo::activities)
        appendRow(findep, {{"VIDDT", QStringLiteral("%1").arg(a.code, 2, 10, QLatin1Char('0'))}});
    appendRow(findep, {{"STATIA", s("X3000000000000")}, {"STATIAN", s("ПРОЧИЕ ВЫПЛАТЫ")}});
    appendRow(findep, {{"STATIA", s("X3010000000000")}, {"STATIAN", s("Аренда")}});
    planRow("X3010200000000", "Аренда техники", "13020000", "0200000000", "42", 120000);

    // The exchange folder: a budgeting-system plan in "bud" and the finance department's structure.
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    const QString exchange = QDir(folder).filePath(QStringLiteral("obmen"));
    if (data.field("SIM").asString().trimmed().isEmpty()) {
        data.edit();
        data.field("SIM").set(exchange);
        data.post();
    }
    const QString bud = files::join(exchange, QStringLiteral("bud"));
    QDir().mkpath(bud);
    const QString planName = QStringLiteral("plan%1%2").arg(today.year()).arg(quarter);
    tables::createTable(bud, planName, tables::budgetingPlan);
    dbf::Table plan = dbf::Table::open(bud, planName);
    appendRow(plan, {{"KV", double(quarter)},
                     {"ZFO", s("13010000")},
                     {"STATIA", s("030101000000")},
                     {"STATIAN", s("Аренда помещений")},
                     {"PROEKT", s("0101100000")},
                     {"VIDDT", s("05")},
                     {"SUMMA", 300000.0},
                     {"TIPPLAN", s("0")}});
    appendRow(plan, {{"KV", double(quarter)},
                     {"ZFO", s("13030000")},
                     {"STATIA", s("030103000000")},
                     {"STATIAN", s("Аренда складов")},
                     {"PROEKT", s("0101100000")},
                     {"VIDDT", s("05")},
                     {"SUMMA", 80000.0},
                     {"TIPPLAN", s("0")}});

    tables::createTable(exchange, QStringLiteral("struct"), tables::financeStructure);
    dbf::Table structure = dbf::Table::open(exchange, QStringLiteral("struct"));
    appendRow(structure, {{"statia", s("030300000000")}, {"NAME", s("НАЛОГИ")}, {"LEVEL", 7}});
    appendRow(structure, {{"statia", s("030301000000")}, {"NAME", s("Налог на имущество")}, {"LEVEL", 9}});

    tables::createTable(db, QStringLiteral("s1"), tables::structureTable);
    dbf::Table s1 = dbf::Table::open(db, QStringLiteral("s1"));
    appendRow(s1, {{"st", s("0304")}, {"NAME", s("Связь")}});
    appendRow(s1, {{"st", s("030401")}, {"NAME", s("Услуги связи")}});

    // The departments' planned requests of this quarter's months in the plan folder, each with the kind of activity
    // its article's pick gives (the leaf's DEP less one): department 2's expenses and department 3's and 4's give the
    // first month's plan their rows of bdds hold; the treasury's receipts give the receipts budget's first month.
    const QString planFolder = QDir::cleanPath(db + u'/' + tables::planFolder);
    const int firstMonth = 3 * quarter - 2;
    for (int m = firstMonth; m < firstMonth + 3; ++m) {
        const QString name = tables::planEntriesName(today.year(), m);
        if (dbf::Table::exists(planFolder, name))
            continue;
        tables::createTable(planFolder, name, tables::planEntries);
        dbf::Table entries = dbf::Table::open(planFolder, name);
        const auto entry = [&](const char* dep, const demo::Article& a, double sum, const char* comment) {
            appendRow(entries, {{"DEP", s(dep)},
                                {"MON", QString::number(m)},
                                {"NBAL", s(a.tpb)},
                                {"NMBAL", s(a.name)},
                                {"SUMMA", sum + (m - firstMonth) * 10},
                                {"KOMM", s(comment)},
                                {"KTO", s("Петрова")},
                                {"R1", QString::number(QByteArray(a.unit).toInt() - 1)}});
        };
        entry("2", demo::expenseArticles[2], 120, "Кабельная продукция");
        entry("2", demo::expenseArticles[2], 30, "Изоляторы");
        entry("2", demo::expenseArticles[7], 400, "Оборудование подстанции");
        entry("2", demo::expenseArticles[9], 250, "Реконструкция ПС 110 кВ, этап 1");
        entry("3", demo::expenseArticles[3], 90, "Подряд по договору № 44");
        entry("3", demo::expenseArticles[10], 80, "Замена опор ВЛ 10 кВ");
        entry("4", demo::expenseArticles[5], 60, "Сопровождение программ учета");
        entry("1", demo::receiptArticles[1], 9000, "Выручка по договорам передачи");
        entry("1", demo::receiptArticles[2], 250, "Прочие поступления");
        entry("1", demo::loanReturns, 50, "Возврат займа филиалом");
    }
}

} // namespace newdb
