// The demo folder: valid bank details, orders from the company's accounts, requests in every state, a budget that
// agrees with its requests.
#include "dbf_read.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "platform/files/programs.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "support/temp_home.h"
#include "tables/budget_columns.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace newdb;

namespace {

// The central bank's control key of an account at a credit institution, written from the rule itself.
bool accountKeyValid(const QString& bic, const QString& account)
{
    const QString digits = bic.right(3) + account;
    const int weights[] = {7, 1, 3};
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const int v = digits[i].isDigit() ? digits[i].digitValue() : 0;
        sum += v * weights[i % 3] % 10;
    }
    return account.size() == 20 && (sum % 10) * 3 % 10 == 0;
}

bool innValid(const QString& inn)
{
    const int weights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += inn[i].digitValue() * weights[i];
    return inn.size() == 10 && sum % 11 % 10 == inn[9].digitValue();
}

struct DemoFolder {
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("demo/db"));
    QDate today;

    explicit DemoFolder(QDate day = QDate(2026, 8, 20)) : today(day)
    {
        makeInstallation(home.file(QStringLiteral("demo")), today, Existing::Refuse,
                         [] { return QString::fromLatin1(demoPassword); });
        addDemoData(home.file(QStringLiteral("demo")), today);
    }
    QList<QJsonObject> rows(const char* table) const
    {
        return testsupport::readBackRecords(db + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".dbf"));
    }
};

QString str(const QJsonObject& o, const char* field) { return o[QLatin1String(field)].toString(); }

} // namespace

TEST(DemoFolder, GeneratedKeysPassTheirChecks)
{
    EXPECT_EQ(withAccountKey(QStringLiteral("041234123"), QStringLiteral("40702810000000000001")),
              QLatin1String("40702810300000000001"));
    EXPECT_EQ(withInnCheckDigit(QStringLiteral("770708389")), QLatin1String("7707083893"));
}

TEST(DemoFolder, BankDetailsRequestsAndBudgetAgree)
{
    const DemoFolder demo;

    const QList<QJsonObject> payees = demo.rows("kl");
    ASSERT_GE(payees.size(), 3);
    for (const QJsonObject& c : payees) {
        EXPECT_TRUE(accountKeyValid(str(c, "BICBPOL"), str(c, "ACCPOL"))) << str(c, "ACCPOL").toStdString();
        EXPECT_TRUE(innValid(str(c, "INNPOL"))) << str(c, "INNPOL").toStdString();
    }
    QSet<QString> companyAccounts;
    for (const QJsonObject& a : demo.rows("koracc")) {
        EXPECT_TRUE(accountKeyValid(str(a, "BIC"), str(a, "ACC"))) << str(a, "ACC").toStdString();
        companyAccounts.insert(str(a, "ACC"));
    }
    // Every order is paid from one of the company's accounts, whose bank and balance its register shows.
    for (const QJsonObject& o : demo.rows("doc"))
        EXPECT_TRUE(companyAccounts.contains(str(o, "ACCPL")))
            << str(o, "NP").toStdString() << " " << str(o, "ACCPL").toStdString();

    QSet<QString> inRequests, inDocuments, numbers, counted;
    std::map<QString, double> booked, paid;
    const auto collect = [&](const QList<QJsonObject>& list, QSet<QString>& states) {
        for (const QJsonObject& r : list) {
            states.insert(str(r, "KVIT"));
            // Orders made by hand (no request behind them) carry no request number and book nothing.
            if (str(r, "KVIT").isEmpty() || str(r, "Z").isEmpty())
                continue;
            EXPECT_FALSE(numbers.contains(str(r, "N"))) << str(r, "N").toStdString();
            numbers.insert(str(r, "N"));
            // A part of a payment ("-ч") carries the number of the request it was split from and books nothing;
            // a consolidated head books its own amount, each member its own.
            if (!str(r, "N").endsWith(QStringLiteral("-ч")))
                counted.insert(str(r, "N"));
            const bool part = str(r, "TPOPL") == u"Ч", head = str(r, "N").endsWith(QStringLiteral("-C"));
            booked[str(r, "NBAL")] += part ? 0 : r[QLatin1String(head ? "SUM0" : "SUMZ")].toDouble();
            if (str(r, "KVIT") == u"Z") // an executed offset is paid
                paid[str(r, "NBAL")] += r[QStringLiteral("SUM")].toDouble();
        }
    };
    // The quarter's archives, in roubles, where article and classification name a leaf: prepared by the acceptance
    // date, paid by the payment date (bill acts are not money).
    QSet<QString> leaves;
    for (const QJsonObject& row : demo.rows("b20263"))
        if (row[QStringLiteral("T")].toInt() == 0)
            leaves.insert(str(row, "TPB") + str(row, "ZFO") + str(row, "PROEKT") + str(row, "VIDDT"));
    const QDate quarter(2026, 7, 1);
    const auto roubles = [](const QJsonObject& r, const char* amount, const char* rate) {
        const double k = str(r, rate).isEmpty() ? 1 : text::parseNumber(str(r, rate)).value_or(1);
        return text::roundHalfAway(
            text::roundHalfAway(r[QLatin1String(amount)].toDouble(), 2) * text::roundHalfAway(k, 4), 2);
    };
    for (const char* archive : {"doc2607", "doc2608"})
        for (const QJsonObject& r : demo.rows(archive)) {
            if (r[QStringLiteral("TBUD")].toInt() != 1 ||
                !leaves.contains(str(r, "NBAL") + str(r, "ZFO") + str(r, "PROEKT") + str(r, "VIDDT")))
                continue;
            const auto inQuarter = [&](const char* f) {
                const QDate d = QDate::fromString(str(r, f), Qt::ISODate);
                return d >= quarter && d <= demo.today;
            };
            if (inQuarter("D5"))
                booked[str(r, "NBAL")] += std::max(0.0, roubles(r, str(r, "TPOPL") == u"Д" ? "SUM0" : "SUMZ", "KURSZ"));
            if (inQuarter("D3") && str(r, "KVIT") != u"V")
                paid[str(r, "NBAL")] += roubles(r, "SUM", "KURSO");
        }
    collect(demo.rows("docz"), inRequests);
    collect(demo.rows("doc"), inDocuments);
    EXPECT_EQ(inRequests, (QSet<QString>{QString(), QStringLiteral("А"), QStringLiteral("П")}));
    EXPECT_EQ(inDocuments, (QSet<QString>{QStringLiteral("O"), QStringLiteral("B"), QStringLiteral("S"),
                                          QStringLiteral("V"), QStringLiteral("X"), QStringLiteral("Z")}));
    EXPECT_EQ(demo.rows("data").value(0)[QStringLiteral("NUM")].toInt(), counted.size() + 1);

    // Every prepared request is booked into its article of the current quarter, and the plan covers it.
    const QList<QJsonObject> budget = demo.rows("b20263");
    ASSERT_FALSE(budget.isEmpty());
    for (const QJsonObject& row : budget) {
        if (row[QStringLiteral("T")].toInt() != 0)
            continue;
        const double prepared = row[QStringLiteral("S1T")].toDouble();
        EXPECT_NEAR(prepared, booked[str(row, "TPB")], 0.001) << str(row, "TPB").toStdString();
        EXPECT_NEAR(row[QStringLiteral("S2TR")].toDouble(), paid[str(row, "TPB")], 0.001)
            << str(row, "TPB").toStdString();
        const double plan = row[QStringLiteral("SM1T")].toDouble() + row[QStringLiteral("SM2T")].toDouble()
                            + row[QStringLiteral("SM3T")].toDouble();
        EXPECT_LE(prepared, plan * 1000) << str(row, "TPB").toStdString();
    }
    EXPECT_FALSE(demo.rows("bp20263").isEmpty());

    // Accepting a request looks for exactly four weeks of its month.
    int weeks = 0;
    for (const QJsonObject& p : demo.rows("gppn"))
        weeks += str(p, "PN").startsWith(QLatin1String("202608"));
    EXPECT_EQ(weeks, 4);

    const QMap<QString, QStringList> fields = testsupport::readBackFields(demo.db);
    EXPECT_EQ(fields.value(QStringLiteral("b20263")), testsupport::expectedFields(tables::budgetRow));
}

// Every receipt carries the quarter of its date, as the intake gives it, and the receipts budget's leaves hold what
// the quarter's classified receipts booked, each at its rate: "-" on a classified receipt in work finds its row and
// takes back what the row holds of it.
TEST(DemoFolder, ReceiptsCarryTheirQuarterAndStandInTheirRows)
{
    const DemoFolder demo;
    const auto key = [](const QJsonObject& r, const char* article) {
        return str(r, article) + u'|' + str(r, "ZFO") + u'|' + str(r, "PROEKT") + u'|' + str(r, "VIDDT");
    };
    std::map<QString, qint64> booked; // kopecks by leaf
    const QDate start(2026, 7, 1);
    for (const char* table : {"docp", "docp2607", "docp2608", "docp2606"})
        for (const QJsonObject& r : demo.rows(table)) {
            const QDate d1 = QDate::fromString(str(r, "D1"), Qt::ISODate);
            EXPECT_EQ(str(r, "KV"), QString::number((d1.month() - 1) / 3 + 1))
                << table << ' ' << str(r, "NP").toStdString();
            if (str(r, "NBAL").isEmpty() || d1 < start || d1 > demo.today)
                continue;
            const double rate = text::parseNumber(str(r, "KURS")).value_or(1);
            booked[key(r, "NBAL")] += text::kopecks(text::roundHalfAway(
                text::roundHalfAway(r[QStringLiteral("SUMZ")].toDouble(), 2) * text::roundHalfAway(rate, 4), 2));
        }
    QSet<QString> leaves;
    for (const QJsonObject& row : demo.rows("bp20263")) {
        if (row[QStringLiteral("T")].toInt() != 0)
            continue;
        leaves.insert(key(row, "TPB"));
        EXPECT_EQ(text::kopecks(row[QStringLiteral("S2TR")].toDouble()), booked[key(row, "TPB")])
            << str(row, "TPB").toStdString();
    }
    for (const QJsonObject& r : demo.rows("docp"))
        if (!str(r, "NBAL").isEmpty()) {
            EXPECT_TRUE(leaves.contains(key(r, "NBAL"))) << str(r, "NP").toStdString();
        }
}

TEST(DemoFolder, DemoAndAdministratorLogInWithTheDemoPassword)
{
    const DemoFolder demo;
    QSet<QString> logins;
    for (const QJsonObject& u : demo.rows("nms")) {
        logins.insert(str(u, "KOD"));
        EXPECT_TRUE(tables::verifyPassword(QString::fromLatin1(demoPassword), str(u, "P").toLatin1()));
    }
    // The demo's further users (a department's, one outside the central mode) share the same password.
    EXPECT_TRUE(logins.contains(QString::fromLatin1(adminLogin)));
    EXPECT_TRUE(logins.contains(QString::fromLatin1(demoLogin)));
}

TEST(DemoFolder, BillsInEveryStateWithTheirDeals)
{
    const DemoFolder demo;
    QSet<QString> states, conditions, issuers, dealCodes;
    for (const QJsonObject& b : demo.rows("vek_f")) {
        states.insert(str(b, "T"));
        conditions.insert(str(b, "UP"));
        issuers.insert(str(b, "EMIT").section(u' ', 0, 0));
        EXPECT_TRUE(innValid(str(b, "EMIT").section(u' ', 0, 0))) << str(b, "EMIT").toStdString();
    }
    EXPECT_EQ(states, (QSet<QString>{"0", "1", "2"}));
    EXPECT_EQ(conditions.size(), 6);   // the five conditions and the new bill's default
    QSet<QString> known;
    for (const QJsonObject& e : demo.rows("v_emit"))
        known.insert(str(e, "INN"));
    EXPECT_TRUE(issuers.size() == 3 && known == issuers);
    QSet<QString> kindsAndStages;
    for (const QJsonObject& deal : demo.rows("vek_s")) {
        dealCodes.insert(str(deal, "TP"));
        kindsAndStages.insert(str(deal, "TP").left(1) + str(deal, "T"));
        EXPECT_LE(str(deal, "ID").toInt(), demo.rows("data")[0]["NUMPP2"].toInt());   // new deals come after
    }
    EXPECT_TRUE(dealCodes.contains("- погашение") && dealCodes.contains(". залог"));
    EXPECT_EQ(kindsAndStages, (QSet<QString>{"+0", "+1", "+2", "-0", "-1", "-2", ".0", ".1", ".2"}));
    for (const QJsonObject& u : demo.rows("nms"))
        if (str(u, "KOD") == QLatin1String(demoLogin)) {
            EXPECT_EQ(str(u, "VKS"), QStringLiteral("4"));
        }
}

// A contract the clerk creates in the demo takes a code and a registration number no contract of its register has,
// current or archived.
TEST(DemoFolder, ContractCountersGoOnAfterEveryContract)
{
    const DemoFolder demo;
    const int nextCode = demo.rows("acnum")[0]["NUM"].toInt();
    const QList<QJsonObject> registers = demo.rows("acrst");
    ASSERT_GE(registers.size(), 2);
    for (int n = 0; n < registers.size(); ++n) {
        const int nextNumber = str(registers[n], "F1").trimmed().toInt();
        const QString heads = n == 0 ? QStringLiteral("dgvr") : QStringLiteral("dgvr%1").arg(n);
        for (const QString& table : {heads, heads + u'a'})
            for (const QJsonObject& head : demo.rows(table.toLatin1().constData())) {
                EXPECT_LT(head["RNUM"].toInt(), nextNumber) << table.toStdString();
                EXPECT_LT(head["COD"].toInt(), nextCode) << table.toStdString();
            }
    }
}

// The mail module stand-in answers as the transfer expects: an empty log when the file went, a reason when not.
TEST(DemoFolder, MailModuleAndPastMonths)
{
    DemoFolder demo;
    dbf::Table data = dbf::Table::open(demo.db, QStringLiteral("data"));
    const QString mail = data.field("SRN").asString();
    const QString sbx = data.field("SBX").asString();
    const QStringList waiting = QDir(sbx).entryList(QDir::Files);
    ASSERT_EQ(waiting.size(), 1);
    const struct {
        QString file;
        bool sent;
    } cases[] = {{sbx + u'/' + waiting[0], true}, {sbx + QStringLiteral("/нет такого.txt"), false}};
    for (const auto& c : cases) {
        QFile::remove(mail + QStringLiteral("rfs.log"));
        ASSERT_TRUE(files::run(mail + QStringLiteral("rfc.bat"), {c.file}, true, mail).succeeded());
        EXPECT_EQ(QFileInfo(mail + QStringLiteral("rfs.log")).size() > 1, !c.sent) << c.file.toStdString();
        EXPECT_EQ(QFile::exists(mail + QStringLiteral("sent/") + QFileInfo(c.file).fileName()), c.sent);
    }

    EXPECT_EQ(demo.rows("doc2606").size(), 6 + 2);   // and a dofinancing and a dollar payment
    EXPECT_EQ(demo.rows("docp2607").size(), 5 + 3);   // and the deposits' return, interest and return
    dbf::Table docz = dbf::Table::open(demo.db, QStringLiteral("docz"));
    EXPECT_EQ(docz.physicalCount() - docz.recordCount(), 3);   // deleted, waiting for a pack
}

TEST(DemoFolder, DepositDealsAtEveryStageWithOperationsToMatch)
{
    const DemoFolder demo;
    QSet<int> stages;
    for (const QJsonObject& deal : demo.rows("depo"))
        stages.insert(deal["S"].toInt());
    EXPECT_EQ(stages, (QSet<int>{0, 1, 2, 3}));
    QFile list(demo.db + QStringLiteral("/typebud.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList prefixes = QString::fromLatin1(list.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(prefixes.size(), 3);
    // No article of the budgets begins with a deposit prefix, so the operation search finds deposits only.
    for (const char* budget : {"b20263", "bp20263"})
        for (const QJsonObject& row : demo.rows(budget))
            for (const QString& prefix : prefixes)
                EXPECT_FALSE(str(row, "TPB").startsWith(prefix)) << str(row, "TPB").toStdString();
    // Deposit payments and receipts in this month's and last month's archives; ordinary ones are not taken.
    for (const QDate& month : {demo.today, demo.today.addMonths(-1)}) {
        int deposits = 0;
        for (const char* kind : {"doc", "docp"})
            for (const QJsonObject& row :
                 demo.rows(QByteArray(kind + month.toString(u"yyMM").toLatin1()).constData())) {
                const bool deposit = std::any_of(prefixes.begin(), prefixes.end(),
                                                 [&](const QString& p) { return str(row, "NBAL").startsWith(p); });
                deposits += deposit;
                if (deposit) {
                    EXPECT_TRUE(str(row, "NMPOL").contains(QStringLiteral("БАНК")) ||
                                str(row, "NMPL").contains(QStringLiteral("БАНК")))
                        << str(row, "NP").toStdString();
                }
            }
        EXPECT_GE(deposits, 2) << month.toString().toStdString();
    }
}

// Every account's history of statements chains its balances through its turnovers, written with the decimal
// comma, and ends where the account stands; the operations pool and the receipts name accounts of the book.
TEST(DemoFolder, AccountsHistoryChainsToTheirBalances)
{
    const DemoFolder demo;
    const QList<QJsonObject> history = demo.rows("arxkacc");
    QSet<QString> accounts;
    for (const QJsonObject& a : demo.rows("koracc")) {
        const QString acc = str(a, "ACC");
        accounts.insert(acc);
        QJsonObject last;
        double balance = 0;
        int rows = 0;
        for (const QJsonObject& h : history) {
            if (str(h, "ACC") != acc)
                continue;
            for (const char* f : {"SUM0", "SUM1", "OB0", "OB1"})
                EXPECT_TRUE(str(h, f).contains(u',') && !str(h, f).contains(u'.'))
                    << f << ' ' << str(h, f).toStdString();
            EXPECT_TRUE(QDate::fromString(QStringLiteral("20") + str(h, "DT"), QStringLiteral("yyyy-MM-dd")).isValid());
            const auto n = [&](const char* f) { return text::parseNumber(str(h, f)).value_or(-1); };
            if (rows++ > 0) {
                EXPECT_DOUBLE_EQ(n("SUM0"), balance) << acc.toStdString() << ' ' << str(h, "DT").toStdString();
            }
            EXPECT_NEAR(n("SUM0") + n("OB0") - n("OB1"), n("SUM1"), 0.001) << acc.toStdString();
            balance = n("SUM1");
            last = h;
        }
        ASSERT_GE(rows, 1) << acc.toStdString();
        for (const char* f : {"DT", "SUM0", "SUM1", "OB0", "OB1"})
            EXPECT_EQ(str(a, f), str(last, f)) << acc.toStdString() << ' ' << f;
        EXPECT_EQ(str(a, "SUM3"), str(last, "SUM1")) << acc.toStdString();
    }
    for (const QJsonObject& line : demo.rows("zelto005"))
        EXPECT_TRUE(accounts.contains(str(line, "ACCOR"))) << str(line, "NUM").toStdString();
    for (const QJsonObject& r : demo.rows("docp"))
        EXPECT_TRUE(accounts.contains(str(r, "ACCPOL"))) << str(r, "NP").toStdString();
}

// Each statement reader has its account, whose VIP or settings row names a file that is there; every archived
// identifier lies below the next one the settings record gives.
TEST(DemoFolder, StatementOfEveryFormatAndFreeIdentifiers)
{
    const DemoFolder demo;
    QMap<int, QString> settings;
    for (const QJsonObject& row : demo.rows("NVIP"))
        settings.insert(row["N"].toInt(), str(row, "PATH"));
    QList<int> codes;
    for (const QJsonObject& a : demo.rows("koracc")) {
        const int code = a["N"].toInt();
        const QString vip = str(a, "VIP");
        if (vip.isEmpty() && !settings.contains(code))
            continue; // entered by hand
        codes << code;
        const QString source =
            vip.isEmpty() ? QDir(demo.home.file(QStringLiteral("demo"))).filePath(settings[code]) : vip;
        EXPECT_TRUE(QFileInfo::exists(source)) << code << ' ' << source.toStdString();
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{15, 80, 81, 88, 90, 91, 92, 95, 98, 99}));

    qint64 last = 0;
    for (const QString& file : QDir(demo.db).entryList({QStringLiteral("doc*.dbf")}))
        if (file.size() == 11 || (file.startsWith(QLatin1String("docp")) && file.size() == 12))
            for (const QJsonObject& row : testsupport::readBackRecords(demo.db + u'/' + file))
                last = std::max(last, str(row, "ID").toLongLong());
    EXPECT_GE(last, 9000);
    EXPECT_EQ(str(demo.rows("data").value(0), "R2").toLongLong(), last);
}

// On any day of a quarter the demo's budgets hold together as the budget window reads them: the year's plan covers
// the quarter's, the quarter's plan (thousands) covers what its leaves prepared and paid (roubles), the receipts'
// plan what came in; the payment schedule and the spending limits agree with the budget.
TEST(DemoFolder, PlansCoverWhatIsPreparedAndPaidOnEveryDayOfAQuarter)
{
    const auto sum = [](const QJsonObject& row, const auto& columns) {
        double total = 0;
        for (const char* c : columns)
            total += row[QString::fromLatin1(c).toUpper()].toDouble();
        return total;
    };
    const char* const quarterPlan[] = {"SO", "SM1T", "SM2T", "SM3T"};
    // The first, middle and last days of a quarter's months, and a first quarter.
    for (const QDate day :
         {QDate(2026, 7, 1), QDate(2026, 8, 20), QDate(2026, 9, 30), QDate(2026, 12, 15), QDate(2027, 2, 27)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const DemoFolder demo(day);
        for (const bool receipts : {false, true}) {
            const QString table = receipts ? tables::receiptBudgetName(day) : tables::expenseBudgetName(day);
            int leaves = 0;
            for (const QJsonObject& row : demo.rows(table.toLatin1().constData())) {
                if (row[QStringLiteral("T")].toInt() != 0)
                    continue;
                ++leaves;
                const std::string leaf = (table + u' ' + str(row, "TPB") + u' ' + str(row, "ZFO")).toStdString();
                const double plan = sum(row, quarterPlan) * 1000, paid = row[QStringLiteral("S2TR")].toDouble();
                EXPECT_GE(sum(row, tables::yearPlanColumns) * 1000, plan) << leaf;
                if (receipts) {
                    EXPECT_LE(paid, plan) << leaf;
                    continue;
                }
                const double prepared = row[QStringLiteral("S1T")].toDouble();
                EXPECT_LE(prepared, plan) << leaf;
                EXPECT_LE(sum(row, tables::yearPreparedColumns), sum(row, tables::yearPlanColumns) * 1000) << leaf;
                EXPECT_LE(paid, plan) << leaf;
            }
            EXPECT_GT(leaves, 0) << table.toStdString();
        }
        // The payment schedule's weeks of a centre share the quarter plan of its leaves, and each week's plan covers
        // what was accepted in it (thousands).
        std::map<QString, double> centrePlans, scheduled;
        for (const QJsonObject& row : demo.rows(tables::expenseBudgetName(day).toLatin1().constData()))
            if (row[QStringLiteral("T")].toInt() == 0 && !str(row, "ZFO").isEmpty())
                centrePlans[str(row, "ZFO")] += sum(row, quarterPlan);
        const QDate start = quarterStart(day);
        for (const QJsonObject& week : demo.rows("gp")) {
            const QDate month =
                QDate::fromString(str(week, "PN").left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
            if (month < start || month > day || !centrePlans.contains(str(week, "KOD")))
                continue;
            EXPECT_LE(week[QStringLiteral("SPD")].toDouble(), week[QStringLiteral("SP")].toDouble())
                << str(week, "PN").toStdString() << ' ' << str(week, "KOD").toStdString();
            scheduled[str(week, "KOD")] += week[QStringLiteral("SP")].toDouble();
        }
        EXPECT_EQ(scheduled.size(), centrePlans.size());
        for (const auto& [centre, planned] : scheduled)
            EXPECT_LE(planned, centrePlans[centre]) << centre.toStdString();

        // A spending limit has been consumed by what the quarter's leaves under its masks prepared, and not beyond.
        const QList<QJsonObject> masks = demo.rows("limst");
        const QList<QJsonObject> limits = demo.rows("limit");
        EXPECT_FALSE(limits.isEmpty());
        for (const QJsonObject& limit : limits) {
            double consumed = 0;
            for (const QJsonObject& mask : masks) {
                if (mask[QStringLiteral("IDL")] != limit[QStringLiteral("IDL")] || str(mask, "DK") != u"-")
                    continue;
                for (const QJsonObject& row : demo.rows(tables::expenseBudgetName(day).toLatin1().constData()))
                    if (row[QStringLiteral("T")].toInt() == 0 && str(row, "TPB").startsWith(str(mask, "TPB")) &&
                        str(row, "ZFO").startsWith(str(mask, "ZFO")))
                        consumed += row[QStringLiteral("S1T")].toDouble();
            }
            const double start = limit[QStringLiteral("SST")].toDouble(),
                         left = limit[QStringLiteral("STEK")].toDouble();
            EXPECT_NEAR(start - left, consumed, 0.005) << str(limit, "NML").toStdString();
            EXPECT_GE(left, 0) << str(limit, "NML").toStdString();
        }
    }
}
