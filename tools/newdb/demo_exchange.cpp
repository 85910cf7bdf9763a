// The demo folder's past months and its exchange with the accounting system: payment and receipt archives of
// the two months before this one (for period reports), requests that became payments and left deleted records
// behind (for packing), the mail module's folder with a stand-in script, and a file waiting in the accounting
// folder to be sent.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <QFile>

namespace newdb {

namespace {

void writeExchangeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw dbf::Error(QStringLiteral("не удалось записать файл"), path);
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// A paid document of a past month: state, leaf article, payee, amount, day of the month, bank of the payer, budget
// kind (0 dofinancing, 1 current, 2 debts), and for a currency document its currency and rate.
struct Paid {
    const char* state; int article; int payee; double amount; int day; const char* bank;
    int kind = 1; const char* currency = "RUR"; const char* rate = "1";
};
constexpr Paid paidDocuments[] = {
    {"S", 2, 0, 180000.00, 3, "ПАО СБЕРБАНК"},       {"S", 3, 3, 96500.40, 8, "АО \"БАНК СЕВЕРНЫЙ\""},
    {"V", 3, 3, 250000.00, 12, "АО \"БАНК СЕВЕРНЫЙ\""}, {"S", 5, 2, 42000.00, 15, "АО \"АЛЬФА-БАНК\""},
    {"Z", 2, 0, 30000.00, 21, "АО \"БАНК СЕВЕРНЫЙ\""},  {"S", 7, 1, 610000.00, 26, "ПАО СБЕРБАНК"},
    {"S", 5, 2, 12500.00, 6, "ПАО СБЕРБАНК", 0},
    {"S", 3, 1, 1840.55, 17, "АО \"АЛЬФА-БАНК\"", 2, "USD", "91.23456"},
};

// A receipt of a past month: kind (0 money, 1 bill, 2 offset), article, amount, day, sender.
struct Receipt { int kind; int article; double amount; int day; int payer; };
constexpr Receipt receipts[] = {
    {0, 1, 1250000.00, 5, 3}, {0, 1, 980000.00, 18, 1}, {2, 2, 30000.00, 21, 0}, {0, 2, 15400.00, 27, 2},
    {1, 1, 300000.00, 24, 1},
};

void writeArchives(const QString& db, const QDate& month, int monthsBack)
{
    const QString payments = tables::paymentArchiveName(month);
    dbf::Table::copyTemplate(db, QStringLiteral("etdoc"), payments);
    dbf::Table doc = dbf::Table::open(db, payments);
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    int number = 100 * monthsBack;
    for (const Paid& p : paidDocuments) {
        const demo::Article& a = demo::expenseArticles[p.article];
        const QDate paid = month.addDays(p.day - 1);
        kl.go(p.payee + 1);
        doc.append();
        doc.field("Z").set(s("1"));
        doc.field("N").set(QStringLiteral("%1/%2").arg(++number).arg(month.toString(QStringLiteral("yy"))));
        doc.field("NP").set(QString::number(number));
        doc.field("NBAL").set(s(a.tpb));
        doc.field("NMBAL").set(s(a.name));
        doc.field("FIOZ").set(s("Казначейство"));
        doc.field("VALZ").set(s(p.currency));
        doc.field("VAL").set(s(p.currency));
        doc.field("SUMZ").set(p.amount);
        doc.field("SUM").set(p.amount);
        doc.field("TPOPL").set(s("П"));
        doc.field("KURSZ").set(s(p.rate));
        doc.field("KURSO").set(s(p.rate));
        doc.field("KVIT").set(s(p.state));
        doc.field("BNKPL").set(s(p.bank));
        doc.field("NMPOL").set(kl.field("NMPOL").asString());
        doc.field("OSN").set(s("Оплата по договору за прошлый месяц"));
        doc.field("D1").set(paid.addDays(-5));
        doc.field("D5").set(paid.addDays(-2));
        doc.field("D3").set(paid);
        doc.field("TBUD").set(p.kind);
        doc.field("ZZ").set(s(p.state) == s("Z") ? 1 : 0);
        doc.field("VAYN").set(s(a.unit));
        doc.field("DEP").set(s(a.department));
        doc.field("ZFO").set(s(a.centre));
        doc.field("PROEKT").set(s(a.project));
        doc.field("VIDDT").set(s(a.activity));
        doc.field("EDG").set(-1);
        doc.post();
    }

    const QString received = tables::receiptArchiveName(month);
    dbf::Table::copyTemplate(db, QStringLiteral("etdocp"), received);
    dbf::Table docp = dbf::Table::open(db, received);
    for (const Receipt& r : receipts) {
        const demo::Article& a = demo::receiptArticles[r.article];
        kl.go(r.payer + 1);
        docp.append();
        docp.field("D1").set(month.addDays(r.day - 1));
        docp.field("KV").set(QString::number(tables::quarterOfMonth(month.month())));
        docp.field("NP").set(QString::number(++number));
        docp.field("SUMZ").set(r.amount);
        docp.field("VALZ").set(s("RUR"));
        docp.field("KURS").set(s("1"));
        docp.field("GROUND").set(s("Оплата за услуги по передаче электроэнергии"));
        docp.field("NMPL").set(kl.field("NMPOL").asString());
        docp.field("INNPL").set(kl.field("INNPOL").asString());
        docp.field("ACCPL").set(kl.field("ACCPOL").asString());
        docp.field("NBAL").set(s(a.tpb));
        docp.field("NMBAL").set(s(a.name));
        docp.field("TO").set(r.kind);
        docp.field("TB").set(1);
        docp.field("FIOZ").set(s("Казначейство"));
        docp.field("VAYN").set(s(a.unit));
        docp.field("DEP").set(s(a.department));
        docp.field("ZFO").set(s(a.centre));
        docp.field("PROEKT").set(s(a.project));
        docp.field("VIDDT").set(s(a.activity));
        docp.post();
    }
}

// Requests paid since they were entered: their records stay in docz, marked deleted, until docz is packed.
void leaveDeletedRequests(const QString& db)
{
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    for (int i = 0; i < 3; ++i) {
        docz.append();
        docz.field("N").set(QStringLiteral("%1/00").arg(900 + i));
        docz.field("OSN").set(s("Заявка, перенесенная в оплаченные"));
        docz.post();
        docz.remove();
    }
}

} // namespace

void addDemoExchange(const QString& folder, const QDate& today)
{
    const QDir work(folder);
    const QString db = work.filePath(QStringLiteral("db"));
    for (int back = 1; back <= 2; ++back) {
        const QDate month = QDate(today.year(), today.month(), 1).addMonths(-back);
        writeArchives(db, month, back);
    }
    leaveDeletedRequests(db);

    const QString mail = work.absoluteFilePath(QStringLiteral("mail"));
    const QString sbx = work.absoluteFilePath(QStringLiteral("sbx"));
    QDir().mkpath(mail);
    QDir().mkpath(sbx);
    // The mail module of a real installation sends the file to the accounting system; this one files it in
    // sent/ and leaves an empty log, which the program reads as sent.
    writeExchangeFile(mail + QStringLiteral("/rfc.sh"),
              "#!/bin/sh\n"
              "# Stand-in for the mail module: \"sends\" the file given by copying it into sent/ and leaves\n"
              "# rfs.log empty when it went, or with the reason when it did not.\n"
              "mkdir -p sent\n"
              "if cp -- \"$1\" sent/ 2> rfs.tmp; then : > rfs.log; rm -f rfs.tmp; else mv rfs.tmp rfs.log; fi\n",
              true);
    const QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
    writeExchangeFile(sbx + QStringLiteral("/zay") + last.toString(QStringLiteral("yyMM")) + QStringLiteral(".txt"),
              text::encode(s("101/%1\t%2\t180000.00\tПАО СБЕРБАНК\r\n")
                               .arg(last.toString(QStringLiteral("yy")), text::formatDate(last))));

    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    data.field("SRN").set(mail + u'/');
    data.field("SBX").set(sbx);
    data.post();
}

} // namespace newdb
