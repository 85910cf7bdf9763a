// The plan input window's workbooks: the quarter's entries and the yearly plan by article and month.
#include "planning/plan_reports.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/work_table.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace planning {

// Gathers plan entries and fills two spreadsheet templates with them. For the quarter,
// readPlanEntries() gives a sorted list and writeQuarterReport() lays it out; neither tests the
// kind of activity. For the year, collectYearPlan() starts from the total rows of the budgets,
// adds the entries of four quarters, sums them into the totals and stores the result in the work
// table t_pl, and writeYearReport() prints the returned rows. A choice other than ОД or ИД stands
// for all activities.
Activity activityOf(const QString& choice)
{
    if (choice == u"ОД")
        return Activity::Operating;
    if (choice == u"ИД")
        return Activity::Investment;
    return Activity::All;
}

// Operating takes just a blank R1 or "0" here, so an entry with R1 "2" passes only under All.
bool quarterTakes(Activity a, const QString& r1)
{
    switch (a) {
    case Activity::Operating:
        return r1.isEmpty() || r1 == u"0";
    case Activity::Investment:
        return r1 == u"1";
    case Activity::All:
        break;
    }
    return true;
}

// Wider than quarterTakes(): Operating takes every R1 except "1", so "2" passes here and not
// there.
bool yearTakes(Activity a, const QString& r1)
{
    switch (a) {
    case Activity::Operating:
        return r1 != u"1";
    case Activity::Investment:
        return r1 == u"1";
    case Activity::All:
        break;
    }
    return true;
}

QString activityCaption(const QString& choice)
{
    if (activityOf(choice) == Activity::All)
        return QStringLiteral(" ПО ВСЕМ ВИДАМ ДЕЯТЕЛЬНОСТИ ");
    return QStringLiteral(" ВИД ДЕЯТЕЛЬНОСТИ ") + choice;
}

// An empty department takes every entry. The comparison is between texts and only the table's side
// is trimmed, so the caller's value must come without blanks and be written as it is stored.
QList<PlanEntryLine> readPlanEntries(const QString& folder, const QString& table, const QString& department)
{
    QList<PlanEntryLine> out;
    const dbf::Scan scan(folder, table);
    const int DEP = scan.fieldIndex(u"DEP"), NBAL = scan.fieldIndex(u"NBAL"), NMBAL = scan.fieldIndex(u"NMBAL"),
              KOMM = scan.fieldIndex(u"KOMM"), R1 = scan.fieldIndex(u"R1"), SUMMA = scan.fieldIndex(u"SUMMA");
    scan.forEach([&](const dbf::RecordView& r) {
        PlanEntryLine e;
        e.dep = r.string(DEP).trimmed();
        if (!department.isEmpty() && e.dep != department)
            return;
        e.nbal = r.string(NBAL).trimmed();
        e.nmbal = r.string(NMBAL).trimmed();
        e.komm = r.string(KOMM).trimmed();
        e.r1 = r.string(R1).trimmed();
        e.summa = r.number(SUMMA).value_or(0);
        out.append(e);
    });
    // Stable, so entries of one article keep their file order.
    std::stable_sort(out.begin(), out.end(),
                     [](const PlanEntryLine& a, const PlanEntryLine& b) { return a.nbal < b.nbal; });
    return out;
}

namespace {

constexpr int kFirstEntryRow = 5;
constexpr int kFirstYearRow = 7;

void borders(sheet::Sheet& s, const sheet::Range& range)
{
    s.setBorders(range, sheet::Sheet::All, sheet::BorderWeight::Thin);
}

} // namespace

void writeQuarterReport(const QString& templatePath, const QString& outPath, const QList<PlanEntryLine>& entries,
                        const QString& b2, const QString& b3)
{
    sheet::Workbook book = sheet::Workbook::openTemplate(templatePath);
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 2, b2);
    s.set(3, 2, b3);
    int row = kFirstEntryRow;
    double receipts = 0, expenses = 0;
    // An article starting with 1 counts as receipts, any other as expenses, a blank one included.
    for (const PlanEntryLine& e : entries) {
        s.set(row, 2, e.nbal);
        s.set(row, 3, e.dep + QStringLiteral(" / ") + e.nmbal);
        s.set(row, 4, e.summa);
        s.set(row, 5, e.komm);
        (e.nbal.startsWith(u'1') ? receipts : expenses) += e.summa;
        ++row;
    }
    // Fixed before the totals are written, so these stay outside the borders. Without entries it
    // is 4, and the borders cover row 4 alone.
    const int last = row - 1;
    s.set(row, 3, QStringLiteral("ИТОГО ПОСТУПЛЕНИЯ"));
    s.set(row, 4, receipts);
    s.set(row + 1, 3, QStringLiteral("ИТОГО РАСХОД"));
    s.set(row + 1, 4, expenses);
    borders(s, sheet::Range(4, 2, last, 5));
    book.save(outPath);
}

double YearPlanRow::year() const
{
    double sum = 0;
    for (double v : s)
        sum += v;
    return sum;
}

// Takes q from 1 to 4, unchecked: quarter 3 adds elements 6, 7 and 8, which are July to September.
double YearPlanRow::quarter(int q) const
{
    const int first = 3 * (q - 1);
    return s[size_t(first)] + s[size_t(first + 1)] + s[size_t(first + 2)];
}

// The steps depend on their order: total rows first, then articles, then the sums, and only then
// removal and sorting, since byCode holds row positions that both of those would upset.
QList<YearPlanRow> collectYearPlan(const YearPlanInput& in, const QString& workFolder)
{
    QList<YearPlanRow> rows;
    QHash<QString, int> byCode; // first row of each code
    // The totals of this quarter's budgets, their codes without trailing "00" pairs.
    for (const QString& table : {tables::expenseBudgetName(in.today), tables::receiptBudgetName(in.today)}) {
        // A budget that does not exist is skipped; its articles still appear through the entries,
        // only without totals above them.
        if (!dbf::Table::exists(in.dbPath, table))
            continue;
        const dbf::Scan scan(in.dbPath, table);
        const int t = scan.fieldIndex(u"t"), TPB = scan.fieldIndex(u"TPB"), NMB = scan.fieldIndex(u"NMB");
        scan.forEach([&](const dbf::RecordView& r) {
            const int type = int(r.number(t).value_or(0));
            // Articles (t 0) and rows with a blank t are left out here; article rows come from the
            // plan entries.
            if (type <= 0)
                return;
            YearPlanRow row;
            // Only the first digit of the type is kept, so 12 becomes "1".
            row.t = QString::number(type).left(1);
            row.tpb = r.string(TPB).trimmed();
            // The shortened code works as a prefix for the articles below it: 2130000 becomes
            // 21300 and then 213.
            while (row.tpb.endsWith(QStringLiteral("00")))
                row.tpb.chop(2);
            row.nmb = r.string(NMB).trimmed().left(80);
            if (!byCode.contains(row.tpb))
                byCode.insert(row.tpb, int(rows.size()));
            rows.append(row);
        });
    }
    // The entries of the four quarters, each in the column of its quarter's first month.
    for (int month : {1, 4, 7, 10}) {
        const QString table = tables::planEntriesName(in.year, month);
        if (!dbf::Table::exists(in.planDir, table))
            continue;
        for (const PlanEntryLine& e : readPlanEntries(in.planDir, table, in.department)) {
            // Only full codes of 17 characters are counted; entries with any other length are
            // dropped.
            if (e.nbal.size() != 17)
                continue;
            // An entry outside the chosen activity still creates its row, with no sum. Such a row
            // disappears below unless another entry brings an amount.
            const bool taken = yearTakes(in.activity, e.r1);
            const auto found = byCode.constFind(e.nbal);
            if (found != byCode.constEnd()) {
                // Months count from 1 and the array from 0, so the third quarter's entries (month
                // 7) land in element 6.
                if (taken)
                    rows[*found].s[size_t(month - 1)] += e.summa;
                continue;
            }
            YearPlanRow row;
            row.t = QStringLiteral("0");
            row.tpb = e.nbal;
            row.nmb = e.nmbal.left(80);
            if (taken)
                row.s[size_t(month - 1)] = e.summa;
            byCode.insert(row.tpb, int(rows.size()));
            rows.append(row);
        }
    }
    // Totals: the sums of the articles under them.
    for (YearPlanRow& total : rows) {
        if (!(total.t > QStringLiteral("0")))
            continue;
        total.s.fill(0);
        // Only article rows are added, so nested totals do not count twice: an article under 21301
        // enters both the total 213 and the total 21301 once.
        for (const YearPlanRow& article : rows)
            if (article.t == u"0" && article.tpb.startsWith(total.tpb))
                for (size_t m = 0; m < 12; ++m)
                    total.s[m] += article.s[m];
    }
    // Absolute values keep a row whose months cancel out, such as 5 and -5. The small limit in
    // place of 0 also drops remainders left by adding doubles.
    rows.removeIf([](const YearPlanRow& r) {
        double sum = 0;
        for (double v : r.s)
            sum += std::abs(v);
        return sum < 0.0009;
    });
    // A prefix sorts before longer codes, so each total stands above its articles; rows with equal
    // codes keep the order in which they were collected.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const YearPlanRow& a, const YearPlanRow& b) { return a.tpb < b.tpb; });

    // The same rows in the same order also go into a work table, with months 1 to 12 in S1 to S12.
    dbf::Table t_pl = tables::makeWorkTable(workFolder, QStringLiteral("t_pl"), tables::yearPlanRows);
    for (const YearPlanRow& r : rows) {
        t_pl.append();
        t_pl.field("T").set(r.t);
        t_pl.field("TPB").set(r.tpb);
        t_pl.field("NMB").set(r.nmb);
        for (int m = 0; m < 12; ++m)
            t_pl.field(QStringLiteral("S") + QString::number(m + 1)).set(r.s[size_t(m)]);
        t_pl.post();
    }
    return rows;
}

void writeYearReport(const QString& templatePath, const QString& outPath, const QList<YearPlanRow>& rows,
                     const QString& b2, const QString& b3)
{
    // Font colours of the code by the row's type, as the spreadsheet numbers them (blue in the high byte).
    static const QHash<QString, int> colours = {{"1", 32896},    {"2", 8421504}, {"3", 65280},    {"4", 16776960},
                                                {"5", 16711935}, {"6", 32768},   {"7", 16711680}, {"8", 255}};
    sheet::Workbook book = sheet::Workbook::openTemplate(templatePath);
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 2, b2);
    s.set(3, 2, b3);
    int row = kFirstYearRow;
    for (const YearPlanRow& r : rows) {
        s.set(row, 2, r.tpb);
        s.set(row, 3, r.nmb);
        s.set(row, 4, r.year());
        for (int q = 1; q <= 4; ++q) {
            // Each quarter takes four columns, its sum and then its months: quarter 2 has the sum
            // in column 9 and months 4 to 6 in columns 10 to 12.
            const int column = 5 + 4 * (q - 1); // E, I, M, Q
            s.set(row, column, r.quarter(q));
            for (int m = 0; m < 3; ++m)
                s.set(row, column + 1 + m, r.s[size_t(3 * (q - 1) + m)]);
        }
        const auto colour = colours.constFind(r.t);
        // Types not in the map, such as the articles' "0", keep the template's font colour.
        if (colour != colours.constEnd()) {
            const sheet::Color c = sheet::Color::fromBgr(*colour);
            s.format(sheet::Range(row, 2), [&c](sheet::Style& st) { st.fontColor = c; });
        }
        ++row;
    }
    // Column 20 is the last month of quarter 4, whose sum stands in column 17.
    borders(s, sheet::Range(5, 2, std::max(row - 1, 5), 20));
    // Groups the three month columns of each quarter, so they can be folded away while the sums in
    // columns 5, 9, 13 and 17 stay visible.
    for (int first : {6, 10, 14, 18})
        s.groupColumns(first, first + 2);
    book.save(outPath);
}

} // namespace planning
