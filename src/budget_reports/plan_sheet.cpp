// Reading a plan sheet cell by cell into amounts-file records, and appending them to rbud all or nothing.
#include "budget_reports/plan_sheet.h"

#include "budget_reports/budget_load.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <algorithm>

namespace budget_reports {

namespace {

// Turns a range of sheet rows into plan records and appends them to rbud. readPlanSheet takes each
// code from pairedArticle and the numbers through numberAt, and a bad cell throws before a list is
// returned. appendPlanRows then writes the finished list and takes back its records if a step
// fails, so reading first keeps a faulty sheet away from the table.
constexpr int kArticleLength = 17;

[[noreturn]] void badCell(int row, int column, const QString& fault)
{
    throw platform::MessageError(QStringLiteral("Строка %1, колонка %2: %3").arg(row).arg(column).arg(fault));
}

// A number cell, an empty one counting as 0.
double numberAt(const sheet::Sheet& s, int row, int column)
{
    const sheet::Value v = s.value(row, column);
    if (v.isEmpty())
        return 0;
    if (!v.isNumber())
        badCell(row, column, QStringLiteral("ячейка должна быть пустой или содержать число"));
    return v.number();
}

} // namespace

std::optional<QString> pairedArticle(QChar section, const QString& dotted)
{
    const QString s = dotted.trimmed();
    QString code(section);
    // "1.12.123" in section 2 yields 01, 12, 12 and 03, as the last 3 stands alone, so the padded
    // code is "20112120300000000".
    for (qsizetype i = 0; i < s.size();) {
        if (s.at(i) == u'.') {
            ++i;
        } else if (i + 1 == s.size() || s.at(i + 1) == u'.') {
            code += u'0';
            code += s.at(i);
            ++i;
        } else {
            code += s.mid(i, 2);
            i += 2;
        }
    }
    // The length is checked before padding. An empty number passes and gives the section digit and
    // 16 zeros, which is how empty rows become records.
    if (code.size() > kArticleLength ||
        !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return code.leftJustified(kArticleLength, u'0');
}

std::vector<PlanSheetRow> readPlanSheet(const sheet::Sheet& sheet, QChar section, int first, int last)
{
    std::vector<PlanSheetRow> rows;
    for (int r = first; r <= last; ++r) {
        PlanSheetRow row;
        // Text in column 1 throws here; an empty, zero or negative cell gives type 0.
        row.t = numberAt(sheet, r, 1) > 0 ? 1 : 0;
        const std::optional<QString> tpb = pairedArticle(section, sheet.value(r, 2).toString());
        if (!tpb)
            badCell(r, 2, QStringLiteral("номер статьи должен давать не более 17 цифр"));
        row.tpb = *tpb;
        row.nmb = sheet.value(r, 3).toString();
        // For type 1 the amount cells are not even read, so text in them raises no fault.
        if (row.t == 0) {
            row.p1td = numberAt(sheet, r, 4) * 1000;
            row.p2td = numberAt(sheet, r, 5) * 1000;
            row.p3td = numberAt(sheet, r, 6) * 1000;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void appendPlanRows(const QString& folder, const std::vector<PlanSheetRow>& rows)
{
    const QString name = QStringLiteral("rbud");
    if (!dbf::Table::exists(folder, name))
        tables::createTable(folder, name, tables::budgetAmountsFile);
    dbf::Table table = dbf::Table::open(folder, name);
    for (const char* field : {"T", "TPB", "NMB", "BE", "P1TD", "P2TD", "P3TD"})
        table.field(field); // a missing field stops the run before the first append
    // Filled only after a successful post, so it lists just the records that a rollback has to
    // remove.
    std::vector<qint64> appended;
    try {
        for (const PlanSheetRow& row : rows) {
            table.append();
            table.field("T").set(row.t);
            table.field("TPB").set(row.tpb);
            table.field("NMB").set(row.nmb);
            if (row.t == 0) {
                table.field("BE").set(QStringLiteral("01"));
                table.field("P1TD").set(row.p1td);
                table.field("P2TD").set(row.p2td);
                table.field("P3TD").set(row.p3td);
            }
            table.post();
            appended.push_back(table.recNo());
        }
    } catch (...) {
        // The record being filled at the failure is not in `appended`, so it is cancelled apart
        // from the posted ones.
        table.cancel();
        removeAppended(table, appended);
        throw;
    }
}

} // namespace budget_reports
