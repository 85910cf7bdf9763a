// The fact check computed in memory over docot read once: every measure of a file row sums the documents under
// the row's article prefix, unit and sign, and lists the documents near a surplus.
#include "budget_reports/fact_check.h"

#include "platform/dbf/scan.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace budget_reports {

namespace {

// Compares the amounts of a budget file with the collected treasury documents and reports the
// differences as text lines. readCollected loads docot in record order, and checkFacts sorts
// pointers to the documents of one sign by article, so that a binary search finds those under a
// row's prefix. Each row is then tested against a table of measures, which differs between
// receipts and expenses; a measure picks its documents and names the file amount to compare. A
// difference of more than 1 either way becomes an error, and where the treasury has more,
// documents of about that size are listed beneath it.
QString factRtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The article prefix of a row: its code without the trailing "00" pairs.
QString factArticlePrefix(QString tpb)
{
    // Cuts whole pairs only: "03010000" becomes "0301", while "03010" stays as it is. A code made
    // only of "00" pairs becomes empty, and an empty prefix matches every article.
    while (tpb.endsWith(QStringLiteral("00")))
        tpb.chop(2);
    return tpb;
}

// Which documents a measure sums: bills or not, and the kind of budget money (current or not) when it matters.
struct FactMeasure {
    enum Money { Any, Current, Other };
    bool bill;
    Money money;
    const char* text;
    double (*fileAmount)(const AmountsRow&);
};

// The four measures split the documents by bill and by tbud, so a document counts in at most one
// of them. One without a tbud value counts in none.
const FactMeasure kExpenseMeasures[] = {
    {false, FactMeasure::Current, " тек.ден.ср-ва(и зачеты) в Казн. ", [](const AmountsRow& r) { return r.ektd; }},
    {true, FactMeasure::Current, " тек.векселя в Казн. ", [](const AmountsRow& r) { return r.ektv; }},
    {false, FactMeasure::Other, " задолж(дофин).ден.ср-ва(и зачеты) в Казн. ", [](const AmountsRow& r) { return r.ekzd; }},
    {true, FactMeasure::Other, " задолж(дофин). векс. в Казн. ", [](const AmountsRow& r) { return r.ekzv; }},
};
// For receipts tbud plays no part, so the file's two amounts are added to match the undivided
// treasury sum.
const FactMeasure kReceiptMeasures[] = {
    {false, FactMeasure::Any, " ден.ср-ва и зачеты в Казн. ", [](const AmountsRow& r) { return r.ektd + r.ekzd; }},
    {true, FactMeasure::Any, " векселя в Казн. ", [](const AmountsRow& r) { return r.ektv + r.ekzv; }},
};

bool counts(const FactMeasure& m, const CollectedDocument& d)
{
    if (d.bill() != m.bill)
        return false;
    switch (m.money) {
    case FactMeasure::Current:
        // The presence test comes first so that a missing tbud is neither read nor taken for a
        // kind of money.
        return d.tbud && *d.tbud == 1;
    case FactMeasure::Other:
        return d.tbud && *d.tbud != 1;
    case FactMeasure::Any:
        break;
    }
    return true;
}

QString factAmount(double value)
{
    return text::formatNumber(value, u"0.00");
}

QString documentLine(const CollectedDocument& d)
{
    return QStringLiteral("---ДОКУМЕНТ ") + (d.d3.isValid() ? text::formatDate(d.d3) : QString()) +
           QStringLiteral(" сумма заявки ") + (d.sumz ? text::formatGeneral(*d.sumz) : QString()) +
           QStringLiteral(" заявка ") + d.n + QStringLiteral(" п.п. ") + d.np + u' ';
}

} // namespace

std::vector<CollectedDocument> readCollected(const QString& folder)
{
    const dbf::Scan scan(folder, QStringLiteral("docot"));
    const int fNbal = scan.fieldIndex(u"NBAL"), fNbalkr = scan.fieldIndex(u"nbalkr"), fVayn = scan.fieldIndex(u"VAYN"),
              fRvz = scan.fieldIndex(u"rvz"), fN = scan.fieldIndex(u"N"), fNp = scan.fieldIndex(u"NP"),
              fPr = scan.fieldIndex(u"pr"), fTbud = scan.fieldIndex(u"tbud"), fZz = scan.fieldIndex(u"zz"),
              fSum = scan.fieldIndex(u"sumrur"), fSumz = scan.fieldIndex(u"SUMZ"), fD3 = scan.fieldIndex(u"D3");
    std::vector<CollectedDocument> docs;
    docs.reserve(size_t(scan.recordCount()));
    scan.forEach([&](const dbf::RecordView& r) {
        CollectedDocument d;
        // Only trailing blanks are cut from the article, since leading ones would matter to the
        // prefix search. vayn is trimmed on both sides because it is compared whole with the row's
        // unit.
        d.nbal = factRtrim(r.string(fNbal));
        d.nbalkr = factRtrim(r.string(fNbalkr));
        d.vayn = r.string(fVayn).trimmed();
        d.rvz = factRtrim(r.string(fRvz));
        d.n = factRtrim(r.string(fN));
        d.np = factRtrim(r.string(fNp));
        const QString pr = r.string(fPr);
        // An empty pr gives a null character, which equals neither "+" nor "-", so such a document
        // is left out of both checks.
        d.pr = pr.isEmpty() ? QChar() : pr.at(0);
        // The numbers stay optional, which keeps an empty field apart from a stored 0.
        d.tbud = r.number(fTbud);
        d.zz = r.number(fZz);
        d.sumrur = r.number(fSum);
        d.sumz = r.number(fSumz);
        d.d3 = r.date(fD3).value_or(QDate());
        docs.push_back(std::move(d));
    });
    return docs;
}

FactCheckResult checkFacts(std::vector<AmountsRow> file, const std::vector<CollectedDocument>& documents, bool receipts,
                           const std::function<void()>& step)
{
    // Sets the order of the messages: by article, then by unit. The file was passed by value, so
    // the caller's order is untouched.
    std::stable_sort(file.begin(), file.end(), [](const AmountsRow& a, const AmountsRow& b) {
        return a.tpb != b.tpb ? a.tpb < b.tpb : a.be < b.be;
    });
    const QChar sign = receipts ? u'+' : u'-';
    const std::span<const FactMeasure> measures =
        receipts ? std::span<const FactMeasure>(kReceiptMeasures) : std::span<const FactMeasure>(kExpenseMeasures);
    // The documents of the sign by article, so a row finds those under its prefix without passing them all.
    std::vector<const CollectedDocument*> byArticle;
    // These pointers refer into `documents`, one contiguous vector, so comparing addresses
    // compares record positions. Sorting `matching` by pointer further down relies on this.
    for (const CollectedDocument& d : documents)
        if (d.pr == sign)
            byArticle.push_back(&d);
    // lower_bound below needs this order; stability keeps documents of one article in record
    // order.
    std::stable_sort(byArticle.begin(), byArticle.end(),
                     [](const CollectedDocument* a, const CollectedDocument* b) { return a->nbal < b->nbal; });
    FactCheckResult result;
    std::vector<const CollectedDocument*> matching;
    for (const AmountsRow& row : file) {
        if (row.t == 1)
            continue;
        if (step)
            step();
        const QString prefix = factArticlePrefix(row.tpb);
        matching.clear();
        auto it = std::lower_bound(byArticle.begin(), byArticle.end(), prefix,
                                   [](const CollectedDocument* d, const QString& p) { return d->nbal < p; });
        // Documents sharing a prefix are adjacent, so the loop stops at the first that lacks it.
        // An empty unit accepts the documents of all units.
        for (; it != byArticle.end() && (*it)->nbal.startsWith(prefix); ++it)
            if (row.unit.isEmpty() || (*it)->vayn == row.unit)
                matching.push_back(*it);
        // Summed and listed in record order, as the documents stand in docot.
        std::sort(matching.begin(), matching.end());
        for (const FactMeasure& m : measures) {
            double treasury = 0;
            // A document without an amount is skipped, not counted as zero, and is not listed
            // later either.
            for (const CollectedDocument* d : matching)
                if (d->sumrur && counts(m, *d))
                    treasury += *d->sumrur;
            const double own = m.fileAmount(row);
            const double difference = treasury - own;
            // Differences up to and including 1 in either direction are tolerated.
            if (std::fabs(difference) <= 1)
                continue;
            result.lines << QStringLiteral("Статья ") + row.tpb +
                                (receipts ? QString() : QStringLiteral(" б.е ") + row.be) + QString::fromUtf8(m.text) +
                                factAmount(treasury) + QStringLiteral(" у Бюдж. ") + factAmount(own) +
                                QStringLiteral(" разница ") + factAmount(difference);
            // Counts one error per article row and measure; the document lines added below do not
            // raise it.
            ++result.errors;
            // After the test above, only a surplus above 1 gets past here. When the treasury has
            // less than the file, no documents are listed.
            if (difference <= 0.01)
                continue;
            // Looks for single documents that could explain the surplus. A difference of 150.40
            // gives low = 149 and high = 151, so an amount of 150.40 is listed, while exactly 149
            // or 151 is not.
            const double low = text::roundHalfAway(difference - 1, 0), high = text::roundHalfAway(difference + 1, 0);
            for (const CollectedDocument* d : matching)
                if (d->sumrur && counts(m, *d) && *d->sumrur > low && *d->sumrur < high)
                    result.lines << documentLine(*d);
        }
    }
    return result;
}

} // namespace budget_reports
