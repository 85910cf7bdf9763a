// The printed budget reports: the shown rows turned into the work table tmpbal
// in thousands of roubles, the text budget.txt of the same rows, and the six
// printed forms (four of the expenses budget, two of the receipts budget).
#pragma once

#include "budget/execution.h"
#include "budget/level_filter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

namespace report {
struct Layout;
}
namespace tables {
struct Layout;
}

namespace budget {

// tmpbal: one printed row, amounts in thousands of roubles stored to three
// places.
extern const tables::Layout budgetReportRows;

// Number of trailing "00" pairs of a 17-character article code (8 for a
// section, 0 for the deepest level).
int levelCount(const QString& tpb);
// One character per level below the row's own: "*" for a total, "_" for a row
// of type 0.
QString levelMarker(const QString& tpb, int type);

struct ReportRow {
    QString tpb;
    QString nmb;   // a blank, the level marker, a blank, the article name
    QString nstat; // level count, ".", code, "/", business unit
    int level = 0;
    std::map<QString, double> amounts; // tmpbal's amount fields by name, rounded to three places
    double amount(const char* field) const;
};

// The printed row of a budget row (stored fields by upper-case name, as the
// window's views hold them).
ReportRow reportRow(const BudgetValues& row, bool receipts);

// The report number the buttons "1".."4" run: "1" and "2" give 5 and 6 for the
// receipts budget.
int reportNumber(int button, bool receipts);

// budget.txt of report 1..6: Windows Cyrillic, CR LF, a tab after every label
// and value but the last of report 6.
QByteArray budgetText(int report, const std::vector<ReportRow>& rows);

// Writes tmpbal in `folder` from the rows (made anew).
void writeReportTable(const QString& folder, const std::vector<ReportRow>& rows);

// The view's query narrowed to the rows whose nineteen plan and paid amounts do
// not add up to 0.
ViewQuery withoutZeroRows(const ViewQuery& query);
inline const QString kZeroRowsNotice = QStringLiteral("Из формы БЮДЖЕТА исключены статьи с НУЛЕВЫМ ЗНАЧЕНИЕМ в "
                                                      "плане и оплате . После получения отчета ВЫЙДИТЕ из "
                                                      "окна БЮДЖЕТ");

// The second title line: "Уровень " + level + the calculation's caption from
// its tenth character, or, without a calculation, " в " + quarter + " квартале
// " + year + " г.".
QString levelLine(const QString& level, const QString& calculationCaption, const QString& quarter, const QString& year);

struct ReportCaptions {
    QString levelLine;
    QString calculationCaption;
    QString userFio;
    QDateTime printed;
};

// The printed form of report 1..6 (Tqbal1..Tqbal4, Tqpbal1, Tqrbal2).
report::Layout reportLayout(int report, const ReportCaptions& captions);
// The fields the form reads from a row (tmpbal's fields and totname).
QStringList reportFields();
QVariantList reportValues(const ReportRow& row);

} // namespace budget
