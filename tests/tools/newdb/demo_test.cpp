// The demo folder: valid bank details, requests in every state, a budget that agrees with its requests.
#include "dbf_read.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "platform/files/programs.h"
#include "support/temp_home.h"
#include "tables/layouts.h"
#include "tables/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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
    QDate today{2026, 8, 20};

    DemoFolder()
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
    for (const QJsonObject& a : demo.rows("koracc"))
        EXPECT_TRUE(accountKeyValid(str(a, "BIC"), str(a, "ACC"))) << str(a, "ACC").toStdString();

    QSet<QString> inRequests, inDocuments, numbers, counted;
    std::map<QString, double> booked;
    const auto collect = [&](const QList<QJsonObject>& list, QSet<QString>& states) {
        for (const QJsonObject& r : list) {
            states.insert(str(r, "KVIT"));
            // Orders made by hand (no request behind them) carry no request number and book nothing.
            if (str(r, "KVIT").isEmpty() || str(r, "Z").isEmpty())
                continue;
            EXPECT_FALSE(numbers.contains(str(r, "N"))) << str(r, "N").toStdString();
            numbers.insert(str(r, "N"));
            // A part of a payment ("-ч") carries the number of the request it was split from.
            if (!str(r, "N").endsWith(QStringLiteral("-ч")))
                counted.insert(str(r, "N"));
            booked[str(r, "NBAL")] += r[QStringLiteral("SUMZ")].toDouble();
        }
    };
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
        EXPECT_DOUBLE_EQ(prepared, booked[str(row, "TPB")]) << str(row, "TPB").toStdString();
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
        if (str(u, "KOD") == QLatin1String(demoLogin))
            EXPECT_EQ(str(u, "VKS"), QStringLiteral("4"));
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
    QFile prefixes(demo.db + QStringLiteral("/typebud.txt"));
    ASSERT_TRUE(prefixes.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefixes.readAll(), QByteArray("10401\r\n20201\r\n20202\r\n"));
    // Deposit payments and receipts in this month's and last month's archives.
    for (const QDate& month : {demo.today, demo.today.addMonths(-1)}) {
        int deposits = 0;
        for (const char* kind : {"doc", "docp"})
            for (const QJsonObject& row : demo.rows(QByteArray(kind + month.toString(u"yyMM").toLatin1()).constData()))
                deposits += str(row, "NBAL").startsWith("10401") || str(row, "NBAL").startsWith("202");
        EXPECT_GE(deposits, 2) << month.toString().toStdString();
    }
}
