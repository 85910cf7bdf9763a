// What the demo's documents would have left behind them had they come the program's way: the current quarter's
// budgets booked with the documents of its archives and the classified receipts in work, counted as the
// calculation from the documents ("Бюджет" of the budget window) counts them, and the document identifier
// counter past every identifier given.
#include "demo.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <tuple>

namespace newdb {

namespace {

// Roubles of an amount at a rate as the posting counts them: the amount to kopecks, the rate to four places.
double roubles(double amount, const QString& rate)
{
    const double r = text::parseNumber(rate).value_or(1);
    return text::roundHalfAway(text::roundHalfAway(amount, 2) * text::roundHalfAway(r == 0 ? 1 : r, 4), 2);
}

// A leaf of a quarter table as the central mode's posting finds it: article and classification.
using LeafKey = std::tuple<QString, QString, QString, QString>;

struct Booked {
    double prepared = 0, paid = 0;
};

LeafKey keyOf(dbf::Table& t, const char* article)
{
    return {t.field(article).asString().trimmed(), t.field("ZFO").asString().trimmed(),
            t.field("PROEKT").asString().trimmed(), t.field("VIDDT").asString().trimmed()};
}

// Adds the sums to the leaves they name; a document whose article and classification name no leaf stays out of
// the budget, as the calculation from the archives leaves it out.
void book(const QString& db, const QString& table, const std::map<LeafKey, Booked>& sums)
{
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("t").asInt() != 0)
            continue;
        const auto it = sums.find(keyOf(t, "TPB"));
        if (it == sums.end())
            continue;
        t.edit();
        t.field("S1T").set(text::roundHalfAway(t.field("S1T").asDouble() + it->second.prepared, 2));
        t.field("S2TR").set(text::roundHalfAway(t.field("S2TR").asDouble() + it->second.paid, 2));
        t.post();
    }
}

// The classification of a receipt article's leaf, for receipts classified by their article alone.
struct Classification {
    QString zfo, proekt, viddt;
};

std::map<QString, Classification> receiptLeaves(const QString& db, const QString& table)
{
    std::map<QString, Classification> leaves;
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next())
        if (t.field("t").asInt() == 0)
            leaves[t.field("TPB").asString().trimmed()] = {t.field("ZFO").asString().trimmed(),
                                                           t.field("PROEKT").asString().trimmed(),
                                                           t.field("VIDDT").asString().trimmed()};
    return leaves;
}

void bookPayments(const QString& db, const QDate& start, const QDate& today)
{
    const auto inQuarter = [&](const QDate& d) { return d.isValid() && d >= start && d <= today; };
    std::map<LeafKey, Booked> sums;
    for (QDate month = start; month <= today; month = month.addMonths(1)) {
        const QString name = tables::paymentArchiveName(month);
        if (!dbf::Table::exists(db, name))
            continue;
        dbf::Table doc = dbf::Table::open(db, name);
        for (doc.first(); !doc.eof(); doc.next()) {
            if (doc.field("TBUD").asInt() != 1) // the current funds the central budget keeps
                continue;
            Booked& b = sums[keyOf(doc, "NBAL")];
            // A part's negative amount prepares nothing; a request paid in parts prepared its full amount.
            const bool inParts = doc.field("TPOPL").asString() == u"Д";
            const double requested = std::max(0.0, doc.field(inParts ? "SUM0" : "SUMZ").asDouble());
            if (inQuarter(doc.field("D5").asDate()))
                b.prepared += roubles(requested, doc.field("KURSZ").asString());
            if (inQuarter(doc.field("D3").asDate()) && doc.field("KVIT").asString() != u"V")
                b.paid += roubles(doc.field("SUM").asDouble(), doc.field("KURSO").asString());
        }
    }
    book(db, tables::expenseBudgetName(today), sums);
}

// Receipts classified by their article get their leaf's classification, as the article pick writes it.
void bookReceipts(const QString& db, const QDate& start, const QDate& today)
{
    const QString budget = tables::receiptBudgetName(today);
    const std::map<QString, Classification> leaves = receiptLeaves(db, budget);
    std::map<LeafKey, Booked> sums;
    const auto take = [&](const QString& table) {
        if (!dbf::Table::exists(db, table))
            return;
        dbf::Table docp = dbf::Table::open(db, table);
        for (docp.first(); !docp.eof(); docp.next()) {
            const QDate d = docp.field("D1").asDate();
            const auto leaf = leaves.find(docp.field("NBAL").asString().trimmed());
            if (!d.isValid() || d < start || d > today || leaf == leaves.end())
                continue;
            if (docp.field("ZFO").asString().trimmed().isEmpty()) {
                docp.edit();
                docp.field("ZFO").set(leaf->second.zfo);
                docp.field("PROEKT").set(leaf->second.proekt);
                docp.field("VIDDT").set(leaf->second.viddt);
                docp.post();
            }
            sums[keyOf(docp, "NBAL")].paid += roubles(docp.field("SUMZ").asDouble(), docp.field("KURS").asString());
        }
    };
    for (QDate month = start; month <= today; month = month.addMonths(1))
        take(tables::receiptArchiveName(month));
    take(QStringLiteral("docp"));
    book(db, budget, sums);
}

} // namespace

void bookDemoDocuments(const QString& db, const QDate& today)
{
    bookPayments(db, quarterStart(today), today);
    bookReceipts(db, quarterStart(today), today);
}

void moveIdentifierCounter(const QString& db)
{
    static const QRegularExpression archive(QStringLiteral("^docp?\\d{4}\\.dbf$"),
                                            QRegularExpression::CaseInsensitiveOption);
    qint64 last = 0;
    for (const QString& file : QDir(db).entryList({QStringLiteral("*.dbf")}, QDir::Files)) {
        if (!archive.match(file).hasMatch())
            continue;
        dbf::Table t = dbf::Table::open(db, file.chopped(4));
        for (t.first(); !t.eof(); t.next())
            if (const std::optional<double> id = text::parseNumber(t.field("ID").asString()))
                last = std::max(last, qint64(*id));
    }
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    data.field("R2").set(QString::number(last));
    data.post();
}

} // namespace newdb
