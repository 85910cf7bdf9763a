// Plan loads of the central budget: reading and checking the plan and structure files, the merge of plan rows into the
// central view's rows, the year's dictionaries, and the conversion into the central layout.
#include "budget/plan_loading.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QFileInfo>
#include <algorithm>

namespace budget {

namespace {

// A negative index reads as an empty string. Trimming matters because codes are later compared for
// equality, where padding would break a match.
QString textAt(const dbf::RecordView& r, int field)
{
    return field < 0 ? QString() : r.string(field).trimmed();
}

// A whole number of a field that may be numeric or text; blank gives `blank`.
int wholeAt(const dbf::RecordView& r, int field, const QString& file, const QString& name, int blank)
{
    // Blankness is tested before conversion, so a blank field yields the caller's default, while
    // text that is not a number still throws.
    if (r.isBlank(field))
        return blank;
    const QString text = r.string(field).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Compares the value with its integer part: "2.0" passes as 2, "2.5" fails because the cast
    // gives 2.
    if (!ok || v != double(int(v)))
        throw dbf::Error(QStringLiteral("Ожидается целое число, а не \"") + text + u'"', file, r.recNo(), name);
    return int(v);
}

int quarterAt(const dbf::RecordView& r, int field, const QString& file, const QString& name)
{
    // A blank quarter becomes 0 here and so fails the range check below like any other wrong
    // quarter.
    const int kv = wholeAt(r, field, file, name, 0);
    if (kv < 1 || kv > 4)
        throw dbf::Error(QStringLiteral("Квартал должен быть от 1 до 4"), file, r.recNo(), name);
    return kv;
}

// A column the row does not hold reads as empty, so an appended total without ZFO, PROEKT and
// VIDDT equals a plan row whose three codes are empty.
QString text(const BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field));
    return it == row.end() ? QString() : it->second.toString().trimmed();
}

bool sameClassification(const BudgetValues& row, const PlanFileRow& plan)
{
    return text(row, "ZFO") == plan.zfo && text(row, "PROEKT") == plan.proekt && text(row, "VIDDT") == plan.viddt;
}

// The section condition of the plan queries: receipts "01…", expenses between "02" and "99".
bool sectionFits(const QString& statia, bool receipts)
{
    // The bounds are compared as strings: "0210" and "9801" fit, while a longer code beginning
    // with "99" sorts after "99" and is left out.
    return receipts ? statia.startsWith(QStringLiteral("01"))
                    : (statia >= QStringLiteral("02") && statia <= QStringLiteral("99"));
}

// The padding fixes the article length that planArticleKey accepts: 14 characters in findep (13 +
// 4 = 17) and 12 in a budgeting plan or structure file (11 + 6 = 17).
const QString kFindepKey = QStringLiteral("0000");
const QString kPlanKey = QStringLiteral("000000");

} // namespace

// Without an article the first filled code decides, so a row with both ZFO and PROEKT is a centre.
// A row with all four codes empty falls through to Amount, and readFindep then throws on its
// quarter or its article.
FindepRowKind findepRowKind(const PlanFileRow& row)
{
    if (row.statia.isEmpty()) {
        if (!row.zfo.isEmpty())
            return FindepRowKind::Centre;
        if (!row.proekt.isEmpty())
            return FindepRowKind::Project;
        if (!row.viddt.isEmpty())
            return FindepRowKind::Activity;
    } else if (row.zfo.isEmpty() && row.proekt.isEmpty() && row.viddt.isEmpty()) {
        return FindepRowKind::Total;
    }
    return FindepRowKind::Amount;
}

// Collects rows in file order and validates each according to its kind. A throw inside the scan
// abandons the whole load, so mergeFindep can build keys from these rows without checking them
// again.
std::vector<PlanFileRow> readFindep(const QString& path)
{
    const dbf::Scan scan(path);
    const auto at = [&](const char* name) { return scan.fieldIndex(QString::fromLatin1(name)); };
    const int kv = at("KV"), statia = at("STATIA"), statiaN = at("STATIAN"), zfo = at("ZFO"), zfoN = at("ZFON"),
              proekt = at("PROEKT"), proektN = at("PROEKTN"), viddt = at("VIDDT"), summa = at("SUMMA"),
              kind = at("TIPPLAN");
    std::vector<PlanFileRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        PlanFileRow row;
        row.record = r.recNo();
        row.statia = textAt(r, statia);
        row.name = textAt(r, statiaN);
        row.zfo = textAt(r, zfo);
        row.zfoName = textAt(r, zfoN);
        row.proekt = textAt(r, proekt);
        row.proektName = textAt(r, proektN);
        row.viddt = textAt(r, viddt);
        // A blank TIPPLAN gives -1, a kind without a budget column: its row is still matched or
        // added later, but no amount is written.
        row.kind = wholeAt(r, kind, path, QStringLiteral("TIPPLAN"), -1);
        row.summa = r.number(summa).value_or(0.0);
        // The kind is judged from the article and the three codes, so it can be tested only after
        // those fields are filled.
        switch (findepRowKind(row)) {
        case FindepRowKind::Amount:
            row.kv = quarterAt(r, kv, path, QStringLiteral("KV"));
            // Called for its check alone; the key is discarded and built again in the merge.
            planArticleKey(row.statia, kFindepKey, path, row.record, QStringLiteral("STATIA"));
            break;
        case FindepRowKind::Total:
            // A total may leave the quarter blank, since the merge stores quarter "1" for totals
            // whatever the file says.
            row.kv = wholeAt(r, kv, path, QStringLiteral("KV"), 0);
            planArticleKey(row.statia, kFindepKey, path, row.record, QStringLiteral("STATIA"));
            break;
        // Dictionary rows have no article to check, and their quarter may be blank, but it must
        // still be a whole number if given.
        default: row.kv = wholeAt(r, kv, path, QStringLiteral("KV"), 0);
        }
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<PlanFileRow> readBudgetingPlan(const QString& path, bool receipts)
{
    const dbf::Scan scan(path);
    const auto at = [&](const char* name) { return scan.fieldIndex(QString::fromLatin1(name)); };
    const int kv = at("KV"), statia = at("STATIA"), statiaN = at("STATIAN"), zfo = at("ZFO"), proekt = at("PROEKT"),
              viddt = at("VIDDT"), summa = at("SUMMA"), kind = at("TIPPLAN");
    std::vector<PlanFileRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        PlanFileRow row;
        row.record = r.recNo();
        row.statia = textAt(r, statia);
        // The section is tested before the other checks, so a bad quarter or article in the other
        // section does not stop this load.
        if (!sectionFits(row.statia, receipts))
            return;
        row.name = textAt(r, statiaN);
        row.zfo = textAt(r, zfo);
        row.proekt = textAt(r, proekt);
        row.viddt = textAt(r, viddt);
        row.kv = quarterAt(r, kv, path, QStringLiteral("KV"));
        row.kind = wholeAt(r, kind, path, QStringLiteral("TIPPLAN"), -1);
        row.summa = r.number(summa).value_or(0.0);
        planArticleKey(row.statia, kPlanKey, path, row.record, QStringLiteral("STATIA"));
        rows.push_back(std::move(row));
    });
    return rows;
}

// Kind 1 with quarter 2 gives "1 КОРРЕКТИРОВКА 2 КВАРТАЛА ". An unlisted kind leaves only the
// quarter part, and the trailing space is kept.
QString planKindText(const PlanFileRow& first)
{
    QString kind;
    switch (first.kind) {
    case 0: kind = QStringLiteral("ПЛАН "); break;
    case 1: kind = QStringLiteral("1 КОРРЕКТИРОВКА "); break;
    case 2: kind = QStringLiteral("2 КОРРЕКТИРОВКА "); break;
    case 3: kind = QStringLiteral("3 КОРРЕКТИРОВКА "); break;
    case 9: kind = QStringLiteral("ГОДОВОЕ ДОФИНАНСИРОВАНИЕ "); break;
    default: break;
    }
    return kind + QString::number(first.kv) + QStringLiteral(" КВАРТАЛА ");
}

// An empty result is a valid answer: putAmount tests for it and skips storing the amount.
QString planKindColumn(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("SO");
    case 1: return QStringLiteral("SM1T");
    case 2: return QStringLiteral("SM2T");
    case 3: return QStringLiteral("SM3T");
    case 9: return QStringLiteral("SB");
    default: return {};
    }
}

QString planArticleKey(const QString& statia, const QString& zeros, const QString& file, qint64 record,
                       const QString& field)
{
    // The first character is dropped before the digit check, so it may be anything.
    const QString key = statia.mid(1) + zeros;
    // The explicit range accepts ASCII digits only; QChar::isDigit would also let through digits
    // of other scripts.
    const bool digits = std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (key.size() != 17 || !digits)
        throw dbf::Error(QStringLiteral("Статья \"") + statia + QStringLiteral("\" не дает 17-значного кода бюджета"),
                         file, record, field);
    return key;
}

// Pairs are cut from the right end: "01020000" gives "1020000", which loses "00" twice and stops
// at "02", so the type is 4.
int totalArticleType(const QString& statia)
{
    const QString code = statia.mid(1);
    int pairs = 0;
    for (qsizetype end = code.size(); end >= 2 && QStringView(code).sliced(end - 2, 2) == u"00"; end -= 2)
        ++pairs;
    return 2 + pairs;
}

// Only the second character is read, so an article shorter than two characters counts as an
// expense.
bool inBudgetSection(const QString& statia, bool receipts)
{
    return (statia.mid(1, 1) == u"1") == receipts;
}

// --- the central view's rows under a load ---

CentralPlanMerge::CentralPlanMerge(std::vector<BudgetValues> rows) : rows_(std::move(rows)), existing_(rows_.size())
{
    // Sorting is done on indices, and rows_ itself is never reordered. An index below existing_
    // therefore stays the row's number on view, which writes_ uses as its key.
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(),
                     [this](size_t a, size_t b) { return text(rows_[a], "TPB") < text(rows_[b], "TPB"); });
}

// Returns a position in order_, not a row index, and order_.size() when every code is smaller. The
// binary search needs order_ to stay sorted by trimmed TPB.
size_t CentralPlanMerge::lowerBound(const QString& key) const
{
    return size_t(std::lower_bound(order_.begin(), order_.end(), key,
                                   [this](size_t i, const QString& k) { return text(rows_[i], "TPB") < k; }) -
                  order_.begin());
}

bool CentralPlanMerge::hasArticle(const QString& key) const
{
    // Codes that begin with the key sort directly from the key onwards, so testing the first code
    // not below it is enough.
    const size_t at = lowerBound(key);
    return at < order_.size() && text(rows_[order_[at]], "TPB").startsWith(key);
}

void CentralPlanMerge::append(BudgetValues row)
{
    // The code is copied out before the row is moved away.
    const QString code = text(row, "TPB");
    rows_.push_back(std::move(row));
    // upper_bound puts the new row after those with an equal code, which keeps ties in order of
    // arrival. Only its index is inserted, so the indices already in order_ stay valid.
    const auto pos = std::upper_bound(order_.begin(), order_.end(), code,
                                      [this](const QString& k, size_t i) { return k < text(rows_[i], "TPB"); });
    order_.insert(pos, rows_.size() - 1);
}

// A change to an existing row is also noted in writes_; an appended row carries its changes in
// itself and leaves through appended(). order_ is not updated here, so TPB must not be changed
// this way.
void CentralPlanMerge::set(size_t row, const QString& field, const QVariant& value)
{
    rows_[row][field] = value;
    if (row < existing_)
        writes_[int(row)][field] = value;
}

void CentralPlanMerge::zero(const QString& column)
{
    // Appended rows are zeroed too, and each existing row gets an entry in writes_ even if its
    // value was already 0.
    for (size_t i = 0; i < rows_.size(); ++i)
        set(i, column, 0.0);
}

// Finds the first row of the code, walks to the one with the same classification, checks the
// quarter, then overwrites the amount or appends a row. The quarter is compared before any change,
// so a refused plan row alters nothing.
bool CentralPlanMerge::putAmount(const PlanFileRow& plan, const QString& key, const QString& column)
{
    size_t at = lowerBound(key);
    const bool found = at < order_.size() && text(rows_[order_[at]], "TPB").startsWith(key);
    if (found) {
        // The scan goes over the rows of exactly this code and stops on the classification, another code or the end.
        while (at < order_.size() && text(rows_[order_[at]], "TPB") == key &&
               !sameClassification(rows_[order_[at]], plan))
            ++at;
        // The walk may run past the last row; the index is then held at the last one so that there
        // is still a row whose quarter can be compared.
        const size_t stop = order_[std::min(at, order_.size() - 1)];
        if (text(rows_[stop], "KV").toInt() != plan.kv)
            return false;
        // The walk also stops on another code or at the end, so the code is tested again. If it
        // differs, the classification is new for this code and a row is added below.
        if (at < order_.size() && text(rows_[order_[at]], "TPB") == key) {
            // The amount replaces the stored one rather than adding to it: 1250500 in the file
            // becomes 1250.5 here.
            if (!column.isEmpty())
                set(order_[at], column, plan.summa / 1000);
            return true;
        }
    }
    BudgetValues row{{QStringLiteral("T"), 0},
                     {QStringLiteral("KV"), QString::number(plan.kv)},
                     {QStringLiteral("TPB"), key},
                     {QStringLiteral("NMB"), plan.name},
                     {QStringLiteral("ZFO"), plan.zfo},
                     {QStringLiteral("PROEKT"), plan.proekt},
                     {QStringLiteral("VIDDT"), plan.viddt},
                     {QStringLiteral("DEP"), QStringLiteral("0")},
                     {QStringLiteral("VAYN"), QStringLiteral("0")}};
    if (!column.isEmpty())
        row[column] = plan.summa / 1000;
    append(std::move(row));
    // Counted here and not in append(), so totals added by mergeFindep stay out of added().
    ++added_;
    return true;
}

// Rows from existing_ onwards are the new ones, in order of arrival, with totals and amounts mixed
// as the file gave them.
std::vector<BudgetValues> CentralPlanMerge::appended() const
{
    return {rows_.begin() + qsizetype(existing_), rows_.end()};
}

// Applies the rows in file order to an in-memory copy of the view. On a quarter mismatch it
// returns early with writes, appended and amounts empty, though dictionary lists and totals may
// already be filled, so callers must look at mismatch first.
FindepLoad mergeFindep(const std::vector<PlanFileRow>& file, std::vector<BudgetValues> view, bool receipts)
{
    FindepLoad load;
    CentralPlanMerge merge(std::move(view));
    const auto entry = [](std::optional<std::vector<DictionaryEntry>>& list, const QString& code, const QString& name) {
        // The list is created by its first entry. A dictionary the file does not mention stays
        // unset, which differs from one to be rebuilt empty.
        if (!list)
            list.emplace();
        list->push_back({code, name});
    };
    for (const PlanFileRow& row : file) {
        // Dictionary rows are taken for either budget; only totals and amounts are filtered by
        // section.
        switch (findepRowKind(row)) {
        case FindepRowKind::Centre: entry(load.centres, row.zfo, row.zfoName); break;
        case FindepRowKind::Project: entry(load.projects, row.proekt, row.proektName); break;
        case FindepRowKind::Activity: entry(load.activities, row.viddt, {}); break;
        case FindepRowKind::Total: {
            if (!inBudgetSection(row.statia, receipts))
                break;
            const QString key = row.statia.mid(1) + kFindepKey;
            // The search sees rows appended earlier in this load, so a repeated total is added
            // once, and a total is also skipped when an amount row has already brought in its
            // code.
            if (merge.hasArticle(key))
                break;
            // The type is computed from the article itself, since the zeros padded onto the key
            // would count as further pairs.
            merge.append({{QStringLiteral("T"), totalArticleType(row.statia)},
                          {QStringLiteral("KV"), QStringLiteral("1")},
                          {QStringLiteral("TPB"), key},
                          {QStringLiteral("NMB"), row.name}});
            ++load.totals;
            break;
        }
        case FindepRowKind::Amount:
            if (!inBudgetSection(row.statia, receipts))
                break;
            if (!merge.putAmount(row, row.statia.mid(1) + kFindepKey, planKindColumn(row.kind))) {
                load.mismatch = row.statia;
                return load;
            }
            break;
        }
    }
    // Counts only the rows that amounts created; amounts put on existing rows show up in writes
    // instead.
    load.amounts = merge.added();
    load.writes = merge.writes();
    load.appended = merge.appended();
    return load;
}

void rebuildDictionary(const QString& folder, const QString& name, const std::vector<DictionaryEntry>& entries)
{
    // Must stay a reference: the layout is recognised below by its address, which a copy would not
    // share. A name that is neither centres nor projects selects the activity layout.
    const tables::Layout& layout = name == tables::centresDictionary    ? tables::responsibilityCentres
                                   : name == tables::projectsDictionary ? tables::projects
                                                                        : tables::activityKinds;
    dbf::TableWriter writer(folder, name, tables::fieldList(layout));
    dbf::RecordBuffer buffer = writer.records();
    for (const DictionaryEntry& e : entries) {
        buffer.beginRecord();
        // Activity kinds store a numeric code and no name, so the entry's name is ignored for
        // them.
        if (&layout == &tables::activityKinds) {
            bool ok = false;
            const double code = e.code.toDouble(&ok);
            // Thrown before commit(), so a single bad code prevents the replacement of the table.
            if (!ok)
                throw dbf::Error(QStringLiteral("Код вида деятельности не число: ") + e.code, writer.path(), 0,
                                 QStringLiteral("VIDDT"));
            buffer.setNumber(0, code);
        } else {
            buffer.setText(0, e.code);
            buffer.setText(1, e.name);
        }
        buffer.endRecord();
    }
    writer.append(buffer);
    writer.commit();
}

std::vector<StructureFileRow> readFinanceStructure(const QString& path, bool receipts)
{
    const dbf::Scan scan(path);
    // Fields are read by position, so their count is checked before positions 0 to 2 are used.
    if (scan.layout().fieldCount() < 3)
        throw dbf::Error(QStringLiteral("В файле структуры меньше трех полей"), path);
    const QString levelName = scan.layout().field(2).name;
    std::vector<StructureFileRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        // Level starts at 0 and is read only after the section test, so a faulty level in the
        // other section is not reported.
        StructureFileRow row{r.recNo(), textAt(r, 0), textAt(r, 1), 0};
        if (!sectionFits(row.article, receipts))
            return;
        row.level = wholeAt(r, 2, path, levelName, 0);
        planArticleKey(row.article, kPlanKey, path, row.record, scan.layout().field(0).name);
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<StructureFileRow> readStructureTable(const QString& dbPath, bool receipts)
{
    const dbf::Scan scan(dbPath, QStringLiteral("s1"));
    if (scan.layout().fieldCount() < 2)
        throw dbf::Error(QStringLiteral("В таблице структуры меньше двух полей"), scan.path());
    std::vector<StructureFileRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        StructureFileRow row{r.recNo(), textAt(r, 0), textAt(r, 1), 0};
        if (sectionFits(row.article, receipts)) {
            // Called only for its exception: an article without digits fails here, with its record
            // number, before any row is returned.
            structureCode(row, scan.path());
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

// Characters other than digits are dropped first: "0102.03" gives "10203", and six pairs bring it
// from 5 to 17 digits.
std::pair<QString, int> structureCode(const StructureFileRow& row, const QString& file)
{
    QString code;
    for (QChar c : row.article.mid(1))
        if (c >= u'0' && c <= u'9')
            code += c;
    if (code.isEmpty())
        throw dbf::Error(QStringLiteral("В коде статьи нет цифр: ") + row.article, file, row.record,
                         QStringLiteral("st"));
    int pairs = 0;
    // An even number of digits passes from 16 to 18, so the last zero is cut off below while its
    // pair still counts. A code of 17 or more digits gets no pairs.
    while (code.size() <= 16) {
        code += QStringLiteral("00");
        ++pairs;
    }
    return {code.left(17), pairs};
}

void convertToCentral(const QString& dbPath, const QString& source, const QString& target, bool receipts)
{
    const dbf::Scan scan(dbPath, source);
    const dbf::Layout& from = scan.layout();
    dbf::TableWriter writer(dbPath, target, tables::fieldList(tables::budgetRow));
    const dbf::Layout& to = writer.layout();
    // Only positions present in both layouts are copied; further source fields are dropped and
    // further target fields are not set.
    const int shared = std::min(from.fieldCount(), to.fieldCount());
    dbf::RecordBuffer buffer = writer.records();
    scan.forEach([&](const dbf::RecordView& r) {
        buffer.beginRecord();
        // Keeps the numeric values by position for the sums below, with blank and text fields
        // counting as 0.
        std::vector<double> numbers(size_t(to.fieldCount()), 0.0);
        for (int f = 0; f < shared; ++f) {
            if (r.isBlank(f))
                continue;
            // The target field's type decides how the value is read; a source value that yields no
            // number is left unset.
            if (to.field(f).type == 'C') {
                buffer.setText(f, r.string(f));
            } else if (const std::optional<double> v = r.number(f)) {
                numbers[size_t(f)] = *v;
                buffer.setNumber(f, *v);
            }
        }
        if (!receipts && to.fieldCount() > 13) {
            // Prepared amounts gathered in S1T (6th to 8th field), paid ones in S2TR (9th to 14th).
            buffer.setNumber(6, numbers[5] + numbers[6] + numbers[7]);
            // Positions count from 0, so the 6th to 8th fields are 5 to 7. Amounts 10, 20 and 5
            // put 35 into position 6 and 0 into its neighbours.
            for (int f : {5, 7})
                buffer.setNumber(f, 0);
            double paid = 0;
            // Sums the saved source values: 1, 2, 3, 4, 5 and 6 give 21, which the next loop
            // stores in position 10 while clearing the other five.
            for (int f = 8; f <= 13; ++f)
                paid += numbers[size_t(f)];
            for (int f = 8; f <= 13; ++f)
                buffer.setNumber(f, f == 10 ? paid : 0.0);
        }
        buffer.endRecord();
    });
    // The target is committed only after the whole source has been scanned, so an exception during
    // the scan leaves it uncommitted.
    writer.append(buffer);
    writer.commit();
}

} // namespace budget
