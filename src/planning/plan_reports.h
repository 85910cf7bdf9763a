// The plan input window's two workbooks: the entries of a quarter ("Отчет по план.заявкам ") and the year's plan by
// article and month with the budget's totals rolled up ("Бюджет за год").
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace planning {

// The kind-of-activity choice of the reports: "ВСЕ" (or none), "ОД", "ИД".
enum class Activity { All, Operating, Investment };
Activity activityOf(const QString& choice);
// The quarter report takes R1 empty or "0" as operating; the yearly report anything but "1".
bool quarterTakes(Activity a, const QString& r1);
bool yearTakes(Activity a, const QString& r1);
// " ПО ВСЕМ ВИДАМ ДЕЯТЕЛЬНОСТИ " or " ВИД ДЕЯТЕЛЬНОСТИ " + the choice.
QString activityCaption(const QString& choice);

struct PlanEntryLine {
    QString dep, nbal, nmbal, komm, r1;
    double summa = 0;
};

// The entries of a quarter table in article order (file order among equal articles): one department's, or every
// department's when `department` is empty.
QList<PlanEntryLine> readPlanEntries(const QString& folder, const QString& table, const QString& department);

// plan.xlsx: B2, B3, one row per entry from row 5 (B article, C "DEP / name", D amount, E basis), the receipts and
// expenses totals below, borders over B4 to E of the last entry.
void writeQuarterReport(const QString& templatePath, const QString& outPath, const QList<PlanEntryLine>& entries,
                        const QString& b2, const QString& b3);

struct YearPlanRow {
    QString t, tpb, nmb; // t "0" an article, "1".."8" a budget total (tpb its code without trailing "00" pairs)
    std::array<double, 12> s{};
    double year() const;
    double quarter(int q) const; // 1..4
};

struct YearPlanInput {
    QString dbPath, planDir;
    QDate today;        // the budget totals come from this date's quarter tables
    int year = 0;       // the plan year of the entries
    QString department; // empty: every department
    Activity activity = Activity::All;
};

// The rows of the yearly report in code order, also written to the work table t_pl of `workFolder`. A budget
// table or quarter table that does not exist is skipped.
QList<YearPlanRow> collectYearPlan(const YearPlanInput& in, const QString& workFolder);

// pl_god.xlsx: B2, B3, rows from 7 (B code coloured by type, C name, D year, per quarter its total and months),
// borders over B5 to T of the last row, the months grouped under their quarter.
void writeYearReport(const QString& templatePath, const QString& outPath, const QList<YearPlanRow>& rows,
                     const QString& b2, const QString& b3);

} // namespace planning
