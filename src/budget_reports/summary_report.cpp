// The cells of the summary report and of the turnover statement, computed in memory from the quarter tables
// and docot read once.
#include "budget_reports/summary_report.h"

#include "platform/sheet/workbook.h"

namespace budget_reports {

namespace {

// Computes the report's plan and fact cells in memory and writes them row by row. For each row
// writeSummary has receiptPlan or expensePlan add up the plan and facts add up the documents, then
// passes the results to the write functions, which know the columns. The same fact results feed
// the receipt and expense totals, from which the closing balance follows. writeTurnover stands
// apart: it only places group sums that are already computed.
enum SummaryColumn { C = 3, E = 5, H = 8, I, J, K, L, M, N, O, P, Q, T = 20, U, V };

// Plan columns of one row: e, the month pairs (h i, j k, l m) and u.
struct PlanCells {
    double e = 0, u = 0;
    // Receipts fill only the first of each pair; the second stays 0 and is still written.
    std::array<std::array<double, 2>, 3> month{};
};

PlanCells receiptPlan(const std::vector<LoadRow>& rows, QChar section)
{
    PlanCells p;
    for (const LoadRow& r : rows) {
        if (r.t != 0 || !r.tpb.startsWith(section))
            continue;
        p.e += r.a[SB];
        p.month[0][0] += r.a[SM1T];
        p.month[1][0] += r.a[SM2T];
        p.month[2][0] += r.a[SM3T];
        // For receipts u gathers the Z amounts of the months and SB1, while expenses take it from
        // the three ZP amounts.
        p.u += r.a[SM1Z] + r.a[SM2Z] + r.a[SM3Z] + r.a[SB1];
    }
    return p;
}

// Without `unit` the rows of all units are added; with it `dep` must equal the number exactly, as
// nothing is trimmed.
PlanCells expensePlan(const std::vector<LoadRow>& rows, QChar section, const QString* unit = nullptr)
{
    PlanCells p;
    for (const LoadRow& r : rows) {
        if (r.t != 0 || !r.tpb.startsWith(section) || (unit && r.dep != *unit))
            continue;
        p.e += r.a[SO];
        p.month[0] = {p.month[0][0] + r.a[SM1T], p.month[0][1] + r.a[SM1Z]};
        p.month[1] = {p.month[1][0] + r.a[SM2T], p.month[1][1] + r.a[SM2Z]};
        p.month[2] = {p.month[2][0] + r.a[SM3T], p.month[2][1] + r.a[SM3Z]};
        p.u += r.a[ZPD] + r.a[ZPT] + r.a[ZPZ];
    }
    return p;
}

void writePlan(sheet::Sheet& s, int row, const PlanCells& p, const std::array<bool, 3>& months)
{
    s.set(row, E, p.e);
    for (int m = 0; m < 3; ++m)
        if (months[size_t(m)]) {
            // Month index 2 lands in columns 12 and 13, L and M. Cells of months not selected are
            // left as the template has them.
            s.set(row, H + 2 * m, p.month[size_t(m)][0]);
            s.set(row, I + 2 * m, p.month[size_t(m)][1]);
        }
    s.set(row, U, p.u);
}

// Fact columns v o p q t of one row, thousands.
struct FactCells {
    double v = 0, o = 0, p = 0, q = 0, t = 0;
};

// Which documents a row counts: the section, the unit when given, the sign when given.
struct FactScope {
    QChar section;
    const QString* unit = nullptr;
    // A null QChar, the default, lets both signs through.
    QChar sign;
};

// How a row splits its documents: receipts by offset and bill only; expenses also by the kind of budget money;
// the internal turnover's expenses by bill only, offsets or not.
enum class Split { Receipts, Expenses, BillsOnly };

FactCells facts(const std::vector<CollectedDocument>& docs, const FactScope& scope, Split split)
{
    FactCells f;
    for (const CollectedDocument& d : docs) {
        // A blank sum is skipped first, which makes the dereference below valid.
        if (!d.sumrur || !d.nbal.startsWith(scope.section) || (scope.unit && d.vayn != *scope.unit) ||
            (!scope.sign.isNull() && d.pr != scope.sign))
            continue;
        const double sum = *d.sumrur / 1000;
        // Decided before zz is looked at, so offsets and documents with a blank zz are counted
        // here as well.
        if (split == Split::BillsOnly) {
            (d.bill() ? f.t : f.p) += sum;
            continue;
        }
        // An empty optional equals no number, so a document with a blank zz reaches no column. An
        // offset goes to v even when it is a bill.
        if (d.zz == 1.0) {
            f.v += sum;
        } else if (d.zz == 0.0) {
            // A bill goes to t whatever its tbud. An expense of 5000 roubles with zz 0, tbud 2 and
            // no bill adds 5 to q; with a blank tbud it is dropped.
            if (d.bill())
                f.t += sum;
            else if (split == Split::Receipts)
                f.p += sum;
            else if (d.tbud == 0.0)
                f.o += sum;
            else if (d.tbud == 1.0)
                f.p += sum;
            else if (d.tbud == 2.0)
                f.q += sum;
        }
    }
    return f;
}

void writeReceiptFacts(sheet::Sheet& s, int row, const FactCells& f)
{
    // Columns O and Q are not touched, since receipts are not split by tbud.
    s.set(row, V, f.v);
    s.set(row, P, f.p);
    s.set(row, T, f.t);
}

void writeExpenseFacts(sheet::Sheet& s, int row, const FactCells& f)
{
    s.set(row, V, f.v);
    s.set(row, O, f.o);
    s.set(row, P, f.p);
    s.set(row, Q, f.q);
    s.set(row, T, f.t);
}

} // namespace

std::array<bool, 3> summaryMonths(const QString& item)
{
    // Tested first, because the digit search below would select just the months whose digits the
    // item happens to contain.
    if (item.startsWith(QStringLiteral("с даты")))
        return {true, true, true};
    return {item.contains(u'1'), item.contains(u'2'), item.contains(u'3')};
}

double writeSummary(sheet::Sheet& s, const SummaryInput& in)
{
    const auto& docs = in.documents;
    s.set(8, C, "Остаток средств на начало периода ");
    s.set(8, N, in.opening);
    s.set(9, C, "Поступления");
    s.set(10, C, "Приход");
    writePlan(s, 10, receiptPlan(in.receiptPlan, u'1'), in.months);
    const FactCells main = facts(docs, {u'1', nullptr, QChar()}, Split::Receipts);
    writeReceiptFacts(s, 10, main);
    s.set(11, C, "Расходы");

    // The totals take only o, p and q, so offsets (v) and bills (t) are shown in the rows but do
    // not move the closing balance.
    double receipts = main.p, expenses = 0;
    int row = 13;
    // One row per unit, so expenses of section 2 enter the total only through units in the list.
    for (const BusinessUnit& unit : in.units) {
        s.set(row, C, QStringLiteral("Всего расходов по осн.бюджету ") + unit.name);
        writePlan(s, row, expensePlan(in.expensePlan, u'2', &unit.num), in.months);
        const FactCells f = facts(docs, {u'2', &unit.num, QChar()}, Split::Expenses);
        writeExpenseFacts(s, row, f);
        expenses += f.o + f.p + f.q;
        ++row;
    }

    // Everything below shifts with the number of units: three units fill rows 13 to 15, r is 16
    // and the closing balance stands in row 24.
    const int r = row;
    s.set(r, C, "Операции по бюджету сделок ");
    s.set(r + 1, C, "Приход по бюджету сделок");
    writePlan(s, r + 1, receiptPlan(in.receiptPlan, u'3'), in.months);
    const FactCells dealsIn = facts(docs, {u'3', nullptr, u'+'}, Split::Receipts);
    writeReceiptFacts(s, r + 1, dealsIn);
    s.set(r + 2, C, "Расходы по бюджету сделок");
    writePlan(s, r + 2, expensePlan(in.expensePlan, u'3'), in.months);
    const FactCells dealsOut = facts(docs, {u'3', nullptr, u'-'}, Split::Expenses);
    writeExpenseFacts(s, r + 2, dealsOut);
    s.set(r + 3, C, "Внутренние обороты ");
    s.set(r + 4, C, "Оборотные статьи(приход)");
    writePlan(s, r + 4, receiptPlan(in.receiptPlan, u'4'), in.months);
    const FactCells turnoverIn = facts(docs, {u'4', nullptr, u'+'}, Split::Receipts);
    writeReceiptFacts(s, r + 4, turnoverIn);
    s.set(r + 5, C, "Оборотные статьи(расход)");
    writePlan(s, r + 5, expensePlan(in.expensePlan, u'4'), in.months);
    const FactCells turnoverOut = facts(docs, {u'4', nullptr, u'-'}, Split::BillsOnly);
    s.set(r + 5, P, turnoverOut.p);
    s.set(r + 5, T, turnoverOut.t);

    receipts += dealsIn.p + turnoverIn.p;
    expenses += dealsOut.o + dealsOut.p + dealsOut.q + turnoverOut.p;
    // All three are in thousands: opening 100, expenses 30 and receipts 50 give 120.
    const double closing = in.opening - expenses + receipts;
    s.set(r + 6, C, "Всего доходов");
    s.set(r + 6, N, receipts);
    s.set(r + 7, C, "Всего расходов");
    s.set(r + 7, N, expenses);
    s.set(r + 8, C, "Остаток");
    s.set(r + 8, N, closing);
    return closing;
}

double writeTurnover(sheet::Sheet& receipts, sheet::Sheet& payments, const std::vector<TurnoverGroup>& groups)
{
    // The first of three columns for money ("R"), bills ("V") and offsets ("Z").
    const auto column = [](const QString& form, int first) {
        // An empty form would be found at position 0, hence the size check as well. "Z" with first
        // column 5 gives 7; 0 means no column.
        const int at = QStringLiteral("RVZ").indexOf(form.left(1));
        return form.size() == 1 && at >= 0 ? first + at : 0;
    };
    // This is a substring test, and an empty article would be found in any list, so it is ruled
    // out.
    const auto listed = [](const QString& article, const QString& list) {
        return !article.isEmpty() && list.contains(article);
    };
    int receiptRow = 3, paymentRow = 3;
    double total = 0;
    for (const TurnoverGroup& g : groups) {
        if (g.sign.startsWith(u'+')) {
            receipts.set(receiptRow, 1, g.article);
            // Listed receipts use columns 2 to 4 and the others 5 to 7; for payments it is the
            // reverse. Article 101 with form "V" goes to column 3.
            if (const int c = column(g.form, listed(g.article, QStringLiteral(",101,102,")) ? 2 : 5))
                receipts.set(receiptRow, c, g.sum);
            ++receiptRow;
        } else if (g.sign.startsWith(u'-')) {
            payments.set(paymentRow, 1, g.article);
            if (const int c = column(g.form, listed(g.article, QStringLiteral(",401,403,404,407,409,410,")) ? 5 : 2))
                payments.set(paymentRow, c, g.sum);
            ++paymentRow;
            // Added even when the form has no column and the sum was not written.
            total += g.sum;
        }
    }
    return total;
}

} // namespace budget_reports
