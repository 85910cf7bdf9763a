// Filter expressions over one record: comparisons and their coercions, NULL logic, LIKE, IN, BETWEEN, the
// filter options, and the error text and place of malformed input.
#include "platform/sql/error.h"
#include "platform/sql/expr.h"
#include "platform/text/codepage.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using sql::Cell;
using sql::Type;

// One record with a field of every kind that matters, blanks included.
struct Record : sql::Row {
    // value() uses a column's place here as its index in cells, so a new field has to go into both
    // lists at the same place.
    sql::Columns columns = {
        {"KVIT", Type::Text, 1, 0}, {"VAL", Type::Text, 3, 0}, {"SUMZ", Type::Number, 15, 2},
        {"D3", Type::Date, 8, 0}, {"NP", Type::Text, 6, 0}, {"T", Type::Number, 2, 0},
        {"BLANKN", Type::Number, 10, 0}, {"BLANKD", Type::Date, 8, 0}, {"NAME", Type::Text, 40, 0},
        {"EMPTY", Type::Text, 10, 0}, {"SR2", Type::Text, 5, 0}, {"FLAG", Type::Bool, 1, 0},
        {"CYR", Type::Text, 10, 0}, {"TT", Type::Text, 2, 0},
    };
    std::vector<Cell> cells;

    Record()
    {
        auto text = [](const char* s) { return Cell{Type::Text, false, 0, sql_bytes(s)}; };
        // A default Cell is NULL and serves as the blank number and the blank date. EMPTY holds
        // text of length zero, which is a value and not NULL.
        cells = {text("S"), text("RUR"), {Type::Number, false, 1500.5, {}},
            {Type::Date, false, double(QDate(2026, 3, 15).toJulianDay()), {}}, text("0015"),
            {Type::Number, false, 0, {}}, {}, {}, text("ООО \"Ромашка\" 100%"), text(""), text("!abc"),
            {Type::Bool, true, 0, {}}, text("ёж"), text("0")};
    }
    // The literals here are UTF-8, while the record's text is in the code page's bytes; without
    // this step Cyrillic fields would not match.
    static std::string sql_bytes(const char* s) { return text::encode(QString::fromUtf8(s)).toStdString(); }
    sql::Value value(int column) const override { return cells[size_t(column)].view(); }
};

// "T" true, "F" false, "N" unknown (NULL).
QString evaluate(const QString& filter, bool caseInsensitive = false, bool partial = true)
{
    Record rec;
    // The order is fixed: parsing builds the tree, binding ties its names to the record's columns,
    // and only then can it be evaluated. Errors from these steps pass through to the caller, which
    // the tests of malformed input rely on.
    auto e = sql::parseFilter(filter);
    sql::BindOptions opt;
    opt.caseInsensitive = caseInsensitive;
    opt.partialCompare = partial;
    // The parameters are empty, so a filter that uses :p is refused.
    sql::bind(*e, rec.columns, sql::Params(), opt, filter);
    const sql::Value v = sql::eval(*e, rec, {caseInsensitive, nullptr, filter});
    // A result that is neither NULL nor a logical gives "?", which matches no expected value.
    return v.isNull() ? "N" : v.type == Type::Bool ? (v.flag ? "T" : "F") : "?";
}

struct Case {
    const char* filter;
    const char* expected;
};

// Unknown results follow three-valued logic. "kvit='S' or blankn=1" is true because one side
// already decides it, "kvit='O' and blankn=1" is false for the same reason, and "kvit='O' or
// blankn=1" stays unknown. In the same way "t in (1, null)" is unknown but "t in (0, null)" is
// true, as t is 0. Comparing with the word null acts as "is null" and gives a definite answer.
TEST(Expr, ComparisonsCoercionsAndNulls)
{
    // Adding to a date counts days: 15 March + 17 is 1 April, and 15 March - 15 is 28 February. A
    // number written next to a text field keeps its zeros, so np=0015 matches "0015" and np=15
    // does not, while a computed 2-1 is compared by its result.
    const Case cases[] = {
        {"kvit='S'", "T"}, {"KVIT = 's'", "F"}, {"(kvit='O')and(val='RUR')", "F"},
        {"((kvit='S')or(kvit='V'))", "T"}, {"not kvit='S'", "F"},
        // text: trailing blanks ignored, leading ones not; binary 1251 order (ё before а)
        {"val='RUR   '", "T"}, {"val=' RUR'", "F"}, {"cyr < 'а'", "T"}, {"cyr > 'я'", "F"},
        {"name > 'ООО'", "T"},
        // quoted literal against a number or a date is read as one
        {"sumz=1500.5", "T"}, {"sumz='1500.50'", "T"}, {"sumz='1500,50'", "T"},
        {"sumz>1000 and sumz<=1500.5", "T"}, {"-sumz < 0", "T"}, {"sumz*2=3001", "T"},
        {"d3='15.03.2026'", "T"}, {"d3='15/03/2026'", "T"}, {"d3='2026-03-15'", "T"},
        {"d3+17='01.04.2026'", "T"}, {"d3-15 = '28.02.2026'", "T"}, {"blankd+1 is null", "T"},
        {"(d3>='01.03.2026')and (d3<'01.04.2026')", "T"}, {"d3>'15.03.2026'", "F"},
        // bare number against text compares as the text written
        {"np=0015", "T"}, {"np=15", "F"}, {"np='0015'", "T"}, {"tt=0", "T"}, {"(tt=2-1)or(tt=0)", "T"},
        {"t=0", "T"}, {"(t=2-1)or(t=0)", "T"},
        // blank number or date is NULL; blank text is ''
        {"blankn is null", "T"}, {"blankn = null", "T"}, {"blankn=NULL", "T"}, {"blankn<>null", "F"},
        {"sumz is not null", "T"}, {"blankn=0", "N"}, {"not (blankn=0)", "N"}, {"blankn<>0", "N"},
        {"blankn>-1", "N"}, {"blankd is null", "T"}, {"blankd=''", "T"}, {"blankd<>''", "F"}, {"d3=''", "F"},
        {"empty=''", "T"}, {"empty is null", "F"}, {"(empty<>'')", "F"},
        {"kvit='S' or blankn=1", "T"}, {"kvit='O' or blankn=1", "N"}, {"kvit='O' and blankn=1", "F"},
        // like, in, between, parenthesised literals, logicals
        {"name like 'ООО%'", "T"}, {"name like '%Ромашка%'", "T"}, {"name like '%100%'", "T"},
        {"name like 'ооо%'", "F"}, {"np like '00_5'", "T"}, {"np like '00_'", "F"}, {"name not like 'X%'", "T"},
        {"kvit like ('S')", "T"}, {"blankn like '1%'", "N"}, {"sumz like '1500%'", "T"},
        {"kvit in ('S','O')", "T"}, {"kvit not in ('O','V')", "T"}, {"blankn in (1,2)", "N"},
        {"t in (1, null)", "N"}, {"t in (0, null)", "T"},
        {"sumz between 1000 and 2000", "T"}, {"sumz not between 1000 and 2000", "F"},
        {"np between '0010'and'0020'", "T"}, {"blankd between '01.01.2026' and '31.12.2026'", "N"},
        {"val=('RUR')", "T"}, {"flag", "T"}, {"flag='T'", "T"}, {"flag='F'", "F"},
        // a filter literal ending in * is a prefix match
        {"sr2='!*'", "T"}, {"sr2 = '!a*'", "T"}, {"sr2='a*'", "F"}, {"sr2<>'!*'", "F"},
        {"(t=3)or ((t=0)and(sr2 = '!*'))", "T"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate(QString::fromUtf8(c.filter)), c.expected) << c.filter;
    }
}

TEST(Expr, FilterOptions)
{
    // Ignoring case has to reach =, LIKE, IN and the prefix match, Cyrillic letters included. With
    // partial comparison off, the star is an ordinary character: "!abc" is then not equal to '!*',
    // and <> turns true.
    const struct {
        const char* filter;
        bool caseInsensitive;
        bool partial;
        const char* expected;
    } cases[] = {
        {"KVIT = 's'", true, true, "T"}, {"name like 'ооо%'", true, true, "T"}, {"cyr = 'ЁЖ'", true, true, "T"},
        {"cyr = 'ЁЖ'", false, true, "F"}, {"kvit in ('s')", true, true, "T"}, {"sr2='!A*'", true, true, "T"},
        {"sr2='!*'", false, false, "F"}, {"sr2<>'!*'", false, false, "T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.filter), c.caseInsensitive, c.partial), c.expected) << c.filter;
}

TEST(Expr, MalformedInputNamesTheFaultAndItsPlace)
{
    // Positions count from 0. A fault at the end gives the text's length, 5 for "kvit=", and an
    // unclosed string gives its opening quote. A date out of range points at the operator, so
    // "d3+3000000" gives 2. That sum fits an integer easily and is still refused, as is the
    // 26-digit amount that no 64-bit integer holds.
    const struct {
        const char* filter;
        const char* detail;
        int position;
    } cases[] = {
        {"kvit=", "Ожидается значение или имя поля, а найдено конец текста", 5},
        {"kvit='S", "Не закрыта строка", 5},
        {"nosuch=1", "Неизвестное поле «nosuch»", 0},
        {"sumz='abc'", "Значение «abc» не является числом", 5},
        {"d3='32.01.2026'", "Значение «32.01.2026» не является датой", 3},
        {"kvit='S' kvit", "Ожидается конец текста, а найдено «kvit»", 9},
        {"(kvit='S'", "Ожидается «)», а найдено конец текста", 9},
        {"kvit ? 1", "Недопустимый символ «?»", 5},
        {"sum(sumz)>0", "Здесь не допускается итоговая функция", 0},
        {"kvit=:p", "Не задан параметр «:p»", 5},
        {"x.kvit='S'", "Неизвестная таблица «x»", 0},
        {"kvit in ()", "Ожидается значение или имя поля, а найдено «)»", 9},
        {"sumz between 1 or 2", "Ожидается AND, а найдено «or»", 15},
        {"\"kvit", "Не закрыто имя", 0},
        {"kvit is 'S'", "Ожидается NULL, а найдено «S»", 8},
        {"d3+9000000000000000000 > d3", "Дата выходит за пределы календаря", 2},
        {"d3-99999999999999999999999999 < d3", "Дата выходит за пределы календаря", 2},
        {"d3+3000000 > d3", "Дата выходит за пределы календаря", 2},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.filter);
        try {
            evaluate(text);
            // Reached only if nothing was thrown. It records the failure and the loop goes on, so
            // one run shows all the filters wrongly accepted.
            ADD_FAILURE() << "no error for " << c.filter;
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.detail)) << c.filter;
            EXPECT_EQ(e.position(), c.position) << c.filter;
            // The error carries the whole filter, and what() must contain it in UTF-8.
            EXPECT_EQ(e.text(), text);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(text));
        }
    }
}

TEST(Expr, TextTooDeepOrTooLongIsRefusedNotOverflowingTheStack)
{
    // Brackets and "not" nest in different ways, so each gets its own filter of 300 levels; both
    // must meet the same limit.
    const QString deep = QString(300, u'(') + "kvit='S'" + QString(300, u')');
    const QString nots = QString("not ").repeated(300) + "kvit='S'";
    // 3001 comparisons in a row without a bracket: this one must be refused for its length, not
    // for its nesting.
    QString chain = "kvit='S'";
    for (int i = 0; i < 3000; ++i)
        chain += " or kvit='O'";
    const struct {
        QString filter;
        const char* detail;
    } cases[] = {{deep, "Слишком глубокая вложенность"}, {nots, "Слишком глубокая вложенность"},
        {chain, "Слишком длинное выражение"}};
    for (const auto& c : cases) {
        try {
            evaluate(c.filter);
            ADD_FAILURE() << "no error";
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.detail));
        }
    }
    // The limit must leave room for real filters: 60 brackets pass and 300 do not, so it lies
    // somewhere between.
    EXPECT_EQ(evaluate(QString(60, u'(') + "kvit='S'" + QString(60, u')')), "T");
}

TEST(Expr, ValueReading)
{
    // Blanks around the number are ignored and a comma serves as the decimal point. An exponent or
    // empty text gives no value at all, not 0.
    EXPECT_EQ(sql::parseNumber(" -12,5 "), -12.5);
    EXPECT_EQ(sql::parseNumber("1e5"), std::nullopt);
    EXPECT_EQ(sql::parseNumber(""), std::nullopt);
    // With dots the day comes first and may have one digit. With dashes the year must lead, so
    // "01-02-2026" is refused, and so is 29 February in 2025, which is no leap year.
    EXPECT_EQ(sql::parseDate("1.2.2026"), QDate(2026, 2, 1).toJulianDay());
    EXPECT_EQ(sql::parseDate("29.02.2025"), std::nullopt);
    EXPECT_EQ(sql::parseDate("2026-02-01"), QDate(2026, 2, 1).toJulianDay());
    EXPECT_EQ(sql::parseDate("01-02-2026"), std::nullopt);
    EXPECT_TRUE(sql::like("abc", "%", false));
    // "%" also matches nothing at all, while "_" needs exactly one character.
    EXPECT_TRUE(sql::like("", "%", false));
    EXPECT_FALSE(sql::like("", "_", false));
    EXPECT_TRUE(sql::like("aXbXc", "a%b%c", false));
    // The pattern must cover the text to its end: after the last "%" a final "c" is needed, and
    // the text ends in "d".
    EXPECT_FALSE(sql::like("aXbXd", "a%b%c", false));
}

} // namespace
