// Reading and checking the amounts files and the correspondence table, reading the quarter table's rows, and
// writing the load's result back all or nothing. The pass itself is in budget_load_run.cpp.
#include "budget_reports/budget_load.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <string_view>

namespace budget_reports {

namespace {

// Indexed by PlanMonth. readAmountsFile stores the field at position m in plan[m], so the names
// must keep the order of that enum; two swapped names would put amounts under the wrong month or
// measure and no check would notice.
const char* const kPlanFields[kPlanMonths] = {"P1TD", "P2TD", "P3TD", "P1TZ", "P2TZ", "P3TZ",
                                              "P1ZD", "P2ZD", "P3ZD", "P1ZZ", "P2ZZ", "P3ZZ"};
// Indexed by LoadAmount. The one list serves readLoadRows, setChanged and setNew, so each amount
// goes back to the field it was read from as long as the order matches the enum.
const char* const kAmountFields[kLoadAmounts] = {"SO",   "SM1T", "SM2T", "SM3T", "SM1Z", "SM2Z",
                                                 "SM3Z", "zpd",  "zpt",  "zpz",  "SB",   "SB1"};

bool isNumberType(char type)
{
    return std::string_view("NFIO+").find(type) != std::string_view::npos;
}

// The position of a field the load reads, refused when it is missing or of another kind.
int usedField(const dbf::Scan& scan, const QString& field, bool number)
{
    const int i = scan.layout().indexOf(field);
    if (i < 0)
        throw dbf::Error(QStringLiteral("В файле нет поля"), scan.path(), 0, field);
    const char type = scan.layout().field(i).type;
    // A text field must be exactly of type C. The error carries record 0 because the fault lies in
    // the layout and not in one record.
    if (number ? !isNumberType(type) : type != 'C')
        throw dbf::Error(number ? QStringLiteral("Поле должно быть числовым")
                                : QStringLiteral("Поле должно быть строковым"),
                         scan.path(), 0, field);
    return i;
}

int usedField(const dbf::Scan& scan, const char* name, bool number)
{
    return usedField(scan, QString::fromLatin1(name), number);
}

// A number field without a value counts as 0, so a blank amount and a stored zero look the same to
// the comparison.
double amountAt(const dbf::RecordView& r, int field)
{
    return r.number(field).value_or(0.0);
}

// Only the ASCII digits count. The test for an empty string is needed because all_of is true of an
// empty range.
bool allDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Cuts only the padding at the end and keeps leading blanks, which matters for names; callers trim
// codes and unit numbers further themselves.
QString textAt(const dbf::RecordView& r, int field)
{
    QString s = r.string(field);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// Seven characters in all. "r20241p" becomes "R20241P": R gives receipts false, "20241" is the
// quarter with its last digit between 1 and 4, P is kind 0, and table() answers "B20241".
// "P20243D" gives receipts, kind 1 and "BP20243".
std::optional<AmountsFileName> parseAmountsFileName(const QString& stem)
{
    const QString s = stem.toUpper();
    if (s.size() != 7 || (s[0] != u'R' && s[0] != u'P') || !allDigits(s.mid(1, 5)) || s[5] < u'1' || s[5] > u'4')
        return std::nullopt;
    // The position of the last letter in this string is the dataKind number itself, so the order
    // of the letters is part of the contract.
    const int kind = QStringLiteral("PDE").indexOf(s[6]);
    if (kind < 0)
        return std::nullopt;
    return AmountsFileName{s[0] == u'P', kind, s.mid(1, 5)};
}

std::vector<AmountsRow> readAmountsFile(const QString& folder, const QString& stem, const QSet<QString>& sources,
                                        bool fact, const std::function<bool(int t)>& used)
{
    const dbf::Scan scan(folder, stem);
    // All fields are looked up before the first record is read, so a file with a wrong layout is
    // refused without looking at its rows.
    const int fT = usedField(scan, "T", true), fTpb = usedField(scan, "TPB", false), fBe = usedField(scan, "BE", false),
              fNmb = usedField(scan, "NMB", false);
    std::array<int, kPlanMonths> fPlan{};
    for (int m = 0; m < kPlanMonths; ++m)
        fPlan[size_t(m)] = usedField(scan, kPlanFields[m], true);
    const int fPkd = usedField(scan, "PKD", true);
    // The execution fields are required only when `fact` is set. Otherwise the -1 positions are
    // never used and the row's four amounts stay 0.
    std::array<int, 4> fFact{-1, -1, -1, -1};
    if (fact)
        fFact = {usedField(scan, "EKTD", true), usedField(scan, "EKTV", true), usedField(scan, "EKZD", true),
                 usedField(scan, "EKZV", true)};

    std::vector<AmountsRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        AmountsRow row;
        row.record = r.recNo();
        const std::optional<double> t = r.number(fT);
        // A blank type is refused as well as a fractional one: 2.5 becomes 2 as an integer, which
        // no longer equals 2.5.
        if (!t || *t != double(int(*t)))
            r.fail(fT, QStringLiteral("Тип строки должен быть целым числом"));
        row.t = int(*t);
        row.tpb = textAt(r, fTpb).trimmed();
        row.be = textAt(r, fBe).trimmed();
        row.nmb = textAt(r, fNmb);
        for (int m = 0; m < kPlanMonths; ++m)
            row.plan[size_t(m)] = amountAt(r, fPlan[size_t(m)]);
        row.pkd = amountAt(r, fPkd);
        if (fact) {
            row.ektd = amountAt(r, fFact[0]);
            row.ektv = amountAt(r, fFact[1]);
            row.ekzd = amountAt(r, fFact[2]);
            row.ekzv = amountAt(r, fFact[3]);
        }
        // For rows the caller does not work on, the unit stays empty and unitNumber 0, whatever BE
        // holds.
        if (used(row.t)) {
            // The pass relies on this length: it cuts codes into one digit and eight pairs to find
            // the totals above an article.
            if ((row.t == 0 || row.t == 9) && (row.tpb.size() != 17 || !allDigits(row.tpb)))
                r.fail(fTpb, QStringLiteral("Номер статьи должен состоять из 17 цифр"));
            if (!row.be.isEmpty()) {
                if (!allDigits(row.be))
                    r.fail(fBe, QStringLiteral("Номер бизнес-единицы должен быть числом"));
                row.unitNumber = row.be.toInt();
                // Both limits guard array positions in the pass. Unit 11 is the last with room
                // among the 96 accumulators (8 * 11 + 7 = 95), and 20 is the last index of
                // unitTitles.
                const int most = sources.contains(row.tpb) ? 11 : 20;
                if (row.unitNumber > most)
                    r.fail(fBe, QStringLiteral("Номер бизнес-единицы больше ") + QString::number(most));
                // Going through the number drops leading zeros, so "03" becomes "3"; the pass
                // looks for exactly this text in DEP.
                row.unit = QString::number(row.unitNumber);
            }
        }
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<CorrespondenceRow> readCorrespondence(const QString& db)
{
    const dbf::Scan scan(db, QStringLiteral("t_bnew"));
    const int fT = usedField(scan, "T", false), fNbal = usedField(scan, "NBAL", false),
              fNbalf = usedField(scan, "NBALF", false);
    std::array<int, 96> fB{};
    // The unit is written without padding: unit 1, amount 1 is B11 at index 9, and unit 11, amount
    // 7 is B117 at index 95.
    for (int u = 0; u < 12; ++u)
        for (int k = 0; k < 8; ++k)
            fB[size_t(8 * u + k)] =
                usedField(scan, QStringLiteral("B") + QString::number(u) + QString::number(k), true);
    std::vector<CorrespondenceRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        CorrespondenceRow row;
        row.rec = r.recNo();
        row.t = textAt(r, fT).trimmed();
        row.nbal = textAt(r, fNbal).trimmed();
        row.nbalf = textAt(r, fNbalf).trimmed();
        for (size_t i = 0; i < row.b.size(); ++i)
            row.b[i] = amountAt(r, fB[i]);
        rows.push_back(std::move(row));
    });
    // The pass sums only neighbouring rows with the same NBAL, so the order is required and not
    // just for looks. Sorting happens here, before the load takes its "before" state, because
    // writeLoad later pairs both states by position.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CorrespondenceRow& a, const CorrespondenceRow& b) { return a.nbal < b.nbal; });
    return rows;
}

void checkCorrespondence(const QString& db, const std::vector<CorrespondenceRow>& rows,
                         const std::vector<AmountsRow>& file)
{
    // Only articles that occur in this file matter: a badly filled NBAL on a correspondence row
    // that nothing feeds does not stop the load.
    QSet<QString> fed;
    for (const AmountsRow& r : file)
        if (r.t == 0 || r.t == 9)
            fed.insert(r.tpb);
    for (const CorrespondenceRow& c : rows)
        if (fed.contains(c.nbalf) && (c.nbal.size() != 17 || !allDigits(c.nbal)))
            throw dbf::Error(QStringLiteral("Номер статьи Казначейства должен состоять из 17 цифр"),
                             dbf::Table::resolve(db, QStringLiteral("t_bnew")), c.rec, QStringLiteral("NBAL"));
}

std::vector<LoadRow> readLoadRows(const QString& db, const QString& table)
{
    const dbf::Scan scan(db, table);
    const int fT = usedField(scan, "t", true), fTpb = usedField(scan, "TPB", false),
              fNmb = usedField(scan, "NMB", false), fDep = usedField(scan, "DEP", false),
              fTipp = usedField(scan, "TIPP", true);
    std::array<int, kLoadAmounts> fA{};
    for (int i = 0; i < kLoadAmounts; ++i)
        fA[size_t(i)] = usedField(scan, kAmountFields[i], true);
    std::vector<LoadRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        LoadRow row;
        row.rec = r.recNo();
        // A blank type reads as 0, which is the type of a leaf.
        row.t = int(r.number(fT).value_or(0));
        row.tpb = textAt(r, fTpb).trimmed();
        row.nmb = textAt(r, fNmb);
        row.dep = textAt(r, fDep).trimmed();
        row.tipp = int(r.number(fTipp).value_or(0));
        for (size_t i = 0; i < row.a.size(); ++i)
            row.a[i] = amountAt(r, fA[i]);
        rows.push_back(std::move(row));
    });
    return rows;
}

namespace {

// The fields of a budget row that differ between two states of it, set on the table's record in edit.
void setChanged(dbf::Table& table, const LoadRow& before, const LoadRow& after)
{
    if (before.tipp != after.tipp)
        table.field("TIPP").set(after.tipp);
    if (before.nmb != after.nmb)
        table.field("NMB").set(after.nmb);
    for (int i = 0; i < kLoadAmounts; ++i)
        if (before.a[size_t(i)] != after.a[size_t(i)])
            table.field(QString::fromLatin1(kAmountFields[i])).set(after.a[size_t(i)]);
}

void setNew(dbf::Table& table, const LoadRow& row, const QString& quarterDigit)
{
    // Every number field named here starts at 0. Those that are also in kAmountFields are
    // overwritten just below; the rest, such as S2DR or zid, stay 0 instead of being left unset.
    static const char* const zeros[] = {"SO",   "SM1T", "SM2T", "SM3T", "SM1Z", "SM2Z", "SM3Z", "S2DR", "S2DV",
                                        "S2TR", "S2TV", "S2ZR", "S2ZV", "zpd",  "zpt",  "zpz",  "zid",  "zit",
                                        "ziz",  "zod",  "zot",  "zoz",  "SB",   "SB1",  "S1D",  "S1T",  "S1Z"};
    table.field("TPB").set(row.tpb);
    table.field("NMB").set(row.nmb);
    table.field("KV").set(quarterDigit);
    for (const char* f : zeros)
        table.field(f).set(0.0);
    for (int i = 0; i < kLoadAmounts; ++i)
        table.field(QString::fromLatin1(kAmountFields[i])).set(row.a[size_t(i)]);
    table.field("TIPP").set(row.tipp);
    table.field("t").set(row.t);
    table.field("DEP").set(row.dep);
}

// Writes the mark T and all 96 accumulators whether or not each differs; NBAL and NBALF are only
// read by the load and stay as they are.
void setCorrespondence(dbf::Table& table, const CorrespondenceRow& row)
{
    table.field("T").set(row.t);
    for (int u = 0; u < 12; ++u)
        for (int k = 0; k < 8; ++k)
            table.field(QStringLiteral("B") + QString::number(u) + QString::number(k)).set(row.b[size_t(8 * u + k)]);
}

// Rewrites records all or nothing; `values` gives each record's new state.
template <class Row, class Set>
void rewrite(dbf::Table& table, const std::map<qint64, std::pair<const Row*, const Row*>>& changes, Set set)
{
    if (changes.empty())
        return;
    std::vector<qint64> recs;
    // The map is ordered by record number, so the records are handed over in ascending order and
    // each only once.
    for (const auto& [rec, rows] : changes)
        recs.push_back(rec);
    dbf::rewriteRecords(table, recs, [&](qint64 rec) {
        const auto& [before, after] = changes.at(rec);
        set(*before, *after);
    });
}

// A leaf is one per article and unit, a total one per article and level.
QString rowKey(const LoadRow& row)
{
    return row.tpb + u'|' + (row.t == 0 ? row.dep : QString::number(row.t));
}

} // namespace

void removeAppended(dbf::Table& table, const std::vector<qint64>& appended)
{
    for (qint64 rec : appended) {
        table.go(rec);
        table.remove();
    }
}

void writeLoad(const QString& db, const QString& table, const std::vector<LoadRow>& before, const LoadResult& after,
               const std::vector<CorrespondenceRow>& correspondenceBefore, const QString& quarterDigit)
{
    // One transaction: the rows appended, the rows changed and t_bnew; a failure, or a stop on the way that the next
    // copy rolls back, leaves both tables as they were.
    dbf::Transaction tx;
    dbf::Table tb = dbf::Table::open(db, table);
    std::map<qint64, std::pair<const LoadRow*, const LoadRow*>> changes;
    // Both states are paired by position. That holds because the pass changes read rows in place
    // and appends new ones only at the end; `before` must be the very rows that were given to
    // computeLoad, in the same order.
    for (size_t i = 0; i < before.size(); ++i)
        if (!(before[i] == after.rows[i]))
            changes[before[i].rec] = {&before[i], &after.rows[i]};

    std::vector<LoadRow> adopted; // new rows another copy appended meanwhile: their state before
    std::vector<LoadRow> adoptedAfter;
    {
        // Held from the second reading of the table until the rows are rewritten, so no other copy
        // can append the same article between the check and the append. The guard releases it when
        // an exception leaves the block too.
        tb.holdAppends();
        const auto release = qScopeGuard([&tb] { tb.releaseAppends(); });
        // Rows another copy appended since the read count as there already.
        QHash<QString, LoadRow> present;
        // The table is read again only when there is something to append; a load that merely
        // changes rows skips this.
        if (after.rows.size() > before.size()) {
            QSet<qint64> known;
            for (const LoadRow& row : before)
                known.insert(row.rec);
            for (const LoadRow& row : readLoadRows(db, table))
                if (!known.contains(row.rec))
                    present.insert(rowKey(row), row);
        }
        adopted.reserve(after.rows.size());
        adoptedAfter.reserve(after.rows.size());
        for (size_t i = before.size(); i < after.rows.size(); ++i) {
            const LoadRow& row = after.rows[i];
            const QString key = rowKey(row);
            if (present.contains(key)) {
                // The state before is the row as the other copy wrote it, and the state after is
                // ours under that record's number. setChanged then writes just the fields in which
                // the two differ, and no second row for the article appears.
                adopted.push_back(present.value(key));
                adoptedAfter.push_back(row);
                adoptedAfter.back().rec = adopted.back().rec;
                continue;
            }
            tb.append();
            setNew(tb, row, quarterDigit);
            tb.post();
        }
        // The pointers are taken only now, when both vectors have stopped growing, since growth
        // could move the rows they point to.
        for (size_t i = 0; i < adopted.size(); ++i)
            changes[adopted[i].rec] = {&adopted[i], &adoptedAfter[i]};
        rewrite<LoadRow>(tb, changes, [&](const LoadRow& b, const LoadRow& a) { setChanged(tb, b, a); });
    }

    std::map<qint64, std::pair<const CorrespondenceRow*, const CorrespondenceRow*>> links;
    // Paired by position like the budget rows; the pass never adds, removes or reorders
    // correspondence rows.
    for (size_t i = 0; i < correspondenceBefore.size(); ++i)
        if (!(correspondenceBefore[i] == after.correspondence[i]))
            links[correspondenceBefore[i].rec] = {&correspondenceBefore[i], &after.correspondence[i]};
    dbf::Table tsb = dbf::Table::open(db, QStringLiteral("t_bnew"));
    rewrite<CorrespondenceRow>(
        tsb, links, [&](const CorrespondenceRow&, const CorrespondenceRow& a) { setCorrespondence(tsb, a); });
    // Must stay the last step: an exception from anything above skips it, and the transaction ends
    // without being committed.
    tx.commit();
}

QString saveProtocol(const QString& db, const QString& prefix, const QStringList& lines)
{
    const QDir log(files::makePath(QDir(db).filePath(QStringLiteral("log"))));
    const QString stem = prefix + text::formatDateTime(text::now(), u"yymmddhhnnss");
    QString path = log.filePath(stem + QStringLiteral(".txt"));
    // Names go down to the second, so a second protocol with the same prefix in that second gets
    // "_1" instead of replacing the first.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = log.filePath(stem + u'_' + QString::number(n) + QStringLiteral(".txt"));
    QByteArray bytes;
    // Each line gets its own line end, the last one included.
    for (const QString& line : lines)
        bytes += text::encode(line) + "\r\n";
    files::saveFile(path, bytes);
    return path;
}

} // namespace budget_reports
