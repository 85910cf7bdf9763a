// The roll-up in memory: one scan of the quarter table, the totals summed level by level, the changed total rows
// written together under their locks.
#include "budget/rollup.h"

#include "budget/article_tree.h"
#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace budget {

namespace {

const char* const kFirstColumns[] = {"SO",   "S1D",  "S1T",  "S1Z",  "S2DR", "S2DV", "S2TR",
                                     "S2TV", "S2ZR", "S2ZV", "SM1T", "SM1Z", "SM2T", "SM2Z",
                                     "SM3T", "SM3Z", "SB",   "SB1",  "SB2",  "S11"};
const char* const kOffsetColumns[] = {"zpd", "zpt", "zpz", "zod", "zot", "zoz", "zid", "zit", "ziz"};
const char* const kEarlierQuarters[] = {"SK1", "SK2", "SK3", "SP1", "SP2", "SP3", "SO1", "SO2", "SO3"};

bool centralKeeps(std::string_view column)
{
    // These columns are left out of the central roll-up altogether: they are neither summed nor
    // cleared in its totals.
    return column == "SM1Z" || column == "SM2Z" || column == "SM3Z";
}

bool endsWithZeros(std::string_view code, size_t zeros)
{
    // A code shorter than the number of zeros fails, and zero zeros accepts any code, which is
    // what the first level needs.
    return code.size() >= zeros && code.find_first_not_of('0', code.size() - zeros) == std::string_view::npos;
}

struct Row {
    qint64 rec = 0;
    int type = 0;
    bool typed = false;           // t is not blank (a blank t is neither a leaf nor a total)
    // A view into the separate list of codes in rollUp(), which must stay alive and unchanged as
    // long as the rows are used.
    std::string_view code;        // TPB without trailing blanks, as stored
    bool leafCounts = true;       // passes the filter on leaves
    bool unitsSet = false;        // central mode: DEP or VAYN not empty (a total gets them cleared)
};

// Field positions and the filter in the table's code page.
struct Reader {
    // Has to stay the first member: need() reads it while the positions after it are being
    // initialised.
    const dbf::Layout& layout;
    int t, tpb, dep, vayn, zfo, proekt, viddt;
    std::vector<int> columns;
    bool central;
    QByteArray department, article, project, cfo, activity, unit;

    Reader(const dbf::Layout& l, const QStringList& names, bool central, const RollupFilter& f)
        : layout(l), t(need(u"t")), tpb(need(u"TPB")), dep(need(u"DEP")), vayn(need(u"VAYN")), zfo(need(u"ZFO")),
          proekt(need(u"PROEKT")), viddt(need(u"VIDDT")), central(central)
    {
        for (const QString& n : names)
            columns.push_back(need(n));
        // The filter is converted once into the table's own bytes, so each record can be compared
        // without decoding its text.
        const auto bytes = [&](const QString& s) { return text::encode(s.trimmed(), l.codePage()); };
        if (central) {
            article = bytes(f.article);
            project = bytes(f.project);
            cfo = bytes(f.cfo);
            activity = bytes(f.activity);
            unit = bytes(f.unit);
        } else {
            department = bytes(f.department);
        }
    }

    int need(QStringView name) const
    {
        const int i = layout.indexOf(name);
        if (i < 0)
            throw dbf::Error(QStringLiteral("В таблице бюджета нет поля %1").arg(name));
        return i;
    }

    static bool begins(std::string_view value, const QByteArray& prefix)
    {
        // An empty prefix lets everything through. A value shorter than the prefix does not match,
        // since substr() then returns just the value.
        return prefix.isEmpty() || value.substr(0, size_t(prefix.size())) == std::string_view(prefix);
    }

    bool leafCounts(const dbf::RecordView& r) const
    {
        // Outside the central mode the department must be equal: "12" does not take "120". The
        // central filters compare beginnings, so there unit "12" does take "120".
        if (!central)
            return department.isEmpty() || r.trimmed(dep) == std::string_view(department);
        return begins(r.trimmed(tpb), article) && begins(r.trimmed(proekt), project) &&
               begins(r.trimmed(zfo), cfo) && begins(r.trimmed(viddt), activity) && begins(r.trimmed(dep), unit);
    }
};

// A total of type n and where it sums from: codes beginning with its first 17 - 2n characters.
struct Totals {
    // Several totals may share one prefix, and each of them receives the full sum. The keys point
    // into the list of codes.
    std::unordered_map<std::string_view, std::vector<size_t>> byPrefix;
    std::vector<size_t> shortCoded;   // codes shorter than the prefix: every code beginning with them matches
};

} // namespace

QStringList rollupColumns(bool central)
{
    QStringList names;
    for (const char* c : kFirstColumns)
        if (!central || !centralKeeps(c))
            names << QString::fromLatin1(c);
    for (const char* c : kOffsetColumns)
        names << QString::fromLatin1(c);
    if (central)
        for (const char* c : kEarlierQuarters)
            names << QString::fromLatin1(c);
    return names;
}

RollupResult rollUp(const QString& folder, const QString& name, bool central, const RollupFilter& filter)
{
    dbf::Table table = dbf::Table::open(folder, name);
    const QStringList names = rollupColumns(central);
    const size_t width = size_t(names.size());
    std::vector<Row> rows;
    std::vector<double> stored;    // per row and column; NaN for a blank amount
    std::vector<std::string> codes;

    {
        // The block ends the scan before any record is rewritten; what is needed later has been
        // copied into the three vectors.
        const dbf::Scan scan(table);
        const Reader reader(scan.layout(), names, central, filter);
        rows.reserve(size_t(scan.recordCount()));
        stored.reserve(size_t(scan.recordCount()) * width);
        codes.reserve(size_t(scan.recordCount()));
        scan.forEach([&](const dbf::RecordView& r) {
            Row row;
            row.rec = r.recNo();
            if (const auto t = r.number(reader.t)) {
                // A fractional t is treated like a blank one: 1.5 must not pass as type 1 after
                // the cut to a whole number.
                row.typed = std::floor(*t) == *t;
                row.type = int(*t);
            }
            codes.emplace_back(r.trimmed(reader.tpb));
            row.leafCounts = reader.leafCounts(r);
            row.unitsSet = !r.trimmed(reader.dep).empty() || !r.trimmed(reader.vayn).empty();
            // A blank is kept as NaN and not as 0, so that differs() can tell an unfilled total
            // from one that holds zero.
            for (int c : reader.columns)
                stored.push_back(r.number(c).value_or(std::nan("")));
            rows.push_back(row);
        });
    }
    // The views are taken only now that the list has stopped growing, because growth could move
    // the strings and leave earlier views dangling.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].code = codes[i];

    // Totals start cleared; leaves keep what they hold (a blank adds nothing).
    std::vector<double> value(stored.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t c = 0; c < width; ++c) {
            const double v = stored[i * width + c];
            // Without the clearing, the old sum of a total would be added to its new one and grow
            // with each run.
            value[i * width + c] = (rows[i].typed && isTotal(rows[i].type)) || std::isnan(v) ? 0.0 : v;
        }

    RollupResult result;
    // Levels go upwards because each one adds the totals of the level below, which must be
    // complete by then. Level 1 uses a prefix of 15 characters and asks for no zeros; level 3 uses
    // 11 and asks for 4.
    for (int n = 1; n <= kSectionTotal; ++n) {
        const size_t prefixLength = size_t(kArticleCodeLength - 2 * n);
        const size_t zeros = size_t(2 * (n - 1));
        Totals totals;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            if (!r.typed || r.type != n || (n == 1 && !endsWithZeros(r.code, 2)))
                continue;
            // Counts the totals found at each level, including those that turn out unchanged and
            // are not written.
            ++result.totals;
            if (r.code.size() >= prefixLength)
                totals.byPrefix[r.code.substr(0, prefixLength)].push_back(i);
            else
                totals.shortCoded.push_back(i);
        }
        if (totals.byPrefix.empty() && totals.shortCoded.empty())
            continue;
        const auto add = [&](size_t to, size_t from) {
            for (size_t c = 0; c < width; ++c)
                value[to * width + c] += value[from * width + c];
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // Level 1 sums leaves alone; higher levels take leaves and the totals one level down.
            // A leaf ending in 05 fails the zeros test at level 2, so it reaches that total
            // through its level 1 total and is not added twice.
            const bool counts = r.typed && ((r.type == kLeaf && r.leafCounts) || (n > 1 && r.type == n - 1));
            if (!counts || !endsWithZeros(r.code, zeros))
                continue;
            if (r.code.size() >= prefixLength)
                if (const auto it = totals.byPrefix.find(r.code.substr(0, prefixLength)); it != totals.byPrefix.end())
                    for (size_t to : it->second)
                        add(to, i);
            for (size_t to : totals.shortCoded)
                if (r.code.starts_with(rows[to].code))
                    add(to, i);
        }
    }

    // Only the totals whose stored values differ from the new ones (as the field would store them) are written.
    const dbf::Layout& layout = table.layout();
    std::vector<int> fieldOf;
    for (const QString& n : names)
        fieldOf.push_back(table.fieldIndex(n));
    const auto differs = [&](size_t i) {
        // In the central mode a total with DEP or VAYN filled in is written even if its sums are
        // right, because writing is what clears them.
        if (central && rows[i].unitsSet)
            return true;
        for (size_t c = 0; c < width; ++c) {
            const double was = stored[i * width + c];
            // Rounded to the field's decimals first, otherwise a sum such as 0.1 + 0.2 would
            // differ from a stored 0.30 and cause a needless write.
            const double now = text::roundHalfAway(value[i * width + c], layout.field(fieldOf[c]).decimals);
            if (std::isnan(was) || was != now)
                return true;
        }
        return false;
    };
    std::vector<qint64> recs;
    // The rewriting callback receives just a record number, and this leads back to the row's place
    // in the sums.
    std::unordered_map<qint64, size_t> rowOf;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].typed && isTotal(rows[i].type) && differs(i)) {
            recs.push_back(rows[i].rec);
            rowOf[rows[i].rec] = i;
        }
    const int dep = table.fieldIndex(u"DEP"), vayn = table.fieldIndex(u"VAYN");
    dbf::rewriteRecords(table, recs, [&](qint64 rec) {
        const size_t i = rowOf.at(rec);
        for (size_t c = 0; c < width; ++c)
            table.field(fieldOf[c]).set(value[i * width + c]);
        if (central) {
            table.field(dep).setBlank();
            table.field(vayn).setBlank();
        }
    });
    result.written = int(recs.size());
    return result;
}

} // namespace budget
