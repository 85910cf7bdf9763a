// The period collection: which tables and documents a collection reads, and how one source row becomes a
// docot row. Every source table is read once as raw records, a few tables at a time; the date bounds are
// tested on the stored bytes and only the fields a row needs are decoded. docot is written in one pass.
#include "budget/period_collection.h"

#include "platform/dbf/error.h"
#include "platform/dbf/in_order.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "platform/files/local_folder.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace budget {

namespace {

using dbf::RecordView;

std::string_view asView(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// Trailing blanks do not count when texts are compared, as in the local SQL.
std::string_view rightTrimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

QByteArray collectionDateBytes(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// The position of `name` in the source layout; a missing field is the engine's error naming the table.
int needCollectionField(const dbf::Layout& layout, const char* name, const QString& path)
{
    const int i = layout.indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), path, 0, QLatin1String(name));
    return i;
}

// A rate held as text (or a number field); nothing when blank or not a number. Plain digits are read from
// the stored bytes; anything else as the user's text ("1 234,5").
std::optional<double> collectionValue(const RecordView& r, int field)
{
    if (const std::optional<double> v = r.numberIfAny(field))
        return v;
    if (r.layout().field(field).type != 'C' || r.trimmed(field).empty())
        return std::nullopt;
    return text::parseNumber(r.string(field));
}

// A stored number that reads as itself: right-aligned digits with an optional sign and point. Anything else
// is read (and a damaged value reported) before it is copied.
bool isPlainNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && s[i] == '-')
        ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

QString withoutTrailingBlanks(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

double round2(double v)
{
    return text::roundHalfAway(v, 2);
}

} // namespace

// The docot fields, by position (kept out of the anonymous namespace, as CollectionBuilder::Impl holds them).
struct CollectionOut {
    explicit CollectionOut(const dbf::Layout& l)
    {
        const auto at = [&l](const char* name) { return l.indexOf(QString::fromLatin1(name)); };
        SUMZ = at("SUMZ"), KURSZ = at("KURSZ"), sumo = at("sumo"), KURSO = at("KURSO"), kdg = at("kdg");
        edg = at("edg"), nbalkr = at("nbalkr"), NBAL = at("NBAL"), VAYN = at("VAYN"), DEP = at("DEP");
        ZFO = at("ZFO"), PROEKT = at("PROEKT"), VIDDT = at("VIDDT"), KVIT = at("KVIT"), N = at("N"), NP = at("NP");
        sumrur = at("sumrur"), sumval = at("sumval"), D3 = at("D3"), D5 = at("D5"), tbud = at("tbud");
        zz = at("zz"), pr = at("pr"), acc = at("acc"), rvz = at("rvz"), OSN = at("OSN");
    }
    int SUMZ, KURSZ, sumo, KURSO, kdg, edg, nbalkr, NBAL, VAYN, DEP, ZFO, PROEKT, VIDDT, KVIT, N, NP;
    int sumrur, sumval, D3, D5, tbud, zz, pr, acc, rvz, OSN;
};

namespace {

// The fields of a source table that rows are made of, found once per table.
struct SourceFields {
    SourceFields(const dbf::Layout& l, const QString& path) : layout(l), path(path) {}
    int take(const char* name) const { return needCollectionField(layout, name, path); }
    const dbf::Layout& layout;
    QString path;
};

// The fields both kinds of documents share.
struct CollectionClassification : SourceFields {
    int NBAL = take("NBAL"), VAYN = take("VAYN"), DEP = take("DEP"), ZFO = take("ZFO"), PROEKT = take("PROEKT");
    int VIDDT = take("VIDDT"), ACCPL = take("ACCPL"), FIOZ = take("FIOZ");
    using SourceFields::SourceFields;
};

struct CollectionPaymentFields : CollectionClassification {
    int SUMZ = take("SUMZ"), KURSZ = take("KURSZ"), SUM = take("SUM"), KURSO = take("KURSO"), KDG = take("KDG");
    int EDG = take("EDG"), KVIT = take("KVIT"), N = take("N"), NP = take("NP"), D3 = take("D3"), D5 = take("D5");
    int VALZ = take("VALZ"), VAL = take("VAL"), ZZ = take("ZZ"), TBUD = take("TBUD"), SUM0 = take("SUM0");
    int TPOPL = take("TPOPL"), BNKPL = take("BNKPL"), OSN = take("OSN"), DOGFIN = take("DOGFIN");
    using CollectionClassification::CollectionClassification;
};

struct CollectionReceiptFields : CollectionClassification {
    int SUMZ = take("SUMZ"), KURS = take("KURS"), NP = take("NP"), D1 = take("D1"), TO = take("TO");
    int BNKPOL = take("BNKPOL");
    using CollectionClassification::CollectionClassification;
};

// A selection compiled against one source table: the tests run on the stored bytes.
class Filter {
public:
    Filter(const Selection& s, const dbf::Layout& l, const QString& path, bool payments)
        : codePage_(l.codePage()), fromDate_(s.from), untilDate_(s.until), from_(collectionDateBytes(s.from)),
          until_(collectionDateBytes(s.until))
    {
        date_ = needCollectionField(l, s.dateField.toLatin1().constData(), path);
        rawDate_ = l.field(date_).type == 'D';
        if (s.contract) {
            kdg_ = needCollectionField(l, "KDG", path);
            contract_ = *s.contract;
            if (s.stage) {
                edg_ = needCollectionField(l, "EDG", path);
                stage_ = *s.stage;
            }
        }
        if (s.department) {
            fioz_ = needCollectionField(l, "FIOZ", path);
            depName_ = encoded(s.departmentName);
            if (payments) {
                dogfin_ = needCollectionField(l, "DOGFIN", path);
                depNumber_ = encoded(s.departmentNumber);
            }
        }
        const std::pair<const char*, QString> codes[] = {
            {"ZFO", s.cfo}, {"PROEKT", s.project}, {"VIDDT", s.activity}};
        for (const auto& [field, code] : codes)
            if (!code.isEmpty())
                codes_.append({needCollectionField(l, field, path), encoded(code)});
        if (s.budgetOnly)
            nbal_ = needCollectionField(l, "NBAL", path);
    }

    bool takes(const RecordView& r) const
    {
        if (rawDate_) {
            const std::string_view d = r.raw(date_);
            if (d < asView(from_) || d >= asView(until_))
                return false;
        } else {
            const std::optional<QDate> d = r.date(date_);
            if (!d || *d < fromDate_ || *d >= untilDate_)
                return false;
        }
        if (kdg_ >= 0 && r.number(kdg_) != contract_)
            return false;
        if (edg_ >= 0 && r.number(edg_) != stage_)
            return false;
        if (fioz_ >= 0) {
            const bool byName = equal(r, fioz_, depName_);
            if (dogfin_ < 0 ? !byName : !(equal(r, dogfin_, depNumber_) || (r.trimmed(dogfin_).empty() && byName)))
                return false;
        }
        for (const auto& [field, code] : codes_)
            if (!equal(r, field, code))
                return false;
        return nbal_ < 0 || rightTrimmed(r.trimmed(nbal_)) < std::string_view("3");
    }

private:
    QByteArray encoded(const QString& s) const
    {
        const QByteArray b = text::encode(s, codePage_);
        const std::string_view t = rightTrimmed(asView(b));
        return QByteArray(t.data(), qsizetype(t.size()));
    }
    static bool equal(const RecordView& r, int field, const QByteArray& collectionValue)
    {
        return rightTrimmed(r.trimmed(field)) == asView(collectionValue);
    }

    text::CodePage codePage_;
    QDate fromDate_, untilDate_;
    QByteArray from_, until_;
    int date_ = -1;
    bool rawDate_ = true;
    int kdg_ = -1, edg_ = -1;
    double contract_ = 0, stage_ = 0;
    int fioz_ = -1, dogfin_ = -1;
    QByteArray depName_, depNumber_;
    QList<std::pair<int, QByteArray>> codes_;
    int nbal_ = -1;
};

const QString kInstrumentMessage =
    QStringLiteral("Ошибка в платеже (не указан вид бюдж.ср-в или инструмент оплаты)");
const QString kAmountMessage = QStringLiteral("Ошибка в платеже ");

// A faulty row's message: what is wrong, the table it came from, the request's and the order's numbers.
QString faultText(const QString& fault, const QString& table, const QString& n, const QString& np)
{
    return fault + table + QStringLiteral(" Номер заявки ") + n + QStringLiteral(" Номер п.п. ") + np;
}

} // namespace

// --- departments ---

Departments::Departments(const QString& dbPath)
{
    dbf::Scan scan(dbPath, QStringLiteral("dep"));
    const int nd = needCollectionField(scan.layout(), "ND", scan.path());
    const int dep = needCollectionField(scan.layout(), "DEP", scan.path());
    scan.forEach([&](const RecordView& r) {
        const QString number = withoutTrailingBlanks(r.string(nd));
        const QString name = withoutTrailingBlanks(r.string(dep));
        names_[number].append(name);
        numbers_[name].append(number);
    });
}

QStringList Departments::namesOf(const QString& number) const
{
    return names_.value(withoutTrailingBlanks(number));
}

QStringList Departments::numbersOf(const QString& name) const
{
    return numbers_.value(withoutTrailingBlanks(name));
}

namespace {

const QString kDepartmentCodeMessage = QStringLiteral("Ошибка - не определен код деп. для ");

// The number of the one department named `name`; nothing when there is none, several, or a number that is none.
std::optional<int> numberOfDepartment(const Departments& departments, const QString& name)
{
    const QStringList numbers = departments.numbersOf(name);
    bool ok = false;
    const int number = numbers.size() == 1 ? numbers.front().trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

int departmentNumber(const Departments& departments, const QString& name, ui::Dialogs& dialogs)
{
    if (const std::optional<int> number = numberOfDepartment(departments, name))
        return *number;
    dialogs.message(kDepartmentCodeMessage + name, ui::MessageKind::Warning);
    return -1;
}

// --- rows of one source table ---

// One source table to read, as gbdr or gbdp was asked for it (out of the anonymous namespace, as
// CollectionBuilder::Impl holds them).
struct SourceTable {
    QString table;
    Selection selection;
    bool payments = true;
    bool archive = true;
    bool bankMarks = false;
};

namespace {

// What reading one table gave: its rows, the messages of its faulty rows in row order, or the failure that
// stopped it (after the messages of the rows before).
struct TableRows {
    dbf::RecordBuffer rows;
    QStringList messages;
    std::exception_ptr failure;
};

// The rules that make docot rows of the rows of one source table. Reads shared settings only, so several
// tables are read at once on threads of their own.
class RowMaker {
public:
    RowMaker(const dbf::Layout& docot, const CollectionOut& out, bool central, bool forSchedule, const Departments* departments,
             TableRows& result)
        : docot(docot), out(out), central(central), forSchedule(forSchedule), departments(departments),
          rows(result.rows), messages(result.messages)
    {
    }

    void payment(const RecordView& r, const CollectionPaymentFields& f, bool archive, bool bankMarks, const QString& table);
    void receipt(const RecordView& r, const CollectionReceiptFields& f, bool bankMarks, const QString& table);

private:
    // A number: the stored text itself where both fields store it alike (a damaged value is the engine's
    // error, as when it is decoded).
    void copyNumber(int to, const RecordView& r, int from)
    {
        const dbf::FieldInfo& source = r.layout().field(from);
        const dbf::FieldInfo& target = docot.field(to);
        if (source.type == target.type && source.width == target.width && source.decimals == target.decimals) {
            if (isPlainNumber(r.raw(from)) || r.number(from))
                rows.setStored(to, r.raw(from));
        } else if (const std::optional<double> v = collectionValue(r, from)) {
            rows.setNumber(to, *v);
        }
    }
    void copyClassification(const RecordView& r, const CollectionClassification& f);
    // "C_", "A_" and "M_" (Latin letters) before the number, one for each bank name that matches, stacking.
    void markNumber(const RecordView& r, int bank, const QString& number);
    // The department number (as text) of a department name; -1 after its message.
    QString departmentCode(const QString& name)
    {
        if (const std::optional<int> number = numberOfDepartment(*departments, name))
            return QString::number(*number);
        messages << kDepartmentCodeMessage + name;
        return QStringLiteral("-1");
    }
    // The amounts of a payment row; nothing when a value they need is missing.
    std::optional<std::pair<double, double>> paymentAmounts(const RecordView& r, const CollectionPaymentFields& f,
                                                            bool archive) const;

    const dbf::Layout& docot;
    const CollectionOut& out;
    bool central;
    bool forSchedule;
    const Departments* departments;
    dbf::RecordBuffer& rows;
    QStringList& messages;
};

void RowMaker::copyClassification(const RecordView& r, const CollectionClassification& f)
{
    rows.copyField(out.NBAL, r, f.NBAL);
    rows.copyField(out.VAYN, r, f.VAYN);
    rows.copyField(out.DEP, r, f.DEP);
    rows.copyField(out.ZFO, r, f.ZFO);
    rows.copyField(out.PROEKT, r, f.PROEKT);
    rows.copyField(out.VIDDT, r, f.VIDDT);
    rows.copyField(out.acc, r, f.ACCPL);
    if (r.layout().codePage() == text::CodePage::Cp1251) {
        std::string_view article = r.trimmed(f.NBAL);
        while (!article.empty() && article.front() == ' ')
            article.remove_prefix(1);
        rows.setText1251(out.nbalkr, article.substr(0, 3));
    } else {
        rows.setText(out.nbalkr, r.string(f.NBAL).trimmed().left(3));
    }
}

void RowMaker::markNumber(const RecordView& r, int bank, const QString& number)
{
    const QString name = r.string(bank).toUpper();
    QString marked = number;
    for (const auto& [part, mark] : {std::pair{u"СБЕР", u"C_"}, {u"АЛЬ", u"A_"}, {u"КЛУБ", u"M_"}})
        if (name.contains(QStringView(part)))
            marked.prepend(QStringView(mark));
    rows.setText(out.NP, marked);
}

void RowMaker::payment(const RecordView& r, const CollectionPaymentFields& f, bool archive, bool bankMarks,
                       const QString& table)
{
    const std::string_view state = rightTrimmed(r.trimmed(f.KVIT));
    if (state.empty())
        return;   // a new request
    const char stateLetter = state.front();
    const auto N = [&] { return r.string(f.N); };
    const auto NP = [&] { return r.string(f.NP); };
    rows.beginRecord();
    rows.setText1251(out.pr, "-");
    copyNumber(out.SUMZ, r, f.SUMZ);
    rows.copyField(out.KURSZ, r, f.KURSZ);
    rows.copyField(out.KURSO, r, f.KURSO);
    copyClassification(r, f);
    rows.copyField(out.D3, r, f.D3);
    rows.copyField(out.D5, r, f.D5);
    copyNumber(out.sumo, r, f.SUM);
    copyNumber(out.kdg, r, f.KDG);
    copyNumber(out.edg, r, f.EDG);
    const std::optional<double> zz = collectionValue(r, f.ZZ);
    const std::optional<double> tbud = collectionValue(r, f.TBUD);
    std::optional<double> zzOut = zz;
    if (tbud)
        rows.setNumber(out.tbud, *tbud);
    // Outside the central company the instrument and the kind of funds must be given.
    if (!central && (!(zz == 0.0 || zz == 1.0) || !(tbud == 0.0 || tbud == 1.0 || tbud == 2.0))) {
        if (stateLetter == 'S')
            zzOut = 0.0;
        else
            messages << faultText(kInstrumentMessage, table, N(), NP());
    }
    rows.setNumber(out.zz, zzOut.value_or(0.0));
    rows.copyField(out.N, r, f.N);
    rows.copyField(out.NP, r, f.NP);
    if (forSchedule) {
        const QString dogfin = r.string(f.DOGFIN);
        if (!dogfin.isEmpty()) {
            rows.setText(out.ZFO, dogfin);
            const QStringList names = departments->namesOf(dogfin);
            if (names.size() == 1) {
                rows.setText(out.OSN, names.front());
            } else {
                messages << QStringLiteral("Ошибка - не определен деп. для ") + dogfin;
                rows.setText(out.OSN, dogfin);
            }
        } else {
            const QString fioz = r.string(f.FIOZ);
            rows.setText(out.OSN, fioz);
            rows.setText(out.ZFO, departmentCode(fioz));
        }
    }
    if (bankMarks) {
        markNumber(r, f.BNKPL, NP());
        rows.copyField(out.OSN, r, f.OSN);
    }
    rows.setText1251(out.KVIT, archive ? "1" : "0");
    if (stateLetter == 'S' || stateLetter == 'V' || stateLetter == 'Z')
        rows.setText1251(out.rvz, stateLetter == 'S' ? "R" : stateLetter == 'V' ? "V" : "Z");
    const auto amounts = paymentAmounts(r, f, archive);
    if (!amounts)
        messages << faultText(kAmountMessage, table, N(), NP());
    rows.setNumber(out.sumrur, amounts ? amounts->first : 0.0);
    rows.setNumber(out.sumval, amounts ? amounts->second : 0.0);
    rows.endRecord();
}

// Roubles and the amount in the request's currency. A rate that is blank, not a number, or zero where it
// divides, counts as missing.
std::optional<std::pair<double, double>> RowMaker::paymentAmounts(const RecordView& r, const CollectionPaymentFields& f,
                                                                  bool archive) const
{
    if (!archive) {
        const std::optional<double> sumz = collectionValue(r, f.SUMZ);
        const std::optional<double> rate = collectionValue(r, f.KURSZ);
        if (!sumz || !rate)
            return std::nullopt;
        const double base = collectionValue(r, f.SUM0).value_or(*sumz);
        return std::pair{round2(std::fabs(*rate * base)), round2(std::fabs(base))};
    }
    const std::optional<double> sum = collectionValue(r, f.SUM);
    const std::optional<double> rate = collectionValue(r, f.KURSO);
    if (!sum || !rate)
        return std::nullopt;
    const std::string_view valz = rightTrimmed(r.trimmed(f.VALZ));
    const std::string_view val = rightTrimmed(r.trimmed(f.VAL));
    const std::string_view tpopl = rightTrimmed(r.trimmed(f.TPOPL));
    // "Ф" and "Д" in code page 1251: a payment of the remainder.
    const bool remainder = tpopl == "\xD4" || tpopl == "\xC4";
    const auto requestAmount = [&] {
        return std::fabs((remainder ? collectionValue(r, f.SUM0) : collectionValue(r, f.SUMZ)).value_or(0.0));
    };
    // A request and payment in one currency would take the paid amount, but the three rules after it cover every
    // pair of currencies and override it.
    double inCurrency = 0;
    if (valz == "RUR") {
        inCurrency = requestAmount();
    } else if (val == "RUR") {
        const std::optional<double> requestRate = collectionValue(r, f.KURSZ);
        const double divisor = requestRate ? text::roundHalfAway(*requestRate, 4) : 0.0;
        if (divisor == 0.0)
            return std::nullopt;
        inCurrency = round2(round2(*sum) / divisor);
    } else {
        inCurrency = requestAmount();
    }
    return std::pair{round2(*rate * *sum), inCurrency};
}

void RowMaker::receipt(const RecordView& r, const CollectionReceiptFields& f, bool bankMarks, const QString& table)
{
    rows.beginRecord();
    rows.setText1251(out.pr, "+");
    copyNumber(out.SUMZ, r, f.SUMZ);
    rows.copyField(out.KURSZ, r, f.KURS);
    copyNumber(out.sumo, r, f.SUMZ);
    rows.copyField(out.KURSO, r, f.KURS);
    copyClassification(r, f);
    rows.copyField(out.N, r, f.NP);
    rows.copyField(out.NP, r, f.NP);
    if (forSchedule) {
        const QString fioz = r.string(f.FIOZ);
        rows.setText(out.OSN, fioz);
        if (!fioz.trimmed().isEmpty())
            rows.setText(out.ZFO, departmentCode(fioz));
    }
    if (bankMarks)
        markNumber(r, f.BNKPOL, r.string(f.NP));
    const std::optional<double> kind = collectionValue(r, f.TO);
    rows.setText1251(out.rvz, !kind || *kind == 0 ? "R" : *kind == 1 ? "V" : *kind == 2 ? "Z" : "");
    rows.setNumber(out.zz, kind == 2.0 ? 1 : 0);
    rows.setNumber(out.tbud, 1);
    rows.copyField(out.D3, r, f.D1);
    rows.copyField(out.D5, r, f.D1);
    rows.setText1251(out.KVIT, "1");
    const std::optional<double> sumz = collectionValue(r, f.SUMZ);
    const std::optional<double> rate = collectionValue(r, f.KURS);
    if (!sumz || !rate) {
        const QString number = r.string(f.NP);
        messages << faultText(kAmountMessage, table, number, number);
    }
    rows.setNumber(out.sumval, sumz && rate ? round2(*sumz) : 0.0);
    rows.setNumber(out.sumrur, sumz && rate ? round2(*rate * *sumz) : 0.0);
    rows.endRecord();
}

// How messages name the table a faulty row came from: an archive as its item of the archive list (eight
// characters), the tables in work not at all.
QString messageName(const QString& table, bool archive)
{
    return archive ? table.leftJustified(8, u' ', true) : QString();
}

} // namespace

// --- the builder ---

struct CollectionBuilder::Impl {
    Impl(const ui::WorkingState& state, ui::Dialogs& dialogs)
        : dbPath(state.db_path), central(state.dorn_mode), forSchedule(state.collect_for_schedule && !state.dorn_mode),
          dialogs(dialogs), writer(collectionFolder(state), kCollectionTable,
                                   tables::fieldList(tables::periodCollection), dbf::TableWriter::Spare::Keep),
          out(writer.layout())
    {
    }

    // Reads records first .. last of one source table (on any thread).
    TableRows read(const SourceTable& source, qint64 first, qint64 last) const;

    QString dbPath;
    bool central;
    bool forSchedule;
    ui::Dialogs& dialogs;
    dbf::TableWriter writer;
    CollectionOut out;
    std::optional<Departments> departments;
    QList<SourceTable> sources;
};

TableRows CollectionBuilder::Impl::read(const SourceTable& source, qint64 first, qint64 last) const
{
    TableRows result{writer.records(), {}, {}};
    try {
        RowMaker maker(writer.layout(), out, central, forSchedule, departments ? &*departments : nullptr, result);
        const dbf::Scan scan(dbPath, source.table, dbf::Scan::Streamed{});
        const Filter filter(source.selection, scan.layout(), scan.path(), source.payments);
        const QString named = messageName(source.table, source.archive);
        if (source.payments) {
            const CollectionPaymentFields fields(scan.layout(), scan.path());
            scan.forEachIn(first, last, [&](const RecordView& r) {
                if (filter.takes(r))
                    maker.payment(r, fields, source.archive, source.bankMarks, named);
            });
        } else {
            const CollectionReceiptFields fields(scan.layout(), scan.path());
            scan.forEachIn(first, last, [&](const RecordView& r) {
                if (filter.takes(r))
                    maker.receipt(r, fields, source.bankMarks, named);
            });
        }
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

CollectionBuilder::CollectionBuilder(const ui::WorkingState& state, ui::Dialogs& dialogs)
    : d_(std::make_unique<Impl>(state, dialogs))
{
}

CollectionBuilder::~CollectionBuilder() = default;

void CollectionBuilder::addPayments(const QString& table, const Selection& selection, bool archive, bool bankMarks)
{
    d_->sources.append({table, selection, true, archive, bankMarks});
}

void CollectionBuilder::addReceipts(const QString& table, const Selection& selection, bool bankMarks)
{
    d_->sources.append({table, selection, false, true, bankMarks});
}

// The tables are read in pieces of a few megabytes, a few at a time on threads of their own; their rows go to
// docot and their messages are shown in the order the tables were added, as if read one after another.
void CollectionBuilder::commit(const CollectionProgress& progress)
{
    Impl& d = *d_;
    if (d.forSchedule && !d.departments)
        d.departments.emplace(d.dbPath);
    // A table that cannot be opened here fails again in its turn, after the messages of the tables before it.
    std::vector<std::pair<qint64, int>> sizes;
    for (const SourceTable& source : d.sources) {
        try {
            const dbf::Scan scan(d.dbPath, source.table, dbf::Scan::Streamed{});
            sizes.emplace_back(scan.recordCount(), scan.layout().recordSize());
        } catch (const dbf::Error&) {
            sizes.emplace_back(-1, 0);
        }
    }
    const std::vector<dbf::RecordRange> pieces = dbf::recordRanges(sizes);
    dbf::inOrder(
        qsizetype(pieces.size()),
        [&](qsizetype i) {
            const dbf::RecordRange& p = pieces[size_t(i)];
            return d.read(d.sources[p.table], p.first, p.last);
        },
        [&](qsizetype i, TableRows&& rows) {
            for (const QString& message : rows.messages)
                d.dialogs.message(message, ui::MessageKind::Warning);
            if (rows.failure)
                d.writer.rethrowInTurn(rows.failure, rows.rows);
            d.writer.append(std::move(rows.rows));
            if (progress)
                progress(int(i + 1), int(pieces.size()));
        });
    d.writer.commit();
}

// --- the two collections ---

namespace {

// The archive tables of a period, made from their templates when missing.
QStringList archives(const QString& dbPath, tables::ArchiveKind kind, const QDate& start, const QDate& end)
{
    return tables::archiveListNames(tables::archiveList(kind, start, end, [&](const QString& base) {
        tables::ensureArchiveTable(dbPath, tables::archiveTemplate(kind), base);
    }));
}

Selection period(const char* dateField, const QDate& first, const QDate& until)
{
    Selection s;
    s.dateField = QLatin1String(dateField);
    s.from = first;
    s.until = until;
    return s;
}

} // namespace

QString collectionFolder(const ui::WorkingState& state)
{
    return state.local_db_dir.isEmpty() ? files::localDbFolder() : state.local_db_dir;
}

void getdocd(const ui::WorkingState& state, ui::Dialogs& dialogs, int kind, qint64 contract, const QDate& first,
             const QDate& last, qint64 stage, bool inWork, bool bankMarks, const CollectionProgress& progress)
{
    const QDate until = last.addDays(1);
    CollectionBuilder docot(state, dialogs);
    if (kind == 1 || kind == 3) {
        const auto restricted = [&](Selection s) {
            if (contract != -1) {
                s.contract = double(contract);
                if (stage != -1)
                    s.stage = double(stage);
            }
            return s;
        };
        const Selection paid = restricted(period("D3", first, until));
        for (const QString& table :
             archives(state.db_path, tables::ArchiveKind::Payments, text::addMonths(first, -1), until))
            docot.addPayments(table, paid, true, bankMarks);
        if (inWork) {
            const Selection accepted = restricted(period("D5", first, until));
            docot.addPayments(QStringLiteral("docz"), accepted, false, bankMarks);
            docot.addPayments(QStringLiteral("doc"), accepted, false, bankMarks);
        }
    }
    if ((kind == 2 || kind == 3) && contract == -1) {
        const Selection received = period("D1", first, until);
        for (const QString& table : archives(state.db_path, tables::ArchiveKind::Receipts, first, until))
            docot.addReceipts(table, received, bankMarks);
    }
    docot.commit(progress);
}

void getdoc(const ui::WorkingState& state, ui::Dialogs& dialogs, int kind, const QDate& first, const QDate& last,
            const ReportFilter& filter, const CollectionProgress& progress)
{
    const QDate until = last.addDays(1);
    const auto filtered = [&](Selection s) {
        if (kind == 3) {
            s.department = filter.department;
            s.departmentNumber = filter.departmentNumber;
            s.departmentName = filter.departmentName;
            s.cfo = filter.cfo;
            s.project = filter.project;
            s.activity = filter.activity;
        }
        s.budgetOnly = (kind == 4 || kind == 5) && filter.budgetOnly;
        return s;
    };
    CollectionBuilder docot(state, dialogs);
    if (kind == 1 || kind == 3 || kind == 4) {
        const Selection paid = filtered(period("D3", first, until));
        for (const QString& table : archives(state.db_path, tables::ArchiveKind::Payments, first, until))
            docot.addPayments(table, paid, true, false);
    }
    if (kind == 2 || kind == 3 || kind == 5) {
        const Selection received = filtered(period("D1", first, until));
        for (const QString& table : archives(state.db_path, tables::ArchiveKind::Receipts, first, until))
            docot.addReceipts(table, received, false);
    }
    docot.commit(progress);
}

} // namespace budget
