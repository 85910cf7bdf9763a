// The period collection: which tables and documents a collection reads, and how one source row becomes a
// docot row. Every source table is read once as raw records; the date bounds are tested on the stored bytes
// and only the fields a row needs are decoded. docot is written in one pass.
#include "budget/period_collection.h"

#include "platform/dbf/error.h"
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

#include <cmath>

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

QByteArray dateBytes(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// The position of `name` in the source layout; a missing field is the engine's error naming the table.
int need(const dbf::Layout& layout, const char* name, const QString& path)
{
    const int i = layout.indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), path, 0, QLatin1String(name));
    return i;
}

// A rate or amount held as text; nothing when blank or not a number.
std::optional<double> textNumber(const RecordView& r, int field)
{
    if (r.isBlank(field))
        return std::nullopt;
    return text::parseNumber(r.string(field));
}

// A numeric field, or a number held as text; nothing when blank. A text that is no number counts as blank.
std::optional<double> value(const RecordView& r, int field)
{
    return r.layout().field(field).type == 'C' ? textNumber(r, field) : r.number(field);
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

// The docot fields, by position.
struct Out {
    explicit Out(const dbf::TableWriter& w)
    {
        const auto at = [&w](const char* name) { return w.fieldIndex(QString::fromLatin1(name)); };
        SUMZ = at("SUMZ"), KURSZ = at("KURSZ"), sumo = at("sumo"), KURSO = at("KURSO"), kdg = at("kdg");
        edg = at("edg"), nbalkr = at("nbalkr"), NBAL = at("NBAL"), VAYN = at("VAYN"), DEP = at("DEP");
        ZFO = at("ZFO"), PROEKT = at("PROEKT"), VIDDT = at("VIDDT"), KVIT = at("KVIT"), N = at("N"), NP = at("NP");
        sumrur = at("sumrur"), sumval = at("sumval"), D3 = at("D3"), D5 = at("D5"), tbud = at("tbud");
        zz = at("zz"), pr = at("pr"), acc = at("acc"), rvz = at("rvz"), OSN = at("OSN");
    }
    int SUMZ, KURSZ, sumo, KURSO, kdg, edg, nbalkr, NBAL, VAYN, DEP, ZFO, PROEKT, VIDDT, KVIT, N, NP;
    int sumrur, sumval, D3, D5, tbud, zz, pr, acc, rvz, OSN;
};

// The fields of the source both kinds of documents share.
struct Classification {
    int NBAL, VAYN, DEP, ZFO, PROEKT, VIDDT, ACCPL, FIOZ;
    Classification(const dbf::Layout& l, const QString& path)
        : NBAL(need(l, "NBAL", path)), VAYN(need(l, "VAYN", path)), DEP(need(l, "DEP", path)),
          ZFO(need(l, "ZFO", path)), PROEKT(need(l, "PROEKT", path)), VIDDT(need(l, "VIDDT", path)),
          ACCPL(need(l, "ACCPL", path)), FIOZ(need(l, "FIOZ", path))
    {
    }
};

struct PaymentFields : Classification {
    int SUMZ, KURSZ, SUM, KURSO, KDG, EDG, KVIT, N, NP, D3, D5, VALZ, VAL, ZZ, TBUD, SUM0, TPOPL, BNKPL, OSN,
        DOGFIN;
    PaymentFields(const dbf::Layout& l, const QString& p)
        : Classification(l, p), SUMZ(need(l, "SUMZ", p)), KURSZ(need(l, "KURSZ", p)), SUM(need(l, "SUM", p)),
          KURSO(need(l, "KURSO", p)), KDG(need(l, "KDG", p)), EDG(need(l, "EDG", p)), KVIT(need(l, "KVIT", p)),
          N(need(l, "N", p)), NP(need(l, "NP", p)), D3(need(l, "D3", p)), D5(need(l, "D5", p)),
          VALZ(need(l, "VALZ", p)), VAL(need(l, "VAL", p)), ZZ(need(l, "ZZ", p)), TBUD(need(l, "TBUD", p)),
          SUM0(need(l, "SUM0", p)), TPOPL(need(l, "TPOPL", p)), BNKPL(need(l, "BNKPL", p)), OSN(need(l, "OSN", p)),
          DOGFIN(need(l, "DOGFIN", p))
    {
    }
};

struct ReceiptFields : Classification {
    int SUMZ, KURS, NP, D1, TO, BNKPOL;
    ReceiptFields(const dbf::Layout& l, const QString& p)
        : Classification(l, p), SUMZ(need(l, "SUMZ", p)), KURS(need(l, "KURS", p)), NP(need(l, "NP", p)),
          D1(need(l, "D1", p)), TO(need(l, "TO", p)), BNKPOL(need(l, "BNKPOL", p))
    {
    }
};

// A selection compiled against one source table: the tests run on the stored bytes.
class Filter {
public:
    Filter(const Selection& s, const dbf::Layout& l, const QString& path, bool payments)
        : codePage_(l.codePage()), fromDate_(s.from), untilDate_(s.until), from_(dateBytes(s.from)),
          until_(dateBytes(s.until))
    {
        date_ = need(l, s.dateField.toLatin1().constData(), path);
        rawDate_ = l.field(date_).type == 'D';
        if (s.contract) {
            kdg_ = need(l, "KDG", path);
            contract_ = *s.contract;
            if (s.stage) {
                edg_ = need(l, "EDG", path);
                stage_ = *s.stage;
            }
        }
        if (s.department) {
            fioz_ = need(l, "FIOZ", path);
            depName_ = encoded(s.departmentName);
            if (payments) {
                dogfin_ = need(l, "DOGFIN", path);
                depNumber_ = encoded(s.departmentNumber);
            }
        }
        const std::pair<const char*, QString> codes[] = {
            {"ZFO", s.cfo}, {"PROEKT", s.project}, {"VIDDT", s.activity}};
        for (const auto& [field, code] : codes)
            if (!code.isEmpty())
                codes_.append({need(l, field, path), encoded(code)});
        if (s.budgetOnly)
            nbal_ = need(l, "NBAL", path);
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
    static bool equal(const RecordView& r, int field, const QByteArray& value)
    {
        return rightTrimmed(r.trimmed(field)) == asView(value);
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

} // namespace

// --- departments ---

Departments::Departments(const QString& dbPath)
{
    dbf::Scan scan(dbPath, QStringLiteral("dep"));
    const int nd = need(scan.layout(), "ND", scan.path());
    const int dep = need(scan.layout(), "DEP", scan.path());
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

int departmentNumber(const Departments& departments, const QString& name, ui::Dialogs& dialogs)
{
    const QStringList numbers = departments.numbersOf(name);
    if (numbers.size() == 1) {
        bool ok = false;
        const int number = numbers.front().trimmed().toInt(&ok);
        if (ok)
            return number;
    }
    dialogs.message(QStringLiteral("Ошибка - не определен код деп. для ") + name, ui::MessageKind::Warning);
    return -1;
}

// --- the builder ---

struct CollectionBuilder::Impl {
    Impl(const ui::WorkingState& state, ui::Dialogs& dialogs)
        : dbPath(state.db_path), central(state.dorn_mode), forSchedule(state.collect_for_schedule && !state.dorn_mode),
          dialogs(dialogs),
          writer(collectionFolder(state), kCollectionTable, tables::fieldList(tables::periodCollection)), out(writer)
    {
    }

    const Departments& departments()
    {
        if (!deps)
            deps.emplace(dbPath);
        return *deps;
    }

    void warn(const QString& text) { dialogs.message(text, ui::MessageKind::Warning); }

    // A text field copied as text: an empty source stays empty.
    void copyText(int to, const RecordView& r, int from)
    {
        if (r.layout().codePage() == text::CodePage::Cp1251 && r.layout().field(from).type == 'C')
            writer.setText1251(to, r.trimmed(from));
        else
            writer.setText(to, r.string(from));
    }
    void copyNumber(int to, const RecordView& r, int from)
    {
        if (const std::optional<double> v = value(r, from))
            writer.setNumber(to, *v);
    }
    void copyDate(int to, const RecordView& r, int from) { writer.setDate(to, r.date(from).value_or(QDate())); }

    void copyClassification(const RecordView& r, const Classification& f)
    {
        copyText(out.NBAL, r, f.NBAL);
        copyText(out.VAYN, r, f.VAYN);
        copyText(out.DEP, r, f.DEP);
        copyText(out.ZFO, r, f.ZFO);
        copyText(out.PROEKT, r, f.PROEKT);
        copyText(out.VIDDT, r, f.VIDDT);
        copyText(out.acc, r, f.ACCPL);
        writer.setText(out.nbalkr, r.string(f.NBAL).trimmed().left(3));
    }

    // "C_", "A_" and "M_" (Latin letters) before the number, one for each bank name that matches, stacking.
    void markNumber(const RecordView& r, int bank, const QString& number)
    {
        const QString name = r.string(bank).toUpper();
        QString marked = number;
        for (const auto& [part, mark] : {std::pair{u"СБЕР", u"C_"}, {u"АЛЬ", u"A_"}, {u"КЛУБ", u"M_"}})
            if (name.contains(QStringView(part)))
                marked.prepend(QStringView(mark));
        writer.setText(out.NP, marked);
    }

    void payment(const RecordView& r, const PaymentFields& f, bool archive, bool bankMarks, const QString& table);
    void receipt(const RecordView& r, const ReceiptFields& f, bool bankMarks, const QString& table);
    // The amounts of a payment row; nothing when a value they need is missing.
    std::optional<std::pair<double, double>> paymentAmounts(const RecordView& r, const PaymentFields& f,
                                                            bool archive) const;

    QString dbPath;
    bool central;
    bool forSchedule;
    ui::Dialogs& dialogs;
    dbf::TableWriter writer;
    Out out;
    std::optional<Departments> deps;
};

void CollectionBuilder::Impl::payment(const RecordView& r, const PaymentFields& f, bool archive, bool bankMarks,
                                      const QString& table)
{
    const std::string_view state = rightTrimmed(r.trimmed(f.KVIT));
    if (state.empty())
        return;   // a new request
    const char stateLetter = state.front();
    const auto N = [&] { return r.string(f.N); };
    const auto NP = [&] { return r.string(f.NP); };
    writer.beginRecord();
    writer.setText(out.pr, u"-");
    copyNumber(out.SUMZ, r, f.SUMZ);
    copyText(out.KURSZ, r, f.KURSZ);
    copyText(out.KURSO, r, f.KURSO);
    copyClassification(r, f);
    copyDate(out.D3, r, f.D3);
    copyDate(out.D5, r, f.D5);
    copyNumber(out.sumo, r, f.SUM);
    copyNumber(out.kdg, r, f.KDG);
    copyNumber(out.edg, r, f.EDG);
    const std::optional<double> zz = value(r, f.ZZ);
    const std::optional<double> tbud = value(r, f.TBUD);
    std::optional<double> zzOut = zz;
    if (tbud)
        writer.setNumber(out.tbud, *tbud);
    // Outside the central company the instrument and the kind of funds must be given.
    if (!central && (!(zz == 0.0 || zz == 1.0) || !(tbud == 0.0 || tbud == 1.0 || tbud == 2.0))) {
        if (stateLetter == 'S')
            zzOut = 0.0;
        else
            warn(kInstrumentMessage + table + QStringLiteral(" Номер заявки ") + N() + QStringLiteral(" Номер п.п. ") +
                 NP());
    }
    writer.setNumber(out.zz, zzOut.value_or(0.0));
    copyText(out.N, r, f.N);
    copyText(out.NP, r, f.NP);
    if (forSchedule) {
        const QString dogfin = r.string(f.DOGFIN);
        if (!dogfin.isEmpty()) {
            writer.setText(out.ZFO, dogfin);
            const QStringList names = departments().namesOf(dogfin);
            if (names.size() == 1) {
                writer.setText(out.OSN, names.front());
            } else {
                warn(QStringLiteral("Ошибка - не определен деп. для ") + dogfin);
                writer.setText(out.OSN, dogfin);
            }
        } else {
            const QString fioz = r.string(f.FIOZ);
            writer.setText(out.OSN, fioz);
            writer.setText(out.ZFO, QString::number(departmentNumber(departments(), fioz, dialogs)));
        }
    }
    if (bankMarks) {
        markNumber(r, f.BNKPL, NP());
        copyText(out.OSN, r, f.OSN);
    }
    writer.setText(out.KVIT, archive ? u"1" : u"0");
    if (stateLetter == 'S' || stateLetter == 'V' || stateLetter == 'Z')
        writer.setText(out.rvz, stateLetter == 'S' ? u"R" : stateLetter == 'V' ? u"V" : u"Z");
    const auto amounts = paymentAmounts(r, f, archive);
    if (!amounts)
        warn(kAmountMessage + table + QStringLiteral(" Номер заявки ") + N() + QStringLiteral(" Номер п.п. ") + NP());
    writer.setNumber(out.sumrur, amounts ? amounts->first : 0.0);
    writer.setNumber(out.sumval, amounts ? amounts->second : 0.0);
    writer.endRecord();
}

// Roubles and the amount in the request's currency. A rate that is blank, not a number, or zero where it
// divides, counts as missing.
std::optional<std::pair<double, double>> CollectionBuilder::Impl::paymentAmounts(const RecordView& r,
                                                                                const PaymentFields& f,
                                                                                bool archive) const
{
    if (!archive) {
        const std::optional<double> sumz = value(r, f.SUMZ);
        const std::optional<double> rate = textNumber(r, f.KURSZ);
        if (!sumz || !rate)
            return std::nullopt;
        const double base = value(r, f.SUM0).value_or(*sumz);
        return std::pair{round2(std::fabs(*rate * base)), round2(std::fabs(base))};
    }
    const std::optional<double> sum = value(r, f.SUM);
    const std::optional<double> rate = textNumber(r, f.KURSO);
    if (!sum || !rate)
        return std::nullopt;
    const std::string_view valz = rightTrimmed(r.trimmed(f.VALZ));
    const std::string_view val = rightTrimmed(r.trimmed(f.VAL));
    const std::string_view tpopl = rightTrimmed(r.trimmed(f.TPOPL));
    // "Ф" and "Д" in code page 1251: a payment of the remainder.
    const bool remainder = tpopl == "\xD4" || tpopl == "\xC4";
    const auto requestAmount = [&] {
        return std::fabs((remainder ? value(r, f.SUM0) : value(r, f.SUMZ)).value_or(0.0));
    };
    // A request and payment in one currency would take the paid amount, but the three rules after it cover every
    // pair of currencies and override it.
    double inCurrency = 0;
    if (valz == "RUR") {
        inCurrency = requestAmount();
    } else if (val == "RUR") {
        const std::optional<double> requestRate = textNumber(r, f.KURSZ);
        const double divisor = requestRate ? text::roundHalfAway(*requestRate, 4) : 0.0;
        if (divisor == 0.0)
            return std::nullopt;
        inCurrency = round2(round2(*sum) / divisor);
    } else {
        inCurrency = requestAmount();
    }
    return std::pair{round2(*rate * *sum), inCurrency};
}

void CollectionBuilder::Impl::receipt(const RecordView& r, const ReceiptFields& f, bool bankMarks,
                                      const QString& table)
{
    writer.beginRecord();
    writer.setText(out.pr, u"+");
    copyNumber(out.SUMZ, r, f.SUMZ);
    copyText(out.KURSZ, r, f.KURS);
    copyNumber(out.sumo, r, f.SUMZ);
    copyText(out.KURSO, r, f.KURS);
    copyClassification(r, f);
    copyText(out.N, r, f.NP);
    copyText(out.NP, r, f.NP);
    if (forSchedule) {
        const QString fioz = r.string(f.FIOZ);
        writer.setText(out.OSN, fioz);
        if (!fioz.trimmed().isEmpty())
            writer.setText(out.ZFO, QString::number(departmentNumber(departments(), fioz, dialogs)));
    }
    if (bankMarks)
        markNumber(r, f.BNKPOL, r.string(f.NP));
    const std::optional<double> kind = value(r, f.TO);
    const char16_t* rvz = !kind || *kind == 0 ? u"R" : *kind == 1 ? u"V" : *kind == 2 ? u"Z" : u"";
    writer.setText(out.rvz, rvz);
    writer.setNumber(out.zz, kind == 2.0 ? 1 : 0);
    writer.setNumber(out.tbud, 1);
    copyDate(out.D3, r, f.D1);
    copyDate(out.D5, r, f.D1);
    writer.setText(out.KVIT, u"1");
    const std::optional<double> sumz = value(r, f.SUMZ);
    const std::optional<double> rate = textNumber(r, f.KURS);
    if (!sumz || !rate) {
        const QString number = r.string(f.NP);
        warn(kAmountMessage + table + QStringLiteral(" Номер заявки ") + number + QStringLiteral(" Номер п.п. ") +
             number);
    }
    writer.setNumber(out.sumval, sumz && rate ? round2(*sumz) : 0.0);
    writer.setNumber(out.sumrur, sumz && rate ? round2(*rate * *sumz) : 0.0);
    writer.endRecord();
}

CollectionBuilder::CollectionBuilder(const ui::WorkingState& state, ui::Dialogs& dialogs)
    : d_(std::make_unique<Impl>(state, dialogs))
{
}

CollectionBuilder::~CollectionBuilder() = default;

namespace {

// How messages name the table a faulty row came from: an archive as its item of the archive list (eight
// characters), the tables in work not at all.
QString messageName(const QString& table, bool archive)
{
    return archive ? table.leftJustified(8, u' ', true) : QString();
}

} // namespace

void CollectionBuilder::addPayments(const QString& table, const Selection& selection, bool archive, bool bankMarks)
{
    const QString messageTable = messageName(table, archive);
    const dbf::Scan scan(d_->dbPath, table);
    const PaymentFields fields(scan.layout(), scan.path());
    const Filter filter(selection, scan.layout(), scan.path(), true);
    scan.forEach([&](const RecordView& r) {
        if (filter.takes(r))
            d_->payment(r, fields, archive, bankMarks, messageTable);
    });
}

void CollectionBuilder::addReceipts(const QString& table, const Selection& selection, bool bankMarks)
{
    const QString messageTable = messageName(table, true);
    const dbf::Scan scan(d_->dbPath, table);
    const ReceiptFields fields(scan.layout(), scan.path());
    const Filter filter(selection, scan.layout(), scan.path(), false);
    scan.forEach([&](const RecordView& r) {
        if (filter.takes(r))
            d_->receipt(r, fields, bankMarks, messageTable);
    });
}

qint64 CollectionBuilder::rowCount() const
{
    return d_->writer.recordCount();
}

void CollectionBuilder::commit()
{
    d_->writer.commit();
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
             const QDate& last, qint64 stage, bool inWork, bool bankMarks)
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
    docot.commit();
}

void getdoc(const ui::WorkingState& state, ui::Dialogs& dialogs, int kind, const QDate& first, const QDate& last,
            const ReportFilter& filter)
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
    docot.commit();
}

} // namespace budget
