// The summary report of a quarter: the plan of the receipt and expense budgets beside the documents of a period,
// section by section and for every business unit, with the opening balance, the totals and the closing
// balance; and the turnover statement of the period by short article code and form of payment.
#pragma once

#include "budget_reports/budget_load.h"
#include "budget_reports/fact_check.h"

#include <QString>
#include <array>
#include <vector>

namespace sheet {
class Sheet;
}

namespace budget_reports {

struct BusinessUnit {
    QString num, name;
};

struct SummaryInput {
    std::vector<LoadRow> receiptPlan, expensePlan; // the quarter tables bp<yyyyq> and b<yyyyq>
    std::vector<CollectedDocument> documents;      // docot of the period, roubles
    std::vector<BusinessUnit> units;               // bizp in table order
    double opening = 0;                            // thousands
    std::array<bool, 3> months{};                  // the plan months written
};

// The months that an item of the budget window's month choice selects.
std::array<bool, 3> summaryMonths(const QString& item);

// Writes the report into the first sheet of the template (column c the titles, from row 8) and returns the
// closing balance in thousands.
double writeSummary(sheet::Sheet& sheet, const SummaryInput& input);

// One group of the turnover statement: form of payment (rvz), sign (pr), short article code, sum and count.
struct TurnoverGroup {
    QString form, sign, article;
    double sum = 0;
};

// Receipts into the second sheet, payments into the third, from row 3; returns the total of the payments.
double writeTurnover(sheet::Sheet& receipts, sheet::Sheet& payments, const std::vector<TurnoverGroup>& groups);

} // namespace budget_reports
