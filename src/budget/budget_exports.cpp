// Workbook and text exports of the budget on view and the departments' planned
// requests of one article.
#include "budget/budget_exports.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_writer.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/field.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <map>

namespace budget {

namespace {

// Turns budget rows into export material: a sheet of the view on screen, a tab-separated text of
// the central view, the lines of the special export, and the planned requests of one article. A
// view's columns come from the tables below through exportColumns, and exportValue fills each cell
// for both the sheet and the text, so the two agree. The special export is built from month
// choices: zeroTestMonths and zeroRow tell whether a row is blank, specialLine computes its
// figures. Planned requests are read month by month, then saved as a table or laid out on a sheet
// with totals.
struct Listed {
    const char* field;
    const char* label;
};

// The central view: A `t` .. BM `viddts`.
constexpr Listed centralColumns[] = {
    {"t", ""},
    {"KV", "K"},
    {"TPB", "Код статьи"},
    {"NMB", "Наименование статьи"},
    {"sg", "План за ГОД"},
    {"SB", "В т.ч. задолж."},
    {"sgp", "Подготовлено"},
    {"sgo", "Оплачено"},
    {"pg", "% год"},
    {"p1", "% кв"},
    {"DEP", "Орг"},
    {"VAYN", "Деп"},
    {"S11", "Арх"},
    {"rz", "Разн"},
    {"st1", "Тек КВ, в т.ч."},
    {"SO", "-План "},
    {"stk1", "-Коррект.тек"},
    {"SM1T", "-1 кор"},
    {"SM1Z", ""},
    {"SM2T", "-2 кор"},
    {"SM2Z", ""},
    {"SM3T", "-3 кор"},
    {"SM3Z", ""},
    {"S1T", "-Подгот. тек"},
    {"S2TR", "-Опл. тек."},
    {"skv1", "1 КВ , в т.ч."},
    {"SK1", "1 план"},
    {"zpd", "-11 кор"},
    {"zpt", "-12 кор"},
    {"zpz", "-13 кор"},
    {"SP1", "1 подг"},
    {"SO1", "1 опл."},
    {"skv2", "2 КВ , в т.ч."},
    {"SK2", "2 план"},
    {"zod", "-21 кор"},
    {"zot", "-22 кор"},
    {"zoz", "-23 кор"},
    {"SP2", "2 подг"},
    {"SO2", "2 опл."},
    {"skv3", "3 КВ , в т.ч."},
    {"SK3", "3 план"},
    {"zid", "-31 кор"},
    {"zit", "-32 кор"},
    {"ziz", "-33 кор"},
    {"SP3", "3 подг"},
    {"SO3", "3 опл."},
    {"SB1", ""},
    {"SB2", ""},
    {"P", ""},
    {"R1", ""},
    {"S1D", ""},
    {"S1Z", ""},
    {"S2DR", ""},
    {"S2DV", ""},
    {"S2TV", ""},
    {"S2ZR", ""},
    {"S2ZV", ""},
    {"ZFO", "ЦФО"},
    {"PROEKT", "Проект"},
    {"VIDDT", "Вид"},
    {"TIPP", "Тип"},
    {"vayns", "МВЗ"},
    {"zfos", "ЦФО"},
    {"proekts", "Проект"},
    {"viddts", "Вид дт."},
};

// Captions mix units: plans are in thousands of roubles, received sums in roubles. exportValue
// does not rescale stored amounts, so the mixture reaches the sheet as captioned.
constexpr Listed receiptColumns[] = {
    {"t", ""},
    {"KV", ""},
    {"TPB", "Код"},
    {"NMB", "Наименование статьи"},
    {"s", "ВСЕГО т.р."},
    {"SO", "-Дофинанс. т.р."},
    {"SB", "деньги"},
    {"SB1", "зачеты"},
    {"st", "ПЛАН т.р."},
    {"S1T", "деньги"},
    {"S1Z", "зачеты"},
    {"s2", "ПОСТУПИЛО, руб"},
    {"s2d", "Ден.ср-ва"},
    {"S2DR", "деньги"},
    {"S2DV", "векселя"},
    {"p1", "%"},
    {"S2ZV", "зачеты"},
    {"p2", "%"},
    {"sm1", "1 МЕСЯЦ"},
    {"SM1T", "деньги"},
    {"SM1Z", "зачеты"},
    {"sm2", "2 МЕСЯЦ"},
    {"SM2T", "деньги"},
    {"SM2Z", "зачеты"},
    {"sm3", "3 МЕСЯЦ"},
    {"SM3T", "деньги"},
    {"SM3Z", "зачеты"},
};

constexpr Listed classicColumns[] = {
    {"t", ""},
    {"KV", "K"},
    {"TPB", "Код"},
    {"NMB", "Наименование статьи"},
    {"DEP", "Орг"},
    {"s", "ВСЕГО т.р."},
    {"SO", "-Дофинанс. т.р."},
    {"st", "ПЛАН т.р."},
    {"STT", "-текущий"},
    {"STZ", "-задолж"},
    {"s1", "ПОДГОТОВЛЕНО руб"},
    {"S1D", "-дофин"},
    {"S1T", "-текущий"},
    {"S1Z", "-задолж"},
    {"s2", "ОПЛАЧЕНО руб."},
    {"s2d", "Дофин"},
    {"S2DR", "-руб"},
    {"S2DV", "-век"},
    {"s2t", "Текущий"},
    {"S2TR", "-руб"},
    {"S2TV", "-век"},
    {"s2z", "Задолж"},
    {"S2ZR", "-руб"},
    {"S2ZV", "-век"},
    {"sm1", "1 МЕСЯЦ"},
    {"SM1T", "-текущие"},
    {"SM1Z", "-задолжен."},
    {"sm2", "2 МЕСЯЦ"},
    {"SM2T", "-текущие"},
    {"SM2Z", "-задолжен."},
    {"sm3", "3 МЕСЯЦ"},
    {"SM3T", "-текущие"},
    {"SM3Z", "-задолжен."},
    {"P", ""},
    {"P1", "%"},
    {"SB", "Взаимозач."},
    {"SB1", "Орг"},
    {"SB2", ""},
    {"S11", "Опл. по архиву"},
    {"RZ", "разница"},
    {"R1", ""},
    {"zp", "ЗАЧЕТЫ(план)"},
    {"zpd", "-дофин"},
    {"zpt", "-текущий"},
    {"zpz", "-задолж"},
    {"zo", "ЗАЧЕТЫ(подг"},
    {"zod", "-дофин"},
    {"zot", "-текущий"},
    {"zoz", "-задолж"},
    {"zi", "ЗАЧЕТЫ(проведено)"},
    {"zid", "-дофин"},
    {"zit", "-текущий"},
    {"ziz", "-задолж"},
    {"vayns", "Организация"},
};

// Keeps hidden columns in the list with a flag instead of dropping them, because a column's index
// is also its sheet position. An empty label falls back to the field name.
template <size_t N> std::vector<ExportColumn> listed(const Listed (&columns)[N], const QStringList& hidden)
{
    std::vector<ExportColumn> out;
    for (const Listed& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        const QString label = QString::fromUtf8(c.label);
        // The match is on the whole name and case-sensitive: hiding "P" leaves "P1" on view, and
        // hiding "st" does not touch "STT".
        out.push_back({field, label.isEmpty() ? field : label, hidden.contains(field)});
    }
    return out;
}

// Row keys are upper-case, so the name is raised before the search; "zpd" finds "ZPD". An absent
// field counts as 0, which lets the sums below run without checks.
double amount(const BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? 0.0 : it->second.toDouble();
}

QString storedText(const BudgetValues& row, const QString& field)
{
    const auto it = row.find(field.toUpper());
    return it == row.end() ? QString() : it->second.toString().trimmed();
}

// A name that the stored row layout does not know gives a negative index and counts as not float,
// so exportValue writes it as text.
bool isStoredFloat(const QString& field)
{
    const int i = tables::budgetRow.indexOf(field.toStdString());
    return i >= 0 && tables::budgetRow.fields[size_t(i)].kind == tables::Kind::Float;
}

} // namespace

// receiptsBudget matters for the central view and editableOnly for the classic one; the receipts
// view ignores both and hides nothing. A view that is neither central nor receipts gets the
// classic columns.
std::vector<ExportColumn> exportColumns(View view, bool receiptsBudget, bool editableOnly)
{
    if (view == View::Central) {
        QStringList hidden{"p1",  "stk1", "SM1Z", "SM2Z", "SM3Z", "SB1",  "SB2",  "P",   "R1",
                           "S1D", "S1Z",  "S2DR", "S2DV", "S2TV", "S2ZR", "S2ZV", "TIPP"};
        if (receiptsBudget)
            hidden << "sgp"
                   << "S1T"
                   << "SP1"
                   << "SP2"
                   << "SP3";
        return listed(centralColumns, hidden);
    }
    if (view == View::Receipts)
        return listed(receiptColumns, {});
    QStringList hidden{"P", "SB", "SB1", "SB2", "R1"};
    if (editableOnly)
        hidden << "P1"
               << "RZ"
               << "S11"
               << "STT"
               << "STZ"
               << "st"
               << "s";
    return listed(classicColumns, hidden);
}

// Tries three sources in order: the names looked up by a stored code, the calculated fields of the
// view, then the stored value. The four lookup columns have lower-case names of their own, so
// "vayns" gives the name while "DEP" still gives the code.
sheet::Value exportValue(View view, const ExportColumn& column, const BudgetValues& row, const CodeNames& names)
{
    const QString& f = column.field;
    const auto lookup = [&](const QHash<QString, QString>& map, const char* key) {
        return sheet::Value(map.value(storedText(row, QString::fromLatin1(key))));
    };
    if (f == u"vayns")
        return lookup(names.units, "DEP");
    if (f == u"zfos")
        return lookup(names.centres, "ZFO");
    if (f == u"proekts")
        return lookup(names.projects, "PROEKT");
    if (f == u"viddts")
        return lookup(names.activities, "VIDDT");
    // The view row reads amounts through a lambda holding a reference to `row`, so it must not
    // outlive this call. Absent amounts enter the calculation as 0.
    ViewRow viewRow{[&row](const char* field) { return amount(row, field); }, 1000, false};
    const QVariant calculated = calculatedValue(view, f, viewRow);
    // An invalid result means the field is not a calculated one here, and the stored value is used
    // instead.
    if (calculated.isValid()) {
        if (calculated.typeId() == QMetaType::QString)
            return sheet::Value(calculated.toString());
        return sheet::Value(calculated.toDouble());
    }
    const auto it = row.find(f.toUpper());
    // A blank stored field stays an empty cell; going through amount() would have shown it as 0.
    if (it == row.end() || !it->second.isValid())
        return {};
    // Only float fields become numbers; codes and other stored kinds go out as trimmed text, which
    // keeps leading zeros of text codes.
    if (isStoredFloat(f))
        return sheet::Value(it->second.toDouble());
    return sheet::Value(it->second.toString().trimmed());
}

// Captions go to row 1 and data starts at row 3, so rows[0] lands in row 3 and row 2 is not
// written. A hidden column is skipped but its position stays free: columns[4] is sheet column 5
// whatever is hidden before it.
void writeViewSheet(sheet::Sheet& sheet, View view, const std::vector<ExportColumn>& columns,
                    const std::vector<BudgetValues>& rows, const CodeNames& names)
{
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].hidden)
            continue;
        sheet.set(1, int(c) + 1, sheet::Value(columns[c].label));
        for (size_t r = 0; r < rows.size(); ++r) {
            const sheet::Value v = exportValue(view, columns[c], rows[r], names);
            // Empty values are not set, so whatever the cell already holds remains.
            if (!v.isEmpty())
                sheet.set(int(r) + 3, int(c) + 1, v);
        }
    }
}

// Writes one header line and one line per row, each cell followed by a tab, the last one included.
// The hidden flag is not consulted, so hidden columns such as "p1" appear here too and the order
// of cells is that of the table.
QByteArray centralViewText(const std::vector<BudgetValues>& rows, bool receiptsBudget, const CodeNames& names)
{
    std::vector<ExportColumn> columns = exportColumns(View::Central, receiptsBudget, false);
    // Cuts the list after "SO3", the 46th entry of centralColumns. Adding or removing an entry
    // above it moves the cut, so this number must change along with the table.
    columns.resize(46);
    QString header;
    for (const ExportColumn& c : columns)
        header += c.label + u'\t';
    QByteArray out = text::encode(header) + "\r\n";
    for (const BudgetValues& row : rows) {
        QString line;
        for (const ExportColumn& c : columns) {
            const sheet::Value v = exportValue(View::Central, c, row, names);
            line += (v.isNumber() ? text::formatGeneral(v.number()) : v.text()) + u'\t';
        }
        out += text::encode(line) + "\r\n";
    }
    return out;
}

// The letter P marks receipts and R the other budget: 5 March 2024 gives "050324Pbudget.xlsx" for
// receipts and "050324R_QEL.xlsx" for the special export of expenses.
QString exportFileName(const QDate& today, bool receipts, bool special)
{
    return text::formatDate(today, u"ddmmyy") + (receipts ? u'P' : u'R') +
           (special ? QStringLiteral("_QEL.xlsx") : QStringLiteral("budget.xlsx"));
}

// Items 0 to 2 take a single month of the quarter and item 3 the first two. Without monthsOnly, or
// for an item outside 0 to 3, the default MonthsTaken is returned.
MonthsTaken monthsTaken(int periodItem, bool monthsOnly)
{
    MonthsTaken m;
    if (!monthsOnly || periodItem < 0 || periodItem > 3)
        return m;
    static const bool taken[4][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}};
    for (int i = 0; i < 3; ++i)
        m.month[i] = taken[periodItem][i];
    return m;
}

// Differs from monthsTaken for a negative item: no month is taken, so zeroRow then judges the row
// without its monthly plans.
MonthsTaken zeroTestMonths(int periodItem)
{
    if (periodItem < 0)
        return MonthsTaken{{false, false, false}};
    if (periodItem >= 4)
        return MonthsTaken{};
    return monthsTaken(periodItem, true);
}

// Adds absolute values so that opposite signs cannot cancel: 5 and -5 give 10 and the row is kept.
// Prepared sums are not among the fields tested, so a row holding nothing but "S1T" counts as
// zero.
bool zeroRow(const BudgetValues& row, bool receipts, const MonthsTaken& months)
{
    double sum = 0;
    const auto add = [&](std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            sum += std::fabs(amount(row, f));
    };
    if (receipts)
        add({"S2DR", "S2DV", "S2ZV", "SB", "SB1"});
    else
        add({"SO", "S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV", "zpd", "zpt", "zpz", "zid", "zit", "ziz"});
    static const char* const plans[3][2] = {{"SM1T", "SM1Z"}, {"SM2T", "SM2Z"}, {"SM3T", "SM3Z"}};
    for (int m = 0; m < 3; ++m)
        if (months.month[m])
            add({plans[m][0], plans[m][1]});
    // The tolerance absorbs rounding residue: amounts below one kopeck in total still make a zero
    // row, while 0.01 does not.
    return sum <= 0.009;
}

// Gives three text cells and then 12 figures for receipts or 16 for expenses. Plans are in
// thousands and paid sums in roubles, hence the divisions by 1000. A month not taken leaves 0 in
// its cell, so the positions of the others do not shift.
std::vector<sheet::Value> specialLine(const BudgetValues& row, bool receipts, const MonthsTaken& months)
{
    const auto v = [&row](const char* f) { return amount(row, f); };
    static const char* const current[3] = {"SM1T", "SM2T", "SM3T"};
    static const char* const debt[3] = {"SM1Z", "SM2Z", "SM3Z"};
    double t = 0, z = 0, month[3] = {0, 0, 0};
    for (int m = 0; m < 3; ++m)
        if (months.month[m]) {
            t += v(current[m]);
            z += v(debt[m]);
            // The month cell carries the current plan alone; the debt part shows up only in the
            // sum z.
            month[m] = v(current[m]);
        }
    std::vector<sheet::Value> out{sheet::Value(storedText(row, QStringLiteral("TPB"))),
                                  sheet::Value(storedText(row, QStringLiteral("t"))),
                                  sheet::Value(storedText(row, QStringLiteral("NMB")))};
    // Roubles over thousands, as a percentage: paid / 1000 / plan * 100 is paid / (plan * 10).
    // Paid 50000 against a plan of 200 gives 50000 / 2000 = 25. A zero plan gives 0 instead of a
    // division by zero.
    const auto percent = [](double paid, double plan) { return plan == 0 ? 0.0 : paid / (plan * 10); };
    if (receipts) {
        // For receipts the SMnZ fields are offsets, so z stays out of the money plan and is added
        // to "SB1" further on.
        const double plan = v("SB") + t;
        for (double x : {plan, v("SB"), t, month[0], month[1], month[2], v("S2DR") / 1000, percent(v("S2DR"), plan),
                         plan - v("S2DR") / 1000, v("S2DV") / 1000, v("SB1") + z, v("S2ZV") / 1000})
            out.emplace_back(x);
        return out;
    }
    const bool wholeQuarter = months.month[0] && months.month[1] && months.month[2];
    const double plan = v("SO") + t + z;
    const double bills = v("S2DV") + v("S2TV") + v("S2ZV");
    const double paid = v("S2DR") + v("S2DV") + v("S2TR") + v("S2TV") + v("S2ZR") + v("S2ZV");
    // Bills are part of `paid`, so taking them off leaves the rouble payments, which the
    // percentage and the remainder are measured by.
    const double money = paid - bills;
    const double all = v("SO") + v("SM1T") + v("SM2T") + v("SM3T") + v("SM1Z") + v("SM2Z") + v("SM3Z");
    for (double x : {wholeQuarter ? all : plan, v("SO"), t, month[0], month[1], month[2], z, money / 1000,
                     v("S2DR") / 1000, v("S2TR") / 1000, v("S2ZR") / 1000, percent(money, plan), plan - money / 1000,
                     bills / 1000, v("zpd") + v("zpt") + v("zpz"), (v("zid") + v("zit") + v("ziz")) / 1000})
        out.emplace_back(x);
    return out;
}

namespace {

using tables::real;
using tables::text;

// "nmdep" is not read from the monthly tables but holds the name resolved while reading. The R1
// mark is not carried over, since the entries are already filtered by it.
constexpr tables::Field plannedFields[] = {
    tables::integer("dep"), text("MON", 2), text("NBAL", 17),   real("SUMMA"),
    text("KOMM", 250),      text("B", 1),   text("nmdep", 200),
};

} // namespace

const tables::Layout plannedRequests{"planz", plannedFields};

// Reads the tables of months `first` to `last` inclusive; if first is greater than last the result
// is empty.
PlannedRequests readPlannedRequests(const QString& planFolder, int year, int first, int last, const QString& tpb,
                                    bool financial, const QHash<QString, QString>& departmentNames)
{
    PlannedRequests out;
    // The article is encoded once, so records are compared without decoding each one.
    const std::string article = text::encode(tpb.trimmed()).toStdString();
    for (int m = first; m <= last; ++m) {
        const QString name = tables::planEntriesName(year, m);
        if (!dbf::Table::exists(planFolder, name)) {
            // Stops at the first absent month. Entries of earlier months stay in the result, so a
            // caller must look at missingMonth before treating the list as complete.
            out.missingMonth = true;
            return out;
        }
        const dbf::Scan scan(planFolder, name);
        const dbf::Layout& l = scan.layout();
        // Positions are looked up anew for each month's table, and a lacking field raises an error
        // before any record of it is read.
        const auto need = [&](const char* f) {
            const int i = l.indexOf(QString::fromLatin1(f));
            if (i < 0)
                throw dbf::Error(QStringLiteral("Нет поля"), scan.path(), 0, QString::fromLatin1(f));
            return i;
        };
        const int DEP = need("DEP"), MON = need("MON"), NBAL = need("NBAL"), SUMMA = need("SUMMA");
        const int KOMM = need("KOMM"), B = need("B"), R1 = need("R1");
        scan.forEach([&](const dbf::RecordView& r) {
            if (r.trimmed(NBAL) != article)
                return;
            // Only "1" marks a financial entry; a blank or any other mark puts it on the other
            // side.
            if ((r.trimmed(R1) == "1") != financial)
                return;
            PlannedEntry e;
            const QString dep = r.string(DEP).trimmed();
            bool ok = false;
            e.dep = dep.toInt(&ok);
            if (!ok)
                r.fail(DEP, QStringLiteral("Номер подразделения не является числом"));
            e.mon = r.string(MON).trimmed();
            e.nbal = r.string(NBAL).trimmed();
            e.summa = r.number(SUMMA).value_or(0);
            e.komm = r.string(KOMM).trimmed();
            e.b = r.string(B).trimmed();
            // Looks up the plain number first, then the text as stored: "007" is sought as "7" and
            // then as "007". If neither is known, the name is empty.
            e.depName = departmentNames.value(QString::number(e.dep), departmentNames.value(dep));
            out.entries.push_back(e);
        });
    }
    return out;
}

// Fields are found by name in the writer's layout, so their order in plannedFields may change
// freely. Renaming one there requires the same change here.
void writePlannedRequests(const QString& folder, const std::vector<PlannedEntry>& entries)
{
    QDir().mkpath(folder);
    dbf::TableWriter writer(folder, plannedRequests.name.data(), tables::fieldList(plannedRequests));
    const dbf::Layout& l = writer.layout();
    dbf::RecordBuffer buffer = writer.records();
    for (const PlannedEntry& e : entries) {
        buffer.beginRecord();
        buffer.setNumber(l.indexOf(u"dep"), e.dep);
        buffer.setText(l.indexOf(u"MON"), e.mon);
        buffer.setText(l.indexOf(u"NBAL"), e.nbal);
        buffer.setNumber(l.indexOf(u"SUMMA"), e.summa);
        buffer.setText(l.indexOf(u"KOMM"), e.komm);
        buffer.setText(l.indexOf(u"B"), e.b);
        buffer.setText(l.indexOf(u"nmdep"), e.depName);
        buffer.endRecord();
    }
    writer.append(buffer);
    writer.commit();
}

// Takes the entries by value, so sorting leaves the caller's list alone. Three entries fill rows 5
// to 7, the total goes to row 8, the subheading to row 10 and the sums by department start at row
// 12.
void fillPlannedSheet(sheet::Sheet& sheet, std::vector<PlannedEntry> entries, const QString& tpb, const QString& nmb,
                      int year, int first, int last, bool investment)
{
    std::stable_sort(entries.begin(), entries.end(), [](const PlannedEntry& a, const PlannedEntry& b) {
        // Months compare as text, which follows the calendar only while they are written with two
        // digits. Entries equal in both keys keep the order they were read in.
        return a.dep != b.dep ? a.dep < b.dep : a.mon < b.mon;
    });
    sheet.set(2, 2, QStringLiteral("Плановые заявки подразделений по статье бюджета ") + tpb + u' ' + nmb);
    sheet.set(3, 2,
              QStringLiteral("за период ") + QString::number(year) + QStringLiteral(" год, ") + QString::number(first) +
                  QStringLiteral(" - ") + QString::number(last) + QStringLiteral(" месяцы") +
                  (investment ? QStringLiteral(" по ИНВЕСТИЦИОННОЙ ДЕЯТЕЛЬНОСТИ")
                              : QStringLiteral(" по ОПЕРАЦИОННОЙ ДЕЯТЕЛЬНОСТИ")));
    int row = 5;
    double total = 0;
    std::map<QString, double> byName;
    for (const PlannedEntry& e : entries) {
        sheet.set(row, 2, e.depName);
        sheet.set(row, 3, e.mon);
        sheet.set(row, 4, e.summa);
        sheet.set(row, 5, e.komm);
        total += e.summa;
        // Grouping is by name, not number: departments sharing a name, or having none, fall into
        // one line. The map also puts the lines in name order.
        byName[e.depName] += e.summa;
        ++row;
    }
    sheet.set(row, 2, QStringLiteral("ИТОГО НА СУММУ"));
    sheet.set(row, 4, total);
    // The frame starts at row 4, above the first entry, and ends before the total row.
    sheet.setBorders(sheet::Range{4, 2, std::max(4, row - 1), 5}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    const int part = row + 2;
    sheet.set(part, 2, QStringLiteral("в том числе"));
    int line = row + 4;
    for (const auto& [name, sum] : byName) {
        sheet.set(line, 2, name);
        sheet.set(line, 4, sum);
        ++line;
    }
    // With no entries there are no department lines, and the range would end above its start.
    if (line > row + 4)
        sheet.setBorders(sheet::Range{row + 4, 2, line - 1, 4}, sheet::Sheet::All, sheet::BorderWeight::Thin);
}

// Items 0 to 2 are the single months of the quarter, 3 its first two, 4 and above the whole
// quarter, and a negative item the last month. For quarter 2, q3 is 6, so item 3 runs from month 4
// to month 5: 1 April to 31 May.
SelectionPeriod periodOfItem(int year, int quarter, int item)
{
    const int q3 = 3 * quarter;
    const int end = item == 0 ? q3 - 2 : (item == 1 || item == 3) ? q3 - 1 : q3;
    const int start = item == 1 ? q3 - 1 : (item == 2 || item < 0) ? q3 : q3 - 2;
    const QDate from(year, start, 1);
    const QDate endMonth(year, end, 1);
    // The last day comes from the month's own length, so February ends on the 29th in a leap year.
    return {from, endMonth.addDays(endMonth.daysInMonth() - 1)};
}

} // namespace budget
