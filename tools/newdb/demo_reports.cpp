// What the requests window's reports need in the demo folder: the registers' signers, a currency account beside
// the rouble one, a month of archived payments (also in arxdoc) and of receipts on both accounts with their
// opening balances and the dollar's daily rates, and prepared salary and social-tax requests with their
// recipients and control sums.
#include "demo.h"
#include "demo_data.h"

#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "utf8.h"

#include <QSet>

namespace newdb {

namespace {

// Appends rows that agree with one another to the tables of a demo database folder. addDemoReports
// derives a 30-day window from today and runs the steps in order: signers, dollar rates, the
// dollar account, then payments and receipts, and finally the special requests. One rate function
// feeds both the rate table and the documents, so their rates match for a given day. The rouble
// account is read before the dollar one is appended, and the pair is passed on together. Nothing
// checks for rows of an earlier run, except in the rate table, so the steps suit a freshly built
// folder.
void addSigners(const QString& db)
{
    dbf::Table t = dbf::Table::open(db, QStringLiteral("fiorst"));
    appendRow(t, {{"N", 1}, {"FIO", s("Иванова Е.П.")}, {"DG", s("Директор по финансам")}});
    appendRow(t, {{"N", 2}, {"FIO", s("Соколов А.В.")}, {"DG", s("Главный бухгалтер # АО \"Северная сетевая компания\"")}});
    appendRow(t, {{"N", 3}, {"FIO", s("Орлова Т.Н.")}, {"DG", s("Начальник казначейства")}});
    appendRow(t, {{"N", 4}, {"FIO", s("Лебедев К.С.")}, {"DG", s("Руководитель проектов")}, {"R1", s("42")}});
}

// The dollar's rate of a day: 90 and a little more each day.
double dollarRate(const QDate& day)
{
    // The step follows the day of the year modulo 30, so the rate runs from 90 to 91.45 and then
    // drops back: day 59 gives 91.45, day 60 gives 90, day 61 gives 90.05. It depends on nothing
    // but the date, which lets documents recompute it without reading valdn.
    return 90 + (day.dayOfYear() % 30) * 0.05;
}

// Rates of the dollar for every day of the month before the five days the reference books already hold.
void addDollarRates(const QString& db, const QDate& today, const QDate& from)
{
    dbf::Table t = dbf::Table::open(db, QStringLiteral("valdn"));
    // The dates already present for code 840 are gathered before anything is appended, so the loop
    // below cannot add a second dollar rate for a day.
    QSet<QString> known;
    for (t.first(); !t.eof(); t.next())
        if (t.field("VAL").asString() == u"840")
            known.insert(t.field("DATA").asString());
    // Starting one day before the window and ending with today makes 31 candidate days, less the
    // known ones.
    for (QDate d = from.addDays(-1); d <= today; d = d.addDays(1)) {
        // The same text serves for the lookup and as the stored DATA value, so its pattern has to
        // match the way existing rows keep their dates.
        const QString key = text::formatDate(d, u"yy-mm-dd");
        if (!known.contains(key))
            appendRow(t, {{"DATA", key}, {"VAL", s("840")}, {"R3", text::formatNumber(dollarRate(d), u"0.0000")}});
    }
}

QString addCurrencyAccount(const QString& db)
{
    // The account shares this bank with the second entry of the accounts array in addDemoReports;
    // change both together.
    const demo::Bank& b = demo::banks[1];
    const QString acc = dollarAccount();
    dbf::Table t = dbf::Table::open(db, QStringLiteral("koracc"));
    appendRow(t, {{"TP", s("0")},
                  {"NAME", s(b.name) + s(" Г.") + s(b.place)},
                  {"ACC", acc},
                  {"VAL", s("USD")},
                  {"SUM3", s("20000,00")},
                  {"N", 3},
                  {"BIC", s(b.bic)},
                  {"KC", s(b.corrAccount)},
                  {"NMPL", s(demo::companyName)},
                  {"KPPP", s(demo::companyKpp)}});
    // The number goes back to the caller, so that documents carry exactly the account stored here.
    return acc;
}

// The currency flag decides the currency code, the rate and the size of the sums for a document on
// this account. Entries are filled by position, so the field order matters.
struct Account {
    QString acc, bank;
    bool currency;
};

// The parameter is a reference to an array of exactly two, so indexing with k % 2 stays in range
// and an array of another size does not compile.
void addPaymentsAndReceipts(const QString& db, const QDate& from, const QDate& today, const Account (&accounts)[2])
{
    dbf::Table arx = dbf::Table::open(db, QStringLiteral("arxdoc"));
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    // Indexes into the expense articles, taken in turn by k % 4. The list must keep four entries,
    // and the articles must reach index 7.
    const int leaves[] = {2, 3, 5, 7};
    int number = 700;
    // Steps of three days over the 30-day window give ten payments, on days 0, 3 and so on up to
    // 27, numbered 701 to 710.
    for (QDate d = from; d <= today; d = d.addDays(3)) {
        // The table name follows the payment's own date, so the window may spread over several
        // archives. A missing one is copied from the etdoc template before it is opened.
        const QString archive = tables::paymentArchiveName(d);
        if (!dbf::Table::exists(db, archive))
            dbf::Table::copyTemplate(db, QStringLiteral("etdoc"), archive);
        dbf::Table doc = dbf::Table::open(db, archive);
        // Taken before the number grows, so k runs from 0 to 9 and drives the choice of account,
        // article, counterparty and sum.
        const int k = number - 700;
        const Account& a = accounts[k % 2];
        const demo::Article& article = demo::expenseArticles[leaves[k % 4]];
        // Moves to one of records 1 to 4; the recipient fields below are read from that record, so
        // kl needs at least four rows by now.
        kl.go(k % 4 + 1);
        // Dollar sums cycle through three values and rouble sums through five: k = 1 gives 1750
        // dollars, k = 4 gives 85002 roubles.
        const double sum = a.currency ? 1500 + 250 * (k % 3) : 35000 + 12500.5 * (k % 5);
        const QString rate = text::formatNumber(a.currency ? dollarRate(d) : 1, u"0.0000");
        ++number;
        // The same row goes into the dated archive and into arxdoc, so both tell the same story
        // about a payment.
        for (dbf::Table* t : {&doc, &arx}) {
            // The dates run in order: D1 five days before the payment, D5 three days before, D3
            // and D4 on the day. Request and payment share currency, sum and rate. The quarter
            // comes from integer division, so May gives (5 - 1) / 3 + 1 = 2. Payment 702 alone
            // carries a remark in ZR2.
            appendRow(*t, {{"Z", s("1")},
                           {"KVIT", s("S")},
                           {"N", QStringLiteral("%1/%2").arg(number).arg(d.toString("yy"))},
                           {"NP", QString::number(number)},
                           {"NBAL", s(article.tpb)},
                           {"NMBAL", s(article.name)},
                           {"KV", (d.month() - 1) / 3 + 1},
                           {"FIOZ", s("Казначейство")},
                           {"VALZ", s(a.currency ? "USD" : "RUR")},
                           {"VAL", s(a.currency ? "USD" : "RUR")},
                           {"SUMZ", sum},
                           {"SUM", sum},
                           {"KURSZ", rate},
                           {"KURSO", rate},
                           {"TPOPL", s("П")},
                           {"ACCPL", a.acc},
                           {"BNKPL", a.bank},
                           {"NMPOL", kl.field("NMPOL").asString()},
                           {"INNPOL", kl.field("INNPOL").asString()},
                           {"ACCPOL", kl.field("ACCPOL").asString()},
                           {"BNKPOL", kl.field("BNKPOL").asString()},
                           {"OSN", s("Счет %1 от %2").arg(number).arg(text::formatDate(d.addDays(-7)))},
                           {"GROUND", s("Оплата по счету %1").arg(number)},
                           {"D1", d.addDays(-5)},
                           {"D5", d.addDays(-3)},
                           {"D4", d},
                           {"D3", d},
                           {"R1", s("Петрова")},
                           {"TBUD", 1},
                           {"VAYN", s(article.unit)},
                           {"DEP", s(article.department)},
                           {"ZFO", s(article.centre)},
                           {"PROEKT", s(article.project)},
                           {"VIDDT", s(article.activity)},
                           {"ZR2", k == 1 ? s("нет акта выполненных работ") : QString()}});
        }
    }
    dbf::Table docp = dbf::Table::open(db, QStringLiteral("docp"));
    int np = 300;
    // Receipts start on the window's second day and come every five days: six of them, numbered
    // 301 to 306.
    for (QDate d = from.addDays(1); d <= today; d = d.addDays(5)) {
        const int k = np - 300;
        const Account& a = accounts[k % 2];
        // The article follows the same parity as the account, so rouble receipts fall on index 1
        // and dollar receipts on index 2.
        const demo::Article& article = demo::receiptArticles[1 + k % 2];
        kl.go(k % 4 + 1);
        // The counterparty's recipient fields are written as the payer here, and the own account
        // becomes the recipient. Since k was fixed before np is raised, the first rouble receipt
        // is 480000 and the next rouble one, with k = 2, is 482000.
        appendRow(docp, {{"D1", d},
                         {"D2", d.addDays(-1)},
                         {"KV", QString::number(tables::quarterOfMonth(d.month()))},
                         {"NP", QString::number(++np)},
                         {"SUMZ", a.currency ? 2000.0 : 480000.0 + 1000 * k},
                         {"VALZ", s(a.currency ? "USD" : "RUR")},
                         {"KURS", text::formatNumber(a.currency ? dollarRate(d) : 1, u"0.0000")},
                         {"GROUND", s("Оплата за услуги по передаче электроэнергии")},
                         {"NMPL", kl.field("NMPOL").asString()},
                         {"INNPL", kl.field("INNPOL").asString()},
                         {"ACCPL", kl.field("ACCPOL").asString()},
                         {"BNKPOL", a.bank},
                         {"ACCPOL", a.acc},
                         {"NBAL", s(article.tpb)},
                         {"NMBAL", s(article.name)},
                         {"TO", 0},
                         {"FIOZ", s("Казначейство")},
                         {"VAYN", s(article.unit)},
                         {"DEP", s(article.department)}});
    }
}

// Prepared salary and social-tax requests with their recipients (counterparties marked "1") and control sums.
void addSpecialRequests(const QString& db, const QDate& today)
{
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    // The last column is the control sum, kept as text. The first recipient's 370000 equals its
    // two requests, 260000 + 110000; the second has 200000 against a request of 180000; the third
    // has 0 and no request.
    const struct { const char* comment; const char* innBase; const char* name; const char* account; const char* control; } people[] = {
        {"Зарплата Северная", "770100123", "Зарплатный проект АО \"Северная сетевая компания\"", "40817810000000000011", "370000.00"},
        {"Зарплата Южная", "616300567", "Зарплатный проект филиала \"Южные электросети\"", "40817810000000000022", "200000.00"},
        {"Зарплата Восточная", "246500901", "Зарплатный проект филиала \"Восточные электросети\"", "40817810000000000033", "0"},
    };
    const demo::Bank& bank = demo::banks[0];
    // Both lambdas serve the counterparty rows and the requests, so a recipient's INN and account
    // come out identical in the two tables. They are generic because the struct of people has no
    // name.
    const auto inn = [](const auto& p) { return withInnCheckDigit(s(p.innBase)); };
    const auto account = [&bank](const auto& p) { return withAccountKey(s(bank.bic), s(p.account)); };
    for (const auto& p : people)
        appendRow(kl, {{"COMMENT", s(p.comment)}, {"INNPOL", inn(p)}, {"NMPOL", s(p.name)}, {"ACCPOL", account(p)},
                       {"BNKPOL", s(bank.name)}, {"BICBPOL", s(bank.bic)}, {"N", s("1")}, {"R3", s(p.control)}});
    // The code's R1 sum can be set against the request whose OSN names the same code: 70000
    // against 70000 here, 9500 against 9000 for the next row.
    dbf::Table kbk = dbf::Table::open(db, QStringLiteral("kbkf"));
    appendRow(kbk, {{"KBK", s("18210202010061000160")}, {"KOMMENT", s("ЕСН в федеральный бюджет")}, {"T1", s("ЕСН")},
                    {"R1", s("70000.00")}});
    appendRow(kbk, {{"KBK", s("39310202050071000160")}, {"KOMMENT", s("ЕСН в фонд страхования")}, {"T1", s("ЕСН")},
                    {"R1", s("9500.00")}});

    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    const demo::Article& article = demo::expenseArticles[2];
    // The person field is an index into people; -1 means a tax request with no such recipient.
    const struct { const char* kprog; int person; const char* osn; const char* note; int tbud; double sum; } requests[] = {
        {"зарплата", 0, "Зарплата за месяц", "1 / 0 # Казначейство", 1, 260000},
        {"зарплата", 0, "Аванс", "1 / 0 # Казначейство", 2, 110000},
        {"зарплата", 1, "Зарплата за месяц", "1 / 2 # Эксплуатация сетей", 1, 180000},
        {"ЕСН", -1, "КБК 18210202010061000160", "1 / 0 # Казначейство", 1, 70000},
        {"ЕСН", -1, "КБК 39310202050071000160", "1 / 2 # Эксплуатация сетей", 1, 9000},
    };
    // Prepared requests take the next numbers of the settings counter and are booked into their article.
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    int number = data.field("NUM").asInt();
    double booked = 0;
    for (const auto& r : requests) {
        // Guards the lookups below: a conditional evaluates only the chosen branch, so -1 is not
        // used as an index.
        const bool salary = r.person >= 0;
        booked += r.sum;
        // The counter's value is used first and raised afterwards, so five requests starting at 12
        // take 12 to 16 and leave 17 as the next free number.
        appendRow(docz, {{"Z", s("1")}, {"KVIT", s("А")}, {"N", QStringLiteral("%1/%2").arg(number++).arg(today.toString("yy"))},
                         {"KPROG", s(r.kprog)}, {"OSN", s(r.osn)}, {"R3", s(r.note)}, {"TBUD", r.tbud},
                         {"KV", tables::quarterOfMonth(today.month())}, {"D5", today},
                         {"NBAL", s(article.tpb)}, {"NMBAL", s(article.name)}, {"SUMZ", r.sum}, {"VALZ", s("RUR")},
                         {"KURSZ", s("1")}, {"VAL", s("RUR")}, {"ZFO", s(article.centre)},
                         {"D1", today}, {"FIOZ", s("Казначейство")},
                         {"NMPOL", salary ? s(people[r.person].name) : s("УФК по г. Москве (ИФНС)")},
                         {"INNPOL", salary ? inn(people[r.person]) : withInnCheckDigit(s("770100000"))},
                         {"ACCPOL", salary ? account(people[r.person]) : withAccountKey(s(bank.bic), s("40101810000000010041"))},
                         {"BNKPOL", s(bank.name)}, {"BICBPOL", s(bank.bic)}});
    }
    // The table still stands on the record read above. Storing the raised counter keeps later
    // requests from reusing these numbers.
    data.edit();
    data.field("NUM").set(number);
    data.post();
    dbf::Table budget = dbf::Table::open(db, tables::expenseBudgetName(today));
    // There is no early exit, so each row with the article's code gets the whole total, 629000, on
    // top of what S1T held. With no such row nothing is booked.
    for (budget.first(); !budget.eof(); budget.next()) {
        if (budget.field("TPB").asString() == QLatin1String(article.tpb)) {
            budget.edit();
            budget.field("S1T").set(budget.field("S1T").asDouble() + booked);
            budget.post();
        }
    }
}

} // namespace

void addDemoReports(const QString& db, const QDate& today)
{
    addSigners(db);
    // Both ends count, so going back 29 days gives a window of 30.
    const QDate from = today.addDays(-29);
    addDollarRates(db, today, from);
    dbf::Table koracc = dbf::Table::open(db, QStringLiteral("koracc"));
    // The first record is taken as the rouble account, so the table must already hold it.
    koracc.first();
    const Account rouble{koracc.field("ACC").asString(), koracc.field("NAME").asString(), false};
    const QString usd = addCurrencyAccount(db);
    // The order matters: even documents take the rouble entry and odd ones the dollar entry.
    const Account accounts[2] = {rouble, {usd, s(demo::banks[1].name), true}};
    addPaymentsAndReceipts(db, from, today, accounts);
    addSpecialRequests(db, today);
}

} // namespace newdb
