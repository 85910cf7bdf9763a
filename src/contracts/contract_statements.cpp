// Rows of a contract's statement and payment report, read from the current documents and the expense archives
// in one pass each, and the contract lists by taxpayer number and by register.
#include "contracts/contract_statements.h"
#include "contracts/document_amounts.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/work_table.h"
#include "ui/table_cursor.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace contracts {

using amounts::money;
using amounts::round2;

namespace {

// Turns document records into rows laid out as the tmpdg work table, and register heads into rows
// of dgvrtmp. Both reports pass each matching record through documentRow, add their own money
// columns and running totals, then append heading or total rows; sortRows puts those in place
// through their ZR1 and ZR3 codes. Column order comes from statementFields or contractListFields,
// so row builders and table writers must keep to the same list. A stage without a start date gets
// kNoStart, which is still a valid date and sorts behind every stage that starts earlier.
const QDate kNoStart(2100, 1, 1);

QStringList fieldNames(const tables::Layout& layout)
{
    QStringList names;
    for (const tables::Field& f : layout.fields)
        names << QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
    return names;
}

// A rate that may be blank: blank counts as 0, anything else must be a number.
double rateOrZero(const QString& file, const dbf::RecordView& r, int field)
{
    return r.isBlank(field) ? 0.0 : amounts::rateOf(file, r, field);
}

// The leading zero makes the text order of KBK equal the numeric order: 3 gives "03", which sorts
// before "12". The -1 of a simplified contract already has two characters and stays "-1".
QString stageCode(int stage)
{
    const QString s = QString::number(stage);
    return s.size() == 1 ? u'0' + s : s;
}

// The result goes between NBAL and NMBAL in NMPOL, so it carries its own spaces; an unknown or
// blank kind still yields one space to keep the two apart.
QString budgetKind(const dbf::RecordView& r, int tbud)
{
    const QString k = r.string(tbud).trimmed();
    if (k == u"0")
        return QStringLiteral(" ДОФИН ");
    if (k == u"1")
        return QStringLiteral(" ТЕКУЩ ");
    if (k == u"2")
        return QStringLiteral(" ЗАДОЛЖ ");
    return QStringLiteral(" ");
}

// A row of tmpdg being filled: values by field name.
class Row {
public:
    explicit Row(const QStringList& fields) : values_(fields.size()) {}
    // Names are matched without regard to case, so "sum0" and "SUM0" are one column. The name must
    // be a tmpdg field: the lookup returns 0 for an unknown one, and 0 is the first column.
    void set(const char* field, const QVariant& v) { values_[index().value(QString::fromLatin1(field).toUpper())] = v; }
    QVariant get(const char* field) const { return values_.value(index().value(QString::fromLatin1(field).toUpper())); }
    // Moves the values out, so anything still needed from the row has to be read before this call.
    QVariantList take() { return std::move(values_); }

    // Built once on first use and shared by all rows; sortRows uses it too, to turn key names into
    // positions.
    static const QHash<QString, int>& index()
    {
        static const QHash<QString, int> map = [] {
            QHash<QString, int> m;
            const QStringList& f = statementFields();
            for (int i = 0; i < f.size(); ++i)
                m.insert(f[i].toUpper(), i);
            return m;
        }();
        return map;
    }

private:
    QVariantList values_;
};

// Positions of the document fields read.
struct DocFields {
    // The positions belong to the table of the scan they were made from, so each scanned table
    // needs a DocFields of its own.
    int kdg, edg, kvit, kl, sumz, sum0, sum, tpopl, n, valz, val, kursz, kurso, d3, d5, osn, ground, fioz, nbal,
        nmbal, tbud, r3, zr2, zfo;
    // Where each tmpdg field comes from in the document (-1: not in it).
    QList<int> copy;

    explicit DocFields(const dbf::Scan& s)
    {
        const auto at = [&](const char* f) { return s.fieldIndex(QString::fromLatin1(f)); };
        kdg = at("KDG"), edg = at("EDG"), kvit = at("KVIT"), kl = at("KL"), sumz = at("SUMZ"), sum0 = at("SUM0");
        sum = at("SUM"), tpopl = at("TPOPL"), n = at("N"), valz = at("VALZ"), val = at("VAL"), kursz = at("KURSZ");
        kurso = at("KURSO"), d3 = at("D3"), d5 = at("D5"), osn = at("OSN"), ground = at("GROUND"), fioz = at("FIOZ");
        nbal = at("NBAL"), nmbal = at("NMBAL"), tbud = at("TBUD"), r3 = at("R3"), zr2 = at("ZR2"), zfo = at("ZFO");
        // Filled in the order of statementFields, so copy[i] is the source of tmpdg column i;
        // documentRow depends on that pairing.
        for (const QString& f : statementFields())
            copy << s.layout().indexOf(f);
    }
};

bool ofContract(const dbf::RecordView& r, const DocFields& f, qint64 code)
{
    // The blank test comes first because a blank KDG would otherwise read as 0 and match a
    // contract code of 0.
    return !r.isBlank(f.kdg) && r.number(f.kdg).value_or(0) == double(code);
}

int stageOf(const dbf::RecordView& r, const DocFields& f)
{
    // A blank stage number reads as 0, so such a document is taken only when stage 0 is among the
    // stages asked for.
    return int(r.number(f.edg).value_or(0));
}

std::optional<QDate> recordDate(const dbf::RecordView& r, int field)
{
    return r.isBlank(field) ? std::nullopt : r.date(field);
}

// The document copied into a row with the fields both the statement and the report set alike.
Row documentRow(const dbf::Scan& scan, const dbf::RecordView& r, const DocFields& f, const QString& origin,
                const QHash<int, QDate>& stageStarts, bool central, double& roublesPaid)
{
    Row row(statementFields());
    const QStringList& names = statementFields();
    // The plain copy must run first: the settings below overwrite some of the copied columns, such
    // as D5, GROUND and SUM0, with values made for the report.
    for (int i = 0; i < names.size(); ++i)
        if (f.copy[i] >= 0)
            row.set(names[i].toLatin1().constData(), ui::recordValue(r, f.copy[i]));
    const int stage = stageOf(r, f);
    // Document rows carry ZR1 "3", between the "0" of a stage heading and the "9" of a department
    // total; ZR3 holds "0" for current documents and "1" for archived ones.
    row.set("ZR1", QStringLiteral("3"));
    row.set("ZR3", origin);
    row.set("KBK", stageCode(stage));
    // The stage's start replaces the document's own D5 so that its documents sort together with
    // its heading. A stage missing from the list gets kNoStart; a simplified contract's documents
    // (-1) keep their own date.
    if (stage != -1)
        row.set("D5", stageStarts.value(stage, kNoStart).isValid() ? stageStarts.value(stage, kNoStart) : kNoStart);
    if (r.string(f.ground).trimmed().isEmpty())
        row.set("GROUND", r.string(f.osn).trimmed());
    // The rouble payment is the rounded SUM times KURSO, rounded again. If either field is blank
    // it stays 0, and the rate is then not read at all. This replaces the document's SUM0 in the
    // row, while the record itself still gives the original through f.sum0.
    double sum0 = 0;
    if (!r.isBlank(f.sum) && !r.isBlank(f.kurso))
        sum0 = round2(round2(r.number(f.sum).value_or(0)) * amounts::rateOf(scan.path(), r, f.kurso));
    row.set("sum0", sum0);
    // Adds up for every row built, whether or not contractStatement later counts the document as
    // paid.
    roublesPaid += sum0;
    const QString department = r.string(f.fioz).trimmed();
    row.set("NMPL", department);
    row.set("BNKPL", department);
    row.set("NMPOL", r.string(f.nbal).trimmed() + budgetKind(r, f.tbud) + r.string(f.nmbal).trimmed());
    row.set("FIOZ", central ? r.string(f.r3).trimmed()
                            : r.string(f.zr2).trimmed() + u' ' + r.string(f.zfo).trimmed());
    return row;
}

QHash<int, QDate> startsOf(const QList<StatementStage>& stages)
{
    QHash<int, QDate> starts;
    // Every listed stage is entered, excluded ones too; if a number occurs twice, the later entry
    // wins.
    for (const StatementStage& s : stages)
        starts.insert(s.number, s.start.isValid() ? s.start : kNoStart);
    return starts;
}

QString stageHeading(const StatementStage& s)
{
    return s.name.trimmed().isEmpty() ? QStringLiteral("ЭТАП ") + QString::number(s.number) + u' ' + s.designation
                                      : s.name + u' ' + s.designation;
}

// Statement order: d5, kbk, zr3, zr1, d3 (a blank date first).
void sortRows(std::vector<QVariantList>& rows, const QStringList& keys)
{
    QList<int> at;
    for (const QString& k : keys)
        at << Row::index().value(k.toUpper());
    // The first key that differs decides. Rows equal on all keys keep the order in which they were
    // appended, which is why the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        for (int i : at) {
            const QVariant& x = a[i];
            const QVariant& y = b[i];
            // One date is enough to compare as dates: the unset side takes the lowest possible day
            // and goes first. When both sides are unset, the text comparison below finds two empty
            // strings and moves on to the next key.
            if (x.typeId() == QMetaType::QDate || y.typeId() == QMetaType::QDate) {
                const qint64 dx = x.isValid() ? x.toDate().toJulianDay() : LLONG_MIN;
                const qint64 dy = y.isValid() ? y.toDate().toJulianDay() : LLONG_MIN;
                if (dx != dy)
                    return dx < dy;
                continue;
            }
            const QString sx = x.toString(), sy = y.toString();
            if (sx != sy)
                return sx < sy;
        }
        return false;
    });
}

QStringList expenseArchives(const QDate& from, const QDate& to)
{
    return tables::archiveListNames(tables::archiveList(tables::ArchiveKind::Payments, from, to));
}

} // namespace

const QStringList& statementFields()
{
    // Taken from the layout that writeStatementTable creates the table with, so a row's values and
    // the table's fields share one order.
    static const QStringList names = fieldNames(tables::contractStatement);
    return names;
}

StatementRows contractStatement(const QString& db, const StatementRequest& q)
{
    StatementRows out;
    if (q.simplified) {
        // Documents of a simplified contract carry stage -1, the value pickIntoRequest stores, so
        // the same stage filter serves both kinds of contract.
        out.stageNumbers = {-1};
    } else {
        for (const StatementStage& s : q.stages)
            if (!s.excluded)
                out.stageNumbers << s.number;
    }
    // With every stage excluded, or none listed, no table is opened and the caller sees the empty
    // stageNumbers.
    if (out.stageNumbers.isEmpty())
        return out;
    const QSet<int> taken(out.stageNumbers.begin(), out.stageNumbers.end());
    const QHash<int, QDate> starts = startsOf(q.stages);
    // The period is tested as start <= date < afterEnd, so the end day itself is included.
    const QDate afterEnd = q.end.addDays(1);

    // Shared by the current and archived documents: it fills the request and payment columns and
    // adds to the totals in out. Callers must filter first, since everything passed in is counted.
    const auto add = [&](const dbf::Scan& scan, const dbf::RecordView& r, const DocFields& f, const QString& origin) {
        Row row = documentRow(scan, r, f, origin, starts, q.central, out.roublesPaid);
        // countsWhole decides whether the request amount is SUM0 or SUMZ; its sign is then
        // dropped, so a value of -500 counts as 500.
        const bool whole = amounts::countsWhole(r, f.tpopl, f.n);
        // The two literals look alike but differ: one ends in a Latin C, the other in a Cyrillic
        // letter, and document numbers with either are accepted.
        const bool consolidated = r.string(f.n).contains(u"-C") || r.string(f.n).contains(u"-С");
        const double amount = std::fabs(r.number(whole ? f.sum0 : f.sumz).value_or(0));
        out.requested += amount;
        // A consolidated document shows its SUM0 with the sign kept, while the totals still use
        // the unsigned amount chosen above.
        row.set("sumz1", money(consolidated ? r.number(f.sum0).value_or(0) : amount));
        const double requestRoubles = round2(round2(amount) * rateOrZero(scan.path(), r, f.kursz));
        out.requestedRoubles += requestRoubles;
        // The rouble equivalent is shown in brackets only for a non-RUR request with a non-zero
        // amount. A blank rate gives a zero equivalent, which is still shown.
        row.set("SUMPR", r.string(f.valz).trimmed() != u"RUR" && amount != 0
                             ? u'(' + money(requestRoubles) + u')'
                             : QString());
        // Either a filled KL or KVIT "Z" is enough to count as paid; an unpaid document gets an
        // empty payment column instead of a zero.
        const bool paid = !r.string(f.kl).trimmed().isEmpty() || r.string(f.kvit).trimmed() == u"Z";
        double payment = 0;
        if (paid) {
            payment = r.number(consolidated ? f.sum0 : f.sum).value_or(0);
            row.set("sum1", money(payment));
        } else {
            row.set("sum1", QString());
        }
        const double paymentRoubles = round2(round2(payment) * rateOrZero(scan.path(), r, f.kurso));
        row.set("SUMPP", r.string(f.val).trimmed() != u"RUR" && payment != 0
                             ? u'(' + money(paymentRoubles) + u')'
                             : QString());
        // out.paid grows by the request amount, not by the payment, to stay comparable with
        // out.requested; out.paidRoubles takes the payment itself. A paid document without a KURSO
        // rate adds to neither.
        if (paid && !r.isBlank(f.kurso)) {
            out.paid += amount;
            out.paidRoubles += paymentRoubles;
        }
        out.rows.push_back(row.take());
    };

    for (const char* table : {"docz", "doc"}) {
        dbf::Scan scan(db, QString::fromLatin1(table));
        const DocFields f(scan);
        scan.forEach([&](const dbf::RecordView& r) {
            // Current documents are placed in the period by D5, archived ones further down by D3;
            // a blank date leaves the document out.
            const std::optional<QDate> d5 = recordDate(r, f.d5);
            if (!ofContract(r, f, q.code) || !d5 || *d5 < q.start || *d5 >= afterEnd)
                return;
            // A current document must have some KVIT mark to appear; for archived ones the mark is
            // not tested.
            if (r.string(f.kvit).trimmed().isEmpty() || !taken.contains(stageOf(r, f)))
                return;
            add(scan, r, f, QStringLiteral("0"));
        });
    }
    // The archive list starts three months before the period, but the D3 test below still decides,
    // so the wider list adds no payments from outside the period. Names without a table are passed
    // over.
    for (const QString& name : expenseArchives(q.start.addMonths(-3), afterEnd)) {
        if (!dbf::Table::exists(db, name))
            continue;
        dbf::Scan scan(db, name);
        const DocFields f(scan);
        scan.forEach([&](const dbf::RecordView& r) {
            const std::optional<QDate> d3 = recordDate(r, f.d3);
            if (!ofContract(r, f, q.code) || !d3 || *d3 < q.start || *d3 >= afterEnd)
                return;
            if (taken.contains(stageOf(r, f)))
                add(scan, r, f, QStringLiteral("1"));
        });
    }

    // Headings exist only for a full contract: one for each stage taken, even when the stage has
    // no documents in the period.
    if (!q.simplified) {
        const bool planOnly = q.central && !q.regionalBranch;
        QHash<int, RoubleTotals> roubles;
        if (!planOnly && q.stageRoubles) {
            QHash<int, QDate> from;
            // Rouble totals start no earlier than 1 January 2005: a stage begun on 1 May 2003 is
            // read from 2005, one begun on 1 March 2007 from its own start. An unset start also
            // becomes 2005 here, not kNoStart. All stages go into one call, so the tables are read
            // once.
            for (const StatementStage& s : q.stages)
                if (taken.contains(s.number))
                    from.insert(s.number, s.start.isValid() && s.start >= QDate(2005, 1, 1) ? s.start
                                                                                            : QDate(2005, 1, 1));
            roubles = getrurdStages(db, q.code, from);
        }
        const QString crlf = QStringLiteral("\r\n");
        for (const StatementStage& s : q.stages) {
            if (!taken.contains(s.number))
                continue;
            Row row(statementFields());
            const QString heading = stageHeading(s);
            row.set("BNKPOL", heading);
            // D5 and KBK match those of the stage's documents. For stage 5 the last keys ZR3 and
            // ZR1 then give "0","0" for the heading, "0","3" for current documents and "1","3" for
            // archived ones, which sets the printed order.
            row.set("D5", s.start.isValid() ? s.start : kNoStart);
            row.set("ZR1", QStringLiteral("0"));
            row.set("ZR3", QStringLiteral("0"));
            row.set("KBK", stageCode(s.number));
            const double rest = s.plan - s.prepared;
            if (planOnly) {
                row.set("OSN", QStringLiteral("План ") + money(s.plan) + crlf + QStringLiteral("Остаток ") + money(rest));
            } else if (q.stageRoubles) {
                // Remainders are plan less fact: with plan 1000, prepared 400, and 30000 roubles
                // of which documents took 5000 and archives 7000, the last line shows 600 and, in
                // brackets, 18000.
                const RoubleTotals t = roubles.value(s.number);
                row.set("OSN", QStringLiteral("План ") + money(s.plan) + QStringLiteral(" (") + money(s.roubles) + u')' +
                                   crlf + QStringLiteral("Факт ") + money(s.prepared) + QStringLiteral(" (") +
                                   money(t.documents + t.archive) + u')' + crlf + QStringLiteral("Ост. ") +
                                   money(rest) + QStringLiteral(" (") + money(s.roubles - t.documents - t.archive) +
                                   u')');
                row.set("FIOZ", heading);
            } else {
                row.set("OSN", QStringLiteral("План ") + money(s.plan) + crlf + QStringLiteral("Факт ") +
                                   money(s.prepared) + crlf + QStringLiteral("Остаток ") + money(rest));
                row.set("FIOZ", heading);
            }
            out.rows.push_back(row.take());
        }
    }
    sortRows(out.rows, {QStringLiteral("D5"), QStringLiteral("KBK"), QStringLiteral("ZR3"), QStringLiteral("ZR1"),
                        QStringLiteral("D3")});
    return out;
}

StatementRows paymentReport(const QString& db, const StatementRequest& q)
{
    StatementRows out;
    const QHash<int, QDate> starts = startsOf(q.stages);
    std::map<QString, double> departments;
    // Here q.end is used as it is and compared with >, so the end day counts. Stages are not
    // filtered: payments of excluded stages appear too.
    for (const QString& name : expenseArchives(q.start.addMonths(-3), q.end)) {
        if (!dbf::Table::exists(db, name))
            continue;
        dbf::Scan scan(db, name);
        const DocFields f(scan);
        scan.forEach([&](const dbf::RecordView& r) {
            const std::optional<QDate> d3 = recordDate(r, f.d3);
            if (!ofContract(r, f, q.code) || !d3 || *d3 < q.start || *d3 > q.end)
                return;
            Row row = documentRow(scan, r, f, QStringLiteral("1"), starts, q.central, out.roublesPaid);
            // Keeps a blank amount apart from a real zero: blank gives empty text, 0 is printed as
            // a number.
            const auto shown = [&](int field) { return r.isBlank(field) ? QString() : money(r.number(field).value_or(0)); };
            row.set("sumz1", shown(f.sumz));
            row.set("sum01", shown(f.sum0));
            row.set("sum1", shown(f.sum));
            // Must come before take(), which empties the row. The rouble payment set by
            // documentRow is summed under the trimmed department name, so payments without a
            // department gather in one total of their own.
            departments[row.get("BNKPL").toString()] += row.get("sum0").toDouble();
            out.rows.push_back(row.take());
        });
    }
    for (const auto& [department, total] : departments) {
        // The total shares BNKPL with its payments and has ZR1 "9" against their "3", so the sort
        // puts it right after them. Columns not set here stay unset.
        Row row(statementFields());
        row.set("ZR1", QStringLiteral("9"));
        row.set("OSN", QStringLiteral("Итого по департаменту "));
        row.set("BNKPL", department);
        row.set("sum0", total);
        out.rows.push_back(row.take());
    }
    sortRows(out.rows, {QStringLiteral("BNKPL"), QStringLiteral("ZR1"), QStringLiteral("D4")});
    return out;
}

void writeStatementTable(const QString& folder, const StatementRows& rows)
{
    dbf::Table t = tables::makeWorkTable(folder, QStringLiteral("tmpdg"), tables::contractStatement);
    const QStringList& names = statementFields();
    for (const QVariantList& row : rows.rows) {
        t.append();
        // Values are matched to fields by position alone. Unset ones are skipped, so no null is
        // written and the field stays as append left it.
        for (int i = 0; i < names.size(); ++i)
            if (row[i].isValid())
                t.field(names[i]).set(row[i]);
        t.post();
    }
}

// ---- contract lists

const QStringList& contractListFields()
{
    // contractListRows must supply its values in exactly this order. Several columns are reused:
    // R3 holds the register name, R1 the state, R4 the payment currencies and DST the last use as
    // a date.
    static const QStringList names = {"COD",  "NDOG", "DED",  "R3",   "DOP2", "R1",    "PELS", "SPLAN", "SPOD",
                                      "SOPL", "VAL",  "R4",   "FIOZ", "TIPD", "NMPOL", "RNUM", "DST"};
    return names;
}

QList<ListedContract> listContracts(const QString& db, const QString& table, const QString& state,
                                    const QString& registerName, const QString& innPrefix,
                                    const QStringList& currencies, const QHash<qint64, QStringList>& paidIn)
{
    QList<ListedContract> list;
    dbf::Scan scan(db, table);
    const auto at = [&](const char* f) { return scan.fieldIndex(QString::fromLatin1(f)); };
    const int cod = at("COD"), ndog = at("NDOG"), ded = at("DED"), rnum = at("RNUM"), splan = at("SPLAN");
    const int spod = at("SPOD"), sopl = at("SOPL"), fioz = at("FIOZ"), tipd = at("TIPD"), dop2 = at("DOP2");
    const int r1 = at("R1"), nmpol = at("NMPOL"), val = at("VAL"), oz = at("OZ"), et = at("ET");
    const QString prefix = innPrefix.trimmed();
    scan.forEach([&](const dbf::RecordView& r) {
        if (r.number(et).value_or(0) >= 1) // a stage kept in the heads table is no contract
            return;
        const QString inn = r.string(r1).trimmed();
        if (!prefix.isEmpty() && !inn.startsWith(prefix))
            return;
        ListedContract c;
        const qint64 code = qint64(r.number(cod).value_or(0));
        // A blank COD is shown as empty text rather than "0", though the currency lookup below
        // still uses 0 for it.
        c.code = r.isBlank(cod) ? QString() : QString::number(code);
        c.number = r.string(ndog).trimmed();
        c.date = r.date(ded).value_or(QDate());
        c.regNumber = r.number(rnum).value_or(0);
        c.plan = r.number(splan).value_or(0);
        c.prepared = r.number(spod).value_or(0);
        c.paid = r.number(sopl).value_or(0);
        c.curator = r.string(fioz).trimmed();
        c.works = r.string(tipd).trimmed();
        c.lastUse = r.string(dop2).trimmed();
        c.counterparty = QStringLiteral("Инн ") + inn + u' ' + r.string(nmpol).trimmed();
        // VAL is an index into currencies: " 2 " gives the third entry. Text that is no number
        // reads as 0, and an index outside the list also falls back to the first entry.
        c.currency = currencies.value(r.string(val).trimmed().toInt(), currencies.value(0));
        c.simplified = r.logical(oz).value_or(false);
        c.registerName = registerName;
        c.state = state;
        const QStringList paid = paidIn.value(code);
        c.paidIn = paid.isEmpty() ? QStringLiteral("-") : paid.join(QStringLiteral(", "));
        list.append(c);
    });
    // A search by taxpayer number keeps the table order; the full list goes by registration
    // number, with equal numbers left in table order.
    if (prefix.isEmpty())
        std::stable_sort(list.begin(), list.end(),
                         [](const ListedContract& a, const ListedContract& b) { return a.regNumber < b.regNumber; });
    return list;
}

void sortByLastUse(QList<ListedContract>& list)
{
    const auto day = [](const ListedContract& c) {
        // lastUse is text, so it is parsed for each comparison. Empty or unreadable text gets the
        // lowest day, which the descending order puts last.
        const QDate d = text::parseDate(c.lastUse);
        return d.isValid() ? d.toJulianDay() : LLONG_MIN;
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const ListedContract& a, const ListedContract& b) { return day(a) > day(b); });
}

std::vector<QVariantList> contractListRows(const QList<ListedContract>& list)
{
    std::vector<QVariantList> rows;
    for (const ListedContract& c : list) {
        const QDate last = text::parseDate(c.lastUse);
        // The last use appears twice, as the stored text and as a parsed date at the end. Invalid
        // dates become unset values, which writeContractList skips.
        rows.push_back({c.code, c.number, c.date.isValid() ? QVariant(c.date) : QVariant(), c.registerName,
                        c.lastUse, c.state,
                        c.simplified ? QStringLiteral("упрощенный") : QStringLiteral("полный"), c.plan, c.prepared,
                        c.paid, c.currency, c.paidIn, c.curator, c.works, c.counterparty, c.regNumber,
                        last.isValid() ? QVariant(last) : QVariant()});
    }
    return rows;
}

void writeContractList(const QString& folder, const QList<ListedContract>& list)
{
    dbf::Table t = tables::makeWorkTable(folder, QStringLiteral("dgvrtmp"), tables::contractSearch);
    const QStringList& names = contractListFields();
    for (const QVariantList& row : contractListRows(list)) {
        t.append();
        for (int i = 0; i < names.size(); ++i)
            if (row[i].isValid())
                t.field(names[i]).set(row[i]);
        t.post();
    }
}

} // namespace contracts
