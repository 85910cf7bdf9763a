// Collection of the department budget-execution report: docdall of every
// department's paid requests, and tbd of plan rows and request positions, each
// built whole under a scratch name and put in place.
#include "planning/budget_report.h"

#include "planning/department_requests.h"
#include "platform/dbf/in_order.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "platform/files/paths.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace planning {

// Builds the two local tables behind the budget-execution report. collectAllDepartments gathers
// the paid requests of the department tables into docdall; collectReport joins article headings,
// plan rows and request positions, sorts them and writes tbd. When the parameters ask for all
// departments, collectReport reads docdall in place of one department's table, so
// collectAllDepartments must have run before it. Both write through a TableWriter and commit at
// the very end, so an exception on the way leaves before the new table is put in place. The
// quarter choice is text: its last digit names the last quarter.
int lastQuarter(const QString& choice)
{
    const QString c = choice.trimmed();
    // For "1,2,3" this is 3; an empty choice or one that does not end in a digit gives 0, which
    // monthsOf turns into no months.
    return c.isEmpty() || !c.back().isDigit() ? 0 : c.back().digitValue();
}

QList<int> monthsOf(const QString& choice)
{
    const QString c = choice.trimmed();
    QList<int> months;
    // One character means that quarter alone: "2" gives months 4, 5 and 6, while "0", "5" or a
    // letter gives none.
    if (c.size() == 1) {
        const int q = c.toInt();
        for (int m = (q - 1) * 3 + 1; q >= 1 && q <= 4 && m <= q * 3; ++m)
            months << m;
        return months;
    }
    // A longer choice runs from January to the end of its last quarter: "1,2,3" gives months 1 to
    // 9.
    for (int m = 1; m <= lastQuarter(c) * 3; ++m)
        months << m;
    return months;
}

namespace {

const QString kDocdall = QStringLiteral("docdall");
const QString kTbd = QStringLiteral("tbd");
// tbd's records go to its writer in parts of this many, small enough for the memory of one part to serve the next.
constexpr qint64 kRecordsPerHandOver = 2048;

dbf::FieldList allDepartmentsFields()
{
    dbf::FieldList fields = tables::fieldList(tables::departmentRequests);
    QList<dbf::FieldDef> out;
    for (const dbf::FieldDef& f : fields) {
        // Dropped at its own place and added again right after DP, which fixes the order whatever
        // the source layout has.
        if (f.name.compare(u"DO", Qt::CaseInsensitive) == 0)
            continue; // DP stands before DO here
        // Numeric fields become floating ones, so amounts are not held to the widths of the
        // department tables.
        out << (f.type == 'N' || f.type == 'F' ? dbf::types::floating(f.name) : f);
        if (f.name.compare(u"DP", Qt::CaseInsensitive) == 0)
            out << dbf::types::date(QStringLiteral("DO"));
    }
    return out;
}

dbf::FieldList reportFields()
{
    namespace t = dbf::types;
    // collectReport writes these fields by index, so a field added, removed or moved here needs
    // its indexes changed there. SK3, SK4 and KL are not set by it.
    return {t::text("TPB", 17), t::text("NMB", 200), t::floating("SK1"),  t::floating("SK2"), t::floating("SK3"),
            t::floating("SK4"), t::floating("SO"),   t::text("KL", 80),   t::text("SR1", 10), t::text("SR2", 25),
            t::text("SR3", 80), t::date("DO1"),      t::text("NUMZ", 20), t::text("INN", 20), t::text("KLIENT", 120)};
}

// The department tables docdpz<n> of the plan folder whose n is a whole number,
// in the order of n.
QStringList departmentTables(const QString& planFolder)
{
    // The mask also finds names such as docdpzall.dbf; the pattern keeps only those with digits
    // alone after the prefix.
    static const QRegularExpression name(QStringLiteral("^docdpz(\\d+)\\.dbf$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<qint64, QString>> found;
    for (const QString& file : files::findByMask(planFolder, QStringLiteral("docdpz*.dbf"))) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            found.append({m.captured(1).toLongLong(), file.chopped(4)});
    }
    // Pairs compare by number first, so docdpz2 comes before docdpz10, which a sort by name would
    // reverse.
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

double num(const dbf::RecordView& r, int i)
{
    // A blank number counts as 0 in the sums and comparisons here.
    return r.number(i).value_or(0);
}

// The paid requests of one department table as docdall records, with the discrepancy entries among them.
struct PaidRequests {
    dbf::RecordBuffer records;
    QStringList differences;
    std::exception_ptr failure; // thrown in the table's turn
};

// Adds the table's paid requests to `paid`.
void readPaid(const QString& planFolder, const QString& table, const dbf::Layout& out, PaidRequests& paid)
{
    const dbf::Scan scan(planFolder, table, dbf::Scan::Streamed{});
    // Source field of each docdall field, by name; the department's name stands in the contract field.
    const int sdog = out.indexOf(QStringLiteral("SDOG"));
    QList<std::pair<int, int>> copied;
    for (int i = 0; i < out.fieldCount(); ++i) {
        // Fields are matched by name, so department tables may differ in order or lack a field;
        // one that is lacking is left out of the copy.
        const int s = i == sdog ? scan.fieldIndex(u"FIOZ") : scan.layout().indexOf(out.field(i).name);
        if (s >= 0)
            copied.append({i, s});
    }
    const int stat = scan.fieldIndex(u"STAT");
    const int sumz = scan.fieldIndex(u"SUMZ");
    const int kursz = scan.fieldIndex(u"KURSZ");
    const int sumo = scan.fieldIndex(u"SUMO");
    const int numField = scan.fieldIndex(u"NUM");
    scan.forEach([&](const dbf::RecordView& r) {
        if (int(num(r, stat)) != RequestState::Paid)
            return;
        // The difference between the amount paid and the request at its rate. With SUMZ 100, KURSZ
        // 90 and SUMO 8985 it is -15 and the request is listed with "-"; with SUMO 9005 it is 5
        // and passes. Exactly 10 either way is not listed.
        const double difference = text::roundHalfAway(num(r, sumo) - num(r, sumz) * num(r, kursz), 2);
        if (difference < -10)
            paid.differences << QStringLiteral("\r-") + r.string(numField).trimmed();
        else if (difference > 10)
            paid.differences << QStringLiteral("\r+") + r.string(numField).trimmed();
        // A request with a discrepancy is still copied; the list only names it.
        paid.records.beginRecord();
        for (const auto& [to, from] : copied)
            paid.records.copyField(to, r, from);
        paid.records.endRecord();
    });
}

PaidRequests paidRequests(const QString& planFolder, const QString& table, const dbf::TableWriter& writer)
{
    PaidRequests paid{writer.records(), {}, {}};
    try {
        readPaid(planFolder, table, writer.layout(), paid);
    } catch (...) {
        // The error is stored, not thrown, and travels with the records read before it, so that
        // the consuming step can raise it after the tables ahead of this one.
        paid.failure = std::current_exception();
    }
    return paid;
}

} // namespace

QStringList collectAllDepartments(const QString& planFolder, const QString& localDb)
{
    QStringList differences;
    dbf::TableWriter writer(localDb, kDocdall, allDepartmentsFields(), dbf::TableWriter::Spare::Keep);
    const QStringList tables = departmentTables(planFolder);
    // The first callback only reads and fills its own PaidRequests; the writer's contents and the
    // shared list change in the second alone, table by table in department order.
    dbf::inOrder(
        tables.size(), [&](qsizetype i) { return paidRequests(planFolder, tables[i], writer); },
        [&](qsizetype, PaidRequests&& paid) {
            // Leaves before the append and before commit(), so a department table that cannot be
            // read stops the whole collection.
            if (paid.failure)
                writer.rethrowInTurn(paid.failure, paid.records);
            writer.append(std::move(paid.records));
            differences << paid.differences;
        });
    // Reached only when every department table has been appended.
    writer.commit();
    return differences;
}

namespace {

// The rows in report order, stable: by article, the heading first, then undated, then by date. The articles are
// ranked once, so that the sort compares numbers, not texts.
void sortRows(QList<ReportRow>& rows)
{
    QHash<QString, int> rankOf;
    // The rank 0 is a placeholder: the hash serves first to collect the distinct articles, and the
    // real ranks follow once they are sorted.
    for (const ReportRow& row : rows)
        rankOf.insert(row.tpb, 0);
    QStringList articles = rankOf.keys();
    std::sort(articles.begin(), articles.end());
    for (int i = 0; i < articles.size(); ++i)
        rankOf[articles[i]] = i;
    struct Key {
        int rank;
        bool detail; // not a heading
        bool dated;
        qint64 day;
        qsizetype at;
        // The defaulted comparison goes through the members in the order they are declared, so
        // that order is the report's order. False sorts before true: headings precede details, and
        // undated rows precede dated ones.
        auto operator<=>(const Key&) const = default;
    };
    std::vector<Key> order;
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The index goes in last as a tie-breaker. No two keys are equal, so std::sort gives a
        // stable result although it does not promise one.
        const ReportRow& row = rows[i];
        order.push_back({rankOf.value(row.tpb), !row.header, row.do1.isValid(),
                         row.do1.isValid() ? row.do1.toJulianDay() : 0, i});
    }
    std::sort(order.begin(), order.end());
    QList<ReportRow> sorted;
    sorted.reserve(rows.size());
    for (const Key& k : order)
        sorted.append(std::move(rows[k.at]));
    rows = std::move(sorted);
}

// The positions of the requests of one table that the report takes.
void collectPositions(const QString& folder, const QString& table, const ReportParams& p, Collection& c)
{
    const dbf::Scan scan(folder, table, dbf::Scan::Streamed{});
    const int stat = scan.fieldIndex(u"STAT");
    const int sumz = scan.fieldIndex(u"SUMZ");
    const int kursz = scan.fieldIndex(u"KURSZ");
    const int sumo = scan.fieldIndex(u"SUMO");
    const int dfin = scan.fieldIndex(u"DFIN");
    const int dz = scan.fieldIndex(u"DZ");
    const int dp = scan.fieldIndex(u"DP");
    const int dO = scan.fieldIndex(u"DO");
    const int numField = scan.fieldIndex(u"NUM");
    const int osn = scan.fieldIndex(u"OSN");
    const int numpp = scan.fieldIndex(u"NUMPP");
    const int dpp = scan.fieldIndex(u"DPP");
    const int inn = scan.fieldIndex(u"INN");
    const int nmpol = scan.fieldIndex(u"NMPOL");
    const int sdog = scan.fieldIndex(u"SDOG");
    int ns[kPositions];
    int amount[kPositions];
    for (int i = 0; i < kPositions; ++i) {
        // Position i pairs the article in NSi with the amount in SUMZi; the arrays count from 0,
        // the field names from 1.
        ns[i] = scan.fieldIndex(positionField("NS", i + 1));
        amount[i] = scan.fieldIndex(positionField("SUMZ", i + 1));
    }
    // Indexed by quarter number, with element 0 unused. A quarter is taken when its digit occurs
    // in the choice: "1,2,3" takes the first three and leaves out the fourth.
    bool quarterTaken[5] = {};
    for (int q = 1; q <= 4; ++q)
        quarterTaken[q] = p.quarter.contains(QString::number(q));
    const bool byArticle = !p.articleFilter.trimmed().isEmpty();
    const bool byInn = !p.innFilter.trimmed().isEmpty();
    const auto yearOf = [&](const dbf::RecordView& r, int field) {
        const std::optional<QDate> d = r.date(field);
        // A missing or invalid date gives 0, which matches no real report year.
        return d && d->isValid() ? d->year() : 0;
    };
    scan.forEach([&](const dbf::RecordView& r) {
        const int s = int(num(r, stat));
        const double rate = num(r, kursz);
        double share = 0;
        if (s == RequestState::Paid) {
            // A paid request belongs to the quarter of DFIN: a payment in May gives (5 - 1) / 3 +
            // 1 = 2. Without a valid date it is left out.
            const std::optional<QDate> paid = r.date(dfin);
            if (!paid || !paid->isValid() || paid->year() != p.year ||
                !quarterTaken[(paid->month() - 1) / 3 + 1])
                return;
            const double base = num(r, sumz) * rate;
            // Without a base no share can be computed, so the request is named in zeroBase and
            // gives no rows. It comes before the payee filter, so a request of another payee can
            // be named as well.
            if (base == 0) {
                c.zeroBase << r.string(numField).trimmed();
                return;
            }
            // The paid part of the request: SUMZ 100 at rate 90 with SUMO 4500 gives 4500 / 9000 =
            // 0.5.
            share = num(r, sumo) / base;
        } else {
            // Requests not yet paid are chosen by the year of a date that depends on their state;
            // the quarter choice does not restrict them.
            const bool prepared = p.prepared && ((s == RequestState::AtTreasury && yearOf(r, dz) == p.year) ||
                                                 (s == RequestState::InPayment && yearOf(r, dp) == p.year));
            const bool approval = p.approval && s == RequestState::ForApproval && yearOf(r, dO) == p.year;
            if (!prepared && !approval)
                return;
        }
        const QString payee = r.string(inn).trimmed();
        // The filter matches the beginning of the number, so a partial one takes every payee that
        // starts with it.
        if (byInn && !payee.startsWith(p.innFilter))
            return;
        // What every position of the request shows, read at its first position.
        std::optional<ReportRow> request;
        for (int i = 0; i < kPositions; ++i) {
            const QString article = r.string(ns[i]).trimmed();
            if (article.isEmpty() || (byArticle && !article.startsWith(p.articleFilter)))
                continue;
            const double a = num(r, amount[i]);
            // Filled once, at the first position that passes, so a request with no matching
            // article costs no reading of these fields.
            if (!request) {
                request.emplace();
                request->nmb = r.string(osn).trimmed();
                const std::optional<QDate> order = r.date(dpp);
                request->sr2 = r.string(numpp).trimmed() + u' ' +
                               (order && order->isValid() ? order->toString(QStringLiteral("dd.MM.yyyy")) : QString());
                request->do1 = r.date(dfin).value_or(QDate());
                request->numz = r.string(numField).trimmed();
                request->inn = payee;
                request->klient = r.string(nmpol).trimmed();
                request->sr3 = r.string(sdog).trimmed();
            }
            // The position is split by the request's share. An amount of 40 at rate 90 with share
            // 0.5 gives 1800 paid and 1800 unpaid; a share above 1 makes the unpaid part negative.
            // A request not yet paid counts whole as unpaid.
            const double paidAmount = s == RequestState::Paid ? a * share * rate : 0;
            const double unpaid = s == RequestState::Paid ? a * (1 - share) * rate : a * rate;
            ReportRow& row = c.rows.emplaceBack(*request);
            row.tpb = article;
            // Amounts awaiting approval go to SK1, the column that holds the plan in heading rows;
            // all others go to SO and SK2.
            if (s == RequestState::ForApproval) {
                row.sk1 = unpaid;
            } else {
                row.so = paidAmount;
                row.sk2 = unpaid;
            }
        }
    });
}

} // namespace

Collection collectReport(const QString& dbPath, const QString& planFolder, const QString& localDb,
                         const QString& budgetTable, const QString& department, const ReportParams& p)
{
    Collection c;
    // Headings and plan rows appear only in an unfiltered report; with either filter set, only
    // request positions are listed.
    if (p.articleFilter.trimmed().isEmpty() && p.innFilter.trimmed().isEmpty()) {
        QSet<QString> leaves;
        {
            const dbf::Scan budget(dbPath, budgetTable, dbf::Scan::Streamed{});
            const int t = budget.fieldIndex(u"t");
            const int tpb = budget.fieldIndex(u"TPB");
            budget.forEach([&](const dbf::RecordView& r) {
                // A blank kind is not taken for 0: the value must be present and equal to zero.
                if (const std::optional<double> kind = r.number(t); kind && *kind == 0)
                    leaves.insert(r.string(tpb).trimmed());
            });
        }
        for (const QString& leaf : leaves) {
            // The row has no date, so sortRows puts it ahead of the dated plan rows of the same
            // article.
            ReportRow row;
            row.tpb = leaf;
            row.nmb = QStringLiteral("НЕ ЗАПЛАНИРОВАНО.");
            row.header = true;
            c.rows << row;
        }
        const dbf::Scan plan(planFolder, tables::departmentPlanName(p.year), dbf::Scan::Streamed{});
        const int dep = plan.fieldIndex(u"DEP");
        const int tpb = plan.fieldIndex(u"TPB");
        const int nmb = plan.fieldIndex(u"NMB");
        QList<int> months;
        for (int m : monthsOf(p.quarter))
            months << plan.fieldIndex(QStringLiteral("SP%1").arg(m));
        const double own = department.trimmed().toDouble();
        plan.forEach([&](const dbf::RecordView& r) {
            if (num(r, dep) != own)
                return;
            ReportRow row;
            row.tpb = r.string(tpb).trimmed();
            row.nmb = r.string(nmb).trimmed();
            // A fixed valid date makes the plan row sort after the undated heading of its article,
            // while the header flag still keeps it before the request rows.
            row.do1 = QDate(1990, 1, 1);
            row.header = true;
            // The plan amount is the sum of the chosen months: for quarter "2" that is SP4 + SP5 +
            // SP6.
            for (int m : months)
                row.sk1 += num(r, m);
            c.rows << row;
        });
    }
    // docdall holds paid requests only, so over all departments the prepared and approval options
    // add nothing.
    if (p.allDepartments)
        collectPositions(localDb, kDocdall, p, c);
    else
        collectPositions(planFolder, tables::departmentRequestName(department), p, c);
    // Needed before writing, since the headings come out of an unordered set and the positions in
    // table order.
    sortRows(c.rows);

    dbf::TableWriter writer(localDb, kTbd, reportFields(), dbf::TableWriter::Spare::Keep);
    dbf::RecordBuffer records = writer.records();
    for (const ReportRow& row : c.rows) {
        // The numbers are positions in reportFields(); 4, 5 and 7 are passed over.
        records.beginRecord();
        records.setText(0, row.tpb);
        records.setText(1, row.nmb);
        records.setNumber(2, row.sk1);
        records.setNumber(3, row.sk2);
        records.setNumber(6, row.so);
        records.setText(8, row.header ? QStringLiteral("1") : QStringLiteral("2"));
        records.setText(9, row.sr2);
        records.setText(10, row.sr3);
        records.setDate(11, row.do1);
        records.setText(12, row.numz);
        records.setText(13, row.inn);
        records.setText(14, row.klient);
        records.endRecord();
        // The equality test relies on append leaving the buffer empty, so that counting starts
        // again for the next part.
        if (records.count() == kRecordsPerHandOver)
            writer.append(records); // written while the next part is built, its memory used again
    }
    // Hands over the remaining records, fewer than a full part; without it the end of the report
    // would be missing.
    writer.append(records);
    writer.commit();
    // The rows are returned in the order written to tbd, together with the requests set aside in
    // zeroBase.
    return c;
}

} // namespace planning
