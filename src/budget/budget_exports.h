// Workbook and text exports of the budget on view: the view column for column
// ("В EXCEL"), the special-format workbook of one line per article
// ("EXCEL-ЖУВ"), and the departments' planned requests of one article
// ("Заявки").
#pragma once

#include "budget/budget_views.h"
#include "budget/execution.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace sheet {
class Sheet;
class Value;
} // namespace sheet
namespace tables {
struct Layout;
}

namespace budget {

// --- "В EXCEL" ---
struct ExportColumn {
    QString field; // stored or calculated field of the view
    QString label; // display label; the field name when the view gives none
    bool hidden = false;
};
// The columns of a view as the export writes them (column i of the sheet is
// column i of the list). The classic view hides its `editableOnly` columns too
// ("Редактируемые"); the central view hides more for the receipts budget.
std::vector<ExportColumn> exportColumns(View view, bool receiptsBudget, bool editableOnly);

// Names of the codes a view looks up (business units, ЦФО, projects, activity
// kinds).
struct CodeNames {
    QHash<QString, QString> units, centres, projects, activities;
};

// A cell of a view's row: calculated columns by the view's rules, stored floats
// as numbers, all else as text.
sheet::Value exportValue(View view, const ExportColumn& column, const BudgetValues& row, const CodeNames& names);

// Labels in row 1, rows from row 3 (row 2 as the template has it); hidden
// columns stay empty.
void writeViewSheet(sheet::Sheet& sheet, View view, const std::vector<ExportColumn>& columns,
                    const std::vector<BudgetValues>& rows, const CodeNames& names);

// budget.txt of the central view: the labels of its first 46 columns, then one
// line per row, each value followed by a tab; Windows Cyrillic, CR LF.
QByteArray centralViewText(const std::vector<BudgetValues>& rows, bool receiptsBudget, const CodeNames& names);

// Outputs: "<ddmmyy>R" (receipts "P") + "budget.xlsx" or "_QEL.xlsx" in the
// excel folder.
QString exportFileName(const QDate& today, bool receipts, bool special);

// --- "EXCEL-ЖУВ" ---
// The months whose plans the special workbook takes: every month unless the
// user chose months only for the period item "1", "2", "3" or "1+2" (index
// 0..3).
struct MonthsTaken {
    bool month[3] = {true, true, true};
};
MonthsTaken monthsTaken(int periodItem, bool monthsOnly);
// The months the zero test reads: "1", "2", "3", "1+2", "1+2+3" and "с даты_ "
// by their items; none without one.
MonthsTaken zeroTestMonths(int periodItem);
// Whether "Без 0.0" leaves the row out: its amounts add up to at most 0.009 in
// absolute value.
bool zeroRow(const BudgetValues& row, bool receipts, const MonthsTaken& months);
// The values of columns a.. of one line: 19 for expenses, 15 for receipts.
std::vector<sheet::Value> specialLine(const BudgetValues& row, bool receipts, const MonthsTaken& months);
constexpr int kSpecialFirstRow = 7;

// --- "Заявки" ---
// planz: the planned entries of one article gathered from the monthly plan
// tables.
extern const tables::Layout plannedRequests;

struct PlannedEntry {
    int dep = 0;
    QString mon, nbal, komm, b, depName;
    double summa = 0;
};

// The entries of article `tpb` in inplan<year><m> of the plan folder for months
// first..last: of the financial kind (R1 "1") when `financial`, the others
// otherwise. A missing month table stops the gathering there. A department
// number that is not a number or a damaged record is a dbf::Error naming table,
// record and field.
struct PlannedRequests {
    std::vector<PlannedEntry> entries;
    bool missingMonth = false; // a month's table is missing: what was gathered before it is kept
};
PlannedRequests readPlannedRequests(const QString& planFolder, int year, int first, int last, const QString& tpb,
                                    bool financial, const QHash<QString, QString>& departmentNames);
// Writes planz in `folder` (made anew).
void writePlannedRequests(const QString& folder, const std::vector<PlannedEntry>& entries);
// Fills the first sheet of planz.xlsx: heading, the list by department and
// month, the total and a total per department name.
void fillPlannedSheet(sheet::Sheet& sheet, std::vector<PlannedEntry> entries, const QString& tpb, const QString& nmb,
                      int year, int first, int last, bool investment);

// The period group's dates: the first day of the start month and the last day
// of the end month of quarter q of `year` for item 0..5 (-1 none).
SelectionPeriod periodOfItem(int year, int quarter, int item);

} // namespace budget
