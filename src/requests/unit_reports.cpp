// The business-unit summary, the act of transfer and the primary-document check.
#include "requests/unit_reports.h"

#include "platform/dbf/scan.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"
#include "tables/archive_names.h"
#include "tables/work_table.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace requests {

namespace {

// Eight digits, the way a DBF date field is stored, so comparing bytes compares dates: 5 March
// 2024 becomes "20240305", which sorts before "20240401".
QByteArray unitDateKey(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Throws with the field's name and the table's path, so a table lacking a field stops the report
// instead of passing a negative index on to the record reads.
int need(const dbf::Layout& l, const char* name, const QString& path)
{
    const int i = l.indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), path, 0, QString::fromLatin1(name));
    return i;
}

// Periods whose archive table is absent are skipped, so a range without archives gives an empty
// list and a report without rows, not an error.
QStringList existingArchives(const QString& dbPath, const QDate& start, const QDate& end)
{
    QStringList out;
    for (const QString& t : tables::archiveListNames(tables::archiveList(tables::ArchiveKind::Payments, start, end)))
        if (dbf::Table::exists(dbPath, t))
            out << t;
    return out;
}

// A row of the summary: a payment ("9") or a total ("1" unit and article, "2" and project, "3" and payee).
struct SummaryRow {
    // Rows are built by position in this order, so moving a field changes every brace list below.
    // Totals leave np, osn and d3 empty, and the sheet writer skips those cells. In a total,
    // ground is the label shown in column 1.
    QString z, vayn, nmbal, proekt, nmpol, ground, np, osn;
    QDate d3;
    double sum0 = 0;
};

// zdoc's records go to its writer in parts of this many, written while the next part is built; small enough
// for the memory of one part to be used again by the next.
constexpr qint64 kRecordsPerHandOver = 2048;

// Fields copied into zdoc as the archive stores them, and the ones the summary reads.
const char* const kCopied[] = {"VAYN", "DEP", "ZFO", "PROEKT", "VIDDT", "N", "NP", "KV", "NBAL", "NMBAL", "D1", "D3",
                               "VAL", "INNPOL", "ACCPOL", "BNKPOL", "NMPOL", "OSN", "FIOKV", "KURSO"};

// Each payment that passes the filters goes two ways: as a record into zdoc, and as a SummaryRow
// into the returned list, from which the totals and the workbook are made.
std::vector<SummaryRow> collectPayments(const QString& dbPath, dbf::TableWriter& zdoc, const QDate& start,
                                        const QDate& end, const QStringList& departments)
{
    std::vector<SummaryRow> rows;
    const QByteArray from = unitDateKey(start), until = unitDateKey(end);
    const dbf::Layout& zl = zdoc.layout();
    const int zZ = zl.indexOf(u"Z"), zSumz = zl.indexOf(u"SUMZ"), zGround = zl.indexOf(u"GROUND"),
              zSum0 = zl.indexOf(u"SUM0");
    // An empty set switches the department filter off.
    const QSet<QString> wanted(departments.begin(), departments.end());
    for (const QString& table : existingArchives(dbPath, start, end)) {
        dbf::Scan scan(dbPath, table);
        const dbf::Layout& l = scan.layout();
        const QString& path = scan.path();
        const int d3 = need(l, "D3", path), dep = need(l, "DEP", path), sum = need(l, "SUM", path),
                  rate = need(l, "KURSO", path), vayn = need(l, "VAYN", path), nmbal = need(l, "NMBAL", path),
                  proekt = need(l, "PROEKT", path), nmpol = need(l, "NMPOL", path), np = need(l, "NP", path),
                  osn = need(l, "OSN", path), n = need(l, "N", path);
        std::vector<std::pair<int, int>> copies;   // source, target; stored alike or set as text
        // Field positions are looked up again for each archive, since its layout is its own. A
        // name added to kCopied must exist both in the archives, where need checks it, and in
        // zdoc, where the index is used as found.
        for (const char* f : kCopied)
            copies.emplace_back(need(l, f, path), zl.indexOf(QString::fromLatin1(f)));
        dbf::RecordBuffer out = zdoc.records();
        scan.forEach([&](const dbf::RecordView& r) {
            if (r.isBlank(d3))
                return;
            const std::string_view d = r.raw(d3);
            // Both ends of the period are included. With a period of 1 to 31 March 2024,
            // "20240331" is kept and "20240401" is passed over.
            if (d < std::string_view(from.constData(), 8) || d > std::string_view(until.constData(), 8))
                return;
            if (!wanted.isEmpty() && !wanted.contains(r.string(dep)))
                return;
            const std::optional<double> amount = r.number(sum);
            // The rate is parsed from its text; the label, the document number and the payment
            // number go along to identify the document it came from.
            const std::optional<double> k = storedNumber(r.string(rate), QStringLiteral("Курс"),
                                                         QStringLiteral("документа ") + r.string(n) +
                                                             QStringLiteral(" (п.п. ") + r.string(np) + u')');
            // A payment without an amount or a rate stays in the report with a rouble sum of 0.
            // The payee is given twice because it also serves as the payment's ground, so zdoc's
            // GROUND holds the payee here.
            SummaryRow row{QStringLiteral("9"), r.string(vayn), r.string(nmbal), r.string(proekt), r.string(nmpol),
                           r.string(nmpol), r.string(np), r.string(osn), r.date(d3).value_or(QDate()),
                           amount && k ? roubles(*amount, *k) : 0.0};
            out.beginRecord();
            for (const auto& [s, t] : copies) {
                const dbf::FieldInfo& sf = l.field(s);
                const dbf::FieldInfo& tf = zl.field(t);
                // With equal type, width and decimals the stored bytes are copied untouched.
                // Otherwise the target's type decides the conversion, and a number that can't be
                // read leaves its field unset.
                if (sf.type == tf.type && sf.width == tf.width && sf.decimals == tf.decimals)
                    out.setStored(t, r.raw(s));
                else if (tf.type == 'D')
                    out.setDate(t, r.date(s).value_or(QDate()));
                else if (tf.type == 'C')
                    out.setText(t, r.string(s));
                else if (const std::optional<double> v = r.number(s))
                    out.setNumber(t, *v);
            }
            out.setText1251(zZ, "9");
            // SUMZ takes the amount as the archive has it, while SUM0 takes the rouble sum. A
            // missing amount leaves SUMZ unset, whereas SUM0 becomes 0.
            if (amount)
                out.setNumber(zSumz, *amount);
            out.setText(zGround, row.ground);
            out.setNumber(zSum0, row.sum0);
            out.endRecord();
            // The row is moved away here, so this must come after its ground and sum0 have been
            // written to the record.
            rows.push_back(std::move(row));
            // The count grows by one per record, so equality catches each full part: 5000 matching
            // records go out as 2048, 2048 and, after the scan, 904.
            if (out.count() == kRecordsPerHandOver)
                zdoc.append(out);
        });
        zdoc.append(out);
    }
    return rows;
}

// Maps the first column, the code, to the second, the name; where a code repeats, its first record
// wins. If the folder, the table or the second column is absent the map is empty, and project
// totals then show the code alone.
QHash<QString, QString> projectNames(const QString& dbPath)
{
    QHash<QString, QString> names;
    const QString folder = files::resolve(dbPath, QStringLiteral("budspr"));
    if (folder.isEmpty() || !dbf::Table::exists(folder, QStringLiteral("Проекты_Казн")))
        return names;
    dbf::Scan scan(folder, QStringLiteral("Проекты_Казн"));
    if (scan.layout().fieldCount() < 2)
        return names;
    scan.forEach([&](const dbf::RecordView& r) {
        const QString code = r.string(0);
        if (!names.contains(code))
            names.insert(code, r.string(1));
    });
    return names;
}

// The rank of each payment's text in the sorted list of the distinct texts, so payments group and order by
// whole numbers rather than by comparing text again and again.
template <typename Get>
std::vector<int> ranksOf(const std::vector<SummaryRow>& payments, Get get)
{
    // First each distinct text gets an id in order of appearance, then the ids are exchanged for
    // ranks in sorted order. Equal texts thus share a rank, and a smaller rank means an earlier
    // text.
    QHash<QString, int> ids;
    std::vector<int> idOf(payments.size());
    std::vector<QString> texts;
    for (size_t i = 0; i < payments.size(); ++i) {
        const QString& t = get(payments[i]);
        auto it = ids.find(t);
        if (it == ids.end()) {
            it = ids.insert(t, int(texts.size()));
            texts.push_back(t);
        }
        idOf[i] = *it;
    }
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
    // Turns the sorted list of ids round into a rank for each id. For the texts B, A, B the ids
    // are 0, 1, 0 and the sorted order is 1, 0, so id 1 gets rank 0, id 0 gets rank 1, and the
    // result is 1, 0, 1.
    std::vector<int> rankOfId(texts.size());
    for (size_t r = 0; r < order.size(); ++r)
        rankOfId[size_t(order[r])] = int(r);
    for (int& id : idOf)
        id = rankOfId[size_t(id)];
    return idOf;
}

// Totals by unit and article, by unit, article and project, by unit, article, project and payee: all the
// article totals in order of unit and article, then the project totals, then the payee totals.
std::vector<SummaryRow> totalsOf(const std::vector<SummaryRow>& payments, const QHash<QString, QString>& projects)
{
    using Key = std::array<int, 4>;
    const std::vector<int> vayn = ranksOf(payments, [](const SummaryRow& p) -> const QString& { return p.vayn; });
    const std::vector<int> nmbal = ranksOf(payments, [](const SummaryRow& p) -> const QString& { return p.nmbal; });
    const std::vector<int> proekt = ranksOf(payments, [](const SummaryRow& p) -> const QString& { return p.proekt; });
    const std::vector<int> nmpol = ranksOf(payments, [](const SummaryRow& p) -> const QString& { return p.nmpol; });
    std::vector<std::pair<Key, size_t>> keyed(payments.size());
    // The payment's index is the second part of the pair, so payments with equal keys keep the
    // order in which they were read and the result doesn't depend on how std::sort treats ties.
    for (size_t i = 0; i < payments.size(); ++i)
        keyed[i] = {Key{vayn[i], nmbal[i], proekt[i], nmpol[i]}, i};
    std::sort(keyed.begin(), keyed.end());

    std::vector<SummaryRow> articles, projectRows, payees;
    // One running sum per level, all fed by every payment in a single pass. Each is rounded only
    // into the total it closes and then set to zero, without touching the levels above it.
    double articleSum = 0, projectSum = 0, payeeSum = 0;
    for (size_t k = 0; k < keyed.size(); ++k) {
        const auto& [key, i] = keyed[k];
        const SummaryRow& p = payments[i];
        articleSum += p.sum0;
        projectSum += p.sum0;
        payeeSum += p.sum0;
        const bool last = k + 1 == keyed.size();
        const Key* next = last ? nullptr : &keyed[k + 1].first;
        // Tells whether the group formed by the first depth parts of the key closes with this
        // payment. The test for the last payment must stay first, because next is null there.
        const auto ends = [&](int depth) {
            return last || !std::equal(key.begin(), key.begin() + depth, next->begin());
        };
        // A group that closes at a smaller depth closes at the greater ones too. Payments of 100
        // and 50 to one payee and 30 to another, all in one project and article, give payee totals
        // 150 and 30, then a project total of 180 and an article total of 180.
        if (ends(4)) {
            payees.push_back({QStringLiteral("3"), p.vayn, p.nmbal, p.proekt, p.nmpol, p.nmpol, {}, {}, {},
                              round2(payeeSum)});
            payeeSum = 0;
        }
        if (ends(3)) {
            // The label is the code, a space and the project's name; a code not in the map leaves
            // the name empty.
            projectRows.push_back({QStringLiteral("2"), p.vayn, p.nmbal, p.proekt, {},
                                   p.proekt + u' ' + projects.value(p.proekt), {}, {}, {}, round2(projectSum)});
            projectSum = 0;
        }
        if (ends(2)) {
            articles.push_back({QStringLiteral("1"), p.vayn, p.nmbal, {}, {}, p.nmbal, {}, {}, {}, round2(articleSum)});
            articleSum = 0;
        }
    }
    std::vector<SummaryRow> out = std::move(articles);
    out.reserve(out.size() + projectRows.size() + payees.size());
    std::move(projectRows.begin(), projectRows.end(), std::back_inserter(out));
    std::move(payees.begin(), payees.end(), std::back_inserter(out));
    return out;
}

// Totals follow the payments in zdoc, since collectPayments has handed over its records by then.
// Date, payment number, SUMZ and the other payment fields are not set for them.
void writeTotals(dbf::TableWriter& zdoc, const std::vector<SummaryRow>& totals)
{
    const dbf::Layout& l = zdoc.layout();
    const int z = l.indexOf(u"Z"), vayn = l.indexOf(u"VAYN"), nmbal = l.indexOf(u"NMBAL"), proekt = l.indexOf(u"PROEKT"),
              nmpol = l.indexOf(u"NMPOL"), ground = l.indexOf(u"GROUND"), sum0 = l.indexOf(u"SUM0");
    dbf::RecordBuffer out = zdoc.records();
    for (const SummaryRow& t : totals) {
        out.beginRecord();
        out.setText(z, t.z);
        out.setText(vayn, t.vayn);
        out.setText(nmbal, t.nmbal);
        out.setText(proekt, t.proekt);
        out.setText(nmpol, t.nmpol);
        out.setText(ground, t.ground);
        out.setNumber(sum0, t.sum0);
        out.endRecord();
        if (out.count() == kRecordsPerHandOver)
            zdoc.append(out);
    }
    zdoc.append(out);
}

// The number links a unit to the payments' VAYN; the name heads its sheet and, once cleaned, names
// it.
struct Unit {
    QString num, name;
};

std::vector<Unit> businessUnits(const QString& dbPath)
{
    std::vector<Unit> units;
    dbf::Scan scan(dbPath, QStringLiteral("bizp"));
    const int num = need(scan.layout(), "NUM", scan.path()), name = need(scan.layout(), "NAME", scan.path());
    // The number is trimmed because writeUnitSummary looks units up among trimmed VAYN values.
    scan.forEach([&](const dbf::RecordView& r) { units.push_back({r.string(num).trimmed(), r.string(name)}); });
    // Numbers are compared as text, so "10" comes before "2"; units with the same number keep
    // their order in the table. This order fixes both the summary lines and the sheet numbers.
    std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.num < b.num; });
    return units;
}

void styleCell(sheet::Sheet& s, int row, int column, const std::function<void(sheet::Style&)>& change)
{
    s.format(sheet::Range(row, column), change);
}

} // namespace

QString unitSummaryQuestion(const QDate& start, const QDate& end)
{
    return QStringLiteral("ФОРМИРУЕМ сводный отчет по расходам бизнес-единиц ?  Выбор документов за период по дате п п ") +
           text::formatDate(start) + QStringLiteral(" - ") + text::formatDate(end) + QStringLiteral(" .ВЫ УВЕРЕНЫ?");
}

// "12, 7,," gives "12" and "7". Blank input, or nothing but commas, gives an empty list, which
// collectPayments reads as all departments.
QStringList departmentList(const QString& typed)
{
    QStringList out;
    for (const QString& part : typed.split(u','))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QString sheetNameOf(const QString& name)
{
    QString cleaned = name.trimmed();
    for (QChar& c : cleaned)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    cleaned = cleaned.left(31);
    return cleaned.isEmpty() ? QStringLiteral("_") : cleaned;
}

// Works in two stages: zdoc is filled with payments and totals and committed, then the workbook is
// built from the same rows held in memory, not read back from zdoc. An exception while building
// the workbook therefore comes after zdoc is complete. Returns the path of the saved workbook.
QString writeUnitSummary(const QString& dbPath, const QString& workFolder, const QDate& start, const QDate& end,
                         const QStringList& departments, const std::function<void()>& beforeWorkbook)
{
    std::unique_ptr<dbf::TableWriter> zdoc = tables::startWorkTable(workFolder, QStringLiteral("zdoc"),
                                                                    tables::reportDocuments);
    const std::vector<SummaryRow> payments = collectPayments(dbPath, *zdoc, start, end, departments);
    beforeWorkbook();
    const std::vector<SummaryRow> totals = totalsOf(payments, projectNames(dbPath));
    writeTotals(*zdoc, totals);
    zdoc->commit();
    // Lets go of the work table before the longer work on the workbook begins.
    zdoc.reset();

    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(dbPath, kSummaryTemplate));
    const QString period = text::formatDate(start) + QStringLiteral(" - ") + text::formatDate(end);
    sheet::Sheet& summary = book.sheet(1);
    summary.set(4, 1, period);

    // Each unit's rows, in the order article, project, payee, totals before their payments.
    QHash<QString, std::vector<const SummaryRow*>> byUnit;
    // Summed from payments alone. Each payment is also contained in an article, a project and a
    // payee total, so adding those rows would count a payment of 100 as 400.
    QHash<QString, double> unitSums;
    for (const SummaryRow& p : payments) {
        // The map holds pointers into payments and totals, so neither vector may be changed until
        // the sheets are written.
        byUnit[p.vayn.trimmed()].push_back(&p);
        unitSums[p.vayn.trimmed()] += p.sum0;
    }
    for (const SummaryRow& t : totals)
        byUnit[t.vayn.trimmed()].push_back(&t);

    // Units come from the table, not from the payments: a unit without payments still gets a line
    // with 0 and a sheet without rows, while payments whose VAYN matches no unit stay in zdoc and
    // reach no sheet.
    const std::vector<Unit> units = businessUnits(dbPath);
    // Excel treats sheet names that differ only in case as the same, so names are compared in
    // upper case, starting with the summary sheet's own.
    QSet<QString> names{summary.name().toUpper()};
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        const double sum = round2(unitSums.value(u.num));
        summary.set(int(i) + 7, 1, u.name);
        summary.set(int(i) + 7, 2, sum);
        // Sheet 1 is the summary, so the first unit takes sheet 2, while its line on the summary
        // is row 7.
        const int sheetNo = int(i) + 2;
        QString name = sheetNameOf(u.name);
        // A name already taken gets a number, from 2 up. Cutting the name to 27 characters leaves
        // room for the four of " (2)" within the limit of 31.
        for (int k = 2; names.contains(name.toUpper()); ++k)
            name = sheetNameOf(u.name).left(27) + QStringLiteral(" (%1)").arg(k);
        names.insert(name.toUpper());
        // Sheets already in the template are used first and renamed below; further ones are added
        // under the right name at once.
        sheet::Sheet& s = sheetNo <= book.sheetCount() ? book.sheet(sheetNo) : book.addSheet(name);
        if (s.name() != name)
            s.rename(name);
        s.set(6, 4, sum);
        s.set(2, 1, u.name + QStringLiteral(" за ") + period);
        std::vector<const SummaryRow*> rows = byUnit.value(u.num);
        // Empty text sorts first, so an article total, with no project or payee, leads its
        // article, and a project total leads its project. Where the texts are equal, z decides:
        // "1", "2", "3", then the payments with "9". Payments equal in all of these stay in
        // reading order.
        std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow* a, const SummaryRow* b) {
            return std::tie(a->nmbal, a->proekt, a->nmpol, a->z) < std::tie(b->nmbal, b->proekt, b->nmpol, b->z);
        });
        int row = 8;
        for (const SummaryRow* r : rows) {
            const bool total = r->z != u"9";
            if (total)
                s.set(row, 1, r->ground);
            if (!r->np.isEmpty())
                s.set(row, 2, r->np);
            if (r->d3.isValid())
                s.setDate(row, 3, r->d3);
            s.set(row, 4, r->sum0);
            if (!r->osn.isEmpty())
                s.set(row, 5, r->osn);
            if (total) {
                // The wider the total, the larger the type: 14 for an article, 12 for a project,
                // 10 for a payee.
                const double size = r->z == u"1" ? 14 : r->z == u"2" ? 12 : 10;
                s.format(sheet::Range(row, 1, row, 9), [size](sheet::Style& st) {
                    st.bold = true;
                    st.fontSize = size;
                });
            }
            ++row;
        }
    }
    // Named by the end of the period alone: an end of 31 March 2024 gives 310324_VAYN.xls, and
    // another run with the same end date saves under the same name.
    const QString path = files::join(files::makePath(files::join(dbPath, QStringLiteral("excel"))),
                                     text::formatDate(end, u"ddmmyy") + QStringLiteral("_VAYN.xls"));
    book.save(path);
    return sheet::xlsxPath(path);
}

QString actQuestion(const QDate& start, const QDate& end)
{
    return QStringLiteral("ФОРМИРУЕМ акт по передаче документов? Выбор документов за период ") + text::formatDate(start) +
           QStringLiteral(" - ") + text::formatDate(end) + QStringLiteral(" (по ДАТЕ проводки)");
}

// Fills the first sheet from the docot table, which must already be collected for the period: the
// dates given here go into the heading and don't filter the rows.
void fillAct(sheet::Workbook& book, const QString& collectionFolder, const QDate& start, const QDate& end,
             const QDate& today)
{
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 4, text::formatDate(today));
    s.set(5, 1, QStringLiteral("c ") + text::formatDate(start) + QStringLiteral(" по ") + text::formatDate(end));
    // Grouping below compares each row with the one before, so it needs this order: date, sign and
    // payment number first. The last two fields settle the order of rows otherwise equal.
    sql::Query q(collectionFolder, QStringLiteral("select n,np,sumrur,viddt,d3,pr,osn from docot order by d3,pr,np,n,sumrur"));
    int row = 18, number = 0;
    QString key;
    bool first = true;
    for (q.first(); !q.eof(); q.next()) {
        const QString np = q.field("np").asString(), pr = q.field("pr").asString();
        const QDate d3 = q.field("d3").asDate();
        // A group is one date, one sign and one first character of the payment number. On the same
        // day and with the same sign, "101" and "102" share a group, while "205" starts another.
        const QString k = text::formatDate(d3) + pr + np.left(1);
        // The flag gives the first row its band even if its key is empty and so equal to the
        // initial one. The band takes a row of its own, and numbering starts again from 1 after
        // it.
        if (first || k != key) {
            s.format(sheet::Range(row, 1, row, 6), [](sheet::Style& st) { st.fill = sheet::Color::fromBgr(8421504); });
            ++row;
            number = 0;
            key = k;
            first = false;
        }
        const bool receipt = pr == u"+";
        const QString viddt = q.field("viddt").asString();
        s.set(row, 1, ++number);
        if (d3.isValid())
            s.setDate(row, 2, d3);
        s.set(row, 3, np);
        s.set(row, 4, receipt ? QStringLiteral("НЕТ") : q.field("n").asString());
        // Receipts get "нет" whatever their VIDDT. Other rows get "инвест" unless VIDDT is "05",
        // in which case OSN is shown, and an empty OSN leaves the cell as it was.
        QString note = viddt != u"05" ? QStringLiteral("инвест") : QString();
        if (receipt)
            note = QStringLiteral("нет");
        else if (viddt == u"05")
            note = q.field("osn").asString();
        if (!note.isEmpty())
            s.set(row, 5, note);
        styleCell(s, row, 5, [](sheet::Style& st) { st.wrap = true; });
        const double sum = q.field("sumrur").asDouble();
        // Receipts are entered as stored and the rest with the sign turned: 1500 becomes -1500.
        s.set(row, 6, receipt ? sum : -sum);
        ++row;
    }
    const QString company = QStringLiteral("\"ЛЮМА ЦЭЛ\"");
    // By now row is the first free one, so two empty rows stand between the table and the
    // signatures.
    s.set(row + 2, 2, QStringLiteral("От Казначейства АО ") + company);
    s.set(row + 2, 6, QStringLiteral("От Бухгалтерии АО ") + company);
    s.set(row + 3, 2, QStringLiteral("___________________ _________________"));
    s.set(row + 3, 6, QStringLiteral("___________________ _________________"));
    s.set(row + 4, 2, QStringLiteral("(подпись)               (Ф.И.О.)"));
    s.set(row + 4, 6, QStringLiteral("(подпись)               (Ф.И.О.)      "));
    // The frame starts above the first data row, 18, and ends at the last one written; with no
    // documents it covers rows 15 to 17.
    s.setBorders(sheet::Range(15, 1, row - 1, 6), sheet::Sheet::All, sheet::BorderWeight::Thin);
}

QString checkMessage(const QDate& start, const QDate& end)
{
    return QStringLiteral("Просмотр документов \n с ") + text::formatDate(start, u"mm-yyyy") + QStringLiteral("\n") +
           QStringLiteral(" по ") + text::formatDate(end, u"mm-yyyy");
}

// Lists the records that carry a remark in ZR2. Archive tables are read whole, with no test of the
// payment date, which is why the heading names months and not days.
void fillCheck(sheet::Workbook& book, const QString& dbPath, const QDate& start, const QDate& end, const QDate& today)
{
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 4, text::formatDate(today));
    s.set(5, 1, QStringLiteral("c ") + text::formatDate(start, u"mm.yyyy") + QStringLiteral(" по ") +
                    text::formatDate(end, u"mm.yyyy"));
    const QStringList heads{"Замечание", "Заявка", "Номер п.п.", "Дата оплаты", "Сумма", "Заказчик", "ИНН Контр.",
                            "Контрагент", "Назначение", "Основание"};
    for (int c = 0; c < heads.size(); ++c)
        s.set(6, c + 1, heads[c]);
    int row = 7;
    // Must stay in step with the headings above and the positions used below: index 0 decides
    // whether a record is listed, 3 is written as a date and 4 as a number.
    const char* const fields[] = {"ZR2", "N", "NP", "D3", "SUM", "FIOZ", "INNPOL", "NMPOL", "GROUND", "OSN"};
    for (const QString& table : existingArchives(dbPath, start, end)) {
        dbf::Scan scan(dbPath, table);
        std::vector<int> at;
        for (const char* f : fields)
            at.push_back(need(scan.layout(), f, scan.path()));
        scan.forEach([&](const dbf::RecordView& r) {
            if (r.isBlank(at[0]))
                return;
            for (int c = 0; c < 10; ++c) {
                if (r.isBlank(at[size_t(c)]))
                    continue;
                if (c == 3)
                    s.setDate(row, c + 1, r.date(at[3]).value_or(QDate()));
                else if (c == 4)
                    s.set(row, c + 1, r.number(at[4]).value_or(0));
                else
                    s.set(row, c + 1, r.string(at[size_t(c)]));
            }
            ++row;
        });
    }
    // Runs from the headings to the last record; without remarks row is still 7 and only the
    // heading row is framed.
    s.setBorders(sheet::Range(6, 1, row - 1, 10), sheet::Sheet::All, sheet::BorderWeight::Thin);
}

} // namespace requests
