// The branch budget reports computed in memory: plan, facts and totals of the
// budget variant, payments of the project variant, their work tables and
// sheets.
#include "budget_reports/branch_report.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "platform/sheet/workbook.h"
#include "platform/text/numbers.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace budget_reports {

namespace {

// Builds rows in memory, fills their amounts, and hands the finished rows to a table writer and a
// sheet writer. In the budget variant addBranchPlan creates the rows, addBranchFacts fills the
// leaves, sumBranchTotals rolls them up, and cutTotalCodes comes last because the summing needs
// the full codes. In the project variant the rows come from the caller, and addProjectPayments
// must size and fill their kinds before they are written. In both variants slot 0 of the column
// vectors holds amounts without an analytic value, and listed values start at slot 1.
double round2(double v)
{
    return text::roundHalfAway(v, 2);
}

// Position (from 1) of the first run of `zeros` zeros, 0 when there is none.
int firstRun(const QString& code, int zeros)
{
    const qsizetype at = code.indexOf(QString(zeros, u'0'));
    return at < 0 ? 0 : int(at) + 1;
}

// Spread::None gives an empty string, the same answer as a row without a value, so columnOf puts
// both into slot 0.
QString valueOf(const BranchRow& r, Spread s)
{
    switch (s) {
    case Spread::Cfo:
        return r.zfo;
    case Spread::Unit:
        return r.mvz;
    case Spread::Activity:
        return r.viddt;
    case Spread::Project:
        return r.proekt;
    case Spread::None:
        break;
    }
    return {};
}

// The column of the row's value of the spread analytic; 0 (sp_/so_) for an
// empty value and, with a note, for a value without a column.
int columnOf(const BranchRow& r, const BranchParams& p, BranchResult& out)
{
    const QString value = valueOf(r, p.spread);
    if (value.isEmpty())
        return 0;
    // Slot 0 is taken, so the first listed code gets 1. With columns {"A", "B"} the value "B"
    // returns 2.
    const qsizetype i = p.columns.indexOf(value);
    if (i >= 0)
        return int(i) + 1;
    // The amount is kept in slot 0 so that the columns still add up to the row's total. The plan
    // and the facts each call this, so one row can leave two notes.
    out.notes << QStringLiteral("Статья ") + r.tpb + QStringLiteral(": нет столбца для ") + value +
                     QStringLiteral(", сумма в графе без значения");
    return 0;
}

} // namespace

// Reads the level from where the first run of zeros of each length starts. In a 17-character code
// of 13 nonzero digits and "0000", "00" starts at 14 and fails the test for level 7, while "0000"
// starts at 14, past 12, and gives level 6. A code without "00", an empty one included, is level
// 8.
int codeLevel(const QString& tpb)
{
    const QString code = tpb.trimmed();
    int level = 0;
    if (!code.contains(QStringLiteral("00")))
        level = 8;
    // A later match overrides an earlier one.
    constexpr std::pair<int, int> runs[] = {{2, 14}, {4, 12}, {6, 10}, {8, 8}, {10, 6}, {12, 4}, {14, 2}};
    // Counts down with the table: the run of 2 zeros stands for level 7, the run of 14 for level
    // 1.
    int l = 7;
    for (const auto& [zeros, after] : runs) {
        // The limit is one less than the usual start, so a code digit that is itself 0 does not
        // spoil the level: with "000" at the end of 17 characters, "00" starts at 15 and still
        // gives 7.
        if (firstRun(code, zeros) > after)
            level = l;
        --l;
    }
    // Tested last so that it overrides the loop: two digits and 16 zeros would otherwise pass the
    // 14-zero test and give level 1.
    if (code.contains(QString(16, u'0')))
        level = 0;
    return level;
}

void addBranchPlan(const std::vector<WorkRow>& quarterRows, const BranchParams& p, BranchResult& out)
{
    // One more than the listed codes, for slot 0.
    const int columns = int(p.columns.size()) + 1;
    for (const WorkRow& q : quarterRows) {
        const QString zfo = q.ZFO.trimmed(), dep = q.DEP.trimmed(), viddt = q.VIDDT.trimmed(),
                      proekt = q.PROEKT.trimmed();
        if (q.t <= 0 || q.t == 9) {
            // Rows of type 0 (and below) only with the values chosen; type 9 always.
            if (q.t != 9 &&
                ((!p.cfo.isEmpty() && zfo != p.cfo) || (!p.unit.isEmpty() && dep != p.unit) ||
                 (!p.activity.isEmpty() && viddt != p.activity) || (!p.project.isEmpty() && proekt != p.project)))
                continue;
        }
        BranchRow r;
        r.t = q.t;
        r.tpb = q.TPB.trimmed();
        r.nmb = q.NMB.trimmed();
        r.t_st = codeLevel(r.tpb);
        // Sized for every row, totals included, because the summing and the table writer index
        // these vectors without asking for the row's type.
        r.spreadPlan.assign(size_t(columns), 0);
        r.spreadFact.assign(size_t(columns), 0);
        // Only leaves of type 0 carry analytics and a plan of their own. The other types keep
        // zeros here, and those of types 1 to 8 are filled by sumBranchTotals.
        if (q.t == 0) {
            r.zfo = zfo;
            r.viddt = viddt;
            r.proekt = proekt;
            // The unit comes from DEP here, and addBranchFacts matches it with the document's
            // vayn.
            r.mvz = dep;
            if (p.plan) {
                const auto& a = q.a;
                double plan = 0;
                if (p.debt)
                    plan += a[SB];
                // The fourth quarter has no amounts of this kind, so its entry is 0 and the loop
                // stops at three. It can add to the plan only as the own quarter below.
                const double parts[4] = {a[SK1] + a[zpd] + a[zpt] + a[zpz], a[SK2] + a[zod] + a[zot] + a[zoz],
                                         a[SK3] + a[zid] + a[zit] + a[ziz], 0};
                for (int i = 0; i < 3; ++i)
                    if (p.quarters[i])
                        plan += parts[i];
                // The range is checked first because ownQuarter is 0 by default and would index
                // before the array. With ownQuarter 2 these amounts join only if quarters[1] is
                // chosen, on top of parts[1].
                if (p.ownQuarter >= 1 && p.ownQuarter <= 4 && p.quarters[p.ownQuarter - 1])
                    plan += a[SO] + a[SM1T] + a[SM2T] + a[SM3T];
                // Rounded after scaling, and the same rounded figure goes into the column, so
                // column and total agree to the kopeck.
                r.sp = round2(plan * p.scale);
                if (p.spread != Spread::None)
                    r.spreadPlan[size_t(columnOf(r, p, out))] += r.sp;
            }
        }
        out.rows.push_back(std::move(r));
    }
}

// Sums the documents by article and four analytics once, then looks each leaf up, instead of
// scanning the documents for every row. Leaves with the same key each get the full sum, and a leaf
// without documents gets 0. Column amounts are added to what is there, so this runs once on fresh
// rows.
void addBranchFacts(const Facts& facts, const BranchParams& p, BranchResult& out)
{
    const auto key = [](const QString& nbal, const QString& zfo, const QString& proekt, const QString& viddt,
                        const QString& unit) {
        // The separator keeps neighbouring codes apart: "1" with "23" and "12" with "3" would
        // otherwise make the same key.
        return nbal + u'\x1f' + zfo + u'\x1f' + proekt + u'\x1f' + viddt + u'\x1f' + unit;
    };
    const auto text = [&](int code) { return facts.text(code).trimmed(); };
    QHash<QString, double> sums;
    for (const Facts::Document& d : facts.documents())
        sums[key(text(d.nbal), text(d.zfo), text(d.proekt), text(d.viddt), text(d.vayn))] += d.sumrur;
    for (BranchRow& r : out.rows) {
        if (r.t != 0)
            continue;
        r.so = round2(sums.value(key(r.tpb, r.zfo, r.proekt, r.viddt, r.mvz)));
        if (p.spread != Spread::None && r.so != 0)
            r.spreadFact[size_t(columnOf(r, p, out))] += r.so;
    }
}

// Fills the totals from the lowest type upwards, so type t can use the finished totals of type t -
// 1. Each total's amounts are replaced, not added to, and type 9 takes no part.
void sumBranchTotals(std::vector<BranchRow>& rows)
{
    // Rows by code, for the prefix ranges of the totals.
    std::vector<size_t> byCode(rows.size());
    // Indexes are sorted rather than rows, which keeps the report's order. The order stays valid
    // throughout because only amounts change below.
    std::iota(byCode.begin(), byCode.end(), size_t(0));
    std::stable_sort(byCode.begin(), byCode.end(), [&](size_t a, size_t b) { return rows[a].tpb < rows[b].tpb; });
    for (int k = 7; k >= 0; --k) {
        const int t = 8 - k;
        const QString tail(2 * (t - 1), u'0');
        for (BranchRow& total : rows) {
            if (total.t_st != k || total.t != t)
                continue;
            // For t = 2 the prefix is 13 characters and the tail "00".
            const QString prefix = total.tpb.left(17 - 2 * t);
            // Codes with a common prefix stand together in sorted order, so the scan starts at the
            // first and stops at the first that differs.
            auto it = std::lower_bound(byCode.begin(), byCode.end(), prefix,
                                       [&](size_t i, const QString& v) { return rows[i].tpb < v; });
            double sp = 0, so = 0;
            std::vector<double> plan(total.spreadPlan.size()), fact(total.spreadFact.size());
            for (; it != byCode.end() && rows[*it].tpb.startsWith(prefix); ++it) {
                const BranchRow& r = rows[*it];
                // Leaves count at a higher total only if their code ends in the tail. For t = 2 a
                // leaf ending in "67" is skipped, as it belongs under a type 1 total, while one
                // ending in "00" is added directly. The type test also keeps a total from adding
                // itself.
                if ((r.t != t - 1 && r.t != 0) || !r.tpb.endsWith(tail))
                    continue;
                sp += r.sp;
                so += r.so;
                for (size_t c = 0; c < plan.size(); ++c) {
                    plan[c] += r.spreadPlan[c];
                    fact[c] += r.spreadFact[c];
                }
            }
            total.sp = sp;
            total.so = so;
            total.spreadPlan = std::move(plan);
            total.spreadFact = std::move(fact);
        }
    }
}

// Type 1 keeps 15 characters and type 8 keeps one. Shorter codes are unchanged, so a second call
// does no harm.
void cutTotalCodes(std::vector<BranchRow>& rows)
{
    for (BranchRow& r : rows)
        if (r.t >= 1 && r.t <= 8)
            r.tpb = r.tpb.left(17 - 2 * r.t);
}

// Column 0 gives the bare stem, "sp_", and column 3 gives "sp_3".
QString spreadField(const char* stem, int column)
{
    return QString::fromLatin1(stem) + u'_' + (column > 0 ? QString::number(column) : QString());
}

// Values are set by field position, so the field list and the numbers below must change together.
// `columns` leaves slot 0 out, and a row with fewer slots than columns + 1 makes at() throw.
void writeBranchTable(const QString& folder, const std::vector<BranchRow>& rows, int columns)
{
    namespace t = dbf::types;
    QList<dbf::FieldDef> fields = {
        t::integer(QStringLiteral("t")),    t::text(QStringLiteral("tpb"), 17),    t::text(QStringLiteral("zfo"), 10),
        t::text(QStringLiteral("mvz"), 10), t::text(QStringLiteral("proekt"), 10), t::text(QStringLiteral("viddt"), 10),
        t::text(QStringLiteral("nmb"), 80), t::floating(QStringLiteral("sp")),     t::floating(QStringLiteral("so"))};
    for (int c = 0; c <= columns; ++c)
        fields << t::floating(spreadField("sp", c)) << t::floating(spreadField("so", c));
    fields << t::integer(QStringLiteral("t_st"));
    dbf::TableWriter writer(folder, QStringLiteral("ttt"), fields);
    dbf::RecordBuffer out = writer.records();
    for (const BranchRow& r : rows) {
        out.beginRecord();
        out.setNumber(0, r.t);
        const QString texts[] = {r.tpb, r.zfo, r.mvz, r.proekt, r.viddt, r.nmb};
        for (int i = 0; i < 6; ++i)
            out.setText(1 + i, texts[i]);
        out.setNumber(7, r.sp);
        out.setNumber(8, r.so);
        for (int c = 0; c <= columns; ++c) {
            out.setNumber(9 + 2 * c, r.spreadPlan.at(size_t(c)));
            out.setNumber(10 + 2 * c, r.spreadFact.at(size_t(c)));
        }
        // The last field, after all the pairs: with 2 columns the pairs take 9 to 14 and t_st is
        // 15.
        out.setNumber(11 + 2 * columns, r.t_st);
        out.endRecord();
    }
    writer.append(out);
    writer.commit();
}

void writeBranchSheet(sheet::Sheet& s, const std::vector<BranchRow>& rows, const BranchSheetParams& p)
{
    s.set(1, 2, p.text);
    const char* headers[] = {"Тип статьи",
                             "Статья",
                             "Наименование",
                             "ЦФО",
                             "МВЗ",
                             "Проект",
                             "Вид дт.",
                             "Всего план",
                             "Всего факт",
                             "План,ошибки в статьях",
                             "Факт,ошибки в док."};
    int col = 2;
    for (const char* h : headers)
        s.set(2, col++, QString::fromUtf8(h));
    for (const QString& c : p.columns) {
        s.set(2, col++, QStringLiteral("План ") + c);
        s.set(2, col++, QStringLiteral("Факт ") + c);
    }
    // Rows 3 to 5 stay empty; the data starts at row 6, and skipped rows leave no gaps.
    int row = 6;
    for (const BranchRow& r : rows) {
        // Type 9 is above 0, so it passes as a node.
        if (p.nodesOnly && r.t <= 0)
            continue;
        // Looks at the totals only: a row whose column amounts cancel out to 0 is left out too.
        if (p.noZeros && r.sp == 0 && r.so == 0)
            continue;
        s.set(row, 2,
              (r.t <= 0 ? QStringLiteral("Лист") : QStringLiteral("Узел")) + QStringLiteral(" _") +
                  QString::number(r.t_st));
        // The name comes second here, unlike in the table, to follow the headers.
        const QString texts[] = {r.tpb, r.nmb, r.zfo, r.mvz, r.proekt, r.viddt};
        for (int i = 0; i < 6; ++i)
            s.set(row, 3 + i, texts[i]);
        s.set(row, 9, r.sp);
        s.set(row, 10, r.so);
        s.set(row, 11, text::formatGeneral(r.spreadPlan.at(0)));
        s.set(row, 12, text::formatGeneral(r.spreadFact.at(0)));
        for (qsizetype c = 1; c <= p.columns.size(); ++c) {
            // The first listed column lands in 13 and 14, right after the eleven fixed headers.
            s.set(row, 11 + 2 * int(c), r.spreadPlan.at(size_t(c)));
            s.set(row, 12 + 2 * int(c), r.spreadFact.at(size_t(c)));
        }
        ++row;
    }
}

// --- the project variant ---

std::vector<ProjectDocument> readProjectDocuments(const QString& folder)
{
    const dbf::Scan scan(folder, QStringLiteral("docot"));
    const int zfo = scan.fieldIndex(u"ZFO"), vayn = scan.fieldIndex(u"VAYN"), proekt = scan.fieldIndex(u"PROEKT"),
              viddt = scan.fieldIndex(u"VIDDT"), acc = scan.fieldIndex(u"acc"), sum = scan.fieldIndex(u"sumrur");
    std::vector<ProjectDocument> docs;
    docs.reserve(size_t(scan.recordCount()));
    scan.forEach([&](const dbf::RecordView& r) {
        // A missing sum counts as 0.
        docs.push_back({r.string(zfo).trimmed(), r.string(vayn).trimmed(), r.string(proekt).trimmed(),
                        r.string(viddt).trimmed(), r.string(acc).trimmed(), r.number(sum).value_or(0)});
    });
    return docs;
}

// The pattern must cover the whole text, and letter case counts: "60" does not match "6001", "60%"
// does.
bool likeMatch(const QString& text, const QString& pattern)
{
    // Iterative matching with the last "%" as the point to come back to.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // On a mismatch the last "%" takes one more character and matching resumes after it.
            // For "60112" and "%12" the first "1" fails on the next character, and the retry from
            // the second "1" succeeds.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // What is left of the pattern may only be "%", which also matches nothing.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

// Checks every document against every row, so with overlapping masks one payment counts in several
// rows. Amounts are reset first, which lets the call be repeated.
void addProjectPayments(std::vector<ProjectRow>& rows, const std::vector<ProjectDocument>& docs, const ProjectParams& p)
{
    for (ProjectRow& row : rows) {
        const QString key = row.tpb.trimmed();
        const QString pattern = row.tpb; // a mask as typed
        row.kinds.assign(size_t(p.kinds.size()) + 1, 0);
        for (const ProjectDocument& d : docs) {
            if ((!p.cfo.isEmpty() && d.zfo != p.cfo) || (!p.unit.isEmpty() && d.vayn != p.unit))
                continue;
            if (p.accounts ? !likeMatch(d.acc, pattern) : d.proekt != key)
                continue;
            if (d.viddt.isEmpty()) {
                row.kinds[0] += d.sumrur;
                continue;
            }
            const qsizetype k = p.kinds.indexOf(d.viddt);
            // A kind that is not in the list is dropped, from the row's total as well.
            if (k >= 0)
                row.kinds[size_t(k) + 1] += d.sumrur;
        }
        row.sp = 0;
        for (double& v : row.kinds) {
            // Rounding before adding makes the total equal the columns shown: 10.004 and 20.004
            // give 30.00, not 30.01.
            v = round2(v);
            row.sp += v;
        }
    }
}

void writeProjectTable(const QString& folder, const std::vector<ProjectRow>& rows, int kinds)
{
    namespace t = dbf::types;
    QList<dbf::FieldDef> fields = {t::text(QStringLiteral("tpb"), 26), t::text(QStringLiteral("nmb"), 80),
                                   t::floating(QStringLiteral("sp"))};
    for (int k = 0; k <= kinds; ++k)
        fields << t::floating(spreadField("sp", k));
    dbf::TableWriter writer(folder, QStringLiteral("ttt"), fields);
    dbf::RecordBuffer out = writer.records();
    for (const ProjectRow& r : rows) {
        out.beginRecord();
        out.setText(0, r.tpb);
        out.setText(1, r.nmb);
        out.setNumber(2, r.sp);
        // `kinds` leaves slot 0 out, so the loop runs one further.
        for (int k = 0; k <= kinds; ++k)
            out.setNumber(3 + k, r.kinds.at(size_t(k)));
        out.endRecord();
    }
    writer.append(out);
    writer.commit();
}

void writeProjectSheet(sheet::Sheet& s, const std::vector<ProjectRow>& rows, const QString& text,
                       const QStringList& kindItems, bool noZeros)
{
    s.set(1, 2, text);
    int col = 2;
    for (const char* h : {"Код параметра", "Наименование", "Всего", "Ошибки в док."})
        s.set(2, col++, QString::fromUtf8(h));
    for (const QString& k : kindItems)
        s.set(2, col++, QStringLiteral("Факт ") + k);
    int row = 6;
    for (const ProjectRow& r : rows) {
        if (noZeros && r.sp == 0)
            continue;
        s.set(row, 2, r.tpb);
        s.set(row, 3, r.nmb);
        s.set(row, 4, r.sp);
        // Slot 0 goes under the fourth header in column 5, and the kinds follow from 6, so
        // kindItems must be in the order of the codes used for the sums.
        for (size_t k = 0; k < r.kinds.size(); ++k)
            s.set(row, 5 + int(k), r.kinds[k]);
        ++row;
    }
}

} // namespace budget_reports
