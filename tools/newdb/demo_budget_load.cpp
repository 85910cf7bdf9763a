// The demo folder's budgeting-system amounts files for the current quarter in in_out (expense plan, dofinancing
// and fact, receipts plan), the correspondence table and a receipts plan row that only the budget carries.
// For the fact check, payments of today that agree with the fact file and one that does not; plan workbooks for
// the converters in in_out; an opening balance for the summary report.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QDir>
#include <tuple>

namespace newdb {

namespace {

struct FileRow {
    int t;
    const char* tpb;
    const char* be;
    const char* name;
    double p1td, p2td, p3td, pkd, ektd;
};

// Roubles; the budget holds thousands. Rows of one unit lie together, as the budgeting system writes them.
constexpr FileRow expensePlan[] = {
    // Equal to the budget, changed, and a new article under a total the budget lacks (named from the file).
    {0, "20101000000000000", "01", "Оплата поставщикам материалов", 400000, 300000, 300000, 0, 0},
    {0, "20102000000000000", "02", "Оплата подрядчикам", 260000, 250000, 250000, 0, 0},
    {7, "20500000000000000", "", "Охрана труда и экология", 0, 0, 0, 0, 0},
    {6, "20501000000000000", "", "Охрана труда", 0, 0, 0, 0, 0},
    {0, "20501010000000000", "01", "Спецодежда", 30000, 30000, 30000, 0, 0},
    // A total of the budget: hand-kept, its subtree of the same unit left out.
    {0, "20302000000000000", "01", "Реконструкция сетей", 700000, 0, 0, 0, 0},
    {0, "20302010000000000", "01", "Реконструкция ПС 110 кВ", 300000, 300000, 400000, 0, 0},
    // Carried through the correspondence table into 20201000000000000.
    {0, "29901000000000000", "01", "Программное обеспечение", 100000, 100000, 60000, 0, 0},
    // A unit outside the list of business units.
    {0, "20202000000000000", "05", "Связь", 20000, 20000, 20000, 0, 0},
};

constexpr FileRow expenseDofinancing[] = {
    {0, "20101000000000000", "01", "Оплата поставщикам материалов", 0, 0, 0, 50000, 0},
    {0, "20201000000000000", "01", "Сопровождение программ", 0, 0, 0, 20000, 0},
};

constexpr FileRow expenseFact[] = {
    {8, "20000000000000000", "", "РАСХОДЫ", 0, 0, 0, 0, 0},
    {0, "20101000000000000", "01", "Оплата поставщикам материалов", 0, 0, 0, 0, 360000},
    {0, "20201000000000000", "01", "Сопровождение программ", 0, 0, 0, 0, 112000},
    // Paid today (addFactPayments): the first as the file says, the second 12000 more.
    {0, "20401000000000000", "01", "Аренда помещений", 0, 0, 0, 0, 240000},
    {0, "20402000000000000", "01", "Услуги связи", 0, 0, 0, 0, 50000},
};

constexpr FileRow receiptPlan[] = {
    {0, "10101000000000000", "01", "Выручка от передачи электроэнергии", 9000000, 9500000, 9800000, 0, 0},
};

template <size_t N>
void writeFile(const QString& folder, const QString& name, const FileRow (&rows)[N])
{
    tables::createTable(folder, name, tables::budgetAmountsFile);
    dbf::Table t = dbf::Table::open(folder, name);
    for (const FileRow& r : rows)
        appendRow(t, {{"T", r.t},
                      {"TPB", QString::fromLatin1(r.tpb)},
                      {"BE", QString::fromLatin1(r.be)},
                      {"NMB", QString::fromUtf8(r.name)},
                      {"P1TD", r.p1td},
                      {"P2TD", r.p2td},
                      {"P3TD", r.p3td},
                      {"PKD", r.pkd},
                      {"EKTD", r.ektd}});
}

void addFactPayments(const QString& db, const QDate& today)
{
    struct Payment {
        const char* nbal;
        const char* name;
        double amount;
    };
    constexpr Payment payments[] = {{"20401000000000000", "Аренда помещений", 150000},
                                    {"20401000000000000", "Аренда помещений", 90000},
                                    {"20402000000000000", "Услуги связи", 50000},
                                    {"20402000000000000", "Услуги связи", 12000}};
    dbf::Table doc = openArchive(db, tables::ArchiveKind::Payments, today);
    int number = 970;
    for (const Payment& p : payments) {
        ++number;
        appendRow(doc, {{"Z", QStringLiteral("1")},
                        {"N", QStringLiteral("%1/%2").arg(number).arg(today.toString(QStringLiteral("yy")))},
                        {"NP", QString::number(number)},
                        {"NBAL", QString::fromLatin1(p.nbal)},
                        {"NMBAL", QString::fromUtf8(p.name)},
                        {"FIOZ", QStringLiteral("Казначейство")},
                        {"VALZ", QStringLiteral("RUR")},
                        {"VAL", QStringLiteral("RUR")},
                        {"SUMZ", p.amount},
                        {"SUM", p.amount},
                        {"TPOPL", QStringLiteral("П")},
                        {"KURSZ", QStringLiteral("1")},
                        {"KURSO", QStringLiteral("1")},
                        {"KVIT", QStringLiteral("S")},
                        {"OSN", QStringLiteral("Оплата по договору")},
                        {"D1", today},
                        {"D5", today},
                        {"D3", today},
                        {"TBUD", 1},
                        {"ZZ", 0},
                        {"VAYN", QStringLiteral("1")},
                        {"EDG", -1}});
    }
}

// Plan sheets as the converters read them: rows from 5, column 1 above 0 for a total, the dotted number, the
// name and three months in thousands.
void writePlanWorkbook(const QString& path, const QString& title,
                       std::initializer_list<std::tuple<int, const char*, const char*, double>> rows)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 2, title);
    s.set(4, 1, "Итог");
    s.set(4, 2, "Статья");
    s.set(4, 3, "Наименование");
    s.set(4, 4, "1 мес.");
    s.set(4, 5, "2 мес.");
    s.set(4, 6, "3 мес.");
    int r = 5;
    for (const auto& [total, number, name, month] : rows) {
        if (total)
            s.set(r, 1, total);
        s.set(r, 2, number);
        s.set(r, 3, name);
        if (!total)
            for (int c = 4; c <= 6; ++c)
                s.set(r, c, month);
        ++r;
    }
    book.save(path);
}

} // namespace

void addDemoBudgetLoad(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    const QString inout = QDir(folder).filePath(QStringLiteral("in_out"));
    QDir().mkpath(inout);
    const QString period = QString::number(today.year()) + QString::number((today.month() + 2) / 3);
    writeFile(inout, u'R' + period + u'P', expensePlan);
    writeFile(inout, u'R' + period + u'D', expenseDofinancing);
    writeFile(inout, u'R' + period + u'E', expenseFact);
    writeFile(inout, u'P' + period + u'P', receiptPlan);
    addFactPayments(db, today);
    writePlanWorkbook(QDir(inout).filePath(QStringLiteral("plan_rash.xlsx")), QStringLiteral("План расходов"),
                      {{1, "1", "РАСХОДЫ", 0}, {0, "1.1", "Оплата поставщикам", 420.5}, {0, "1.2.10", "Ремонт", 75}});
    writePlanWorkbook(QDir(inout).filePath(QStringLiteral("plan_doh.xlsx")), QStringLiteral("План поступлений"),
                      {{1, "1", "ПОСТУПЛЕНИЯ", 0}, {0, "12.3", "Прочие поступления", 15}});

    dbf::Table balances = dbf::Table::open(db, QStringLiteral("ostbud"));
    appendRow(balances, {{"R1", QStringLiteral("Остаток на начало квартала")},
                         {"DT", QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1)},
                         {"SUMO", 1500.0}});

    dbf::Table links = dbf::Table::open(db, QStringLiteral("t_bnew"));
    appendRow(links, {{"NBAL", QStringLiteral("20201000000000000")},
                      {"NBALF", QStringLiteral("29901000000000000")},
                      {"NMB", QStringLiteral("ПО из бюджета ИТ")}});
    appendRow(links, {{"NBAL", QStringLiteral("20201000000000000")},
                      {"NBALF", QStringLiteral("29902000000000000")},
                      {"NMB", QStringLiteral("ПО из бюджета связи")}});

    // A plan the receipts file no longer carries, kept when the absent articles are zeroed.
    dbf::Table receipts = dbf::Table::open(db, tables::receiptBudgetName(today));
    appendRow(receipts, {{"t", demo::loanReturns.type},
                         {"KV", QString::number((today.month() + 2) / 3)},
                         {"TPB", QString::fromUtf8(demo::loanReturns.tpb)},
                         {"NMB", QString::fromUtf8(demo::loanReturns.name)},
                         {"SM1T", demo::loanReturns.plan[0]},
                         {"DEP", QString::fromUtf8(demo::loanReturns.unit)},
                         {"TIPP", 0}});
}

} // namespace newdb
