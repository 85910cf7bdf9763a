// The fact check of a budgeting system's execution file: each article and business unit of the file against
// what the period collection docot shows paid or received, with the documents that may explain a surplus.
#pragma once

#include "budget_reports/budget_load.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace budget_reports {

// A document of docot as the fact check and the summary report read it. A blank number stays empty: it passes
// no comparison and adds nothing to a sum.
struct CollectedDocument {
    QString nbal, nbalkr, vayn, rvz, n, np;
    QChar pr;
    std::optional<double> tbud, zz, sumrur, sumz;
    QDate d3;
    bool bill() const { return rvz == u"V"; }
};

// docot of `folder`, read once in record order. Throws dbf::Error naming table, record and field.
std::vector<CollectedDocument> readCollected(const QString& folder);

struct FactCheckResult {
    QStringList lines;
    int errors = 0;
};

// Steps through the rows of `file` (in TPB, then BE order; rows of type 1 skipped), writing a line for each
// measure that differs by more than 1 from the documents and, below a positive difference, the documents whose
// amount lies strictly between its bounds rounded to whole roubles. `step` is called once per row checked.
FactCheckResult checkFacts(std::vector<AmountsRow> file, const std::vector<CollectedDocument>& documents, bool receipts,
                           const std::function<void()>& step = {});

} // namespace budget_reports
