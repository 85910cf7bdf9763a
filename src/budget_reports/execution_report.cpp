// The execution report's work table: quarter and annual plans beside the facts
// of docot, computed in memory. docot is read once, its documents grouped by
// article and their texts kept as codes; each leaf looks up the documents under
// its article prefix.
#include "budget_reports/execution_report.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_writer.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "tables/create.h"
#include "tables/field.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace budget_reports {
namespace {

// The order must follow the Amount enum, because amountName indexes this list by enum value and
// both the quarter tables and the work table are addressed through it. Two swapped names would
// move amounts between columns without any error, and a list shorter than AmountCount still
// compiles, with null pointers at its end.
const char* const kAmountNames[AmountCount] = {
    "SO",   "S1D",  "S1T",  "S1Z", "S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV", "SM1T", "SM1Z", "SM2T",
    "SM2Z", "SM3T", "SM3Z", "SB",  "SB1",  "SB2",  "S11",  "zpd",  "zpt",  "zpz",  "zod",  "zot",  "zoz",
    "zid",  "zit",  "ziz",  "SK1", "SP1",  "SO1",  "SK2",  "SP2",  "SO2",  "SK3",  "SP3",  "SO3",
};

// The amounts the zero rule counts.
constexpr Amount kCounted[] = {SB,   SB1,  SO,   SM1T, SM1Z, SM2T, SM2Z, SM3T, SM3Z, S2DR, S2DV,
                               S2TR, S2TV, S2ZR, S2ZV, zpd,  zpt,  zpz,  zid,  zit,  ziz};

using tables::real;
using tables::text;

// writeWorkTable finds these columns by name: the amounts through kAmountNames, the texts and the
// remaining numbers through names of its own. A column renamed or added here has to be changed
// there as well.
constexpr tables::Field kWorkFields[] = {
    real("str0"),    real("str1"),      text("be", 4), text("nbal", 40), real("t"),          text("KV", 1),
    text("TPB", 17), text("NMB", 100),  real("SO"),    real("S1D"),      real("S1T"),        real("S1Z"),
    real("S2DR"),    real("S2DV"),      real("S2TR"),  real("S2TV"),     real("S2ZR"),       real("S2ZV"),
    real("SM1T"),    real("SM1Z"),      real("SM2T"),  real("SM2Z"),     real("SM3T"),       real("SM3Z"),
    real("SB"),      real("SB1"),       real("SB2"),   text("P", 4),     real("S11"),        text("RZ", 30),
    text("R1", 10),  real("zpd"),       real("zpt"),   real("zpz"),      real("zod"),        real("zot"),
    real("zoz"),     real("zid"),       real("zit"),   real("ziz"),      text("DEP", 4),     text("VAYN", 4),
    real("SK1"),     real("SP1"),       real("SO1"),   real("SK2"),      real("SP2"),        real("SO2"),
    real("SK3"),     real("SP3"),       real("SO3"),   text("ZFO", 8),   text("PROEKT", 10), text("VIDDT", 2),
    text("tipp", 4), text("nmbe", 100), real("sumn0"), text("vd", 2),
};
const tables::Layout kWorkLayout{"zbqel", kWorkFields};

// Trailing spaces go, leading ones stay. The texts of docot and those of the quarter rows both
// pass through here, so a padded value in one table still gets the same code as the bare value in
// the other.
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The user's choice carries its code before the first slash: "07 /Roof" gives "07". A text without
// a slash is taken whole, and an empty one stays empty, which FactFilter reads as no restriction.
QString codeOf(const QString& item)
{
    return rtrim(item.section(u'/', 0, 0));
}

// nbal: a total of level t keeps the first 17 - 2t characters of its TPB, every
// other row the whole TPB.
void setKey(WorkRow& r)
{
    // At level 1 the key has 15 characters, at level 6 five, at level 8 one. The shortened key is
    // a prefix of the keys below it, so sorting by nbal places the total ahead of the rows it
    // covers.
    r.nbal = (r.t >= 1 && r.t <= 8) ? r.TPB.left(17 - 2 * r.t) : r.TPB;
    r.be = r.DEP;
}

// One non-blank indicator of the three is enough. It reads vd, not VIDDT, so vd must have been
// filled first, as readQuarterRows and annualReport do.
bool isClassified(const WorkRow& r)
{
    return !(r.ZFO + r.PROEKT + r.vd).trimmed().isEmpty();
}

// The conditions every fact of a leaf shares: the user's indicator codes and
// the sign of the budget.
struct FactFilter {
    int cfo, project, activity; // codes of the documents' texts; -1 any
    QChar sign;
    bool none = false; // a code no document holds
    FactFilter(const ExecutionParams& p, const Facts& facts) : sign(p.receipts ? u'+' : u'-')
    {
        // An empty choice gives -1 and means any document. A chosen code that no document holds
        // would give a negative number too, so it also sets none; without that flag an unknown
        // code would let every document through instead of none.
        const auto codeOf = [&](const QString& text) {
            if (text.isEmpty())
                return -1;
            const int c = facts.code(text);
            none = none || c < 0;
            return c;
        };
        cfo = codeOf(p.cfo());
        project = codeOf(p.project());
        activity = codeOf(p.activity());
    }
    bool passes(const Facts::Document& d) const
    {
        return !none && d.sign == sign && (cfo < 0 || d.zfo == cfo) && (project < 0 || d.proekt == project) &&
               (activity < 0 || d.viddt == activity);
    }
};

// A leaf's business unit and indicators as codes of the documents' texts (-1,
// which no document has, for a text none holds).
struct LeafCodes {
    int dep, zfo, proekt, vd;
    LeafCodes(const WorkRow& r, const Facts& facts)
        : dep(facts.code(r.DEP)), zfo(facts.code(r.ZFO)), proekt(facts.code(r.PROEKT)), vd(facts.code(r.vd))
    {
    }
    // Blank counts as a value here: a leaf with an empty ZFO matches documents whose ZFO is empty,
    // not documents with any ZFO.
    bool sameIndicators(const Facts::Document& d) const { return d.zfo == zfo && d.proekt == proekt && d.viddt == vd; }
};

// The digits are months within the quarter, not calendar months. With "13" the second month's SM2T
// and SM2Z are cleared and the other four amounts stay; an empty text clears all six.
void zeroMonthsOutside(WorkRow& r, const QString& months)
{
    const std::pair<QChar, std::array<Amount, 2>> cases[] = {
        {u'1', {SM1T, SM1Z}}, {u'2', {SM2T, SM2Z}}, {u'3', {SM3T, SM3Z}}};
    for (const auto& [digit, fields] : cases)
        if (!months.contains(digit))
            for (Amount f : fields)
                r.a[f] = 0;
}

bool sortByKey(const WorkRow& x, const WorkRow& y)
{
    return x.nbal < y.nbal;
}

// The plan of a quarter row into the annual row (pf).
void annualPlan(WorkRow& target, const WorkRow& source, int quarter, const ExecutionParams& p)
{
    // The user's indicators restrict leaves alone; a total takes its plan whatever was chosen.
    // When an indicator is chosen, a leaf that leaves it blank is refused along with those whose
    // value the chosen text does not contain.
    if (source.leaf()) {
        const std::pair<QString, QString> filters[] = {
            {p.cfoText, source.ZFO}, {p.projectText, source.PROEKT}, {p.activityText, source.VIDDT}};
        for (const auto& [list, value] : filters)
            if (!list.isEmpty() && (value.isEmpty() || !list.contains(value)))
                return;
    }
    const double plan =
        source.a[SM1T] + source.a[SM1Z] + source.a[SM2T] + source.a[SM2Z] + source.a[SM3T] + source.a[SM3Z];
    // In an annual row these columns hold the plans of quarters 1 to 4, not a quarter's own
    // amounts. Monthly plans of 10, 5 and 20 in the quarter 2 table put 35 into SM1T. The quarter
    // must lie between 1 and 4, as it indexes this array.
    constexpr Amount column[] = {SO, SM1T, SM2T, SM3T};
    // A plan of zero or less is not stored, so the column keeps what it had, which is 0 in a
    // freshly added row.
    if (plan > 0)
        target.a[column[quarter - 1]] = plan;
}

// Totals match between quarters by article alone, leaves by article, unit and all indicators. The
// leading letter keeps a total and a leaf of the same article from being taken for one another.
QString matchKey(const WorkRow& r)
{
    if (!r.leaf())
        return QStringLiteral("T|") + r.TPB;
    return QStringList{QStringLiteral("L"), r.TPB, r.DEP, r.VAYN, r.ZFO, r.PROEKT, r.VIDDT}.join(u'|');
}

} // namespace

QString amountName(int amount)
{
    return QString::fromLatin1(kAmountNames[amount]);
}

// Absolute values keep opposite amounts from cancelling: 5 and -5 count as 10, so such a row is
// not taken for empty. Amounts outside kCounted, S11 for one, do not save a row from being
// dropped.
double WorkRow::sumn0() const
{
    double sum = 0;
    for (Amount f : kCounted)
        sum += std::fabs(a[f]);
    return sum;
}

const tables::Layout& workTableLayout()
{
    return kWorkLayout;
}

QString ExecutionParams::cfo() const
{
    return codeOf(cfoText);
}
QString ExecutionParams::project() const
{
    return codeOf(projectText);
}
QString ExecutionParams::activity() const
{
    return codeOf(activityText);
}

// Accepts a year and a quarter run together: "20243" gives 2024 and 3, while "20245" fails. On
// failure year and quarter are left untouched, so the caller must test the result before using
// them.
bool parsePeriod(const QString& text, int& year, int& quarter)
{
    const QString s = text.trimmed();
    // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of
    // other scripts.
    if (s.size() != 5 || !std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    if (s.at(4) < u'1' || s.at(4) > u'4')
        return false;
    year = s.left(4).toInt();
    quarter = s.at(4).digitValue();
    return true;
}

// Quarter 3 of 2024 is "bp20243" for receipts and "b20243" otherwise. The pattern in budgetPeriods
// recognises the same names, so the two must change together.
QString quarterTableName(bool receipts, int year, int quarter)
{
    return (receipts ? QStringLiteral("bp") : QStringLiteral("b")) + QString::number(year) + QString::number(quarter);
}

// One table is enough to offer all four quarters of its year. The set sorts the years and merges
// repeats: b20231.dbf and bp20234.dbf together yield 20231 to 20234 once. The periods have the
// form parsePeriod reads.
QStringList budgetPeriods(const QString& dbFolder, int fallbackYear)
{
    static const QRegularExpression quarterTable(QStringLiteral("^bp?(\\d{4})[1-4]\\.dbf$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    std::set<int> years;
    for (const QString& name : files::findByMask(dbFolder, QStringLiteral("b*.dbf")))
        if (const QRegularExpressionMatch m = quarterTable.match(name); m.hasMatch())
            years.insert(m.captured(1).toInt());
    if (years.empty())
        years.insert(fallbackYear);
    QStringList periods;
    for (int year : years)
        for (int q = 1; q <= 4; ++q)
            periods << QString::number(year) + QString::number(q);
    return periods;
}

Facts readFacts(const QString& folder, const QString& table)
{
    const dbf::Scan scan(folder, table, dbf::Scan::Streamed{});
    const int fSum = scan.fieldIndex(u"sumrur"), fNbal = scan.fieldIndex(u"NBAL"), fVayn = scan.fieldIndex(u"VAYN"),
              fZfo = scan.fieldIndex(u"ZFO"), fProekt = scan.fieldIndex(u"PROEKT"), fViddt = scan.fieldIndex(u"VIDDT"),
              fPr = scan.fieldIndex(u"pr"), fD3 = scan.fieldIndex(u"D3"), fZz = scan.fieldIndex(u"zz"),
              fRvz = scan.fieldIndex(u"rvz");
    const text::CodePage codePage = scan.layout().codePage();
    Facts facts;
    // The stored bytes of a text field name its code; a text is decoded once, when its bytes are first met.
    std::deque<std::string> keys;
    std::unordered_map<std::string_view, int> byBytes;
    const auto codeOf = [&](const dbf::RecordView& r, int field) {
        const bool stored = r.layout().field(field).type == 'C';
        const std::string_view bytes = stored ? r.trimmed(field) : std::string_view();
        if (stored)
            if (const auto it = byBytes.find(bytes); it != byBytes.end())
                return it->second;
        const QString t = rtrim(r.string(field));
        // The text is looked up again although its bytes are new, since different bytes, or a
        // field of another type, can yield a text already known. This keeps one code per text,
        // which comparing codes instead of texts relies on.
        int code = facts.codes_.value(t, -1);
        if (code < 0) {
            code = int(facts.texts_.size());
            facts.texts_.push_back(t);
            facts.codes_.insert(t, code);
        }
        if (stored)
            byBytes.emplace(keys.emplace_back(bytes), code);
        return code;
    };
    // An empty field gives a null character, which equals neither plus nor minus, so such a
    // document passes no FactFilter.
    const auto firstLetter = [&](const dbf::RecordView& r, int field) {
        if (r.layout().field(field).type != 'C') {
            const QString s = r.string(field);
            return s.isEmpty() ? QChar() : s.at(0);
        }
        const std::string_view bytes = r.trimmed(field);
        return bytes.empty() ? QChar() : QChar(text::toUnicode(uchar(bytes.front()), codePage));
    };
    std::vector<Facts::Document>& docs = facts.documents_;
    docs.reserve(size_t(scan.recordCount()));
    scan.forEach([&](const dbf::RecordView& r) {
        Facts::Document d;
        d.nbal = codeOf(r, fNbal);
        d.vayn = codeOf(r, fVayn);
        d.zfo = codeOf(r, fZfo);
        d.proekt = codeOf(r, fProekt);
        d.viddt = codeOf(r, fViddt);
        d.sumrur = r.number(fSum).value_or(0);
        d.d3 = r.date(fD3).value_or(QDate());
        const std::optional<double> zz = r.number(fZz);
        // A blank zz must stay distinct from 0: quarterReport leaves out documents with a blank
        // zz, while 0 can count as paid or as a bill.
        d.zzBlank = !zz;
        d.offset = zz && *zz == 1;
        d.bill = facts.texts_[size_t(codeOf(r, fRvz))] == u"V";
        d.sign = firstLetter(r, fPr);
        docs.push_back(d);
    });
    // The articles in order, each with its documents in docot's order.
    std::vector<int> articleCodes;
    // All text fields share one code space, so the counts are sized by all texts and stay 0 for
    // codes that are no article. The first document of an article is the one that lists it.
    std::vector<size_t> count(facts.texts_.size(), 0);
    for (const Facts::Document& d : docs)
        if (count[size_t(d.nbal)]++ == 0)
            articleCodes.push_back(d.nbal);
    std::sort(articleCodes.begin(), articleCodes.end(),
              [&](int x, int y) { return facts.texts_[size_t(x)] < facts.texts_[size_t(y)]; });
    // A counting sort by article. With 3 documents under the first article and 2 under the second,
    // the ranges are 0 to 3 and 3 to 5, end excluded; next holds the slot for each article's next
    // document. Walking the documents in reading order keeps that order within an article.
    std::vector<size_t> next(facts.texts_.size(), 0);
    size_t at = 0;
    for (int c : articleCodes) {
        facts.articles_.push_back({facts.texts_[size_t(c)], at, at + count[size_t(c)]});
        next[size_t(c)] = at;
        at += count[size_t(c)];
    }
    facts.byArticle_.resize(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        facts.byArticle_[next[size_t(docs[i].nbal)]++] = uint32_t(i);
    return facts;
}

std::vector<WorkRow> readQuarterRows(const QString& folder, const QString& table)
{
    dbf::Scan scan(folder, table);
    struct TextField {
        QString WorkRow::*member;
        int index;
    };
    const std::pair<QString WorkRow::*, const char16_t*> textNames[] = {
        {&WorkRow::KV, u"KV"},   {&WorkRow::TPB, u"TPB"},       {&WorkRow::NMB, u"NMB"},     {&WorkRow::P, u"P"},
        {&WorkRow::RZ, u"RZ"},   {&WorkRow::R1, u"R1"},         {&WorkRow::DEP, u"DEP"},     {&WorkRow::VAYN, u"VAYN"},
        {&WorkRow::ZFO, u"ZFO"}, {&WorkRow::PROEKT, u"PROEKT"}, {&WorkRow::VIDDT, u"VIDDT"}, {&WorkRow::tipp, u"TIPP"},
    };
    std::vector<TextField> texts;
    for (const auto& [member, name] : textNames)
        texts.push_back({member, scan.fieldIndex(name)});
    std::array<int, AmountCount> amounts{};
    for (int i = 0; i < AmountCount; ++i)
        amounts[size_t(i)] = scan.fieldIndex(amountName(i));
    const int fT = scan.fieldIndex(u"t");
    std::vector<WorkRow> rows;
    rows.reserve(size_t(scan.recordCount()));
    scan.forEach([&](const dbf::RecordView& rec) {
        WorkRow r;
        r.t = int(rec.number(fT).value_or(0));
        for (const TextField& f : texts)
            r.*f.member = rtrim(rec.string(f.index));
        for (int i = 0; i < AmountCount; ++i)
            r.a[size_t(i)] = rec.number(amounts[size_t(i)]).value_or(0);
        r.vd = r.VIDDT;
        // The key is built from t, TPB and DEP, so it has to wait until those are read.
        setKey(r);
        rows.push_back(std::move(r));
    });
    // quarterReport depends on this order, because its classification switch takes effect from the
    // first leaf with indicators onward.
    std::stable_sort(rows.begin(), rows.end(), [](const WorkRow& x, const WorkRow& y) { return x.TPB < y.TPB; });
    return rows;
}

ExecutionResult quarterReport(const ExecutionParams& p, const std::vector<WorkRow>& quarterRows, const Facts& facts)
{
    ExecutionResult result;
    const FactFilter filter(p, facts);
    // Each row is copied, so the caller's quarter rows stay unchanged.
    for (WorkRow r : quarterRows) {
        zeroMonthsOutside(r, p.months);
        if (r.leaf()) {
            // The classification switches on at the first leaf with indicators and
            // stays on for the run.
            if (isClassified(r))
                result.classified = true;
            double paid = 0, bills = 0, offsets = 0;
            const LeafCodes leaf(r, facts);
            // A document can count in one sum at most. With zz blank it counts nowhere, with zz of
            // 1 it is an offset, otherwise rvz decides between bill and paid. Offsets and bills
            // need the leaf's own unit but ignore its indicators; paid needs equal indicators, and
            // the unit only while the run is unclassified.
            facts.forPrefix(r.TPB, [&](const Facts::Document& d) {
                if (!filter.passes(d))
                    return;
                if (!d.zzBlank && !d.offset && !d.bill && leaf.sameIndicators(d) &&
                    (result.classified || d.vayn == leaf.dep))
                    paid += d.sumrur;
                if (d.vayn != leaf.dep || d.zzBlank)
                    return;
                if (d.offset)
                    offsets += d.sumrur;
                else if (d.bill)
                    bills += d.sumrur;
            });
            // Documents are summed in full units and the report is in thousands: 1500 becomes 1.5.
            // These amounts and the ones zeroed below replace whatever the quarter table held.
            r.a[S2DR] = paid / 1000;
            r.a[S2DV] = bills / 1000;
            r.a[zit] = offsets / 1000;
            for (Amount f : {S2TR, S2TV, S2ZR, S2ZV, zid, ziz})
                r.a[f] = 0;
            // The test has to follow the facts and the month clearing, since both change the
            // amounts it sums. Totals never reach it, so a total stays even when all its leaves
            // are dropped.
            if (p.dropZeros && r.sumn0() < 0.001)
                continue;
        }
        result.rows.push_back(std::move(r));
    }
    std::stable_sort(result.rows.begin(), result.rows.end(), sortByKey);
    return result;
}

ExecutionResult annualReport(const ExecutionParams& p, const std::vector<std::vector<WorkRow>>& quarters,
                             const Facts& facts)
{
    ExecutionResult result;
    std::vector<WorkRow>& rows = result.rows;
    // Positions are kept instead of pointers because rows reallocates as it grows. They hold only
    // until the sort after this loop.
    QHash<QString, QList<size_t>> byKey;
    int added = 0, addedLater = 0;
    // The latest quarter comes first, so a row's name and other texts come from the latest quarter
    // that has it. Earlier quarters add their plan to it, or add the row if it is new. At most
    // four quarters may be passed, given the columns annualPlan fills.
    for (int q = int(quarters.size()); q >= 1; --q) {
        const bool first = q == int(quarters.size());
        for (const WorkRow& source : quarters[size_t(q - 1)]) {
            const QString key = matchKey(source);
            // Rows of the latest quarter are added without a lookup, so repeated keys there all
            // stay. An earlier row matching several of them cannot be assigned to one, so it is
            // noted in the memo and its plan is left out.
            if (!first) {
                const QList<size_t>& found = byKey.value(key);
                if (found.size() == 1) {
                    annualPlan(rows[found.front()], source, q, p);
                    continue;
                }
                if (found.size() > 1) {
                    result.memo << QStringLiteral("- несколько статей ") + source.TPB;
                    continue;
                }
                ++addedLater;
            }
            WorkRow r = source;
            ++added;
            // The copied quarter amounts must be cleared before annualPlan, because the annual row
            // uses the same columns with another meaning. A leaf the user's indicators refuse is
            // still added, with a zero plan.
            r.a.fill(0);
            r.P = r.RZ = r.R1 = QStringLiteral("0");
            r.vd = r.VIDDT;
            setKey(r);
            annualPlan(r, source, q, p);
            byKey[key].append(rows.size());
            rows.push_back(std::move(r));
        }
        // The counters are not reset between quarters, so each memo line gives the numbers reached
        // so far.
        result.memo << QStringLiteral("%1 %2 добавлено %3 втч др кв %4")
                           .arg(q)
                           .arg(quarterTableName(p.receipts, p.year, q))
                           .arg(added)
                           .arg(addedLater);
    }
    std::stable_sort(rows.begin(), rows.end(), sortByKey);

    const FactFilter filter(p, facts);
    // Each quarter runs from its first day up to, but not including, the first day of the next: 31
    // March falls in the first, 1 April in the second.
    const QDate bounds[] = {QDate(p.year, 1, 1), QDate(p.year, 4, 1), QDate(p.year, 7, 1), QDate(p.year, 10, 1),
                            QDate(p.year + 1, 1, 1)};
    // The facts of quarters 1 to 4, placed beside the plans that annualPlan puts in SO, SM1T, SM2T
    // and SM3T.
    constexpr Amount column[] = {S2DR, SM1Z, SM2Z, SM3Z};
    for (WorkRow& r : rows) {
        if (!r.leaf())
            continue;
        // Decided anew for every leaf: after the pass it tells the last one.
        result.classified = isClassified(r);
        double total = 0;
        std::array<double, 4> byQuarter{};
        const LeafCodes leaf(r, facts);
        facts.forPrefix(r.TPB, [&](const Facts::Document& d) {
            if (!filter.passes(d) || !leaf.sameIndicators(d) || (!result.classified && d.vayn != leaf.dep))
                return;
            // The total also takes documents without a date or dated outside the year, which no
            // quarter takes; the check after the pass depends on that difference. Unlike the
            // quarter report, zz and rvz play no part here.
            total += d.sumrur;
            for (int q = 0; q < 4; ++q)
                if (d.d3.isValid() && d.d3 >= bounds[q] && d.d3 < bounds[q + 1])
                    byQuarter[size_t(q)] += d.sumrur;
        });
        for (int q = 0; q < 4; ++q)
            r.a[column[q]] = byQuarter[size_t(q)] / 1000;
        const double split = r.a[S2DR] + r.a[SM1Z] + r.a[SM2Z] + r.a[SM3Z];
        // The tolerance is in thousands. A total of 250000 with 249850 spread over the quarters
        // differs by 0.15 and is reported; a difference of 50 units, 0.05, passes.
        if (std::fabs(total / 1000 - split) > 0.1)
            result.factErrors << QStringLiteral("Ошибка определения факта по статье ") + r.nbal;
    }
    result.memo << result.factErrors;
    return result;
}

// Reads be, which setKey fills, and must run before writeWorkTable if the names are to reach the
// table.
void setUnitNames(std::vector<WorkRow>& rows, const std::function<QString(const QString&)>& nameOf)
{
    for (WorkRow& r : rows)
        r.nmbe = nameOf(r.be);
}

void writeWorkTable(const QString& folder, const std::vector<WorkRow>& rows)
{
    dbf::TableWriter writer(folder, kWorkTable, tables::fieldList(kWorkLayout));
    const auto index = [&](const QString& name) { return writer.fieldIndex(name); };
    const std::pair<QString WorkRow::*, const char*> textNames[] = {
        {&WorkRow::be, "be"},       {&WorkRow::nbal, "nbal"}, {&WorkRow::KV, "KV"},     {&WorkRow::TPB, "TPB"},
        {&WorkRow::NMB, "NMB"},     {&WorkRow::P, "P"},       {&WorkRow::RZ, "RZ"},     {&WorkRow::R1, "R1"},
        {&WorkRow::DEP, "DEP"},     {&WorkRow::VAYN, "VAYN"}, {&WorkRow::ZFO, "ZFO"},   {&WorkRow::PROEKT, "PROEKT"},
        {&WorkRow::VIDDT, "VIDDT"}, {&WorkRow::tipp, "tipp"}, {&WorkRow::nmbe, "nmbe"}, {&WorkRow::vd, "vd"},
    };
    std::vector<std::pair<QString WorkRow::*, int>> texts;
    for (const auto& [member, name] : textNames)
        texts.push_back({member, index(QString::fromLatin1(name))});
    std::array<int, AmountCount> amounts{};
    for (int i = 0; i < AmountCount; ++i)
        amounts[size_t(i)] = index(amountName(i));
    const int fStr0 = index(QStringLiteral("str0")), fStr1 = index(QStringLiteral("str1")),
              fT = index(QStringLiteral("t")), fSum = index(QStringLiteral("sumn0"));
    dbf::RecordBuffer buffer = writer.records();
    for (const WorkRow& r : rows) {
        buffer.beginRecord();
        buffer.setNumber(fStr0, r.str0);
        buffer.setNumber(fStr1, r.str1);
        buffer.setNumber(fT, r.t);
        for (const auto& [member, field] : texts)
            buffer.setText(field, r.*member);
        for (int i = 0; i < AmountCount; ++i)
            buffer.setNumber(amounts[size_t(i)], r.a[size_t(i)]);
        // The sum is computed at writing time, so it reflects the amounts as they finally stand;
        // WorkRow stores no copy that could go stale.
        buffer.setNumber(fSum, r.sumn0());
        buffer.endRecord();
    }
    writer.append(buffer);
    writer.commit();
}

} // namespace budget_reports
