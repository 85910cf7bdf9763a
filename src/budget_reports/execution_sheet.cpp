// The execution report's sheet. Sums, counts and maxima over the work rows are
// taken from memory: the rows are in nbal order, so the rows under a total's
// key are one run from its lower bound.
#include "budget_reports/execution_sheet.h"

#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace budget_reports {
namespace {

// Turns the work rows into a formatted sheet in one pass from top to bottom. A list of Column
// entries, chosen by report kind, says how each amount cell is made. SheetWriter::write sets the
// title and headers, then places the rows one by one, recomputing a total just before it is tested
// and shown. Placing a row stores its sheet row in str0 and a mark in VIDDT; the outline grouping
// reads both, so it has to run after the last row is placed. Borders and hidden columns come at
// the end, when the height of the table is known.
constexpr int kHeaderRow = 4;
constexpr int kFirstRow = 6;
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, I = 9, J = 10, K = 11, L = 12, M = 13, N = 14,
              O = 15, P = 16, Q = 17, R = 18, S = 19, T = 20, U = 21, V = 22, W = 23;
const QString kAmountFormat = QStringLiteral("# ##0,000");

// One cell of an article row: a number, a formula with its value, or a text.
struct RowCell {
    // Also set when a formula is given, since it is stored as the formula's result and read by
    // later columns. A text cell leaves it 0.
    double value = 0;
    QString formula; // without the row number: "g+i+k+m" is written "=g6+i6+k6+m6"
    QString text;
};

// A report column: its header and how its cell is made from the row (the cells
// to its left are known).
struct Column {
    // The order in the list, not the place on the sheet, decides what a cell function can read: E
    // is listed after G, I, K and M because it sums them. Reading a column that has not been
    // computed yet makes map::at throw.
    int column;
    const char* header;
    std::function<RowCell(const WorkRow&, const std::map<int, double>&)> cell;
};

RowCell sheetAmount(double v)
{
    return {v, {}, {}};
}

// A sum of other cells of the row, as a formula and its value.
RowCell sumOf(const std::map<int, double>& cells, std::initializer_list<int> plus,
              std::initializer_list<int> minus = {})
{
    // Builds number and formula side by side so that they agree. With plus {K, L} and minus {E}
    // the formula is "k+l-e" and the value K + L - E.
    RowCell c;
    QStringList parts;
    for (int col : plus) {
        c.value += cells.at(col);
        parts << sheet::columnName(col).toLower();
    }
    c.formula = parts.join(u'+');
    for (int col : minus) {
        c.value -= cells.at(col);
        c.formula += u'-' + sheet::columnName(col).toLower();
    }
    return c;
}

// The percentage of the paid (or received) amounts to the plan E, "н.д."
// without a plan.
RowCell percent(const std::map<int, double>& cells, int first, int second)
{
    // A zero plan would divide by zero, both here and in the sheet's formula, so the cell becomes
    // plain text instead.
    if (cells.at(E) == 0)
        return {0, {}, QStringLiteral("н.д.")};
    const QString a = sheet::columnName(first).toLower(), b = sheet::columnName(second).toLower();
    // With 30 and 20 paid against a plan of 200 this gives 100 * 50 / 200 = 25.
    return {
        (100 * (cells.at(first) + cells.at(second))) / cells.at(E), QStringLiteral("(100*(%1+%2))/e").arg(a, b), {}};
}

std::vector<Column> annualColumns()
{
    const auto field = [](Amount f) {
        return [f](const WorkRow& r, const std::map<int, double>&) { return sheetAmount(r.a[f]); };
    };
    // The amounts are used here by position, not by name: SO and S2DR hold the first quarter's
    // plan and fact, then each SMnT and SMnZ pair holds those of quarter n + 1. The two totals
    // stand last because sumOf needs the quarters' values.
    return {
        {G, "План 1 кв ,т.р.", field(SO)},
        {H, "Факт 1 кв ,т.р.", field(S2DR)},
        {I, "План 2 кв ,т.р.", field(SM1T)},
        {J, "Факт 2 кв ,т.р.", field(SM1Z)},
        {K, "План 3 кв ,т.р.", field(SM2T)},
        {L, "Факт 3 кв ,т.р.", field(SM2Z)},
        {M, "План 4 кв ,т.р.", field(SM3T)},
        {N, "Факт 4 кв ,т.р.", field(SM3Z)},
        {E, "Всего ПЛАН , т.р.",
         [](const WorkRow&, const auto& c) {
             return sumOf(c, {G, I, K, M});
         }},
        {F, "Всего ФАКТ , т.р.",
         [](const WorkRow&, const auto& c) {
             return sumOf(c, {H, J, L, N});
         }},
    };
}

std::vector<Column> quarterColumns(bool receipts, bool central)
{
    // The amounts are copied into a vector because the array behind an initializer_list ends with
    // the call, while the returned function lives on in the column.
    const auto field = [](std::initializer_list<Amount> fs) {
        std::vector<Amount> list(fs);
        return [list](const WorkRow& r, const std::map<int, double>&) {
            double v = 0;
            for (Amount f : list)
                v += r.a[f];
            return sheetAmount(v);
        };
    };
    // F reads SO only for expenses without the corrections layout. With that layout SO is the
    // quarter plan shown in G, so F takes SB, as it does for receipts.
    std::vector<Column> cols = {
        {H, central ? "1 кор ,т.р." : "1 мес ,т.р.", field({SM1T})},
        {I, central ? "2 кор , т.р." : "2 мес , т.р.", field({SM2T})},
        {J, central ? "3 кор,т.р." : "3 мес,т.р.", field({SM3T})},
        {F, "Дофинансирование , т.р.", field({!receipts && !central ? SO : SB})},
    };
    if (central)
        cols.push_back({G, "План кв. ,т.р.", field({SO})});
    else
        cols.push_back({G, "Текущее ,т.р.", [](const WorkRow&, const auto& c) { return sumOf(c, {H, I, J}); }});
    if (receipts) {
        // Without corrections G already contains the months: F = 4 and H, I, J = 1, 2, 3 give G =
        // 6 and E = 10. Adding the months once more would count them twice. With corrections G is
        // independent of them, so all five are added.
        cols.push_back({E, "Всего ПЛАН , т.р.", [central](const WorkRow&, const auto& c) {
                            return central ? sumOf(c, {F, G, H, I, J}) : sumOf(c, {F, G});
                        }});
        cols.push_back({K, "Поступило ден.ср., т.р.", field({S2DR})});
        cols.push_back({L, "Поступило векс., т.р.", field({S2DV})});
        cols.push_back({M, "% ", [](const WorkRow&, const auto& c) { return percent(c, K, L); }});
        cols.push_back({N, "Отклонение , т.р.", [](const WorkRow&, const auto& c) { return sumOf(c, {K, L}, {E}); }});
        cols.push_back({O, "Зачеты план , т.р.", field({SB1, SM1Z, SM2Z, SM3Z})});
        cols.push_back({P, "Зачеты факт , т.р.", field({zit})});
    } else {
        cols.push_back({L, "1 мес , т.р.", field({SM1Z})});
        cols.push_back({M, "2 мес , т.р.", field({SM2Z})});
        cols.push_back({N, "3 мес , т.р.", field({SM3Z})});
        // K stands left of its parts on the sheet but must follow L, M and N in the list, and come
        // before E, which adds it.
        cols.push_back({K, "Задолженность, т.р.", [](const WorkRow&, const auto& c) { return sumOf(c, {L, M, N}); }});
        cols.push_back({E, "Всего ПЛАН , т.р.", [central](const WorkRow&, const auto& c) {
                            return central ? sumOf(c, {F, G, K, H, I, J}) : sumOf(c, {F, G, K});
                        }});
        cols.push_back({O, "Оплачено ден.ср., т.р.", field({S2DR, S2TR, S2ZR})});
        cols.push_back({P, "Оплачено векс., т.р.", field({S2DV, S2TV, S2ZV})});
        cols.push_back({Q, "% ", [](const WorkRow&, const auto& c) { return percent(c, O, P); }});
        // Plan minus paid, the reverse of the receipts' N, which is received minus plan. In both a
        // negative value is the unfavourable side, so deviationFill can treat them alike.
        cols.push_back({R, "Отклонение , т.р.", [](const WorkRow&, const auto& c) { return sumOf(c, {E}, {O, P}); }});
        cols.push_back({S, "Зачеты план , т.р.", field({zpd, zpt, zpz})});
        cols.push_back({T, "Зачеты факт , т.р.", field({zid, zit, ziz})});
    }
    return cols;
}

// Font colours of column A by article level (the automation's BGR numbers).
int levelColour(int t)
{
    // The index is t - 1, so level 1 takes the first colour and level 8 the last. In BGR order the
    // low byte is red, which makes 255 pure red. Leaves (0 and 9) get -1 and keep the default
    // font.
    constexpr int colours[] = {32896, 8421504, 65280, 16776960, 16711935, 32768, 16711680, 255};
    return t >= 1 && t <= 8 ? colours[t - 1] : -1;
}

QString shownKey(const QString& key)
{
    // Only the part after "#" is shown: "12# 0301" becomes " 0301", with its blank kept. A key
    // without "# " is shown from its start, and both are cut to 100 characters.
    const qsizetype at = key.indexOf(QStringLiteral("# "));
    return (at >= 0 ? key.mid(at + 1) : key).left(100);
}

sheet::BorderWeight heavier(sheet::BorderWeight w)
{
    using sheet::BorderWeight;
    // Moves a border one step up. None and Hair both become Thin, and Thick stays Thick because it
    // falls under the default.
    switch (w) {
    case BorderWeight::None:
    case BorderWeight::Hair:
        return BorderWeight::Thin;
    case BorderWeight::Thin:
        return BorderWeight::Medium;
    default:
        return BorderWeight::Thick;
    }
}

// Holds references to the sheet, rows, parameters and callback, so all of them must outlive it. It
// changes the caller's rows as it writes.
class SheetWriter {
public:
    SheetWriter(sheet::Sheet& s, std::vector<WorkRow>& rows, const SheetParams& p, const std::function<void()>& step)
        : s_(s), rows_(rows), p_(p), step_(step)
    {
    }

    void write()
    {
        // columns() must come before the loop, since article() reads columns_. Each article() call
        // returns the next free row, which is unchanged when the row is left out, so the sheet has
        // no gaps. The callback also runs for rows left out.
        title();
        columns();
        int next = kFirstRow;
        for (WorkRow& r : rows_) {
            next = article(r, next);
            if (step_)
                step_();
        }
        if (p_.groupTree)
            groupTree();
        finish(next);
    }

private:
    bool oneUnit() const { return !p_.unit.isEmpty(); }
    bool receipts() const { return p_.report.receipts; }
    int lastColumn() const
    {
        if (p_.annual)
            return N;
        return p_.classified ? W : receipts() ? P : T;
    }
    // The rows a one-unit report works on: every total and that unit's rows.
    bool inReport(const WorkRow& r) const { return !oneUnit() || (r.t > 0 && r.t < 9) || r.be == p_.unit; }

    template <class Fn> void under(const QString& key, Fn&& fn)
    {
        // Needs the rows sorted by nbal. The run includes the total whose key is searched as well
        // as the totals nested in it, so each caller has to filter what it takes.
        auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                                   [](const WorkRow& r, const QString& k) { return r.nbal < k; });
        for (; it != rows_.end() && it->nbal.startsWith(key); ++it)
            fn(*it);
    }

    void title()
    {
        const QString period = QStringLiteral(" за %1 кв. %2 г. ").arg(p_.report.quarter).arg(p_.report.year);
        QString text = QStringLiteral("Бюджет ") + p_.budgetText + u' ';
        if (oneUnit()) {
            s_.rename(unitSheetName(p_.unitItem));
            // mid(2) drops a one-digit unit number and the blank after it: "7 Цех" gives "Цех".
            text += p_.unitItem.mid(2) + u' ' + p_.department + period;
        } else {
            s_.rename(QStringLiteral("ДДС"));
            text += p_.department + QStringLiteral(" ДДС") + period;
        }
        text += QStringLiteral("\n план за ") + p_.report.months + QStringLiteral(" \n факт за ") +
                text::formatDate(p_.from) + u'-' + text::formatDate(p_.to);
        const ExecutionParams& r = p_.report;
        // The line about indicators appears only when at least one of the three filters holds more
        // than blanks.
        if (!(r.cfoText + r.projectText + r.activityText).trimmed().isEmpty())
            text +=
                QStringLiteral("\nБюджетные показатели ") + r.cfoText + u' ' + r.projectText + u' ' + r.activityText;
        s_.set(2, D, text);
        s_.format(sheet::Range(2, D), [](sheet::Style& st) { st.fill = sheet::Color::fromBgr(16776960); });
    }

    void columns()
    {
        columns_ = p_.annual ? annualColumns() : quarterColumns(receipts(), p_.central);
        const std::pair<int, const char*> fixed[] = {{A, "Статья"}, {B, "Б.Е."}, {C, "Уровень"}, {D, "Наименование"}};
        for (const auto& [col, header] : fixed)
            s_.set(kHeaderRow, col, QString::fromUtf8(header));
        for (const Column& c : columns_)
            s_.set(kHeaderRow, c.column, QString::fromUtf8(c.header));
        const std::pair<int, double> widths[] = {{A, 17}, {B, 2}, {C, 2}, {D, 40}};
        for (const auto& [col, width] : widths) {
            s_.setColumnWidth(col, width);
            // "@" is the text format; it keeps article keys made of digits from being treated as
            // numbers.
            s_.formatColumns(col, col, [](sheet::Style& st) { st.numberFormat = QStringLiteral("@"); });
        }
        // The unit is still written into B for every row; only its display is switched off.
        s_.setColumnHidden(B, true);
        const int amountsTo = p_.annual ? N : T;
        for (int col = E; col <= amountsTo; ++col)
            s_.setColumnWidth(col, 16);
        s_.formatColumns(E, amountsTo,
                         [](sheet::Style& st) { st.numberFormat = sheet::fileNumberFormat(kAmountFormat); });
        s_.formatColumns(A, T, [](sheet::Style& st) { st.wrap = true; });
        if (p_.classified) {
            const std::tuple<int, const char*, double> extra[] = {{U, "ЦФО", 10}, {V, "Проект", 10}, {W, "ВД", 3}};
            for (const auto& [col, header, width] : extra) {
                s_.set(kHeaderRow, col, QString::fromUtf8(header));
                s_.setColumnWidth(col, width);
            }
        }
        if (!p_.annual) {
            // The narrower range lies inside the wider one grouped after it, so the months can be
            // folded alone or together with the rest of the plan's parts. E stays outside the
            // groups and visible.
            s_.groupColumns(H, J);
            if (receipts()) {
                s_.groupColumns(F, J);
            } else {
                s_.groupColumns(L, N);
                s_.groupColumns(F, N);
            }
        }
    }

    // Whether a row goes on the sheet, recomputing a shown total first.
    bool shown(WorkRow& r)
    {
        // Leaves are shown with the amounts they came with; only types 1 to 8 are recomputed.
        if (r.t < 1 || r.t > 8)
            return true;
        // This is a text comparison. In a one-unit report, a total whose key sorts below it is
        // dropped when no row under it belongs to the unit. Keys that sort after it, such as one
        // starting with "ИТОГО", whose letters come after the digits, are kept without that test.
        if (oneUnit() && r.nbal < u"99999999") {
            bool any = false;
            under(r.nbal, [&](const WorkRow& x) { any = any || x.be == p_.unit; });
            if (!any)
                return false;
        }
        recomputeTotal(r);
        return true;
    }

    void recomputeTotal(WorkRow& total)
    {
        // Only the amounts listed here are replaced in a total; the others keep the values the row
        // arrived with.
        constexpr Amount common[] = {S2DR, SM1T, SM2T, SM3T, SM1Z, SM2Z, SM3Z, SO, SB, zit, S2DV};
        constexpr Amount receiptsOnly[] = {SB1};
        constexpr Amount expensesOnly[] = {zpd, zpt, zpz};
        std::array<double, AmountCount> sums{};
        const auto add = [&](const WorkRow& x) {
            // Taking only type 0 rows keeps nested totals from being counted again at each level
            // above them. In a one-unit report the other units' rows are left out too.
            if (x.t != 0 || (oneUnit() && x.be != p_.unit))
                return;
            for (int i = 0; i < AmountCount; ++i)
                sums[size_t(i)] += x.a[size_t(i)];
        };
        // The text "ИТОГО" is not a prefix of the articles it sums, so this total goes over all
        // rows instead of a run.
        if (total.nbal.contains(QStringLiteral("ИТОГО")))
            std::for_each(rows_.begin(), rows_.end(), add);
        else
            under(total.nbal, add);
        for (Amount f : common)
            total.a[f] = sums[f];
        if (receipts()) {
            for (Amount f : receiptsOnly)
                total.a[f] = sums[f];
        } else {
            // Column O adds S2DR, S2TR and S2ZR. Clearing the last two makes a total show just the
            // S2DR sum set above.
            total.a[S2TR] = total.a[S2ZR] = 0;
            for (Amount f : expensesOnly)
                total.a[f] = sums[f];
        }
    }

    int article(WorkRow& r, int row)
    {
        // The order of the tests matters: shown() recomputes a total, and only then does sumn0()
        // judge whether it is zero. A type 8 row is never dropped for being zero. The -1 in VIDDT
        // and the 0 in str0 keep a row left out from opening or extending an outline group.
        if (!inReport(r) || !shown(r) || (p_.report.dropZeros && r.sumn0() < 0.001 && r.t != 8)) {
            r.str0 = r.str1 = 0;
            r.VIDDT = QStringLiteral("-1");
            return row;
        }
        s_.set(row, A, shownKey(r.nbal));
        if (const int colour = levelColour(r.t); colour >= 0)
            s_.format(sheet::Range(row, A),
                      [colour](sheet::Style& st) { st.fontColor = sheet::Color::fromBgr(colour); });
        s_.set(row, B, r.be);
        s_.set(row, C, QString::number(r.t));
        s_.set(row, D, r.NMB);
        std::map<int, double> values;
        // Runs in list order and stores each value before the next cell is made; sums and
        // percentages depend on that.
        for (const Column& c : columns_) {
            const RowCell cell = c.cell(r, values);
            values[c.column] = cell.value;
            if (!cell.text.isEmpty())
                s_.set(row, c.column, cell.text);
            else if (!cell.formula.isEmpty())
                s_.setFormula(row, c.column, withRow(cell.formula, row), cell.value);
            else
                s_.set(row, c.column, cell.value);
        }
        // N is the deviation column for receipts and R for expenses. The annual layout has no such
        // column, so it is skipped there.
        if (!p_.annual)
            deviationFill(row, receipts() ? N : R, values.at(receipts() ? N : R));
        if (p_.classified) {
            s_.set(row, U, r.ZFO);
            s_.set(row, V, r.PROEKT);
            s_.set(row, W, r.vd);
        }
        // Column A shows only what follows "# ", so the comment on the name keeps the whole key.
        if (r.nbal.contains(u'#'))
            s_.setComment(row, D, QStringLiteral("перенесено из др.секции бюджета ") + r.nbal);
        if (!oneUnit() && !r.nmbe.isEmpty())
            s_.setComment(row, A, r.nmbe);
        r.str0 = row;
        // The same number is rebuilt in groupTree() to recognise the rows placed by this run: the
        // unit's number, or 0 for the whole budget.
        r.VIDDT = QString::number(unitNumber());
        return row + 1;
    }

    int unitNumber() const { return oneUnit() ? p_.unit.toInt() : 0; }

    static QString withRow(const QString& formula, int row)
    {
        // Each column letter of the formula takes the row number: "g+i" ->
        // "=g6+i6".
        QString out = QStringLiteral("=");
        for (qsizetype i = 0; i < formula.size(); ++i) {
            out += formula.at(i);
            // The number goes after the last letter of a run, so "aa" would become "aa6" and not
            // "a6a6". Digits and operators pass unchanged: "(100*(k+l))/e" in row 6 gives
            // "=(100*(k6+l6))/e6".
            if (formula.at(i).isLetter() && (i + 1 == formula.size() || !formula.at(i + 1).isLetter()))
                out += QString::number(row);
        }
        return out;
    }

    void deviationFill(int row, int column, double value)
    {
        // -10 or less is filled red and a value within 0.001 of zero green. Anything else, such as
        // -5 or 50, gets no fill.
        int colour = -1;
        if (value <= -10)
            colour = 255;
        else if (std::fabs(value) < 0.001)
            colour = 32768;
        if (colour >= 0)
            s_.format(sheet::Range(row, column),
                      [colour](sheet::Style& st) { st.fill = sheet::Color::fromBgr(colour); });
    }

    void groupTree()
    {
        const QString mark = QString::number(unitNumber());
        for (WorkRow& r : rows_) {
            if (r.t < 1 || r.t > 8 || r.VIDDT != mark)
                continue;
            if (step_)
                step_();
            int last = 0;
            // Finds the lowest sheet row in the total's run. Rows left out carry str0 = 0 and
            // cannot raise the maximum.
            under(r.nbal, [&](const WorkRow& x) {
                if (inReport(x))
                    last = std::max(last, int(x.str0));
            });
            // A total on row 6 whose run ends on row 9 groups rows 7 to 9 and gets str1 = 9. With
            // nothing written beneath it, last is its own row 6, below first = 7, and no group is
            // made.
            const int first = int(r.str0) + 1;
            if (last >= first) {
                s_.groupRows(first, last);
                r.str1 = last;
            }
        }
    }

    void finish(int next)
    {
        // `next` is the first free row, so the range reaches one row past the last article.
        s_.format(sheet::Range(kHeaderRow, A, next, lastColumn()), [](sheet::Style& st) {
            st.left = heavier(st.left);
            st.right = heavier(st.right);
            st.top = heavier(st.top);
            st.bottom = heavier(st.bottom);
        });
        if (!p_.classified)
            return;
        // Columns are hidden by zero width. For receipts O to T all go, which puts U to W directly
        // after N.
        const std::vector<int> hidden =
            receipts() ? std::vector<int>{O, P, Q, R, S, T, L} : std::vector<int>{L, M, N, K, P, S, T};
        for (int col : hidden)
            s_.setColumnWidth(col, 0);
    }

    sheet::Sheet& s_;
    std::vector<WorkRow>& rows_;
    const SheetParams& p_;
    const std::function<void()>& step_;
    std::vector<Column> columns_;
};

} // namespace

QString unitSheetName(const QString& unitItem)
{
    // The cut comes before the removal, so the name may end up shorter than 30 characters but
    // stays within Excel's limit of 31. "7 А/Б" becomes "7 АБ"; an item with nothing left falls
    // back to "ДДС".
    QString name = unitItem.left(30);
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("ДДС") : name;
}

void writeExecutionSheet(sheet::Workbook& book, std::vector<WorkRow>& rows, const SheetParams& p,
                         const std::function<void()>& step)
{
    SheetWriter(book.sheet(1), rows, p, step).write();
}

} // namespace budget_reports
