// A spreadsheet of plan amounts with dotted article numbers turned into records of the amounts-file layout
// (rbud of ~/qel/001/1), from which a file for the budgeting system is prepared.
#pragma once

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace sheet {
class Sheet;
}

namespace budget_reports {

// The article code of a dotted number: the section digit, then the number in pairs (a digit standing alone
// before a "." or at the end gets a leading "0"), filled with "0" to 17 characters. "1.2.10" in section 2
// gives "20102100000000000". Nothing when the result is longer than 17 characters or not all digits.
std::optional<QString> pairedArticle(QChar section, const QString& dotted);

struct PlanSheetRow {
    int t = 0;
    QString tpb, nmb;
    double p1td = 0, p2td = 0, p3td = 0; // roubles, rows of type 0 only
};

// Rows first..last of the sheet, one record each (empty rows too): T 1 when column 1 holds a number above 0,
// else 0; TPB from column 2; NMB from column 3; for T 0 columns 4 to 6 in thousands. The whole range is checked
// first: a bad cell throws platform::MessageError naming its row and column.
std::vector<PlanSheetRow> readPlanSheet(const sheet::Sheet& sheet, QChar section, int first, int last);

// Appends the rows to the table rbud of `folder`, made in the amounts-file layout when missing. All or
// nothing: when an append fails, the records already appended are marked deleted and the error is thrown.
void appendPlanRows(const QString& folder, const std::vector<PlanSheetRow>& rows);

} // namespace budget_reports
