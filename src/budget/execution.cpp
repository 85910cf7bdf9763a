// Execution of a quarter budget from the documents: tmpdoc from one read of each source table, and the bartmp rows
// summed from it in memory, in tmpdoc's order, so each sum is what a query over tmpdoc would add up.
#include "budget/execution.h"

#include "platform/dbf/error.h"
#include "platform/dbf/in_order.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_writer.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/cell_ref.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/field.h"
#include "tables/layouts.h"
#include "tables/work_table.h"

#include <QDir>

namespace budget {

namespace {

// Copies the documents of a period into the work table tmpdoc and adds them up into the rows of an
// execution report. loadExecutionDocuments splits the source tables into pieces, a Loader turns
// each piece into tmpdoc records and matching ExecutionRow values, and the pieces are joined in
// source order and indexed by article. executionRow then calculates one budget row from that
// result and the rules, and writeBudgetTable stores the finished rows. The documents must be
// loaded before the rows are calculated, with the same period.
constexpr tables::Field executionDocumentFields[] = {
    tables::real("KV"),       tables::text("NBAL", 17),   tables::real("SUMZ"),      tables::text("KURSZ", 8),  tables::real("SUM"),      tables::text("KURSO", 8),
    tables::date("D1"),       tables::date("D5"),         tables::real("TBUD"),      tables::text("KVIT", 1),   tables::real("sz"),       tables::real("sp"),
    tables::real("so1"),      tables::real("so2"),        tables::real("so3"),       tables::real("sp1r"),      tables::real("sp1v"),     tables::real("sp2r"),
    tables::real("sp2v"),     tables::real("sp3r"),       tables::real("sp3v"),      tables::text("N", 10),     tables::text("NP", 6),    tables::date("DZ"),
    tables::date("d2"),       tables::text("GROUND", 200), tables::text("FIOZ", 80), tables::text("VALZ", 3),   tables::text("VAL", 3),   tables::text("NMPOL", 100),
    tables::text("sums", 40), tables::text("po", 85),     tables::integer("zz"),     tables::text("vayn", 4),   tables::text("dep", 4),   tables::text("zfo", 8),
    tables::text("proekt", 10), tables::text("viddt", 2),
};

} // namespace

const tables::Layout executionDocuments{"tmpdoc", executionDocumentFields};

namespace {

using dbf::RecordView;

// The error is told apart by its text, compared with the constant it is made from, so rewording
// the constant does not break the test.
bool heldElsewhere(const dbf::Error& e)
{
    return e.fault() == QString::fromUtf8(dbf::tableInUseText);
}

// Puts a finished work table in place; another copy holding the old one is the caller's busy message.
void commitWorkTable(dbf::TableWriter& writer, const QString& busyText)
{
    try {
        writer.commit();
    } catch (const dbf::Error& e) {
        // Only the busy table becomes WorkTableBusy; other errors go on unchanged, so that a disk
        // or format fault is not shown as a table in use.
        if (heldElsewhere(e))
            throw tables::WorkTableBusy(busyText);
        throw;
    }
}

// Fails when the table is opened, naming the table and the field, so the reading loops can use the
// returned positions without testing for -1.
int need(const dbf::Layout& layout, const char* name, const QString& path)
{
    const int i = layout.indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), path, 0, QLatin1String(name));
    return i;
}

// The year comes first, so comparing the bytes compares the dates: 5 March 2026 is "20260305" and
// sorts before "20260401".
QByteArray dateBytes(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A missing date becomes 0, far below the day numbers of real periods (about 2.46 million today),
// so such a document falls into no period without a separate test.
int julian(const std::optional<QDate>& d)
{
    return d ? int(d->toJulianDay()) : 0;
}

std::string trimmedText(const RecordView& r, int field)
{
    return std::string(r.trimmed(field));
}

// A rate kept as text: nothing when blank; a text that is no number is the engine's error on that field.
std::optional<double> rate(const RecordView& r, int field)
{
    // Nothing is returned for a blank rate so that the caller can write "1" into tmpdoc, while
    // roubles counts it as 1.
    if (r.isBlank(field))
        return std::nullopt;
    if (const std::optional<double> v = r.numberIfAny(field))
        return v;
    if (const std::optional<double> v = text::parseNumber(r.string(field).trimmed()))
        return v;
    r.fail(field, QStringLiteral("Курс не является числом"));
}

QString amountText(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

// A date range tested on the stored bytes ("yyyymmdd"); the row's date is decoded only when it passes.
struct DateRange {
    // Both ends belong to the range. They must be valid dates, since holds reads eight bytes from
    // each.
    QByteArray from, to;
    explicit DateRange(const SelectionPeriod& p) : from(dateBytes(p.start)), to(dateBytes(p.end)) {}
    bool holds(std::string_view stored) const
    {
        // A blank date is eight spaces, which sort below digits, so it fails the lower bound and
        // the record is skipped.
        return stored.size() == 8 && stored >= std::string_view(from.constData(), 8) &&
               stored <= std::string_view(to.constData(), 8);
    }
};

// tmpdoc's fields by position.
struct Out {
    // The positions are looked up once per Loader, so no names are searched for while records are
    // read. The names are those of executionDocumentFields and have to change with them.
    explicit Out(const dbf::Layout& l)
    {
        const auto at = [&l](const char* name) { return l.indexOf(QString::fromLatin1(name)); };
        KV = at("KV"), NBAL = at("NBAL"), SUMZ = at("SUMZ"), KURSZ = at("KURSZ"), SUM = at("SUM"), KURSO = at("KURSO");
        D1 = at("D1"), D5 = at("D5"), TBUD = at("TBUD"), KVIT = at("KVIT"), sz = at("sz"), sp = at("sp");
        for (int k = 0; k < 3; ++k) {
            // The array index is the kind, one less than the number in the name: kind 0 goes to
            // so1, sp1r and sp1v, and kind 2 to so3, sp3r and sp3v.
            so[k] = at(("so" + std::to_string(k + 1)).c_str());
            spr[k] = at(("sp" + std::to_string(k + 1) + "r").c_str());
            spv[k] = at(("sp" + std::to_string(k + 1) + "v").c_str());
        }
        N = at("N"), DZ = at("DZ"), VALZ = at("VALZ");
        NP = at("NP"), d2 = at("d2"), GROUND = at("GROUND"), FIOZ = at("FIOZ"), VAL = at("VAL"), NMPOL = at("NMPOL");
        sums = at("sums"), po = at("po"), zz = at("zz"), vayn = at("vayn"), dep = at("dep"), zfo = at("zfo");
        proekt = at("proekt"), viddt = at("viddt");
    }
    int KV, NBAL, SUMZ, KURSZ, SUM, KURSO, D1, D5, TBUD, KVIT, sz, sp, so[3], spr[3], spv[3];
    int N, DZ, VALZ, NP, d2, GROUND, FIOZ, VAL, NMPOL, sums, po, zz, vayn, dep, zfo, proekt, viddt;
};

// The payment document's fields only the article statement copies.
struct StatementFields {
    // Looked up for an article statement alone, so a source table lacking one of these fields
    // stops that statement and not the calculation.
    StatementFields(const dbf::Layout& l, const QString& path)
        : N(need(l, "N", path)), NP(need(l, "NP", path)), D1(need(l, "D1", path)), OSN(need(l, "OSN", path)),
          GROUND(need(l, "GROUND", path)), VALZ(need(l, "VALZ", path)), VAL(need(l, "VAL", path)),
          NMPOL(need(l, "NMPOL", path))
    {
    }
    int N, NP, D1, OSN, GROUND, VALZ, VAL, NMPOL;
};

// The fields that payment documents and receipts have under the same names, which lets belongs and
// common work on either.
struct Classification {
    Classification(const dbf::Layout& l, const QString& path)
        : KV(need(l, "KV", path)), NBAL(need(l, "NBAL", path)), VAYN(need(l, "VAYN", path)),
          DEP(need(l, "DEP", path)), ZFO(need(l, "ZFO", path)), PROEKT(need(l, "PROEKT", path)),
          VIDDT(need(l, "VIDDT", path)), ZZ(need(l, "ZZ", path))
    {
    }
    int KV, NBAL, VAYN, DEP, ZFO, PROEKT, VIDDT, ZZ;
    // Read by its position, counted from 0, because the two kinds of table name it differently;
    // both must keep it as their eighth field.
    static constexpr int eighth = 7;   // documents FIOZ, receipts INNPL
};

struct PaymentFields : Classification {
    PaymentFields(const dbf::Layout& l, const QString& path)
        : Classification(l, path), SUMZ(need(l, "SUMZ", path)), KURSZ(need(l, "KURSZ", path)),
          SUM(need(l, "SUM", path)), KURSO(need(l, "KURSO", path)), D3(need(l, "D3", path)),
          D4(need(l, "D4", path)), D5(need(l, "D5", path)), TBUD(need(l, "TBUD", path)), KVIT(need(l, "KVIT", path)),
          TPOPL(need(l, "TPOPL", path)), SUM0(need(l, "SUM0", path))
    {
    }
    int SUMZ, KURSZ, SUM, KURSO, D3, D4, D5, TBUD, KVIT, TPOPL, SUM0;
};

struct ReceiptFields : Classification {
    ReceiptFields(const dbf::Layout& l, const QString& path)
        : Classification(l, path), SUMZ(need(l, "SUMZ", path)), KURS(need(l, "KURS", path)),
          D1(need(l, "D1", path)), D2(need(l, "D2", path)), TO(need(l, "TO", path)), NP(need(l, "NP", path)),
          GROUND(need(l, "GROUND", path)), VALZ(need(l, "VALZ", path)), NMPL(need(l, "NMPL", path))
    {
    }
    int SUMZ, KURS, D1, D2, TO, NP, GROUND, VALZ, NMPL;
};

// Whether a document belongs to the statement's article (and unit and dimensions where asked).
bool belongs(const RecordView& r, const Classification& f, const ArticleFilter& a)
{
    const auto is = [&r](int field, const std::string& want) { return r.trimmed(field) == want; };
    if (!is(f.NBAL, a.article))
        return false;
    // A filter part that is not set is not compared. Both unit tests read the document's VAYN, the
    // field executionRow also compares with a row's unit.
    if (a.unit && !is(f.VAYN, *a.unit))
        return false;
    if (const auto& d = a.dimensions) {
        if (!is(f.ZFO, d->zfo) || !is(f.PROEKT, d->proekt) || !is(f.VIDDT, d->viddt))
            return false;
        if (d->unit && !is(f.VAYN, *d->unit))
            return false;
    }
    return true;
}

// The tmpdoc records and the rows of the sums of a piece of one source table.
struct LoadedTable {
    // Each piece fills its own buffers, so pieces read at the same time share nothing they write
    // to.
    dbf::RecordBuffer records;
    std::vector<ExecutionRow> rows;
    std::exception_ptr failure; // thrown in the piece's turn
};

// Makes the tmpdoc records and sums' rows of a piece of a source table (on any thread).
class Loader {
public:
    // The layout, the target and the filter are kept by reference and must outlive the Loader; in
    // loadExecutionDocuments they do, as it is created and used within one piece.
    Loader(const dbf::Layout& tmpdoc, LoadedTable& into, const std::optional<ArticleFilter>& article)
        : out_(tmpdoc), layout_(tmpdoc), buffer_(&into.records), rows_(into.rows), article_(article)
    {
    }

    // Records first .. last of requests in work (source "1", by the acceptance date D5, KVIT filled) or of paid
    // archives ("0", by D3).
    void payments(const dbf::Scan& scan, qint64 first, qint64 last, const char* source, const SelectionPeriod& p)
    {
        const PaymentFields f(scan.layout(), scan.path());
        std::optional<StatementFields> statement;
        if (article_)
            statement.emplace(scan.layout(), scan.path());
        // The source chooses both the date field and the KVIT condition: requests in work count by
        // D5 and need a filled KVIT, archives count by D3 with no such condition.
        const bool work = source[0] == '1';
        const int dateField = work ? f.D5 : f.D3;
        const DateRange range(p);
        scan.forEachIn(first, last, [&](const RecordView& r) {
            // The tests go from cheap to costly: stored bytes first, then the filter, then
            // decoding. A damaged field of a document outside the selection is therefore not
            // reported.
            if (!range.holds(r.raw(dateField)) || (work && r.isBlank(f.KVIT)))
                return;
            if (article_ && !belongs(r, f, *article_))
                return;
            (void)r.date(dateField);   // a damaged date is reported, not skipped
            payment(r, f, statement ? &*statement : nullptr, source);
        });
    }

    void receipts(const dbf::Scan& scan, qint64 first, qint64 last, const SelectionPeriod& p)
    {
        // Receipts have one date to be selected by, D1, and no KVIT condition.
        const ReceiptFields f(scan.layout(), scan.path());
        const DateRange range(p);
        scan.forEachIn(first, last, [&](const RecordView& r) {
            if (!range.holds(r.raw(f.D1)))
                return;
            if (article_ && !belongs(r, f, *article_))
                return;
            (void)r.date(f.D1);
            receipt(r, f);
        });
    }

private:
    // `statement` is set for an article statement: its columns are copied, the calculation's are left empty.
    void payment(const RecordView& r, const PaymentFields& f, const StatementFields* statement, const char* source)
    {
        // Builds the tmpdoc record and the row of the sums side by side from the same values, so
        // the two agree. The row reaches the list in common, once the record is complete.
        ExecutionRow row;
        buffer_->beginRecord();
        setNumber(out_.KV, r.number(f.KV));
        setText(out_.NBAL, r, f.NBAL);
        std::optional<double> sumz = r.number(f.SUMZ);
        QString sums;
        // Amounts under a kopeck count as zero and get no note in sums.
        if (sumz && std::abs(*sumz) > 0.009) {
            // A negative amount is kept as text in sums, and the number becomes 0, so it does not
            // lower the prepared total.
            if (*sumz < 0) {
                sums = QStringLiteral("(част. ") + amountText(*sumz) + u')';
                sumz = 0.0;
            }
            // Here SUM0 replaces the amount and SUMZ is kept as text: with SUMZ 500 and SUM0 200,
            // sums shows 500 while SUMZ and sz in tmpdoc are worked out from 200. It comes after
            // the negative case and overrides it. The length is tested first so that most values
            // need no decoding.
            if (r.trimmed(f.TPOPL).size() == 1 && r.string(f.TPOPL).trimmed() == u"Д") {
                sums = QStringLiteral("(по ч. ") + amountText(*r.number(f.SUMZ)) + u')';
                sumz = r.number(f.SUM0);
            }
        }
        const std::optional<double> sum = r.number(f.SUM);
        const std::optional<double> kursz = rate(r, f.KURSZ), kurso = rate(r, f.KURSO);
        buffer_->setNumber(out_.SUMZ, sumz.value_or(0));
        buffer_->setNumber(out_.SUM, sum.value_or(0));
        // The "1" written for a blank rate is the rate roubles uses for it, so sz and sp can be
        // recalculated from tmpdoc's own columns.
        if (kursz)
            setText(out_.KURSZ, r, f.KURSZ);
        else
            buffer_->setText1251(out_.KURSZ, "1");
        if (kurso)
            setText(out_.KURSO, r, f.KURSO);
        else
            buffer_->setText1251(out_.KURSO, "1");
        // The names shift here: tmpdoc's D1 is the document's D5, and tmpdoc's D5 is its D3. The
        // sums use the first for what was prepared and the second for what was paid, so do not
        // match these fields by name.
        const std::optional<QDate> d1 = r.date(f.D5), d5 = r.date(f.D3);
        setDate(out_.D1, r, f.D5, d1);
        setDate(out_.D5, r, f.D3, d5);
        const std::optional<double> tbud = r.number(f.TBUD);
        setNumber(out_.TBUD, tbud);
        setText(out_.KVIT, r, f.KVIT);
        setDate(out_.d2, r, f.D4, r.date(f.D4));
        if (!sums.isEmpty())
            buffer_->setText(out_.sums, sums);

        // Calculated after the corrections above, so sz follows the amount written to SUMZ and not
        // the stored one.
        const double sz = roubles(sumz, kursz), sp = roubles(sum, kurso);
        buffer_->setNumber(out_.sz, sz);
        buffer_->setNumber(out_.sp, sp);
        row.sp = sp;
        // A blank or fractional TBUD becomes -1, which fits no column; such a document stays in
        // tmpdoc but enters none of the sums by kind.
        const int kind = tbud && *tbud == std::floor(*tbud) ? int(*tbud) : -1;
        if (statement) {
            setText(out_.N, r, statement->N);
            setText(out_.NP, r, statement->NP);
            setDate(out_.DZ, r, statement->D1, r.date(statement->D1));
            // OSN is preferred for the ground, and GROUND is used where OSN is blank.
            setText(out_.GROUND, r, r.isBlank(statement->OSN) ? statement->GROUND : statement->OSN);
            setText(out_.VALZ, r, statement->VALZ);
            setText(out_.VAL, r, statement->VAL);
            setText(out_.NMPOL, r, statement->NMPOL);
        } else if (kind >= 0 && kind <= 2) {
            row.kind = static_cast<signed char>(kind);
            row.prepared = sz;
            buffer_->setNumber(out_.so[kind], sz);
            // The paid amount goes to one of two columns of its kind: spv when KVIT is "V", spr
            // otherwise. With TBUD 1 and KVIT "X" that is sp2r.
            const bool bill = r.trimmed(f.KVIT) == "V";
            row.paid = bill ? ExecutionRow::ByBills : ExecutionRow::InMoney;
            buffer_->setNumber((bill ? out_.spv : out_.spr)[kind], sp);
        }
        const std::optional<double> zz = r.number(f.ZZ);
        row.zz = zz ? int(*zz) : 0;
        buffer_->setNumber(out_.zz, row.zz);
        // The key: the kind, the source and the payment date as "yyyymmdd", "..." when there is none.
        std::string po = tbud ? QString::number(*tbud, 'f', 0).toStdString() : std::string();
        // TBUD 1 from an archive paid on 15 March 2026 gives "1" + "0" + "20260315" =
        // "1020260315", and "10..." without a payment date.
        po += source;
        if (!d5)
            po += "...";
        else if (r.layout().field(f.D3).type == 'D')
            po += r.raw(f.D3);
        else
            po += dateBytes(*d5).toStdString();
        buffer_->setText1251(out_.po, po);
        row.d1 = julian(d1);
        row.d5 = julian(d5);
        // Comes last: common looks at row.zz, closes the tmpdoc record and stores a copy of the
        // row, so a value set after it would be lost.
        common(r, f, row);
    }

    void receipt(const RecordView& r, const ReceiptFields& f)
    {
        ExecutionRow row;
        buffer_->beginRecord();
        setNumber(out_.KV, r.number(f.KV));
        setText(out_.NBAL, r, f.NBAL);
        const std::optional<double> sum = r.number(f.SUMZ);
        const std::optional<double> kurs = rate(r, f.KURS);
        // A blank amount stays blank in tmpdoc, unlike in payment, which writes 0; for the sums
        // both count as 0.
        setNumber(out_.SUM, sum);
        if (kurs)
            setText(out_.KURSO, r, f.KURS);
        else
            buffer_->setText1251(out_.KURSO, "1");
        const std::optional<QDate> d1 = r.date(f.D1), d5 = r.date(f.D2);
        setDate(out_.D1, r, f.D1, d1);
        setDate(out_.D5, r, f.D2, d5);
        const std::optional<double> to = r.number(f.TO);
        setNumber(out_.TBUD, to);
        setText(out_.NP, r, f.NP);
        setText(out_.GROUND, r, f.GROUND);
        setText(out_.VAL, r, f.VALZ);
        setText(out_.NMPOL, r, f.NMPL);
        // Receipts share one fixed key, as they are not divided by source or payment date.
        buffer_->setText1251(out_.po, "109999");
        const double sp = roubles(sum, kurs);
        buffer_->setNumber(out_.sp, sp);
        row.sp = sp;
        const int kind = to && *to == std::floor(*to) ? int(*to) : -1;
        // The form of money TO serves as the kind here. The received roubles are stored as the
        // prepared amount, which is where executionRow looks for receipts, in so(k).
        if (!article_ && kind >= 0 && kind <= 2) {
            row.kind = static_cast<signed char>(kind);
            row.prepared = sp;
            buffer_->setNumber(out_.so[kind], sp);
        }
        // A receipt of form 2 is marked as an offset, so common replaces its number with the
        // offset word.
        row.zz = kind == 2 ? 1 : 0;
        buffer_->setNumber(out_.zz, row.zz);
        row.d1 = julian(d1);
        row.d5 = julian(d5);
        common(r, f, row);
    }

    void common(const RecordView& r, const Classification& f, ExecutionRow& row)
    {
        setText(out_.FIOZ, r, Classification::eighth);
        setText(out_.vayn, r, f.VAYN);
        setText(out_.dep, r, f.DEP);
        setText(out_.zfo, r, f.ZFO);
        setText(out_.proekt, r, f.PROEKT);
        setText(out_.viddt, r, f.VIDDT);
        // Has to follow the copying of NP in payment and receipt, since it overwrites the number
        // they wrote.
        if (row.zz == 1)
            buffer_->setText(out_.NP, QStringLiteral("ЗАЧЕТ"));
        buffer_->endRecord();
        // The sums compare what tmpdoc keeps: texts cut to its widths.
        row.nbal = decltype(row.nbal)(cut(r.trimmed(f.NBAL), out_.NBAL));
        // These keys are compared byte by byte with those key() makes from a budget row, so both
        // sides must be without trailing spaces and in one code page.
        row.vayn = decltype(row.vayn)(cut(r.trimmed(f.VAYN), out_.vayn));
        row.zfo = decltype(row.zfo)(cut(r.trimmed(f.ZFO), out_.zfo));
        row.proekt = decltype(row.proekt)(cut(r.trimmed(f.PROEKT), out_.proekt));
        row.viddt = decltype(row.viddt)(cut(r.trimmed(f.VIDDT), out_.viddt));
        rows_.push_back(row);
    }

    // Trims again after cutting, as the cut can end on a space: "123 5" in a field of width 4
    // becomes "123 " and then "123".
    std::string_view cut(std::string_view s, int field) const
    {
        s = s.substr(0, size_t(layout_.field(field).width));
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    }

    void setText(int to, const RecordView& r, int from)
    {
        // A character field is copied as its stored bytes, without going through Unicode; a field
        // of another type is first turned into text.
        if (r.layout().field(from).type == 'C')
            buffer_->setText1251(to, r.trimmed(from));
        else
            buffer_->setText(to, r.string(from));
    }

    // A date read from a date field keeps its stored bytes ("yyyymmdd").
    void setDate(int to, const RecordView& r, int from, const std::optional<QDate>& d)
    {
        // Without a date the field is left as beginRecord made it.
        if (!d)
            return;
        if (r.layout().field(from).type == 'D')
            buffer_->setStored(to, r.raw(from));
        else
            buffer_->setDate(to, *d);
    }

    void setNumber(int to, std::optional<double> v)
    {
        // Keeps blank apart from zero: nothing is written when the source has no number.
        if (v)
            buffer_->setNumber(to, *v);
    }

    Out out_;
    const dbf::Layout& layout_;
    dbf::RecordBuffer* buffer_;
    std::vector<ExecutionRow>& rows_;
    const std::optional<ArticleFilter>& article_;
};

double value(const BudgetValues& row, const char* field)
{
    // The names are looked up in capitals, so "zpd" and "ZPD" are one field, provided the map's
    // keys are in capitals. A field the row lacks counts as 0.
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? 0.0 : it->second.toDouble();
}

std::string key(const BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    if (it == row.end())
        return {};
    // Trailing spaces are dropped and the text is encoded, to match the stored bytes ExecutionRow
    // keeps. Leading spaces are left and do count in the comparison.
    QString s = it->second.toString();
    while (s.endsWith(u' '))
        s.chop(1);
    return text::encode(s).toStdString();
}

} // namespace

// Types 1 to 3 are one month of the quarter, 4 its first two months, and a higher type the whole
// quarter. In quarter 2, type 3 is June, type 4 is 1 April to 31 May and type 5 is 1 April to 30
// June.
SelectionPeriod selectionPeriod(int year, int quarter, int type)
{
    const int month = (quarter - 1) * 3 + (type <= 3 ? type : 1);
    const QDate start(year, month, 1);
    const int months = type <= 3 ? 1 : type == 4 ? 2 : 3;
    // The end is the day before the following period starts, which gives the right last day for
    // months of different lengths and for leap years.
    return {start, text::addMonths(start, months).addDays(-1)};
}

bool reportDateFits(const QDate& report, const SelectionPeriod& period)
{
    // The day after the end is allowed too: for January a report dated 1 February fits, and one
    // dated 2 February does not.
    return report >= period.start && report <= period.end.addDays(1);
}

QString columnLetters(int column)
{
    // The index counts from 0, so 0 asks for the name of column 1.
    return sheet::columnName(column + 1).toLower();
}

double roubles(std::optional<double> amount, std::optional<double> rate)
{
    // A blank amount counts as 0 and a blank rate as 1. For 10.50 at 92.1235 the product 967.29675
    // becomes 967.30. Each document is rounded before it is added, so totals agree with the sums
    // shown in tmpdoc.
    const double a = text::roundHalfAway(amount.value_or(0), 2);
    const double k = text::roundHalfAway(rate.value_or(1), 4);
    return text::roundHalfAway(a * k, 2);
}

const std::vector<size_t>& ExecutionDocuments::ofArticle(const std::string& nbal) const
{
    // The result is a reference, so an article without documents needs an empty list that outlives
    // the call.
    static const std::vector<size_t> none;
    const auto it = byArticle.find(nbal);
    return it == byArticle.end() ? none : it->second;
}

ExecutionDocuments loadExecutionDocuments(const ExecutionSource& source)
{
    // The folder has to exist before the writer opens its file there.
    QDir().mkpath(source.workFolder);
    dbf::TableWriter writer(source.workFolder, kExecutionDocuments, tables::fieldList(executionDocuments),
                            dbf::TableWriter::Spare::Keep);
    ExecutionDocuments docs;
    // The source tables in tmpdoc's order: docz and doc ("1"), then the archives ("0"; receipts none), read in
    // pieces of a few megabytes a few at a time.
    struct Source {
        QString table;
        // A null kind marks a receipts table and later chooses Loader::receipts over
        // Loader::payments.
        const char* kind;
        std::shared_ptr<const dbf::Scan> scan;
    };
    std::vector<Source> tables;
    // The work tables hold payment requests, so they are left out for receipts even when
    // workDocuments is set.
    if (!source.receipts && source.workDocuments)
        for (const char* table : {"docz", "doc"})
            tables.push_back({QString::fromLatin1(table), "1", nullptr});
    for (const QString& archive : source.archives)
        tables.push_back({archive, source.receipts ? nullptr : "0", nullptr});
    std::vector<std::pair<qint64, int>> sizes;
    for (Source& t : tables) {
        // All tables are opened before any is read, so a missing one stops the run at the start,
        // and the record counts are known for dividing the work.
        t.scan = std::make_shared<const dbf::Scan>(source.dbPath, t.table, dbf::Scan::Streamed{});
        sizes.emplace_back(t.scan->recordCount(), t.scan->layout().recordSize());
    }
    const std::vector<dbf::RecordRange> pieces = dbf::recordRanges(sizes);
    // The first function may run on several threads and touches nothing but its own piece; the
    // second takes the pieces in order and is the one that changes the writer and docs. Keep
    // changes to shared data in the second.
    dbf::inOrder(
        qsizetype(pieces.size()),
        [&](qsizetype i) {
            const dbf::RecordRange& p = pieces[size_t(i)];
            const Source& t = tables[size_t(p.table)];
            LoadedTable loaded{writer.records(), {}, {}};
            try {
                Loader loader(writer.layout(), loaded, source.article);
                if (t.kind)
                    loader.payments(*t.scan, p.first, p.last, t.kind, source.period);
                else
                    loader.receipts(*t.scan, p.first, p.last, source.period);
            } catch (...) {
                // The failure is kept with the piece, because an earlier piece may still be in
                // work and its own error, if it has one, has to be reported first.
                loaded.failure = std::current_exception();
            }
            return loaded;
        },
        [&](qsizetype, LoadedTable&& loaded) {
            if (loaded.failure)
                writer.rethrowInTurn(loaded.failure, loaded.records);
            writer.append(std::move(loaded.records));
            // Rows are added in the order of the tmpdoc records, which keeps row i in step with
            // record i.
            for (const ExecutionRow& row : loaded.rows)
                docs.rows.push_back(row);
        });
    commitWorkTable(writer, tables::kWorkTableBusyText);
    std::string article;
    // Built after all pieces are joined, so the positions of an article rise and its amounts are
    // added in tmpdoc's order.
    for (size_t i = 0; i < docs.rows.size(); ++i) {
        article.assign(docs.rows[i].nbal.view());
        docs.byArticle[article].push_back(i);
    }
    return docs;
}

// Adds up the payments of kind 0 made from `from` to `to`, both included, by article and unit.
// executionRow looks the result up under the same pair and subtracts it from the row's plan.
UnitSums paidDofinancing(const QString& dbPath, const QStringList& archives, const QDate& from, const QDate& to)
{
    UnitSums sums;
    const DateRange range({from, to});
    for (const QString& archive : archives) {
        // An archive that was not made is skipped here, unlike in loadExecutionDocuments, which
        // opens each one it is given.
        if (!dbf::Table::exists(dbPath, archive))
            continue;
        const dbf::Scan scan(dbPath, archive, dbf::Scan::Streamed{});
        const PaymentFields f(scan.layout(), scan.path());
        scan.forEach([&](const RecordView& r) {
            if (!range.holds(r.raw(f.D3)))
                return;
            const std::optional<double> tbud = r.number(f.TBUD);
            // A blank TBUD is not taken for 0: only documents that state the kind count.
            if (!tbud || *tbud != 0)
                return;
            sums[{trimmedText(r, f.NBAL), trimmedText(r, f.VAYN)}] += roubles(r.number(f.SUM), rate(r, f.KURSO));
        });
    }
    return sums;
}

double centralPlan(const BudgetValues& row, const ExecutionRules& rules)
{
    double plan = 0;
    // The flags count from 0, so quarter 4 is quarters[3]. The range test also protects the index
    // against a quarter that is not set.
    if (rules.quarter >= 1 && rules.quarter <= 4 && rules.quarters[rules.quarter - 1])
        plan += value(row, "SO") + value(row, "SM1T") + value(row, "SM2T") + value(row, "SM3T");
    static const char* const earlier[3][4] = {
        {"SK1", "zpd", "zpt", "zpz"}, {"SK2", "zod", "zot", "zoz"}, {"SK3", "zid", "zit", "ziz"}};
    // In quarter 4 with the flags of quarters 1 and 4 set, the plan is SO + SM1T + SM2T + SM3T,
    // then SK1 + zpd + zpt + zpz.
    for (int q = 0; q < 3; ++q)
        if (rules.quarters[q])
            for (const char* c : earlier[q])
                plan += value(row, c);
    if (rules.debt)
        plan += value(row, "SB");
    return plan;
}

// Fills a new row in one of three ways: the central mode with a single pair of sums, receipts by
// form of money, or expenses by kind with offsets apart. Each way returns on its own, so a column
// meant for all of them has to be set before the first branch.
BudgetValues executionRow(const BudgetValues& row, const ExecutionRules& rules, const ExecutionDocuments& docs,
                          const UnitSums& dofinancing)
{
    BudgetValues out;
    // A field the source row lacks is not added as an empty one, so writeBudgetTable leaves it
    // alone. Values set later replace the copied ones, as happens to SO.
    const auto copy = [&](std::initializer_list<const char*> fields) {
        for (const char* f : fields) {
            const QString name = QString::fromLatin1(f).toUpper();
            if (const auto it = row.find(name); it != row.end())
                out[name] = it->second;
        }
    };
    const auto set = [&](const char* field, double v) { out[QString::fromLatin1(field).toUpper()] = v; };
    copy({"t", "KV", "TPB", "NMB", "DEP", "SO"});

    // Day numbers are compared, as julian made them for the documents; a document without a date
    // has 0 and is outside.
    const int start = int(rules.period.start.toJulianDay()), end = int(rules.period.end.toJulianDay());
    const auto inPeriod = [&](int day) { return day >= start && day <= end; };
    const std::string article = key(row, "TPB");
    const std::vector<size_t>& rows = docs.ofArticle(article);

    if (rules.central) {
        copy({"ZFO", "PROEKT", "VIDDT", "DEP", "VAYN"});
        set("SB", 0);
        set("SO", centralPlan(row, rules));
        const std::string zfo = key(row, "ZFO"), proekt = key(row, "PROEKT"), viddt = key(row, "VIDDT");
        const std::string dep = key(row, "DEP");
        double prepared = 0, paid = 0;
        for (size_t i : rows) {
            const ExecutionRow& d = docs.rows[i];
            // The document's vayn is compared with the row's DEP, and in the branch mode alone;
            // otherwise the units of an article and its dimensions are added together.
            if (d.zfo != zfo || d.proekt != proekt || d.viddt != viddt || (rules.branch && d.vayn != dep))
                continue;
            if (inPeriod(d.d1))
                prepared += d.so(rules.receipts ? 0 : 1);
            // A receipt counts by D1 in both sums, and here whatever its kind. A payment is
            // prepared by D1 and paid by D5, so one accepted in March and paid in April is in the
            // first sum for March and the second for April.
            if (rules.receipts ? inPeriod(d.d1) : inPeriod(d.d5))
                paid += rules.receipts ? d.sp : d.spr(1);
        }
        set("S1T", prepared);
        set("S2TR", paid);
        return out;
    }

    const double type = value(row, "t");
    // Rows of other types keep just the fields copied at the top and get no sums. A row with a
    // blank t reads as 0 and is calculated.
    if (type != 0 && type != 9)
        return out;
    copy({"SB", "SB1"});
    if (!rules.receipts) {
        const std::string dep = key(row, "DEP");
        // Payments are in roubles and the plan in thousands: a plan of 500 with 120000 roubles
        // paid leaves 500 - 120 = 380. Without an entry nothing is subtracted.
        const auto it = dofinancing.find({article, dep});
        set("SO", value(row, "SO") - (it == dofinancing.end() ? 0.0 : it->second) / 1000);
        copy({"zpd", "zpt", "zpz", "DEP", "VAYN"});
    }
    static const char* const months[3][2] = {{"SM1T", "SM1Z"}, {"SM2T", "SM2Z"}, {"SM3T", "SM3Z"}};
    if (rules.type >= 1 && rules.type <= 5) {
        // The rows follow the types of selectionPeriod, so type 4 keeps the first two months. The
        // other months are set to 0 and not left out; change this table together with that
        // function.
        static const bool kept[5][3] = {
            {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}, {true, true, true}};
        for (int m = 0; m < 3; ++m)
            for (const char* c : months[m])
                set(c, kept[rules.type - 1][m] ? value(row, c) : 0.0);
    }

    if (rules.receipts) {
        double received[3] = {0, 0, 0};
        for (size_t i : rows) {
            // Receipts are matched by article and date here, and the unit is not compared. The
            // index k is the form of money: 0 goes to S2DR, 1 to S2DV and 2 to S2ZV.
            const ExecutionRow& d = docs.rows[i];
            if (inPeriod(d.d1))
                for (int k = 0; k < 3; ++k)
                    received[k] += d.so(k);
        }
        set("S2DR", received[0]);
        set("S2DV", received[1]);
        set("S2ZV", received[2]);
        return out;
    }

    const std::string dep = key(row, "DEP");
    double prepared[3] = {0, 0, 0}, offsetPrepared[3] = {0, 0, 0};
    double money[3] = {0, 0, 0}, bills[3] = {0, 0, 0}, offsetPaid[3] = {0, 0, 0};
    for (size_t i : rows) {
        const ExecutionRow& d = docs.rows[i];
        if (d.vayn != dep)
            continue;
        // Offsets are kept out of the money and bill sums and have columns of their own, so a
        // document is not counted twice.
        const bool offset = d.zz == 1;
        if (inPeriod(d.d1))
            for (int k = 0; k < 3; ++k)
                (offset ? offsetPrepared : prepared)[k] += d.so(k);
        // Tested apart from the date above, not as its alternative: a document accepted and paid
        // within the period belongs to both sums.
        if (inPeriod(d.d5))
            for (int k = 0; k < 3; ++k) {
                if (offset) {
                    offsetPaid[k] += d.spr(k);
                } else {
                    money[k] += d.spr(k);
                    bills[k] += d.spv(k);
                }
            }
    }
    const char* const preparedColumns[3] = {"S1D", "S1T", "S1Z"};
    // In the result these columns hold offset sums, while centralPlan reads the same names from a
    // budget row as parts of the plan. A row made here is therefore not fit to be passed to
    // centralPlan.
    const char* const offsetPreparedColumns[3] = {"zod", "zot", "zoz"};
    const char* const moneyColumns[3] = {"S2DR", "S2TR", "S2ZR"};
    const char* const billColumns[3] = {"S2DV", "S2TV", "S2ZV"};
    const char* const offsetPaidColumns[3] = {"zid", "zit", "ziz"};
    // The columns are set for all three kinds even when the sum is 0, so zod, zot and the others
    // do not keep plan values from the source row.
    for (int k = 0; k < 3; ++k) {
        set(preparedColumns[k], prepared[k]);
        set(offsetPreparedColumns[k], offsetPrepared[k]);
        set(moneyColumns[k], money[k]);
        set(billColumns[k], bills[k]);
        set(offsetPaidColumns[k], offsetPaid[k]);
    }
    return out;
}

void writeExecutionTable(const QString& dbPath, const std::vector<BudgetValues>& rows)
{
    writeBudgetTable(dbPath, kExecutionTable, rows, kExecutionBusyText);
}

// Writes the rows in the order given, with the layout of a budget row. The table is put in place
// by the commit at the end, so an error while the rows are filled comes before the old table is
// replaced.
void writeBudgetTable(const QString& dbPath, const QString& name, const std::vector<BudgetValues>& rows,
                      const QString& busyText)
{
    dbf::TableWriter writer(dbPath, name, tables::fieldList(tables::budgetRow));
    const dbf::Layout& layout = writer.layout();
    dbf::RecordBuffer buffer = writer.records();
    for (const BudgetValues& row : rows) {
        buffer.beginRecord();
        for (const auto& [name, v] : row) {
            const int field = layout.indexOf(name);
            // A name outside the layout and an invalid value are passed over without an error, so
            // a misspelt field name in executionRow shows up as an empty column.
            if (field < 0 || !v.isValid())
                continue;
            // The type of the table's field decides the conversion, not that of the value: a text
            // put into a numeric field is stored as the number it reads as, or 0.
            const char type = layout.field(field).type;
            if (type == 'C')
                buffer.setText(field, v.toString());
            else if (type == 'D')
                buffer.setDate(field, v.toDate());
            else
                buffer.setNumber(field, v.toDouble());
        }
        buffer.endRecord();
    }
    writer.append(buffer);
    commitWorkTable(writer, busyText);
}

} // namespace budget
