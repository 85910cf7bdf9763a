// The rows of an appendix as the work table gives them in sort order, and their output into the sheet.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

namespace sheet {
class Sheet;
}

namespace securities {

struct AppendixRow {
    QString id, issuer, sn, up, st, r1, r2, r3, r4, idn;
    double s1 = 0, s2 = 0;
    QDate d1, d3, d4, d5;
};

struct AppendixSheet {
    int appendix = 1;
    bool technicalColumns = false;
    QString title;
    QString user;
    QDateTime now;
    std::array<double, 4> quarterSums{};   // appendix 5
};

// Writes the title, the rows from row 7 (appendix 1) or 9, borders, the executor's line, the quarter lines of
// appendix 5 and the time of the run into the template's first sheet.
void fillAppendixSheet(sheet::Sheet& sheet, const AppendixSheet& out, const QList<AppendixRow>& rows);

} // namespace securities
