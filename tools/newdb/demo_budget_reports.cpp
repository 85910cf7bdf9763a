// What the budget execution report needs beyond the current quarter: this
// year's earlier quarter tables with a business unit numbered above 9, payments
// in those quarters, and a row of the recode table. For the branch reports:
// payments of this month from a settlement account (40...), the cash desk
// (00...) and a deposit account (45...), and two indicators of vayn.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "tables/branch_layouts.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "utf8.h"

namespace newdb {
namespace {

// The unit above 9 and its one leaf, in the earlier quarters only.
constexpr const char* kUnit = "12";
// The budget row added by addEarlierQuarter and the last two payments both use this constant, so
// the payments land on an article that the quarter's budget holds.
constexpr const char* kUnitLeaf = "20202000000000000";

// Number and dates are missing here because they depend on the quarter; addEarlierQuarter works
// them out for each row.
struct Payment {
    const char* tpb;
    const char* name;
    const char* unit;
    const char* centre;
    const char* project;
    const char* activity;
    double amount;
    int zz;
    const char* kvit;
};

// The last two rows pay the same leaf and differ in amount, ZZ and KVIT. Document numbers are
// spaced ten per quarter, so a list of more than ten rows would run into the next quarter's
// numbers.
constexpr Payment kPayments[] = {
    {"20101000000000000", "Оплата поставщикам материалов", "1", "13020000", "0102000000", "05", 185000, 0, "S"},
    {"20102000000000000", "Оплата подрядчикам", "2", "13030000", "0101100000", "05", 92000, 0, "S"},
    {"20301000000000000", "Строительство подстанций", "1", "13020000", "0200000000", "42", 410000, 0, "V"},
    {kUnitLeaf, "Связь филиала Восток", kUnit, "13010000", "0101100000", "05", 37500, 0, "S"},
    {kUnitLeaf, "Связь филиала Восток", kUnit, "13010000", "0101100000", "05", 12000, 1, "Z"},
};

// A copy of the current quarter's table under an earlier quarter's name and
// digit, unless that quarter's table is there already.
void copyQuarter(const QString& db, const QString& current, const QString& name, int quarter)
{
    // A table that exists keeps its rows and its KV untouched.
    if (dbf::Table::exists(db, name))
        return;
    dbf::Table::copy(db, current, db, name);
    dbf::Table t = dbf::Table::open(db, name);
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        // The copied rows still carry the current quarter's digit, so it is rewritten row by row.
        t.field("KV").set(QString::number(quarter));
        t.post();
    }
}

// Copies the expense table and its receipt twin, then adds the leaf of unit 12 and the payments.
// Only the copying depends on what exists: the leaf and the payments are appended in either case,
// so one call per quarter is expected.
void addEarlierQuarter(const QString& db, int year, int quarter, const QString& current)
{
    const QString name = tables::expenseBudgetName(year, quarter);
    copyQuarter(db, current, name, quarter);
    copyQuarter(db, tables::receiptBudgetTwin(current), tables::receiptBudgetTwin(name), quarter);
    // Opened only after copyQuarter has made sure that the table exists. The new leaf goes into
    // the expense table alone, not into the receipt twin.
    dbf::Table t = dbf::Table::open(db, name);
    t.append();
    t.field("t").set(0);
    t.field("KV").set(QString::number(quarter));
    t.field("TPB").set(s(kUnitLeaf));
    t.field("NMB").set(s("Связь филиала Восток"));
    t.field("SM1T").set(50.0);
    t.field("SM2T").set(40.0);
    t.field("SM3T").set(30.0);
    t.field("DEP").set(s(kUnit));
    t.field("VAYN").set(s("4"));
    t.field("ZFO").set(s("13010000"));
    t.field("PROEKT").set(s("0101100000"));
    t.field("VIDDT").set(s("05"));
    t.post();

    // Payments in the quarter's first month, added to its archive (made when
    // missing).
    const QDate month(year, 3 * (quarter - 1) + 1, 1);
    // Quarter 2 gives 3 * 1 + 1 = 4, so its payments go to the April archive.
    const QString archive = tables::paymentArchiveName(month);
    if (!dbf::Table::exists(db, archive))
        dbf::Table::copyTemplate(db, QStringLiteral("etdoc"), archive);
    dbf::Table doc = dbf::Table::open(db, archive);
    // Quarter 1 starts from 910 and numbers its five payments 911 to 915, quarter 3 ends at 935.
    // Numbers therefore stay distinct between quarters and below the 951 where addAccountPayments
    // begins.
    int number = 900 + 10 * quarter;
    for (const Payment& p : kPayments) {
        // The remainder is 0 to 6, which puts the payment between the 10th and the 16th; 910 % 7
        // is 0 and gives the 10th. Even the date five days earlier then stays inside the archive's
        // month.
        const QDate paid = month.addDays(9 + number % 7);
        doc.append();
        doc.field("Z").set(s("1"));
        // The increment happens here, after the date was taken from the old number and before NP
        // reads the new one, so N and NP agree: 911/25 and 911 in 2025.
        doc.field("N").set(QStringLiteral("%1/%2").arg(++number).arg(month.toString(QStringLiteral("yy"))));
        doc.field("NP").set(QString::number(number));
        doc.field("NBAL").set(s(p.tpb));
        doc.field("NMBAL").set(s(p.name));
        doc.field("FIOZ").set(s("Казначейство"));
        doc.field("VALZ").set(s("RUR"));
        doc.field("VAL").set(s("RUR"));
        // Both amounts are equal because both currencies are roubles at rate 1.
        doc.field("SUMZ").set(p.amount);
        doc.field("SUM").set(p.amount);
        doc.field("TPOPL").set(s("П"));
        doc.field("KURSZ").set(s("1"));
        doc.field("KURSO").set(s("1"));
        doc.field("KVIT").set(s(p.kvit));
        doc.field("OSN").set(s("Оплата по договору"));
        doc.field("D1").set(paid.addDays(-5));
        doc.field("D5").set(paid.addDays(-2));
        doc.field("D3").set(paid);
        doc.field("TBUD").set(1);
        doc.field("ZZ").set(p.zz);
        doc.field("VAYN").set(s(p.unit));
        doc.field("ZFO").set(s(p.centre));
        doc.field("PROEKT").set(s(p.project));
        doc.field("VIDDT").set(s(p.activity));
        doc.field("EDG").set(-1);
        doc.post();
    }
}

// This month's payments of one leaf from three kinds of accounts, one of them
// without a kind of activity.
void addAccountPayments(const QString& db, const QDate& today)
{
    const QString archive = tables::paymentArchiveName(today);
    if (!dbf::Table::exists(db, archive))
        dbf::Table::copyTemplate(db, QStringLiteral("etdoc"), archive);
    // A null account stands for the own account, which is only known at run time through
    // ownAccount(); an empty activity leaves the payment without one.
    struct AccountPayment {
        const char *account, *activity;
        double amount;
    };
    constexpr AccountPayment payments[] = {
        {nullptr, "05", 64000}, // the own account
        {"00000000000000000001", "05", 8500},
        {"45201810000000000007", "", 150000},
    };
    dbf::Table doc = dbf::Table::open(db, archive);
    // The payments become 951, 952 and 953, clear of the numbers used for earlier quarters.
    int number = 950;
    for (const AccountPayment& p : payments) {
        doc.append();
        doc.field("Z").set(s("1"));
        doc.field("N").set(QStringLiteral("%1/%2").arg(++number).arg(today.toString(QStringLiteral("yy"))));
        doc.field("NP").set(QString::number(number));
        doc.field("NBAL").set(s("20102000000000000"));
        doc.field("NMBAL").set(s("Оплата подрядчикам"));
        doc.field("FIOZ").set(s("Казначейство"));
        doc.field("VALZ").set(s("RUR"));
        doc.field("VAL").set(s("RUR"));
        doc.field("SUMZ").set(p.amount);
        doc.field("SUM").set(p.amount);
        doc.field("TPOPL").set(s("П"));
        doc.field("KURSZ").set(s("1"));
        doc.field("KURSO").set(s("1"));
        doc.field("KVIT").set(s("S"));
        doc.field("OSN").set(s("Оплата по договору подряда"));
        // All three dates are today, unlike the staggered ones in addEarlierQuarter: early in a
        // month, a date five days back would fall outside the month of this archive.
        doc.field("D1").set(today);
        doc.field("D5").set(today);
        doc.field("D3").set(today);
        doc.field("TBUD").set(1);
        doc.field("ZZ").set(0);
        doc.field("VAYN").set(s("2"));
        doc.field("ZFO").set(s("13030000"));
        doc.field("PROEKT").set(s("0101100000"));
        doc.field("VIDDT").set(s(p.activity));
        doc.field("ACCPL").set(p.account ? s(p.account) : ownAccount());
        doc.field("EDG").set(-1);
        doc.post();
    }
}

void addIndicators(const QString& db, const QDate& today)
{
    // Only the creation is conditional; the two rows below are appended to an existing table as
    // well.
    if (!dbf::Table::exists(db, QStringLiteral("vayn")))
        tables::createTable(db, QStringLiteral("vayn"), tables::indicatorBalances);
    dbf::Table t = dbf::Table::open(db, QStringLiteral("vayn"));
    // The column follows the quarter: a date in May selects O2.
    const QString quarterBalance = QStringLiteral("O%1").arg(tables::quarterOfMonth(today.month()));
    appendRow(t, {{"NAME", s("Эксплуатация, Юг")},
                  {"ZFO", s("13030000")},
                  {"MVZ", s("2")},
                  {"VIDDT", s("05")},
                  {"PROEKT", s("0101100000")}});
    // The column name is computed, so the balance is set in a second step on the row just
    // appended. This has to come before the next appendRow, or last() would land on that other
    // row.
    t.last();
    t.edit();
    t.field(quarterBalance).set(1500000.0);
    t.post();
    // This balance goes to O1 whatever the current quarter is.
    appendRow(t, {{"NAME", s("Расчетный счет")}, {"ACC", ownAccount()}, {"O1", 2000000.0}});
}

} // namespace

// Needs the current quarter's budget tables to be filled already, since each earlier quarter is
// copied from them. Rows are appended without looking for existing ones, so a second call would
// duplicate them.
void addDemoExecutionReport(const QString& db, const QDate& today)
{
    dbf::Table units = dbf::Table::open(db, QStringLiteral("bizp"));
    units.append();
    units.field("NUM").set(s(kUnit));
    units.field("NAME").set(s("Филиал Восток"));
    units.post();

    const int quarter = tables::quarterOfMonth(today.month());
    const QString current = tables::expenseBudgetName(today);
    // In the first quarter nothing is added; in the third, quarters 1 and 2 are.
    for (int q = 1; q < quarter; ++q)
        addEarlierQuarter(db, today.year(), q, current);

    addAccountPayments(db, today);
    addIndicators(db, today);

    dbf::Table recode = dbf::Table::open(db, QStringLiteral("zplk"));
    recode.append();
    recode.field("T").set(0);
    // New and old code are the same here, so recoding by this row leaves the article unchanged.
    recode.field("NBAL").set(s("20101000000000000"));
    recode.field("OBAL").set(s("20101000000000000"));
    recode.field("NMB").set(s("Оплата поставщикам материалов"));
    recode.field("COM").set(s("статья прежнего года"));
    recode.post();
}

} // namespace newdb
