// The budget execution report's sheet: the work rows with formulas, level
// colours, deviation fills, outline groups along the article tree and heavier
// borders, written into the first sheet of the report workbook.
#pragma once

#include "budget_reports/execution_report.h"

#include <functional>

namespace sheet {
class Workbook;
}

namespace budget_reports {

struct SheetParams {
    ExecutionParams report;
    bool annual = false;
    bool classified = false; // bqel_classified: columns U to W
    bool central = false;    // dorn_mode or luma_mode: the corrections columns of
                             // the quarter report
    bool groupTree = true;   // cb4
    QString budgetText;      // cb10's text ("расходов", "доходов")
    QString department;      // cbdep's text before its "=", trimmed; empty without a
                             // department
    QString unit;            // the business unit reported alone (be), empty for the whole budget
    QString unitItem;        // edit1's item of that unit: number, blank, name
    QDate from, to;          // dt1, dt2
};

// Writes the report into the workbook's first sheet and marks the rows (str0,
// str1, VIDDT); totals are recomputed from the type-0 rows beneath them. `rows`
// must be in nbal order. `step` is called for every work row written and every
// total grouped.
void writeExecutionSheet(sheet::Workbook& book, std::vector<WorkRow>& rows, const SheetParams& p,
                         const std::function<void()>& step = {});

// The sheet name of a unit's report: its item's first 30 characters without
// those sheets refuse.
QString unitSheetName(const QString& unitItem);

} // namespace budget_reports
