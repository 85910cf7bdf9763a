// The deposit deals report: filter and title from the dialog's choices, the list of deals, the summaries
// grouped over the work table depo_tmp, and the workbook saved from the template.
#include "securities/deposit_report.h"

#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/filter.h"
#include "platform/sql/query.h"
#include "platform/sql/quote.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/deposits.h"
#include "tables/work_table.h"

#include <QDir>

namespace securities {

namespace {

// Turns the dialog's choices into a filter over depo and writes the chosen deals and their group
// summaries into a workbook opened from a template. buildDepositReport sets the filter once, and
// both writeDeals and copyDeals walk the same filtered table. The summaries query depo_tmp, so
// copyDeals has to finish before writeSummary runs. A row counter r passes from block to block,
// and each block's totals stand in row r + 3 of the counter it leaves behind. The enumerators are
// sheet column numbers, starting at 2 for B.
enum DepositCol { B = 2, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };

// Indexed by the period choice, in the same order as depositPeriodItems: 3 is dp1 there and
// "перечисление" here. Entry 0 stands for no date limit and is not read, because the filter
// accepts only 1..5.
const char* const periodFields[] = {"", "dt1", "dt2", "dp1", "dp2", "dp3"};

// "(field='a')or(field='b')" over the ticked values, or "".
QString anyOf(const char* field, const QStringList& values)
{
    // The result has no outer parentheses. The caller must wrap it before joining it with "and",
    // which binds tighter than "or" and would otherwise split the alternatives.
    QStringList parts;
    for (const QString& v : values)
        parts.append(u'(' + QString::fromLatin1(field) + u'=' + sql::quote(v) + u')');
    return parts.join(QStringLiteral("or"));
}

// Puts " and " only between two parts that exist: an empty part changes nothing, and the first one
// gets no leading "and".
void addPart(QString& filter, const QString& part)
{
    if (part.isEmpty())
        return;
    if (!filter.isEmpty())
        filter += QStringLiteral(" and ");
    filter += part;
}

// A blank stage gives no word instead of being shown as stage 0, and the range test keeps the
// index inside the four words.
QString stageWord(const dbf::Field& stage)
{
    static const char* const words[] = {"новая", "действ.", "заверш.", "закрыта"};
    const qint64 s = stage.asInt();
    return stage.isBlank() || s < 0 || s > 3 ? QString() : QString::fromUtf8(words[s]);
}

// KG holds an index, not a day count: 0 prints 360, 1 prints 365 and 2 prints 366.
QString basisText(const dbf::Field& kg)
{
    static const char* const bases[] = {"360", "365", "366"};
    const qint64 b = kg.asInt();
    return kg.isBlank() || b < 0 || b > 2 ? QString() : QString::fromLatin1(bases[b]);
}

// An empty text leaves the cell as the template has it.
void setDepositText(sheet::Sheet& s, int row, int col, const QString& text)
{
    if (!text.isEmpty())
        s.set(row, col, text);
}

// A blank field leaves the cell untouched, while a stored 0 is written. The value is divided by
// `scale`: 2500000 with scale 1000 shows as 2500.
void setNumber(sheet::Sheet& s, int row, int col, const dbf::Field& f, double scale = 1)
{
    if (!f.isBlank())
        s.set(row, col, f.asDouble() / scale);
}

// An order's number over its date, in one cell.
QString order(dbf::Table& t, const char* number, const char* date)
{
    // The cell stays empty only when both parts are missing. With one of them present the line
    // break remains, so a lone date still stands on the second line.
    const QString n = t.field(number).asString().trimmed(), d = t.field(date).asString();
    return n.isEmpty() && d.isEmpty() ? QString() : n + u'\n' + d;
}

// Running totals kept beside the written rows and handed over together with the SUM formulas, so
// they must use the same scale as the cells.
struct Sums {
    double e = 0, m = 0, n = 0;
};

// Totals under `count` rows ending above `row`, in columns E, M and N.
void totalsRow(sheet::Sheet& s, int row, int count, const Sums& sums)
{
    // The range is relative to the totals row: with 3 rows in 4..6 and the totals in row 7,
    // R[-3]C:R[-1]C covers rows 4 to 6. `count` must equal the number of rows directly above.
    const QString formula = QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(count);
    s.setFormulaR1C1(row, E, formula, sums.e);
    s.setFormulaR1C1(row, M, formula, text::roundHalfAway(sums.m, 2));
    s.setFormulaR1C1(row, N, formula, text::roundHalfAway(sums.n, 2));
}

// Returns the number of deals written, by which the caller advances its row counter.
int writeDeals(sheet::Sheet& s, dbf::Table& deals)
{
    int n = 0;
    Sums sums;
    for (deals.first(); !deals.eof(); deals.next()) {
        // The counter grows before use, so the first deal gets number 1 and row 4.
        const int row = 3 + ++n;
        const auto text = [&deals](const char* f) { return deals.field(f).asString().trimmed(); };
        s.set(row, B, n);
        setDepositText(s, row, C, text("T"));
        setDepositText(s, row, D, text("BNK"));
        setNumber(s, row, E, deals.field("SUM1"), 1000);
        setDepositText(s, row, F, text("VAL"));
        setNumber(s, row, G, deals.field("K"));
        setDepositText(s, row, H, basisText(deals.field("KG")));
        setNumber(s, row, I, deals.field("ST"));
        setDepositText(s, row, J, text("KD"));
        setDepositText(s, row, K, text("DT1"));
        setDepositText(s, row, L, text("DT2"));
        setNumber(s, row, M, deals.field("SUM2"));
        setNumber(s, row, N, deals.field("SUM3"));
        setDepositText(s, row, O, order(deals, "NP1", "DP1"));
        setDepositText(s, row, P, order(deals, "NP2", "DP2"));
        setDepositText(s, row, Q, order(deals, "NP3", "DP3"));
        setDepositText(s, row, R, text("COM"));
        setDepositText(s, row, S, stageWord(deals.field("S")));
        // Divided by 1000 like the cell in column E, so that the total agrees with the column.
        sums.e += deals.field("SUM1").asDouble() / 1000;
        sums.m += deals.field("SUM2").asDouble();
        sums.n += deals.field("SUM3").asDouble();
    }
    // The frame starts at row 3, above the first deal, and ends at the last deal. With no deals
    // only row 3 is framed.
    s.setBorders(sheet::Range{3, B, 3 + n, S}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    // With no rows the formula would start at R[-0] and take in its own cell.
    if (n > 0)
        totalsRow(s, 4 + n, n, sums);
    return n;
}

// Takes the deals through the filter already set, so the summaries cover the same deals as the
// list. The local table goes out of scope on return, before any summary queries it.
void copyDeals(dbf::Table& deals, const QString& workFolder)
{
    dbf::Table work = tables::makeWorkTable(workFolder, QStringLiteral("depo_tmp"), tables::depositReportRows);
    for (deals.first(); !deals.eof(); deals.next()) {
        work.append();
        // Amounts are copied unscaled, which is why writeSummary divides SUM1 by 1000 itself.
        for (const char* f : {"T", "BNK", "V", "DT1", "DT2", "DP1", "DP2", "DP3", "DP4", "SUM1", "SUM2", "SUM3"})
            work.field(f).set(deals.field(f).value());
        work.post();
    }
}

// Results are read by position: count, two group values, three sums. A query with one group
// selects its column twice to keep the sums in columns 3 to 5.
struct Summary {
    const char* query;
    const char* title;
    int firstColumn;    // where the first group value goes
    int secondColumn;   // where the second one goes, 0 when it repeats the first
};

// Writes one summary block from row counter `r` on and returns the counter after it.
int writeSummary(sheet::Sheet& s, const QString& workFolder, const Summary& summary, int r)
{
    // Steps past the preceding totals. After 2 deals r is 3 and the totals are in row 6; here r
    // becomes 6, the title goes to row 8 and the first group to row 9.
    r += 3;
    s.set(r + 2, B, QString::fromUtf8(summary.title));
    sql::Query q(workFolder, QString::fromLatin1(summary.query));
    const int first = r + 3;
    Sums sums;
    int k = 0;
    for (q.first(); !q.eof(); q.next()) {
        const int row = r + 3;
        s.set(row, B, double(q.field(0).asInt()));
        setDepositText(s, row, summary.firstColumn, q.field(1).asString().trimmed());
        if (summary.secondColumn)
            setDepositText(s, row, summary.secondColumn, q.field(2).asString().trimmed());
        const double e = q.field(3).asDouble() / 1000;
        // Rounded before being added up, so the total is the sum of the figures shown.
        const double m = text::roundHalfAway(q.field(4).asDouble(), 2);
        const double n = text::roundHalfAway(q.field(5).asDouble(), 2);
        if (!q.field(3).isBlank())
            s.set(row, E, e);
        if (!q.field(4).isBlank())
            s.set(row, M, m);
        if (!q.field(5).isBlank())
            s.set(row, N, n);
        sums.e += e, sums.m += m, sums.n += n;
        ++k;
        ++r;
    }
    // Without groups only the title is written. With two groups from row 9, r has reached 8: the
    // frame covers rows 9..10 and the totals go to row 11.
    if (k > 0) {
        s.setBorders(sheet::Range{first, B, r + 2, N}, sheet::Sheet::All, sheet::BorderWeight::Thin);
        totalsRow(s, r + 3, k, sums);
    }
    return r;
}

} // namespace

QStringList depositPeriodItems()
{
    return {QStringLiteral("все"),         QStringLiteral("дата начала"), QStringLiteral("дата заверш."),
            QStringLiteral("перечисление"), QStringLiteral("возврат"),    QStringLiteral("полученные %")};
}

// Stage 1 with the type "депозит" gives (s='1') and ((t='депозит')). A stage or period outside its
// range adds no condition.
QString depositReportFilter(const DepositReportChoice& c)
{
    QString filter;
    if (c.stage >= 0 && c.stage <= 3)
        filter = QStringLiteral("(s=") + sql::quote(QString::number(c.stage)) + u')';
    for (const QString& part : {anyOf("t", c.types), anyOf("bnk", c.banks)})
        if (!part.isEmpty())
            addPart(filter, u'(' + part + u')');
    // Both ends of the period are included. The test also guards the index into periodFields.
    if (c.period >= 1 && c.period <= 5) {
        const QString f = QString::fromLatin1(periodFields[c.period]);
        addPart(filter, QStringLiteral("( (") + f + QStringLiteral(">=") + sql::quote(c.from) +
                            QStringLiteral(")and(") + f + QStringLiteral("<=") + sql::quote(c.to) + QStringLiteral("))"));
    }
    return filter;
}

// Uses the same range tests as depositReportFilter, so the title names just the limits the filter
// applies. Change the two together.
QString depositReportTitle(const DepositReportChoice& c)
{
    QString title = QStringLiteral("Отчет по сделкам \n");
    if (c.stage >= 0 && c.stage <= 3)
        title += QStringLiteral("Состояние ") + depositStageItems()[c.stage];
    if (!c.types.isEmpty())
        title += QStringLiteral(" Тип ") + c.types.join(u',');
    if (!c.banks.isEmpty())
        title += QStringLiteral(" Банк ") + c.banks.join(u',');
    if (c.period >= 1 && c.period <= 5)
        title += QStringLiteral("- ") + depositPeriodItems()[c.period] + QStringLiteral(" c ") +
                 text::formatDate(c.from) + QStringLiteral(" по ") + text::formatDate(c.to);
    return title;
}

QString buildDepositReport(const DepositReportRun& run)
{
    const DepositReportChoice& c = run.choice;
    sheet::Workbook book = sheet::Workbook::openTemplate(QDir(run.dbPath).filePath(QStringLiteral("depozit.xls")));
    sheet::Sheet& s = book.sheet(1);
    s.set(1, B, text::formatDateTime(run.now, u"dd/mm/yy hh:nn:ss"));
    s.set(1, E, depositReportTitle(c));

    dbf::Table deals = dbf::Table::open(run.dbPath, QStringLiteral("depo"));
    sql::setFilter(deals, depositReportFilter(c));
    // Starting at 1 makes r equal 1 + n after the list, which puts its totals row 4 + n at r + 3,
    // as writeSummary expects. Without the list r stays 1.
    int r = 1;
    if (c.deals)
        r += writeDeals(s, deals);
    // The work table is filled once, however many summaries are ticked, and not at all when none
    // is.
    if (c.byBank || c.byType || c.byTypeAndBank) {
        copyDeals(deals, run.workFolder);
        static const Summary summaries[] = {
            {"select count(*),bnk,bnk,sum(sum1),sum(sum2),sum(sum3) from depo_tmp group by bnk order by bnk",
             "Итого по банкам", D, 0},
            {"select count(*),t,t,sum(sum1),sum(sum2),sum(sum3) from depo_tmp group by t order by t",
             "Итого по типам сделок", C, 0},
            {"select count(*),t,bnk,sum(sum1),sum(sum2),sum(sum3) from depo_tmp group by t,bnk order by t,bnk",
             "Итого по типам сделок и банкам", C, D},
        };
        // Runs parallel to `summaries`; the order of both arrays is the order of the blocks on the
        // sheet.
        const bool ticked[] = {c.byBank, c.byType, c.byTypeAndBank};
        for (int i = 0; i < 3; ++i)
            if (ticked[i])
                r = writeSummary(s, run.workFolder, summaries[i], r);
    }
    const QString path = sheet::xlsxPath(QDir(run.localFolder).filePath(QStringLiteral("depozit_1.xls")));
    book.save(path);
    return path;
}

} // namespace securities
