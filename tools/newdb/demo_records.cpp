// The current quarter's budgets and the payment requests of the demo folder, booked into the budget as the
// preparation books them, with the settings counters moved past the numbers used.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <cmath>
#include <map>

namespace newdb::demo {

namespace {

// The receipt article (index in receiptArticles) the demo offsets are picked to.
constexpr int offsetReceiptArticle = 2;

// Articles a total adds up: the leaves whose code starts with the total's used pairs.
bool isUnder(const Article& leaf, const Article& total)
{
    const int prefix = 1 + 2 * (8 - total.type);
    return leaf.type == 0 && QByteArray(leaf.tpb).startsWith(QByteArray(total.tpb, prefix));
}

// What the requests booked into one article: prepared, and paid (the central mode books both kinds of money and
// offsets into S2TR). Orders sent and bill acts issued are paid only once reconciliation matches them with the
// bank statement, which books them then; executed offsets are paid.
struct Booked {
    double prepared = 0;
    double paid = 0;
};

template <size_t N>
void writeBudget(const QString& db, const QString& name, int quarter, const Article (&articles)[N],
                 const std::map<int, Booked>& booked)
{
    dbf::Table::copyTemplate(db, QStringLiteral("etbud"), name);
    dbf::Table t = dbf::Table::open(db, name);
    for (size_t i = 0; i < N; ++i) {
        const Article& a = articles[i];
        double plan[3] = {};
        for (size_t j = 0; j < N; ++j) {
            if (j == i || (a.type != 0 && isUnder(articles[j], a))) {
                for (int m = 0; m < 3; ++m)
                    plan[m] += articles[j].plan[m];
            }
        }
        const auto it = booked.find(int(i));
        const Booked mine = it == booked.end() ? Booked{} : it->second;
        t.append();
        t.field("t").set(a.type);
        t.field("KV").set(QString::number(quarter));
        t.field("TPB").set(s(a.tpb));
        t.field("NMB").set(s(a.name));
        t.field("SM1T").set(plan[0]);
        t.field("SM2T").set(plan[1]);
        t.field("SM3T").set(plan[2]);
        t.field("S1T").set(mine.prepared);
        t.field("S2TR").set(mine.paid);
        t.field("DEP").set(s(a.unit));
        t.field("VAYN").set(s(a.department));
        t.field("ZFO").set(s(a.centre));
        t.field("PROEKT").set(s(a.project));
        t.field("VIDDT").set(s(a.activity));
        t.field("TIPP").set(0);
        t.post();
    }
}

QString centreName(const char* code)
{
    for (const Code& c : centres)
        if (QByteArray(c.code) == code)
            return s(c.code) + QLatin1Char(' ') + s(c.name);
    return {};
}

void setPayee(dbf::Table& t, dbf::Table& kl, int payee)
{
    kl.go(payee + 1);
    for (const char* f : {"NMPOL", "INNPOL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP"})
        t.field(f).set(kl.field(f).asString());
    t.field("KPPL").set(kl.field("R2").asString());
}

// Payer details of an order come from the own account, as the accounts window's pick writes them.
void setPayer(dbf::Table& t, dbf::Table& acc)
{
    acc.first();
    t.field("BNKPL").set(acc.field("NAME").asString());
    t.field("ACCPL").set(acc.field("ACC").asString());
    t.field("BICBPL").set(acc.field("BIC").asString());
    t.field("KABPL").set(acc.field("KC").asString());
    t.field("INNPL").set(acc.field("INN").asString());
    t.field("NMPL").set(acc.field("NMPL").asString());
    t.field("KPPP").set(acc.field("KPPP").asString());
    t.field("R2").set(acc.field("TP").asString() + QString::number(acc.field("N").asInt()));
}

struct Dates { QDate entered, prepared, accepted, handed; };

// The reference tables a request copies its payee and payer from, opened once for every request.
struct Sources {
    dbf::Table kl;
    dbf::Table koracc;
};

void writeRequest(dbf::Table& t, Sources& from, const Request& r, const QString& number, int quarter,
                  const Dates& d)
{
    const Article& a = expenseArticles[r.article];
    const QString state = s(r.state);
    const bool inPayment = !state.isEmpty() && state != s("А") && state != s("П");
    t.append();
    t.field("Z").set(s("1"));
    t.field("N").set(number);
    t.field("KV").set(quarter);
    t.field("NBAL").set(s(a.tpb));
    t.field("NMBAL").set(s(a.name));
    t.field("FIOZ").set(centreName(a.centre));
    t.field("VALZ").set(s("RUR"));
    t.field("SUMZ").set(r.amount);
    t.field("VAL").set(s("RUR"));
    t.field("OSN").set(s(r.basis));
    t.field("VPL").set(s("ЭЛЕКТРОННО"));
    t.field("OPL").set(s("5"));
    setPayee(t, from.kl, r.payee);
    t.field("KVIT").set(state);
    t.field("FIOKV").set(s("Иванова А.П."));
    t.field("D1").set(d.entered);
    t.field("NDS").set(0);
    t.field("TBUD").set(1);
    t.field("ZZ").set(r.offset ? 1 : 0);
    t.field("KURSZ").set(s("1"));
    t.field("VAYN").set(s(a.unit));        // the article's business unit and department, crosswise
    t.field("DEP").set(s(a.department));
    t.field("ZFO").set(s(a.centre));
    t.field("PROEKT").set(s(a.project));
    t.field("VIDDT").set(s(a.activity));
    t.field("TIPP").set(0);
    t.field("NOMDOC").set(s(r.org));
    t.field("EDG").set(-1);
    if (!state.isEmpty()) {
        t.field("BUD").set(s("Перерасхода нет "));
        t.field("D5").set(state == s("А") ? d.prepared : d.accepted);
    }
    if (state == s("П") || inPayment) {
        t.field("GROUND").set(s(r.basis));
        t.field("D4").set(d.accepted);
    }
    if (inPayment) {
        t.field("TPOPL").set(s("П"));
        t.field("SUM").set(r.amount);
        t.field("KURSO").set(s("1"));
        t.field("D2").set(d.handed);
        setPayer(t, from.koracc);
    }
    if (state == u"X") {
        // The offset's act number and its receipt article, picked as the offsets window picks it.
        const Article& receipt = receiptArticles[offsetReceiptArticle];
        t.field("NP").set(s("15"));
        t.field("BICBPOL").set(QString::number(quarter));
        t.field("KABP").set(s(receipt.tpb));
        t.field("BNKPOL").set(s(receipt.name));
        t.field("OSN").set(s("Зачет встречных требований по договору № 15"));
    }
    if (state == u"Z")
        t.field("D3").set(d.accepted); // an executed offset is paid on its offset date D4
    if (state == s("S")) {
        t.field("NP").set(s(sentOrderNumber));
        t.field("SUMPR").set(s(sentOrderWords));
        t.field("D4").set(d.handed);
    }
    t.post();
}

// The offsets' amounts in the offsets column of their receipt article, as the article pick adds them.
void addOffsetsToReceipts(const QString& db, const QString& table)
{
    double offsets = 0;
    for (const Request& r : requests)
        if (QString::fromUtf8(r.state) == u"X")
            offsets += r.amount;
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next())
        if (t.field("TPB").asString().trimmed() == QString::fromUtf8(receiptArticles[offsetReceiptArticle].tpb)) {
            t.edit();
            t.field("S2ZV").set(t.field("S2ZV").asDouble() + offsets);
            t.post();
        }
}

// Week code "yyyymmw" of a date: week 1 is days 1 to 7, 2 is 8 to 14, 3 is 15 to 21, 4 the rest of the month.
QString weekCode(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMM")) + QString::number(std::min((d.day() - 1) / 7 + 1, 4));
}

// Thousands the quarter's budget plans for a centre's leaves.
double quarterPlan(const Code& centre)
{
    double plan = 0;
    for (const Article& a : expenseArticles)
        if (a.type == 0 && QByteArray(a.centre) == centre.code)
            plan += a.plan[0] + a.plan[1] + a.plan[2];
    return plan;
}

// The weeks of the quarter's months and, for every centre and week, a plan and the requests accepted in it. A
// centre's weeks share its quarter's budget plan: each week what was accepted in it, rounded up to hundreds of
// thousands, and an even part of the rest.
void writeSchedule(const QString& db, const QDate& quarterStart, const std::map<std::pair<QString, QString>, double>& booked)
{
    constexpr int weeks = 12;
    const auto covered = [](double accepted) { return std::ceil(accepted / 100) * 100; };
    std::map<QString, double> even;
    for (const Code& c : centres) {
        double accepted = 0;
        for (const auto& [key, sum] : booked)
            if (key.second == s(c.code))
                accepted += covered(sum);
        even[s(c.code)] = std::floor((quarterPlan(c) - accepted) / weeks);
    }
    dbf::Table periods = dbf::Table::open(db, QStringLiteral("gppn"));
    dbf::Table schedule = dbf::Table::open(db, QStringLiteral("gp"));
    for (int m = 0; m < 3; ++m) {
        const QDate month = quarterStart.addMonths(m);
        for (int week = 1; week <= 4; ++week) {
            const QDate first = month.addDays(7 * (week - 1));
            const QDate last = week < 4 ? first.addDays(6) : month.addDays(month.daysInMonth() - 1);
            const QString code = weekCode(first);
            periods.append();
            periods.field("PN").set(code);
            periods.field("D1").set(text::formatDate(first));
            periods.field("D2").set(text::formatDate(last));
            periods.post();
            for (const Code& c : centres) {
                const auto it = booked.find({code, s(c.code)});
                schedule.append();
                schedule.field("PN").set(code);
                schedule.field("KOD").set(s(c.code));
                schedule.field("ZFO").set(s(c.code) + QLatin1Char(' ') + s(c.name));
                const double accepted = it == booked.end() ? 0.0 : it->second;
                schedule.field("SP").set(even[s(c.code)] + covered(accepted));
                schedule.field("SPD").set(accepted);
                schedule.post();
            }
        }
    }
}

} // namespace

void addBudgetsAndRequests(const QString& db, const QDate& today)
{
    const int quarter = tables::quarterOfMonth(today.month());
    const auto daysAgo = [&](int n) { return daysBackInQuarter(today, n); };
    const Dates dates{daysAgo(6), daysAgo(4), daysAgo(2), daysAgo(1)};
    const QString yy = today.toString(QStringLiteral("yy"));

    std::map<int, Booked> booked;
    std::map<std::pair<QString, QString>, double> acceptedByWeek;   // (week, centre) -> thousands
    int counter = 1;
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    Sources sources{dbf::Table::open(db, QStringLiteral("kl")), dbf::Table::open(db, QStringLiteral("koracc"))};
    for (const Request& r : requests) {
        const QString state = s(r.state);
        QString number;
        if (!state.isEmpty()) {
            number = QStringLiteral("%1/%2").arg(counter++).arg(yy);
            booked[r.article].prepared += r.amount;
        }
        if (state == u"Z")
            booked[r.article].paid += r.amount;
        const bool inRequests = state.isEmpty() || state == s("А") || state == s("П");
        if (!state.isEmpty() && state != s("А"))
            acceptedByWeek[{weekCode(dates.accepted), s(expenseArticles[r.article].centre)}] += r.amount / 1000;
        writeRequest(inRequests ? docz : doc, sources, r, number, quarter, dates);
    }
    writeBudget(db, tables::expenseBudgetName(today), quarter, expenseArticles, booked);
    writeBudget(db, tables::receiptBudgetName(today), quarter, receiptArticles, {});
    addOffsetsToReceipts(db, tables::receiptBudgetName(today));
    writeSchedule(db, newdb::quarterStart(today), acceptedByWeek);

    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    data.field("NUM").set(counter);
    data.field("NUMPP2").set(QString::fromLatin1(sentOrderNumber).toInt() + 1);
    data.post();
}

} // namespace newdb::demo
