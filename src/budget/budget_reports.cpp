// Budget reports: tmpbal rows from the shown budget rows, budget.txt, and the
// six printed forms.
#include "budget/budget_reports.h"

#include "budget/budget_views.h"
#include "platform/dbf/table_writer.h"
#include "platform/report/layout.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/field.h"

#include <QDir>
#include <cmath>

namespace budget {

namespace {

using tables::real;
using tables::text;

// Turns the budget rows on view into report rows, and those into the tmpbal table, the
// tab-separated budget.txt and the page layout of the printed forms. reportRow does the arithmetic
// once, and the outputs read its result by field name, so a name must be spelled alike in this
// list, in the amounts, in the text columns and in the printed forms. Report numbers run from 1 to
// 6, with reportNumber mapping a button to one of them, and budgetText and reportLayout each keep
// their own column tables for these numbers. reportFields and reportValues feed the printed forms
// and rely on this list's order.
constexpr tables::Field reportRowFields[] = {
    text("NMB", 100), real("S"),    real("SO"),   real("ST"),   real("STT"),       real("STZ"),  real("SM1"),
    real("SM1T"),     real("SM1Z"), real("SM2"),  real("SM2T"), real("SM2Z"),      real("SM3"),  real("SM3T"),
    real("SM3Z"),     real("SB"),   real("SB1"),  real("SB2"),  real("S1"),        real("S1D"),  real("S1T"),
    real("S1Z"),      real("S2"),   real("S2D"),  real("S2T"),  real("S2Z"),       real("S2DR"), real("S2DV"),
    real("S2TR"),     real("S2TV"), real("S2ZR"), real("S2ZV"), real("P"),         real("P1"),   real("zp"),
    real("zpd"),      real("zpt"),  real("zpz"),  real("zo"),   real("zod"),       real("zot"),  real("zoz"),
    real("zi"),       real("zid"),  real("zit"),  real("ziz"),  text("nstat", 25),
};

double stored(const BudgetValues& row, const char* field)
{
    // The key is looked up in upper case, so callers may write "zpd" or "t" as they like. A field
    // the row lacks counts as 0, and so does a text that is not a number.
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? 0.0 : it->second.toDouble();
}

QString storedReportText(const BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? QString() : it->second.toString().trimmed();
}

// A whole percent: part / (plan × 10), 0 for a plan below 1 (in absolute value)
// or of 0.
double wholePercent(double part, double plan, double smallness)
{
    // smallness is the caller's sum of absolute values, so it can be large while the plan itself
    // cancels out: parts of 5 and -5 give smallness 10 and plan 0. The second test keeps that case
    // from dividing by zero.
    if (smallness < 1 || plan == 0)
        return 0;
    // The plan is in thousands and the part in units, so part / (plan × 1000) × 100 shortens to
    // this. A part of 45678 against a plan of 100 gives 45.678, rounded to 46.
    return text::roundHalfAway(part / (plan * 10), 0);
}

QString plain(double v)
{
    return text::formatGeneral(v);
}

} // namespace

const tables::Layout budgetReportRows{"tmpbal", reportRowFields};

// Counts the "00" pairs at the end of an article code, so a higher number means a more general
// article. The code is read as one leading character and eight pairs at positions 1 to 15, which
// bounds the result to 0..8. "10203000000000000" has the pairs 02, 03 and six of 00 and gives 6; a
// code shorter than 17 characters has no full last pair and gives 0.
int levelCount(const QString& tpb)
{
    int count = 0;
    for (int at = 15; at >= 1 && tpb.mid(at, 2) == u"00"; at -= 2)
        ++count;
    return count;
}

QString levelMarker(const QString& tpb, int type)
{
    // The more detailed the article, the longer the marker: a level count of 6 gives two
    // characters, a count of 0 gives eight. The length cannot go negative, because levelCount
    // stops at 8. Type 0 is drawn with underscores, other types with stars.
    return QString(8 - levelCount(tpb), type != 0 ? u'*' : u'_');
}

double ReportRow::amount(const char* field) const
{
    // The lookup is case-sensitive, unlike stored(): "zp" is found, "ZP" is not. A field the row's
    // kind of budget never set reads as 0, for instance P on an expenses row.
    const auto it = amounts.find(QString::fromLatin1(field));
    return it == amounts.end() ? 0.0 : it->second;
}

// Builds one report row by two separate rule sets, since the same field names mean different
// things in the two budgets: the T and Z parts are money and offsets for receipts, current needs
// and debt for expenses. Plans stay in their stored thousands while facts are divided by 1000, so
// that both print in one unit. Fields that only the other budget uses are left unset.
ReportRow reportRow(const BudgetValues& row, bool receipts)
{
    ReportRow out;
    out.tpb = storedReportText(row, "TPB");
    const int type = int(stored(row, "t"));
    out.level = levelCount(out.tpb);
    out.nmb = u' ' + levelMarker(out.tpb, type) + u' ' + storedReportText(row, "NMB");
    // A 17-character code of level 6 in department unit 12 gives "6.", the code, then "/12".
    // Level, dot, code and slash take 20 characters, which leaves 5 of the field's 25 for DEP.
    out.nstat = QString::number(out.level) + u'.' + out.tpb + u'/' + storedReportText(row, "DEP");
    const auto set = [&out](const char* field, double v) {
        // Every amount passes through here and is rounded to three decimals, so the table, the
        // text and the print show the same figures. Totals are summed from unrounded values before
        // they get here.
        out.amounts[QString::fromLatin1(field)] = text::roundHalfAway(v, 3);
    };
    const auto v = [&row](const char* field) { return stored(row, field); };
    for (const char* f : {"SM1T", "SM1Z", "SM2T", "SM2Z", "SM3T", "SM3Z"})
        set(f, v(f));
    set("SB2", v("SB2") / 1000);
    // Receipts are computed directly from the stored fields. With SB 10, SB1 5, money 100 and
    // offsets 20, SO is 15, ST is 120 and S is 135. Both percents take the facts still undivided,
    // because wholePercent itself allows for the thousands: S2ZV of 12500 against SB1 plus offsets
    // of 25 gives 50.
    if (receipts) {
        const double money = v("SM1T") + v("SM2T") + v("SM3T"), offsets = v("SM1Z") + v("SM2Z") + v("SM3Z");
        set("SM1", v("SM1T") + v("SM1Z"));
        set("SM2", v("SM2T") + v("SM2Z"));
        set("SM3", v("SM3T") + v("SM3Z"));
        set("ST", money + offsets);
        set("STT", money);
        set("STZ", offsets);
        set("SO", v("SB") + v("SB1"));
        set("S", v("SB") + v("SB1") + money + offsets);
        set("SB", v("SB"));
        set("SB1", v("SB1"));
        set("P", wholePercent(v("S2ZV"), v("SB1") + offsets, std::fabs(offsets) + std::fabs(v("SB1"))));
        set("P1", wholePercent(v("S2DR") + v("S2DV"), v("SB") + money, std::fabs(money) + std::fabs(v("SB"))));
        set("S2D", (v("S2DR") + v("S2DV")) / 1000);
        set("S2", (v("S2DR") + v("S2DV") + v("S2ZV")) / 1000);
        // These are the single parts of the facts; S2D and S2 above are summed from the same
        // undivided values, so they agree with the parts up to rounding.
        for (const char* f : {"S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV"})
            set(f, v(f) / 1000);
        return out;
    }
    // Expenses take their totals from the classic view's own column rules, so a report cannot
    // drift from what the grid shows. The accessor refers to row through v, so view and calc must
    // not outlive this call.
    ViewRow view{[&v](const char* field) { return v(field); }, 1000, false};
    const auto calc = [&view](const char* column) {
        return calculatedValue(View::Classic, QString::fromLatin1(column), view);
    };
    set("S", calc("s").toDouble());
    set("SO", v("SO"));
    set("ST", calc("st").toDouble());
    set("STT", calc("STT").toDouble());
    set("STZ", calc("STZ").toDouble());
    set("SM1", calc("sm1").toDouble());
    set("SM2", calc("sm2").toDouble());
    set("SM3", calc("sm3").toDouble());
    set("S1", calc("s1").toDouble() / 1000);
    set("S2", calc("s2").toDouble() / 1000);
    set("S2D", calc("s2d").toDouble() / 1000);
    set("S2T", calc("s2t").toDouble() / 1000);
    set("S2Z", calc("s2z").toDouble() / 1000);
    // Stored fields written in units are brought to thousands here, to match the calculated totals
    // S1, S2, zo and zi, which are divided in the same way.
    for (const char* f : {"S1D", "S1T", "S1Z", "S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV", "zod", "zot", "zoz",
                          "zid", "zit", "ziz", "SB1"})
        set(f, v(f) / 1000);
    set("zp", calc("zp").toDouble());
    // These stay undivided, in line with the total zp set just above them.
    for (const char* f : {"zpd", "zpt", "zpz", "SB"})
        set(f, v(f));
    set("zo", calc("zo").toDouble() / 1000);
    set("zi", calc("zi").toDouble() / 1000);
    set("P1", text::parseNumber(calc("P1").toString()).value_or(0));
    // P1 comes out of the view as text, which is why it was parsed back into a number; a text that
    // is no number, such as an empty one, becomes 0.
    return out;
}

int reportNumber(int button, bool receipts)
{
    // Receipts have two forms of their own, so buttons 1 and 2 become reports 5 and 6. Any higher
    // button, and every expenses button, keeps its number.
    return receipts && button <= 2 ? button + 4 : button;
}

// Renders one of six column tables as text. The same line builder writes the label line and the
// data lines, so labels and values cannot get out of step. The report number must be 1..6, since
// it indexes the table unchecked.
QByteArray budgetText(int report, const std::vector<ReportRow>& rows)
{
    struct Column {
        const char* label;
        const char* value; // a field of tmpbal; "lvl", "code", "name", or "" for a blank
    };
    using C = Column;
    static const std::vector<Column> forms[6] = {
        {{"Ур.", "lvl"},     {"N статьи", "code"},       {"Статья", "name"},
         {"ВСЕГО", "S"},     {"Дофинансирование", "SO"}, {"Утв.бюджет,в т.ч. ", "ST"},
         {"Текущий", "STT"}, {"Задолженность", "STZ"},   {"1 месяц,в т.ч.", "SM1"},
         {"текущ", "SM1T"},  {"задолж", "SM1Z"},         {"2 месяц,в т.ч.", "SM2"},
         {"текущ", "SM2T"},  {"задолж", "SM2Z"},         {"3 месяц,в т.ч.", "SM3"},
         {"текущ", "SM3T"},  {"задолж", "SM3Z"},         {"Зачеты", "zp"},
         {"дофин", "zpd"},   {"текущ", "zpt"},           {"задолж", "zpz"}},
        {C{"N", ""},
         {"Ур.", "lvl"},
         {"N статьи", "code"},
         {"Статья", "name"},
         {"Всего план, в.т.ч.", "S"},
         {"Дофинансир", "SO"},
         {"Текущий", "STT"},
         {"Задолженность", "STZ"},
         {"Фактически,в т.ч. ", "S2"},
         {"Дофин", "S2D"},
         {"Текущ", "S2T"},
         {"Задолж", "S2Z"},
         {"Оформлено,в т.ч.", "S1"},
         {"Дофин", "S1D"},
         {"Текущ", "S1T"},
         {"Задолж", "S1Z"},
         {"Зачеты(план)", "zp"},
         {"Дофин", "zpd"},
         {"Текущ", "zpt"},
         {"Задолж", "zpz"},
         {"Зачеты(подг)", "zo"},
         {"Дофин", "zod"},
         {"Текущ", "zot"},
         {"Задолж", "zoz"},
         {"Зачеты(проведено)", "zi"},
         {"Дофин", "zid"},
         {"Текущ", "zit"},
         {"Задолж", "ziz"}},
        {C{"N", ""},
         {"Ур.", "lvl"},
         {"N статьи", "code"},
         {"Статья", "name"},
         {"Всего план,в т.ч.", "S"},
         {"Дофинанс", "SO"},
         {"Текущий", "STT"},
         {"Задолженность", "STZ"},
         {"Фактически,в т.ч.", "S2"},
         {"Дофин,в т.ч.", "S2D"},
         {"ден", "S2DR"},
         {"век", "S2DV"},
         {"Текущ,в т.ч.", "S2T"},
         {"ден", "S2TR"},
         {"век", "S2TV"},
         {"Задолж,в т.ч.", "S2Z"},
         {"ден", "S2ZR"},
         {"век", "S2ZV"},
         {"Процент", "P1"},
         {"Зачеты(план)", "zp"},
         {"Дофин", "zpd"},
         {"Текущ", "zpt"},
         {"Задолж", "zpz"},
         {"Зачеты(проведено)", "zi"},
         {"Дофин", "zid"},
         {"Текущ", "zit"},
         {"Задолж", "ziz"}},
        {C{"N", ""},         {"Ур.", "lvl"},         {"N статьи", "code"},
         {"Статья", "name"}, {"Всего,в т.ч.", "S"},  {"Дофин", "SO"},
         {"Текущ", "STT"},   {"Задолж", "STZ"},      {"Фактически,в т.ч.", "S2"},
         {"Дофин", "S2D"},   {"Текущ", "S2T"},       {"Задолж", "S2Z"},
         {"Процент", "P1"},  {"Зачеты(план)", "zp"}, {"Дофин", "zpd"},
         {"Текущ", "zpt"},   {"Задолж", "zpz"},      {"Зачеты(проведено)", "zi"},
         {"Дофин", "zid"},   {"Текущ", "zit"},       {"Задолж", "ziz"}},
        {{"Ур.", "lvl"},
         {"N статьи", "code"},
         {"Статья", "name"},
         {"ВСЕГО", "S"},
         {"Дофинансирование", "SO"},
         {"деньги", "SB"},
         {"зачеты", "SB1"},
         {"Утв.бюджет,в т.ч. ", "ST"},
         {"деньги", "STT"},
         {"зачеты", "STZ"},
         {"1 месяц,в т.ч.", "SM1"},
         {"деньги", "SM1T"},
         {"зачеты", "SM1Z"},
         {"2 месяц,в т.ч.", "SM2"},
         {"деньги", "SM2T"},
         {"зачеты", "SM2Z"},
         {"3 месяц,в т.ч.", "SM3"},
         {"деньги", "SM3T"},
         {"зачеты", "SM3Z"}},
        {{"Ур.", "lvl"},
         {"N статьи", "code"},
         {"Статья", "name"},
         {"ВСЕГО", "S"},
         {"Дофинансирование", "SO"},
         {"деньги", "SB"},
         {"зачеты", "SB1"},
         {"Утв.бюджет,в т.ч. ", "ST"},
         {"деньги", "STT"},
         {"зачеты", "STZ"},
         {"Всего поступило,в т.ч.", "S2"},
         {"Ден.ср-ва", "S2D"},
         {"деньги", "S2DR"},
         {"векселя", "S2DV"},
         {"%", "P1"},
         {"Зачеты", "S2ZV"},
         {"%", "P"}},
    };
    const std::vector<Column>& columns = forms[report - 1];
    // Report 6 ends its lines without a tab; the other reports put a tab after the last value too,
    // so a reader splitting on tabs sees one more empty field there.
    const bool lastBare = report == 6;
    const auto line = [&](const auto& cell) {
        QString s;
        for (size_t i = 0; i < columns.size(); ++i) {
            s += cell(columns[i]);
            if (!lastBare || i + 1 < columns.size())
                s += u'\t';
        }
        return text::encode(s) + "\r\n";
    };
    QByteArray out = line([](const Column& c) { return QString::fromUtf8(c.label); });
    for (const ReportRow& r : rows)
        out += line([&r](const Column& c) {
            // "lvl", "code" and "name" are keys of this function and not fields of tmpbal, so they
            // must be caught before the amount lookup, which would quietly turn them into 0. The
            // empty key of the "N" column prints a single blank.
            const std::string_view v = c.value;
            if (v.empty())
                return QStringLiteral(" ");
            if (v == "lvl")
                return QString::number(r.level);
            if (v == "code")
                return r.tpb;
            if (v == "name")
                return r.nmb;
            return plain(r.amount(c.value));
        });
    return out;
}

// Writes the rows as tmpbal in the given folder, making the folder first if needed. All records
// are gathered in one buffer and appended together, and commit comes last, after the append.
void writeReportTable(const QString& folder, const std::vector<ReportRow>& rows)
{
    QDir().mkpath(folder);
    // name.data() is passed as a plain C string, which works because the layout's name is a
    // literal ending in a zero byte.
    dbf::TableWriter writer(folder, budgetReportRows.name.data(), tables::fieldList(budgetReportRows));
    const dbf::Layout& layout = writer.layout();
    dbf::RecordBuffer buffer = writer.records();
    const int nmb = layout.indexOf(u"NMB"), nstat = layout.indexOf(u"nstat");
    for (const ReportRow& r : rows) {
        buffer.beginRecord();
        buffer.setText(nmb, r.nmb);
        buffer.setText(nstat, r.nstat);
        // Amounts are matched to columns by name, and a name the table does not have is skipped.
        // Since receipts and expenses rows carry different sets of amounts, a record may have
        // fields that nothing here fills.
        for (const auto& [name, value] : r.amounts)
            if (const int f = layout.indexOf(name); f >= 0)
                buffer.setNumber(f, value);
        buffer.endRecord();
    }
    writer.append(buffer);
    writer.commit();
}

// Returns a copy of the query with one more condition, and leaves the rest of the query as it was.
// The condition tests the sum of the plan and fact fields, not each field by itself.
ViewQuery withoutZeroRows(const ViewQuery& query)
{
    static const QString condition = QStringLiteral("((so+sm1t+sm1z+sm2t+sm2z+sm3t+sm3z+s2dr+s2dv+s2tr+s2tv+"
                                                    "s2zr+s2zv+zpd+zpt+zpz+zid+zit+ziz)<>0.00)");
    ViewQuery q = query;
    // The condition has to go in front of the sorting clause, so the text is cut at the last "
    // order by". The search is case-sensitive and expects the keywords in lower case with a blank
    // before them; without a sorting clause the whole text is the head.
    const int order = q.text.lastIndexOf(QStringLiteral(" order by"));
    const QString head = order < 0 ? q.text : q.text.left(order), tail = order < 0 ? QString() : q.text.mid(order);
    // Only the head is searched for " where ", which decides how the condition is joined. "select
    // * from t order by tpb" becomes "select * from t where (...) order by tpb", while a query
    // that already filters gets " and (...)" instead.
    q.text = head + (head.contains(QStringLiteral(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
             condition + u' ' + tail;
    return q;
}

QString levelLine(const QString& level, const QString& calculationCaption, const QString& quarter, const QString& year)
{
    // A calculation's caption takes the place of the quarter and year: its first nine characters
    // are cut and the rest follows the level directly. With no caption, level "3", quarter "2" and
    // year "2004" give "Уровень 3 в 2 квартале 2004 г.".
    if (!calculationCaption.isEmpty())
        return QStringLiteral("Уровень ") + level + calculationCaption.mid(9);
    return QStringLiteral("Уровень ") + level + QStringLiteral(" в ") + quarter + QStringLiteral(" квартале ") + year +
           QStringLiteral(" г.");
}

QStringList reportFields()
{
    // totname exists just for the printed forms and is no column of tmpbal. It stands first here
    // and must stand first in reportValues as well, because names and values are paired by
    // position.
    QStringList fields{QStringLiteral("totname")};
    for (const tables::Field& f : reportRowFields)
        fields << QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
    return fields;
}

QVariantList reportValues(const ReportRow& row)
{
    // Fills totname, the article cell of every printed form: code and unit first, then the marked
    // name. From here on the loop follows the same field list as reportFields, so value i belongs
    // to name i.
    QVariantList values{row.nstat + u' ' + row.nmb};
    for (const tables::Field& f : reportRowFields) {
        const QString name = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
        // The two text fields are members of ReportRow and not entries of its amounts, so they
        // need their own branches; through amount() they would come out as 0.
        if (name == u"NMB")
            values << row.nmb;
        else if (name == u"nstat")
            values << row.nstat;
        else
            values << row.amount(f.name.data());
    }
    return values;
}

namespace {

// One column of a printed form: header lines and detail lines stacked; a line
// may hold several parts side by side. A detail part names a field, "#" the
// running row number.
struct PrintColumn {
    // Each entry is one stacked line and its strings are the parts side by side. A part may itself
    // contain line breaks, which linesOf counts for the height.
    std::vector<QStringList> header;
    std::vector<QStringList> detail;
    // Exactly 1 means that the width follows the number of side-by-side parts; any other value is
    // used as the share itself.
    double weight = 1; // the name column is wider
};

// A caption over columns first..last, on span line `line`.
struct Span {
    // Columns are counted from 0 and last is included, so adding or removing a column in a form
    // means shifting the spans after it.
    int line, first, last;
    QString caption;
};

// The complete description of one printed form. reportLayout derives all widths and heights from
// it, so a form is changed here without touching coordinates.
struct Form {
    QString title;
    std::vector<PrintColumn> columns;
    std::vector<Span> spans;
};

QStringList L(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out;
}

PrintColumn numberColumn()
{
    return {{L({"N"})}, {L({"#"})}, 0.35};
}

PrintColumn article()
{
    return {{L({"Статья бюджета"})}, {L({"totname"})}, 5};
}

PrintColumn col(std::vector<QStringList> header, std::vector<QStringList> detail)
{
    return {std::move(header), std::move(detail), 1};
}

const QString kExpensesTitle = QStringLiteral("Отчет о произведенных платежах ЖУВ \"ЦЭЛ России\"");

// Returns the column table of a report, with anything outside 1..5 getting the receipts form of
// report 6. Each detail name other than "#" must be one that reportFields lists, since the layout
// binds its cells by these names.
Form form(int report)
{
    switch (report) {
    // The planned expenses by month. The money spans stop at column 6, the third month, and leave
    // the offsets in column 7 outside; the second span starts one column later because column 1 is
    // the total being broken down.
    case 1:
        return {kExpensesTitle,
                {article(), col({L({"Всего по\nкварталу\nс учетом\nдофинан"})}, {L({"S"})}),
                 col({L({"дофин"})}, {L({"SO"})}),
                 col({L({"по утв.бюджету"}), L({"текущ\nдеят", "погашен\nзадолж"})}, {L({"ST"}), L({"STT", "STZ"})}),
                 col({L({"1 МЕС "}), L({"текущ", "задолж"})}, {L({"SM1"}), L({"SM1T", "SM1Z"})}),
                 col({L({"2 МЕСЯЦ"}), L({"текущ", "задолж"})}, {L({"SM2"}), L({"SM2T", "SM2Z"})}),
                 col({L({"3 МЕСЯЦ"}), L({"текущ", "задолж"})}, {L({"SM3"}), L({"SM3T", "SM3Z"})}),
                 col({L({"Зачеты"}), L({"дофин", "текущ", "задолж"})}, {L({"zp"}), L({"zpd", "zpt", "zpz"})})},
                {{0, 1, 6, QStringLiteral("Деньги")}, {1, 2, 6, QStringLiteral("в том числе")}}};
    // Each amount column stacks four detail lines, money total and parts, then offsets total and
    // parts. The two span lines, "Деньги" over "Зачеты", name these halves in the same order.
    case 2:
        return {kExpensesTitle,
                {numberColumn(), article(),
                 col({L({"Всего по кварталу"}), L({"дофинан", "текущий", "задолж"})},
                     {L({"S"}), L({"SO", "STT", "STZ"}), L({"zp"}), L({"zpd", "zpt", "zpz"})}),
                 col({L({"Факт. опл.(провед.)"}), L({"дофинан", "текущий", "задолж"})},
                     {L({"S2"}), L({"S2D", "S2T", "S2Z"}), L({"zi"}), L({"zid", "zit", "ziz"})}),
                 col({L({"%"})}, {L({"P1"})}),
                 col({L({"Оформ.заявок"}), L({"дофинан", "текущий", "задолж"})},
                     {L({"S1"}), L({"S1D", "S1T", "S1Z"}), L({"zo"}), L({"zod", "zot", "zoz"})})},
                {{0, 2, 5, QStringLiteral("Деньги")}, {1, 2, 5, QStringLiteral("Зачеты")}}};
    // Money stands on the first detail line and offsets on the second. The cash and bill columns
    // have one detail line, so their second line stays blank. The span ends at column 15 to keep
    // the percent in column 16 out of it.
    case 3:
        return {kExpensesTitle,
                {numberColumn(), article(), col({L({"Всего по\nкварталу"})}, {L({"S"}), L({"zp"})}),
                 col({L({"дофин"})}, {L({"SO"}), L({"zpd"})}), col({L({"текущ"})}, {L({"STT"}), L({"zpt"})}),
                 col({L({"задолж"})}, {L({"STZ"}), L({"zpz"})}), col({L({"Факт\nоплач"})}, {L({"S2"}), L({"zi"})}),
                 col({L({"дофин"})}, {L({"S2D"}), L({"zid"})}), col({L({"в т.ч."}), L({"деньги"})}, {L({"S2DR"})}),
                 col({L({"в т.ч."}), L({"векселя"})}, {L({"S2DV"})}), col({L({"текущ"})}, {L({"S2T"}), L({"zit"})}),
                 col({L({"в т.ч."}), L({"деньги"})}, {L({"S2TR"})}),
                 col({L({"в т.ч."}), L({"векселя"})}, {L({"S2TV"})}), col({L({"задолж"})}, {L({"S2Z"}), L({"ziz"})}),
                 col({L({"в т.ч."}), L({"деньги"})}, {L({"S2ZR"})}),
                 col({L({"в т.ч."}), L({"векселя"})}, {L({"S2ZV"})}), col({L({"%"})}, {L({"P1"})})},
                {{0, 2, 15, QStringLiteral("Деньги и зачеты")}}};
    // The same two-line scheme as report 3, with the three parts sharing one column and no split
    // into cash and bills.
    case 4:
        return {
            kExpensesTitle,
            {numberColumn(), article(), col({L({"Всего по\nкварталу"})}, {L({"S"}), L({"zp"})}),
             col({L({"в т.ч."}), L({"дофин", "текущ", "задолж"})}, {L({"SO", "STT", "STZ"}), L({"zpd", "zpt", "zpz"})}),
             col({L({"Факт\nоплач"})}, {L({"S2"}), L({"zi"})}),
             col({L({"в т.ч."}), L({"дофин", "текущ", "задолж"})},
                 {L({"S2D", "S2T", "S2Z"}), L({"zid", "zit", "ziz"})}),
             col({L({"%"})}, {L({"P1"})})},
            {{0, 2, 5, QStringLiteral("Деньги и зачеты")}}};
    // The receipts plan, which has no row number: the article is column 0, and the span runs from
    // column 2 to the last month's parts in column 12.
    case 5:
        return {
            QStringLiteral("Бюджет (план)"),
            {article(), col({L({"Всего по\nкварталу\nс учетом\nдофинан"})}, {L({"S"})}),
             col({L({"дофинанс"})}, {L({"SO"})}), col({L({"в т.ч."}), L({"Деньги", "Зачеты"})}, {L({"SB", "SB1"})}),
             col({L({"по утв.\nбюджету"})}, {L({"ST"})}), col({L({"Деньги"})}, {L({"STT"})}),
             col({L({"Зачеты"})}, {L({"STZ"})}), col({L({"1 МЕСЯЦ"})}, {L({"SM1"})}),
             col({L({"в т.ч."}), L({"Деньги", "Зачеты"})}, {L({"SM1T", "SM1Z"})}), col({L({"2 МЕСЯЦ"})}, {L({"SM2"})}),
             col({L({"в т.ч."}), L({"Деньги", "Зачеты"})}, {L({"SM2T", "SM2Z"})}), col({L({"3 МЕСЯЦ"})}, {L({"SM3"})}),
             col({L({"в т.ч."}), L({"Деньги", "Зачеты"})}, {L({"SM3T", "SM3Z"})})},
            {{0, 2, 12, QStringLiteral("в том числе")}}};
    // Received payments. Columns 8..13 break down the total received in column 7, including the
    // two percents: P1 after the cash columns and P after the offsets.
    default:
        return {QStringLiteral("Отчет о поступивших платежах"),
                {numberColumn(), article(), col({L({"Всего по\nкварталу"})}, {L({"S"})}), col({L({"дофинан"})}, {L({"SO"})}),
                 col({L({"в т.ч."}), L({"деньги", "зачеты"})}, {L({"SB", "SB1"})}),
                 col({L({"Утв.\nбюджет"})}, {L({"ST"})}),
                 col({L({"в т.ч."}), L({"деньги", "зачеты"})}, {L({"STT", "STZ"})}),
                 col({L({"Всего \nпоступило"})}, {L({"S2"})}), col({L({"денежн. ср-ва"})}, {L({"S2D"})}),
                 col({L({"деньги"})}, {L({"S2DR"})}), col({L({"векселя"})}, {L({"S2DV"})}),
                 col({L({"%"})}, {L({"P1"})}), col({L({"Зачеты"})}, {L({"S2ZV"})}), col({L({"%"})}, {L({"P"})})},
                {{0, 8, 13, QStringLiteral("в т.ч.")}}};
    }
}

int linesOf(const QStringList& parts)
{
    // Starts at 1, so a line whose captions are short still takes its height. The tallest part
    // decides, because the parts stand side by side.
    int n = 1;
    for (const QString& p : parts)
        n = std::max(n, int(p.count(u'\n')) + 1);
    return n;
}

} // namespace

// Lays out one printed form from its column table: first the column edges, then the header whose
// height depends on the captions, then the detail band. Header and detail share the same edges in
// x and the same splitting into parts, which keeps captions above their figures.
report::Layout reportLayout(int report, const ReportCaptions& captions)
{
    using report::Text;
    // The int parameter has the same name as the namespace report; this compiles because a name
    // before :: is looked up only among namespaces and types.
    const Form f = form(report);
    report::Layout l;
    l.name = f.title;
    l.orientation = QPageLayout::Landscape;
    l.margins = {8, 8, 8, 8};
    // The width of a landscape A4 page in millimetres less the left and right margins of 8. A
    // change of the margins above has to be repeated here.
    const double pageWidth = 297 - 16;
    const double lineHeight = 3.6;
    const report::Font small{.family = report::sansFamily, .pointSize = 6.5};
    const report::Font normal{.family = report::sansFamily, .pointSize = 8};

    // Widths: every side-by-side part of an amount column takes one share; the
    // name column takes its weight.
    std::vector<double> shares;
    double totalShares = 0;
    for (const PrintColumn& c : f.columns) {
        // The widest line counts, whether in the header or in the detail, so neither three
        // captions nor three amounts are squeezed into one share.
        size_t parts = 1;
        for (const QStringList& line : c.detail)
            parts = std::max(parts, size_t(line.size()));
        for (const QStringList& line : c.header)
            parts = std::max(parts, size_t(line.size()));
        // Report 4 gets the shares 0.35, 5, 1, 3, 1, 3 and 1, together 14.35. With 281 mm to
        // divide, one share is about 19.6 mm and the article column about 98 mm.
        const double share = c.weight == 1 ? double(parts) : c.weight;
        shares.push_back(share);
        totalShares += share;
    }
    // Holds one edge more than there are columns: column c lies between x[c] and x[c + 1], and the
    // last edge falls on the page width. The spans depend on this when they read x[last + 1].
    std::vector<double> x{0};
    for (double s : shares)
        x.push_back(x.back() + pageWidth * s / totalShares);

    // Reports 1 and 5 print the bare heading; the calculation caption is appended only for the
    // others, because + binds tighter than the conditional operator. Report 3 differs by a second
    // blank in front of the caption.
    l.pageHeader = {
        .height = 5,
        .items = {
            Text{.rect = {0, 0, 150, 4.5},
                 .value = report::literal(report == 1 || report == 5 ? QStringLiteral("Казначейство")
                                                                     : (report == 3 ? QStringLiteral("Казначейство  ")
                                                                                    : QStringLiteral("Казначейство ")) +
                                                                           captions.calculationCaption),
                 .font = normal},
            Text{.rect = {pageWidth - 30, 0, 30, 4.5},
                 .value = [](const report::Context& c) { return QStringLiteral("Стр. ") + QString::number(c.page); },
                 .font = normal,
                 .align = Qt::AlignRight | Qt::AlignVCenter}}};
    l.title = {.height = 12,
               .items = {Text{.rect = {0, 0, pageWidth, 6},
                              .value = report::literal(f.title),
                              .font = {.family = report::sansFamily, .pointSize = 11, .bold = true},
                              .align = Qt::AlignHCenter | Qt::AlignVCenter},
                         Text{.rect = {0, 6, pageWidth, 5},
                              .value = report::literal(captions.levelLine),
                              .font = normal,
                              .align = Qt::AlignHCenter | Qt::AlignVCenter}}};

    // Column header: span lines, then each column's header lines.
    int spanLines = 0;
    // Forms number their span lines from 0, so the count is the highest number plus one, and 0
    // when a form has no spans.
    for (const Span& s : f.spans)
        spanLines = std::max(spanLines, s.line + 1);
    int headerLines = 0;
    // A column's stacked header lines add up, and the tallest column sets the header height for
    // all of them.
    for (const PrintColumn& c : f.columns) {
        int n = 0;
        for (const QStringList& line : c.header)
            n += linesOf(line);
        headerLines = std::max(headerLines, n);
    }
    // Report 1 has two span lines and a tallest caption of four lines, so the columns start at 7.2
    // mm and the band is 7.2 + 14.4 + 1 = 22.6 mm high.
    const double spanTop = 0, columnTop = spanLines * lineHeight;
    l.columnHeader.height = columnTop + headerLines * lineHeight + 1;
    for (const Span& s : f.spans) {
        // The right edge is the left edge of the column after the last one, which makes the span
        // cover its last column completely.
        const QRectF r{x[size_t(s.first)], spanTop + s.line * lineHeight, x[size_t(s.last) + 1] - x[size_t(s.first)],
                       lineHeight};
        l.columnHeader.items.push_back(report::Box{.rect = r});
        l.columnHeader.items.push_back(
            Text{.rect = r, .value = report::literal(s.caption), .font = small, .align = Qt::AlignCenter});
    }
    // Splits a column's width evenly among the parts of one line and calls value with each part's
    // rectangle. The 0.3 mm taken off on both sides keeps text away from the rules. Header and
    // detail both go through here, so equal numbers of parts line up.
    const auto partsAt = [&](size_t c, const QStringList& parts, double top, double height, auto value) {
        const double w = (x[c + 1] - x[c]) / double(parts.size());
        for (qsizetype p = 0; p < parts.size(); ++p)
            value(QRectF{x[c] + w * double(p) + 0.3, top, w - 0.6, height}, parts[p]);
    };
    for (size_t c = 0; c < f.columns.size(); ++c) {
        // Takes off the 1 mm added to the band's height, so the boxes end above the band's lower
        // edge. Each box has the full height, even where the column's own captions need fewer
        // lines.
        const double height = l.columnHeader.height - 1 - columnTop;
        l.columnHeader.items.push_back(report::Box{.rect = {x[c], columnTop, x[c + 1] - x[c], height}});
        double top = columnTop;
        for (const QStringList& line : f.columns[c].header) {
            const double h = linesOf(line) * lineHeight;
            partsAt(c, line, top, h, [&](const QRectF& r, const QString& caption) {
                l.columnHeader.items.push_back(
                    Text{.rect = r, .value = report::literal(caption), .font = small, .align = Qt::AlignCenter});
            });
            top += h;
        }
    }

    // Detail: amounts "#,#", percents as whole numbers, the name column wrapped.
    const report::Format amount = [](const QVariant& v) {
        // An invalid value prints as an empty cell instead of a 0.
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#") : QString();
    };
    const report::Format whole = [](const QVariant& v) {
        return v.isValid() ? text::formatGeneral(v.toDouble()) : QString();
    };
    size_t detailLines = 1;
    // One row height serves the whole form, set by the column with the most stacked lines. Report
    // 2 has four, which gives 4 × 3.6 + 0.6 = 15 mm.
    for (const PrintColumn& c : f.columns)
        detailLines = std::max(detailLines, c.detail.size());
    l.detail.height = double(detailLines) * lineHeight + 0.6;
    for (size_t c = 0; c < f.columns.size(); ++c) {
        // Each column draws just its left rule; the right edge of the table is closed once after
        // the loop.
        l.detail.items.push_back(report::Line{.line = {x[c], 0, x[c], l.detail.height}, .width = 0.1});
        double top = 0.3;
        for (const QStringList& line : f.columns[c].detail) {
            partsAt(c, line, top, lineHeight, [&](const QRectF& r, const QString& part) {
                // The part's name decides the cell: "#" is the running number from the print
                // context, totname the article text, and anything else an amount looked up by
                // field name.
                if (part == u"#") {
                    l.detail.items.push_back(
                        Text{.rect = r,
                             .value = [](const report::Context& ctx) { return QString::number(ctx.rowNumber); },
                             .font = small,
                             .align = Qt::AlignRight | Qt::AlignTop});
                } else if (part == u"totname") {
                    // The article may use the full height of the row and not just its first line,
                    // since long names wrap. The 0.6 mm left out matches the space added to the
                    // row height.
                    l.detail.items.push_back(Text{.rect = {r.x(), r.y(), r.width(), l.detail.height - 0.6},
                                                  .value = report::fieldText(part),
                                                  .font = small,
                                                  .align = Qt::AlignLeft | Qt::AlignTop,
                                                  .fit = report::Fit::Wrap});
                } else {
                    // Percents are already whole after wholePercent on receipts rows; they get the
                    // general format so as not to be printed with the amounts' mask.
                    const bool percent = part == u"P" || part == u"P1";
                    l.detail.items.push_back(Text{.rect = r,
                                                  .value = report::fieldText(part, percent ? whole : amount),
                                                  .font = small,
                                                  .align = Qt::AlignRight | Qt::AlignTop});
                }
            });
            top += lineHeight;
        }
    }
    // Closes the table on the right, and the next line draws the rule under each row.
    l.detail.items.push_back(report::Line{.line = {pageWidth, 0, pageWidth, l.detail.height}, .width = 0.1});
    l.detail.items.push_back(report::Line{.line = {0, l.detail.height, pageWidth, l.detail.height}, .width = 0.1});

    l.pageFooter = {
        .height = 5,
        .items = {Text{.rect = {0, 0, 150, 4.5},
                       .value = report::literal(QStringLiteral("Исполнитель ") + captions.userFio),
                       .font = normal},
                  Text{.rect = {pageWidth - 60, 0, 60, 4.5},
                       .value = report::literal(text::formatDateTime(captions.printed, u"dd.mm.yyyy hh:nn:ss")),
                       .font = normal,
                       .align = Qt::AlignRight | Qt::AlignVCenter}}};
    // Page header and footer use the same column edges as the table only at the right, where their
    // boxes end at pageWidth.
    return l;
}

} // namespace budget
