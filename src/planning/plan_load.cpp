// The plan load: entries summed by article and department into bdds<yyyy>, by article and kind of activity into
// the quarter budget's leaves; values written, not increments, so a second load gives the same figures.
#include "planning/plan_load.h"

#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <QDir>
#include <QHash>
#include <QScopeGuard>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace planning {

namespace {

// Matches a quarter's plan entries to the rows of the budget and of the departments' plan, and
// writes the sums there. The PlanLoad constructor does the reading, grouping and matching without
// changing a table: sums pass from Entry into the next fields of Leaf and PlanRow. Between
// construction and write() the caller can show the question, the unmatched groups and the totals.
// write() uses the record numbers and old values the constructor kept to pick the rows that
// differ, and changes them in one transaction. An expense load takes articles starting with 2 or
// 9, a receipts load those starting with 1 and the budget alone.
bool expenseArticle(const QString& nbal)
{
    return nbal.startsWith(u'2') || nbal.startsWith(u'9');
}

// The budget leaf of an entry's kind of activity: R1 "2" (investment) in DEP "3", "1" in "2", any other in "1".
QString leafUnit(const QString& r1)
{
    if (r1 == u"2")
        return QStringLiteral("3");
    if (r1 == u"1")
        return QStringLiteral("2");
    return QStringLiteral("1");
}

// Entries are in thousands, the departments' plan in roubles with kopecks: 12.345678 becomes
// 12345.68. It is applied to a finished sum, so the rounding of single entries does not add up.
double roubles(double thousands)
{
    return text::roundHalfAway(thousands * 1000, 2);
}

// One plan entry, its texts trimmed and its sum in thousands. The blocked flag only feeds the list
// of departments for the question; blocked and open entries are summed alike.
struct Entry {
    int dep = 0;
    QString nbal, nmbal, r1;
    double summa = 0;
    bool blocked = false;
};

QList<Entry> readEntries(const QString& folder, const QString& name)
{
    QList<Entry> out;
    const dbf::Scan scan(folder, name);
    const int DEP = scan.fieldIndex(u"DEP"), NBAL = scan.fieldIndex(u"NBAL"), NMBAL = scan.fieldIndex(u"NMBAL"),
              SUMMA = scan.fieldIndex(u"SUMMA"), B = scan.fieldIndex(u"B"), R1 = scan.fieldIndex(u"R1");
    scan.forEach([&](const dbf::RecordView& r) {
        Entry e;
        const std::optional<double> dep = r.number(DEP);
        // Refuses a blank DEP as well as a fraction such as 12.5. The conversion below
        // dereferences the optional, so it relies on fail() not returning.
        if (!dep || *dep != std::floor(*dep))
            r.fail(DEP, QStringLiteral("Номер подразделения не число: '%1'").arg(r.string(DEP).trimmed()));
        e.dep = int(*dep);
        e.nbal = r.string(NBAL).trimmed();
        e.nmbal = r.string(NMBAL).trimmed();
        e.r1 = r.string(R1).trimmed();
        // A blank sum counts as 0, unlike a blank department, which stops the load.
        e.summa = r.number(SUMMA).value_or(0);
        e.blocked = r.string(B).trimmed() == u"1";
        out.append(e);
    });
    return out;
}

} // namespace

QString budgetMissingText(const QString& heading, const QString& path)
{
    return heading + QStringLiteral(" не найден. Операция отменяется.") + u'\n' + path;
}

PlanLoad::PlanLoad(const QString& dbPath, const QString& planDir, int year, int quarter, bool receipts)
    : db_(dbPath), plan_(planDir), receipts_(receipts)
{
    budget_ = receipts ? tables::receiptBudgetName(year, quarter) : tables::expenseBudgetName(year, quarter);
    heading_ = (receipts ? QStringLiteral("Бюджет поступлений за ") : QStringLiteral("Бюджет расходов за ")) +
               QString::number(quarter) + QStringLiteral(" квартал ") + QString::number(year) +
               QStringLiteral(" года ");
    if (!dbf::Table::exists(db_, budget_))
        throw platform::MessageError(budgetMissingText(heading_, QDir(db_).filePath(budget_ + QStringLiteral(".dbf"))));
    // The first month of the quarter is 3 * quarter - 2, so quarter 3 gives 7: the entries table
    // of month 7 and the plan column SP7.
    entries_ = tables::planEntriesName(year, 3 * quarter - 2);
    bdds_ = tables::departmentPlanName(year);
    column_ = QStringLiteral("SP") + QString::number(3 * quarter - 2);
    // Receipts never touch the departments' plan, so its absence matters only for expenses.
    if (!receipts_ && !dbf::Table::exists(plan_, bdds_))
        throw platform::MessageError(QStringLiteral("Не найден план подразделений ") +
                                     QDir(plan_).filePath(bdds_ + QStringLiteral(".dbf")) +
                                     QStringLiteral(" Операция отменяется."));

    // A missing entries table is treated as an empty one: every new value then stays 0, and
    // write() would set the leaves and plan column to 0.
    const QList<Entry> entries = dbf::Table::exists(plan_, entries_) ? readEntries(plan_, entries_) : QList<Entry>();
    // The set keeps each department once and in number order, which a sort of the texts would not:
    // 10 would come before 9.
    std::set<int> open;
    for (const Entry& e : entries)
        if (!e.blocked)
            open.insert(e.dep);
    for (int dep : open)
        unblocked_ << QString::number(dep);

    // Both reads must come before the matching below, which indexes the lists they fill.
    readBudget();
    if (!receipts_)
        readDepartmentPlan();

    // Leaves: by article and kind of activity.
    std::map<std::pair<QString, QString>, double> byKind;
    // Articles of the other kind are passed over without a message; only a selected article that
    // finds no leaf is reported.
    for (const Entry& e : entries)
        if (receipts_ ? e.nbal.startsWith(u'1') : expenseArticle(e.nbal))
            byKind[{e.nbal, e.r1}] += e.summa;
    QHash<QString, int> leafOf; // TPB|DEP -> first leaf in file order
    for (int i = 0; i < leaves_.size(); ++i) {
        const QString key = leaves_[i].tpb + u'|' + leaves_[i].unit;
        // When several leaves share article and unit, the first takes the whole sum; the others
        // keep next at 0 and are written as 0.
        if (!leafOf.contains(key))
            leafOf.insert(key, i);
    }
    for (const auto& [key, sum] : byKind) {
        const auto& [nbal, r1] = key;
        const auto found = leafOf.constFind(nbal + u'|' + leafUnit(r1));
        if (found == leafOf.constEnd()) {
            // A blank or non-numeric R1 turns into 0, so blank shows as 1 and "2" as 3, the same
            // numbers leafUnit() gives for them.
            notFound_ << heading_ + u'\n' + QStringLiteral("ОШИБКА : не найдена статья ") + nbal +
                             QStringLiteral(" Вид Деятельности ") + QString::number(r1.toInt() + 1) + u'\n' +
                             QStringLiteral("Плановая сумма заявок не учтена в бюджете ") +
                             text::formatNumber(sum, u"#,#.00");
            continue;
        }
        // Added, not assigned, because groups are keyed by the raw R1 and several can share a
        // leaf: a blank R1 with 10 and "0" with 5 both go to unit "1", which ends at 15.
        leaves_[*found].next += sum;
    }
    // Summed from the leaves, so groups that found none are left out of the total.
    for (const Leaf& l : leaves_)
        totals_.firstMonth += l.next;

    if (receipts_)
        return;
    // Department plan: by department and article; the name of the last group in name order.
    std::map<std::pair<int, QString>, std::pair<double, QString>> byDepartment;
    for (const Entry& e : entries) {
        if (!expenseArticle(e.nbal))
            continue;
        auto& [sum, name] = byDepartment[{e.dep, e.nbal}];
        sum += e.summa;
        // Cut before the comparison, so the name chosen is exactly what the field can hold and
        // compares equal when read back. Names "А" and "Б" give "Б"; if all are blank, the name is
        // empty.
        if (e.nmbal.left(70) > name)
            name = e.nmbal.left(70); // NMB holds 70 characters
    }
    QHash<QString, int> rowOf;
    for (int i = 0; i < planRows_.size(); ++i) {
        const QString key = QString::number(planRows_[i].dep) + u'|' + planRows_[i].tpb;
        if (!rowOf.contains(key))
            rowOf.insert(key, i);
    }
    for (const auto& [key, value] : byDepartment) {
        const auto& [dep, nbal] = key;
        const auto found = rowOf.constFind(QString::number(dep) + u'|' + nbal);
        // No such row yet: rec stays 0, which writeDepartmentPlan() takes as a row to append. The
        // new row needs no place in rowOf, since each department and article occurs once in
        // byDepartment.
        if (found == rowOf.constEnd()) {
            PlanRow row;
            row.dep = dep;
            row.tpb = nbal;
            row.newNmb = value.second;
            row.next = roubles(value.first);
            planRows_.append(row);
            continue;
        }
        PlanRow& row = planRows_[*found];
        row.newNmb = value.second;
        // Assigned, not added: one group holds the whole sum of this department and article.
        row.next = roubles(value.first);
    }
    for (const PlanRow& r : planRows_)
        totals_.departments += r.next;
}

void PlanLoad::readBudget()
{
    const dbf::Scan scan(db_, budget_);
    const int t = scan.fieldIndex(u"t"), TPB = scan.fieldIndex(u"TPB"), DEP = scan.fieldIndex(u"DEP");
    const int sm[3] = {scan.fieldIndex(u"SM1T"), scan.fieldIndex(u"SM2T"), scan.fieldIndex(u"SM3T")};
    scan.forEach([&](const dbf::RecordView& r) {
        // A blank t is read as -1 so that it is not taken for a leaf, whose t is 0.
        if (r.number(t).value_or(-1) != 0)
            return;
        Leaf l;
        l.rec = r.recNo();
        l.tpb = r.string(TPB).trimmed();
        l.unit = r.string(DEP).trimmed();
        // The months stay optional so that write() can tell a blank from a stored 0.
        for (int m = 0; m < 3; ++m)
            l.sm[m] = r.number(sm[m]);
        leaves_.append(l);
    });
}

void PlanLoad::readDepartmentPlan()
{
    const dbf::Scan scan(plan_, bdds_);
    const int DEP = scan.fieldIndex(u"DEP"), TPB = scan.fieldIndex(u"TPB"), NMB = scan.fieldIndex(u"NMB"),
              SP = scan.fieldIndex(column_);
    scan.forEach([&](const dbf::RecordView& r) {
        PlanRow row;
        row.rec = r.recNo();
        // A blank DEP in the plan reads as 0 and does not stop the load, unlike one in the
        // entries.
        row.dep = int(r.number(DEP).value_or(0));
        row.tpb = r.string(TPB).trimmed();
        // The new name starts as the old one and next starts at 0, so a row without entries keeps
        // its name and loses its old sum.
        row.nmb = row.newNmb = r.string(NMB).trimmed();
        row.value = r.number(SP).value_or(0);
        planRows_.append(row);
    });
}

QString PlanLoad::unblockedQuestion() const
{
    if (unblocked_.isEmpty())
        return {};
    QString list;
    for (const QString& dep : unblocked_)
        list += dep + u',';
    return QStringLiteral("У подразделений с номерами ") + list +
           QStringLiteral(" не заблокированы (не утверждены) плановые заявки.  Продолжаем формирование плана?");
}

// Built from the computed totals, not from the tables. The first figure is in roubles, the
// treasury ones in thousands, so they are not directly comparable.
QString PlanLoad::closingMessage() const
{
    return heading_ + u'.' + u'\n' + QStringLiteral("Значения плана загружены") + u'\n' +
           QStringLiteral("Бюджет для оформления заявок - ") + text::formatGeneral(totals_.departments) + u'\n' +
           QStringLiteral("Бюджет казн. 1 мес кв.- ") + text::formatGeneral(totals_.firstMonth) + u'\n' +
           QStringLiteral("  Бюджет казн. 2-3 мес.кв.- ") + text::formatGeneral(totals_.laterMonths);
}

namespace {

// Each row's record rewritten by `write`, which is handed the row.
template <class Row, class Write> void rewriteRows(dbf::Table& t, const QList<Row>& rows, Write write)
{
    // rewriteRecords() hands back just a record number, so a map leads from it to the row. The map
    // points into the list, which must not change during the call, and record numbers must be
    // unique or the later row replaces the earlier.
    if (rows.isEmpty())
        return;
    std::vector<qint64> recs;
    QHash<qint64, const Row*> byRec;
    for (const Row& r : rows) {
        recs.push_back(r.rec);
        byRec.insert(r.rec, &r);
    }
    dbf::rewriteRecords(t, recs, [&](qint64 rec) { write(*byRec.value(rec)); });
}

// bdds rows set to the new value and name of each row.
void rewritePlanRows(dbf::Table& t, const QString& column, const QList<PlanLoad::PlanRow>& rows)
{
    rewriteRows(t, rows, [&](const PlanLoad::PlanRow& r) {
        t.field(column).set(r.next);
        t.field("NMB").set(r.newNmb);
    });
}

void rewriteLeaves(dbf::Table& t, const QList<PlanLoad::Leaf>& leaves)
{
    rewriteRows(t, leaves, [&](const PlanLoad::Leaf& l) {
        t.field("SM1T").set(l.next);
        t.field("SM2T").set(0.0);
        t.field("SM3T").set(0.0);
    });
}

} // namespace

void PlanLoad::write()
{
    // One operation: a row held elsewhere, or a write the disk refuses, leaves both tables as they were, every record
    // back as it was stored (a blank month stays blank), and a stop on the way is rolled back by the next copy.
    dbf::Transaction tx;
    QList<Leaf> leaves;
    // A blank month differs from any number, 0 included, so a leaf with blanks is rewritten even
    // when its sum is 0.
    for (const Leaf& l : leaves_)
        if (l.sm[0] != l.next || l.sm[1] != 0.0 || l.sm[2] != 0.0)
            leaves.append(l);
    dbf::Table budget = dbf::Table::open(db_, budget_);
    rewriteLeaves(budget, leaves);
    // Stays ahead of the commit, so that a throw in the departments' plan also undoes the budget
    // leaves.
    if (!receipts_)
        writeDepartmentPlan();
    tx.commit();
}

// bdds: rows to change, then rows to append; a row another copy appended since the read is taken as there.
void PlanLoad::writeDepartmentPlan()
{
    dbf::Table t = dbf::Table::open(plan_, bdds_);
    // Taken before looking for rows added by others, so none can slip in between that look and the
    // appends below; the guard lets go on a throw too.
    t.holdAppends();
    const auto release = qScopeGuard([&t] { t.releaseAppends(); });
    QList<PlanRow> changed;
    qint64 seen = 0;
    QList<PlanRow> fresh;
    for (const PlanRow& r : planRows_) {
        // The highest record number the constructor read; anything above it was appended since. An
        // empty plan leaves it at 0, so every record is looked at.
        seen = std::max(seen, r.rec);
        if (r.rec == 0)
            fresh.append(r);
        else if (r.next != r.value || r.newNmb != r.nmb)
            changed.append(r);
    }
    QHash<QString, PlanRow> present;
    if (!fresh.isEmpty()) {
        const dbf::Scan scan(t);
        const int DEP = scan.fieldIndex(u"DEP"), TPB = scan.fieldIndex(u"TPB"), NMB = scan.fieldIndex(u"NMB"),
                  SP = scan.fieldIndex(column_);
        scan.forEach([&](const dbf::RecordView& r) {
            // Records up to seen were already searched by the constructor and held no match for
            // the fresh rows.
            if (r.recNo() <= seen)
                return;
            PlanRow row;
            row.rec = r.recNo();
            row.dep = int(r.number(DEP).value_or(0));
            row.tpb = r.string(TPB).trimmed();
            row.nmb = r.string(NMB).trimmed();
            row.value = r.number(SP).value_or(0);
            const QString key = QString::number(row.dep) + u'|' + row.tpb;
            // The first of several equal rows is used, as in the constructor.
            if (!present.contains(key))
                present.insert(key, row);
        });
    }
    QList<PlanRow> toAppend;
    for (const PlanRow& r : fresh) {
        const QString key = QString::number(r.dep) + u'|' + r.tpb;
        if (!present.contains(key)) {
            toAppend.append(r);
            continue;
        }
        // Takes the record number of the row found and the values computed here. If 40 records
        // were read and another copy then added the same article as record 41, that record is
        // rewritten and no duplicate is appended.
        PlanRow adopted = present.value(key);
        adopted.next = r.next;
        adopted.newNmb = r.newNmb;
        changed.append(adopted);
    }
    rewritePlanRows(t, column_, changed);
    for (const PlanRow& r : toAppend) {
        // Only the quarter's own month column is set in a new row; the other months are not
        // touched here.
        t.append();
        t.field("DEP").set(r.dep);
        t.field("TPB").set(r.tpb);
        t.field("NMB").set(r.newNmb);
        t.field(column_).set(r.next);
        t.post();
    }
}

} // namespace planning
