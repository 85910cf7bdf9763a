// The spreadsheet report of the payment schedule: one block of plan, fact and deviation columns per week, one row
// per centre (or department) in a receipts and an expenses section, totals, the closing balance and the check of
// the sheet's totals against the schedule.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace sheet {
class Sheet;
}

namespace contracts {

struct ScheduleReportOptions {
    QString from; // first week code
    QString to;   // last week code
    QString key;  // the centre's or department's KOD, empty for every row
    bool expenses = true;
    bool receipts = true;
    bool totals = true;     // section totals, closing balance and the totals check
    bool dropEmpty = false; // centre rows whose plan and fact add up to 1 or less left out
    bool holding = false;   // the department schedule: "Месяц_Год" over the week columns
    bool bookedPlan = false; // department schedule "подгот/оплачено": the expense plan is SPD, "Оформлено"
    bool redFill = true; // a negative deviation gets a red fill, else bold text
    QDateTime now;
};

struct ScheduleReportResult {
    QString stop;     // the message that stopped the report (no file is to be written), else empty
    QString mismatch; // the totals check's message when the sheet and the schedule differ, else empty
};

inline constexpr int kScheduleReportWeeks = 18;
inline constexpr int kScheduleFirstRow = 12;

// Fills the template's first sheet `s` from the schedule gp of `dbPath`. Every formula is stored with the value
// it gives; row 8 of the template is the opening balance. `progress` gets (done, total) as rows are placed.
// Throws dbf::Error when gp cannot be read.
ScheduleReportResult fillScheduleReport(sheet::Sheet& s, const QString& dbPath, const ScheduleReportOptions& o,
                                        const std::function<void(int, int)>& progress = {});

// The column letters of a sheet column, as its absolute address holds them between the first and second "$".
QString exc(int row, int column);

} // namespace contracts
