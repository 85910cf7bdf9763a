// SELECT over a small table: every construct and coercion with its expected rows, malformed queries with their
// errors, literals passed safely, and edits through a live query.
#include "docs_fixture.h"

#include "platform/dbf/table.h"
#include "platform/sql/error.h"
#include "platform/sql/query.h"
#include "platform/sql/quote.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

// Runs SELECT texts over the sample table and compares the result, either as joined row texts or
// field by field through sql::Query. Results come in two kinds: a live query keeps a table record
// behind each row, so edits, appends and removals reach the table, while grouping, DISTINCT or a
// computed column gives a result that is not live. A faulty text throws from the Query
// constructor, before a row can be read. Tests that write check the outcome with a separate rows()
// call, which sees what reached the table rather than the state of the editing cursor.
class QueryTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString folder = home.path();
    void SetUp() override { sqltest::writeDocs(folder); }
    QStringList rows(const QString& q) { return sqltest::rows(folder, q); }
};

struct QueryCase {
    const char* query;
    // One string for each row, its cells joined by a bar. A blank cell leaves nothing between the
    // bars, so a record with NP 0018 and no SUMZ reads "0018|".
    QStringList expected;
};

// A literal is converted to suit the field it meets: '250.50' is compared with SUMZ as a number,
// and D3 accepts 01.03.2026, 2026-03-10 and 31/03/2026 alike. Text fields work the other way
// round: np=16 compares the digits 16 with 0016 and finds nothing.
TEST_F(QueryTest, ConstructsAndCoercions)
{
    // Two records carry the blank cases: 0018 has no SUMZ, so neither sumz > 60 nor its negation
    // selects it, and 0017 has no D3. Over the whole table count(*) is 7 but count(sumz) is 6, and
    // avg divides by the 6: 1410.5 / 6 = 235.083333333333. When no record matches, count gives 0
    // while sum and min give blanks.
    const QueryCase cases[] = {
        {"select np from docs where kvit='S' order by np", {"0015", "0016", "0019", "0020"}},
        {"SELECT NP FROM DOCS.DBF WHERE KVIT='S' ORDER BY NP DESC", {"0020", "0019", "0016", "0015"}},
        {"select np\nfrom Docs\nwhere kvit = 'O'", {"0017"}},
        {"select np from docs where (kvit='S')and(sumz>=250) order by np", {"0016", "0019"}},
        {"select np from docs where not (kvit='S' or kvit='X') order by np", {"0017", "0018"}},
        // blank number is NULL: is null, =NULL, <>null; never equal to anything
        {"select np, sumz from docs where sumz is null", {"0018|"}},
        {"select np from docs where sumz=NULL", {"0018"}},
        {"select np from docs where sumz<>null and sumz<60 order by np", {"0017", "0020", "0021"}},
        {"select np from docs where sumz is not null and kvit='X'", {"0021"}},
        {"select np from docs where not (sumz > 60) order by np", {"0017", "0020", "0021"}},
        // quoted literals against numbers and dates, bare numbers against text
        {"select np from docs where sumz='250.50'", {"0016"}},
        {"select np from docs where (d3>='01.03.2026')and (d3<'01.04.2026') order by d3",
            {"0015", "0016", "0018", "0019"}},
        {"select np from docs where d3 between '2026-03-10'and'31/03/2026' order by np", {"0016", "0018", "0019"}},
        {"select np from docs where d3='' or d3 is null", {"0017"}},
        {"select np from docs where np=0016", {"0016"}},
        {"select np from docs where np=16", {}},
        {"select np from docs where nbal=(':101') order by np", {"0015", "0018", "0020"}},
        {"select np from docs where t=9-8 order by np", {"0017", "0018"}},
        {"select np from docs where (t=1 )or (t=0) order by np", {"0015", "0017", "0018", "0019"}},
        {"select np from docs where flag='T' order by np", {"0015", "0018"}},
        // text: blank text is '', trailing blanks ignored, binary 1251 order (ё before а, capitals before small)
        {"select np from docs where zr2<>'' order by np", {"0016", "0019"}},
        {"select np from docs where zr2='A1  '", {"0019"}},
        {"select nmpol from docs where nmpol like '%лка' or nmpol like 'а%' order by nmpol", {"ёлка", "альфа"}},
        {"select np from docs where nmpol>='а' order by np", {"0020"}},
        // like, in, between
        {"select np from docs where nmpol like 'ООО%' order by np", {"0015", "0018"}},
        {"select np from docs where nmpol like ('Рога_и%') order by np", {"0017", "0019"}},
        {"select np from docs where nmpol not like '%О%' and kvit <> 'X' order by np", {"0016", "0017", "0019", "0020"}},
        {"select np from docs where kvit in ('O','V') order by np", {"0017", "0018"}},
        {"select np from docs where kvit not in ('S') order by np", {"0017", "0018", "0021"}},
        {"select np from docs where np between '0016' and '0018' order by np", {"0016", "0017", "0018"}},
        // columns: *, qualified, aliases, order by a field outside the list, by number, NULL first
        {"select * from docs where np='0015'", {"S|:101|100|01.03.2026|0015|ООО \"Альфа\"|0||T"}},
        {"select docs.np from docs where docs.kvit='V'", {"0018"}},
        {"select d.np from docs d where d.kvit='V'", {"0018"}},
        {"select np from docs where kvit='S' order by sumz", {"0020", "0015", "0016", "0019"}},
        {"select np, sumz from docs where kvit='S' order by 2 desc", {"0019|1000", "0016|250,5", "0015|100", "0020|10"}},
        {"select np from docs order by sumz, np", {"0018", "0021", "0020", "0017", "0015", "0016", "0019"}},
        {"select np from docs order by t desc, np", {"0016", "0020", "0017", "0018", "0015", "0019", "0021"}},
        // distinct, grouping, aggregates
        {"select distinct nbal from docs order by nbal", {"", ":101", "~201", "~305"}},
        {"select distinct kvit, nbal from docs where kvit='S' order by nbal", {"S|:101", "S|~201", "S|~305"}},
        {"select nbal, sum(sumz), count(*) from docs where kvit='S' group by nbal order by nbal",
            {":101|110|2", "~201|250,5|1", "~305|1000|1"}},
        {"select count(*),kvit from docs group by kvit order by kvit", {"1|O", "4|S", "1|V", "1|X"}},
        {"select count(*), count(sumz), sum(sumz), min(d3), max(d3), avg(sumz) from docs",
            {"7|6|1410,5|28.02.2026|01.04.2026|235,083333333333"}},
        {"select count(*), sum(sumz), min(np) from docs where kvit='Z'", {"0||"}},
        {"select nbal as statia, sum(sumz)as summa from docs where nbal<>'' group by nbal order by summa desc",
            {"~305|1000", "~201|300,5", ":101|110"}},
        {"select kvit,nbal,kvit,sum(sumz) from docs where kvit='V' group by kvit,nbal,kvit", {"V|:101|V|"}},
        {"select max(sumz) - min(sumz) from docs", {"1000"}},
    };
    for (const QueryCase& c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.query)), c.expected) << c.query;
}

TEST_F(QueryTest, ColumnNamesOfTheResult)
{
    // The repeated kvit and the two sums bring out the naming rules: a column without an alias
    // takes its own text in capitals, a name already used gets a suffix, as in KVIT_1, and an
    // alias keeps the case it was written in.
    sql::Query q(folder, "select nbal, sum(sumz), count(*), kvit, kvit, sum(sumz) as s from docs group by nbal, kvit");
    QStringList names;
    for (const auto& c : q.columns())
        names << c.name;
    EXPECT_EQ(names, QStringList({"NBAL", "SUM(SUMZ)", "COUNT(*)", "KVIT", "KVIT_1", "s"}));
    EXPECT_FALSE(q.isLive());
    // Lookup ignores case: sum(sumz) finds SUM(SUMZ) in column 1, and S finds the alias s.
    EXPECT_EQ(q.fieldIndex(u"sum(sumz)"), 1);
    EXPECT_EQ(q.field("S").name(), "s");
}

TEST_F(QueryTest, MalformedQueriesNameTheFaultAndItsPlace)
{
    // The position counts characters from 0 and marks the token at fault: in the first query
    // "from" starts at 7. When the text ends too soon it equals the length: in "select np docs"
    // the word docs is taken as an alias of np, so FROM is missed at 14. For d3='31.02.2026' it is
    // 29, the opening quote of the literal.
    const struct {
        const char* query;
        const char* detail;
        int position;
    } cases[] = {
        {"select from docs", "Ожидается значение или имя поля, а найдено «from»", 7},
        {"select np docs", "Ожидается FROM, а найдено конец текста", 14},
        {"selec np from docs", "Ожидается SELECT, а найдено «selec»", 0},
        {"select np from nosuch", "Таблица «nosuch» не найдена", 15},
        {"select nosuch from docs", "Неизвестное поле «nosuch»", 7},
        {"select other.np from docs", "Неизвестная таблица «other»", 7},
        {"select np, sum(sumz) from docs group by nbal", "Поле «np» должно входить в GROUP BY", 7},
        {"select np from docs where sum(sumz)>1", "Здесь не допускается итоговая функция", 26},
        {"select np from docs order by 3", "Нет столбца с таким номером", 29},
        {"select distinct nbal from docs order by np", "Столбец ORDER BY должен входить в список DISTINCT", 40},
        {"select np from docs where", "Ожидается значение или имя поля, а найдено конец текста", 25},
        {"select np from docs group by sumz+1", "В GROUP BY допускаются только поля", 33},
        {"select np from docs where kvit=:x", "Не задан параметр «:x»", 31},
        {"select np from docs, other", "Ожидается конец текста, а найдено «,»", 19},
        {"select np from docs where d3='31.02.2026'", "Значение «31.02.2026» не является датой", 29},
        {"select sum(np from docs", "Ожидается «)», а найдено «from»", 14},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.query);
        try {
            // Construction alone must throw, so unknown names, bad literals and unset parameters
            // are all found before any row is asked for.
            sql::Query q(folder, text);
            // Reached only if the text was accepted; without this line such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.query;
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.detail)) << c.query;
            EXPECT_EQ(e.position(), c.position) << c.query;
            // The error carries the whole query, so the position can be applied to it by code that
            // did not keep the text.
            EXPECT_EQ(e.text(), text);
        }
    }
}

// A payee named with a quote and a percent sign is found exactly, never pasted raw into the text.
TEST_F(QueryTest, QuotedLiteralsAndParametersFindExactlyThatPayee)
{
    // The quote inside the name would end a literal early, so quote() doubles it. The percent sign
    // stays as it is: it is a wildcard for like but an ordinary character for =.
    const QString payee = QString::fromUtf8("Рога'и%копыта");
    EXPECT_EQ(sql::quote(payee), QString::fromUtf8("'Рога''и%копыта'"));
    EXPECT_EQ(rows("select np from docs where nmpol=" + sql::quote(payee)), QStringList{"0017"});

    sql::Params params;
    // One set serves the three queries below, each of which uses only some of the names, so
    // parameters left over are no error. Names match in any case: Sum fills :sum.
    params.set("payee", payee).set("Sum", 40).set("day", QDate(2026, 3, 15)).set("np", 16);
    sql::Query q(folder, "select np from docs where nmpol = :payee and sumz > :sum", params);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("np").asString(), "0017");
    EXPECT_EQ(sql::Query(folder, "select np from docs where d3 = :day", params).field("np").asString(), "0016");
    // a number parameter against text compares as the number's text, as a bare number does
    EXPECT_EQ(sql::Query(folder, "select np from docs where np = :np", params).recordCount(), 0);
    // quote() also takes a QDate and returns a literal that can be compared with D3.
    EXPECT_EQ(rows("select np from docs where d3=" + sql::quote(QDate(2026, 3, 1))), QStringList{"0015"});
}

TEST_F(QueryTest, LiveQueryEditsAppendsAndDeletesInTheTable)
{
    // Descending NP gives 0020, 0019, 0016, 0015, and the steps below count on that order.
    sql::Query q(folder, "select np, sumz from docs where kvit='S' order by np desc");
    ASSERT_TRUE(q.isLive());
    ASSERT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.field("np").asString(), "0020");
    q.next();
    q.edit();
    q.field("sumz").set(777.0);
    // ZR2 is not in the select list, but a live query also reaches the other fields of the record
    // behind the row.
    q.field("zr2").set(QString("edited"));
    q.post();

    q.append();
    q.field("np").set(QString("0030"));
    q.field("kvit").set(QString("S"));
    q.post();
    // The appended row is counted at once, without running the query again.
    EXPECT_EQ(q.recordCount(), 5);

    // Back to 0020 first, because remove() takes the row the cursor stands on. Afterwards the
    // cursor is on the row that followed it, 0019.
    q.first();
    q.remove();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.field("np").asString(), "0019");

    // 0020 is gone, 0019 has both new values, and 0030 shows blanks for SUMZ and ZR2, which were
    // not set when it was appended.
    EXPECT_EQ(rows("select np, sumz, zr2 from docs where kvit='S' order by np"),
        QStringList({"0015|100|", "0016|250,5|X", "0019|777|edited", "0030||"}));
}

TEST_F(QueryTest, EmptyLiveQueryReadsBlankUntilARowIsAppended)
{
    // No record matches, so the query is live but has no current row. Its fields then read as
    // blank, and as 0 when asked for a number, instead of throwing.
    sql::Query q(folder, "select nmpol as payee, sumz from docs where np='9999'");
    ASSERT_TRUE(q.isLive());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.field("payee").isBlank());
    EXPECT_EQ(q.field("sumz").asDouble(), 0);
    q.append();
    // Writing through the alias changes NMPOL itself, as the last check confirms by selecting the
    // field under its real name.
    q.field("payee").set(QString("Новый"));
    q.field("np").set(QString("9999"));
    q.post();
    // After post the cursor is on the appended row, so the value can be read without moving.
    EXPECT_EQ(q.field("payee").asString(), "Новый");
    EXPECT_EQ(rows("select nmpol from docs where np='9999'"), QStringList{"Новый"});
}

TEST_F(QueryTest, GroupedResultsAreReadOnly)
{
    // A group can stand for several records, so there is no single one to write to, and both
    // edit() and set() have to refuse.
    sql::Query q(folder, "select nbal, count(*) from docs group by nbal");
    EXPECT_THROW(q.edit(), sql::Error);
    EXPECT_THROW(q.field(0).set(QString("x")), sql::Error);
    // SUMZ is a field of docs but not a column of this result. With no record behind the row it
    // cannot be reached, unlike ZR2 in a live query.
    EXPECT_THROW(q.field("sumz"), sql::Error);
    EXPECT_FALSE(sql::Query(folder, "select distinct np from docs").isLive());
    // One computed column is enough to make a result not live, even without grouping or DISTINCT.
    EXPECT_FALSE(sql::Query(folder, "select sumz*2 from docs").isLive());
}

TEST_F(QueryTest, CyrillicTableNamesInAnyCase)
{
    // The name on disk and the one in the query differ in case in both halves, so finding the
    // table means folding Cyrillic letters too. The count of 4 shows that the records were copied
    // with it.
    dbf::Table::copy(folder, "docs", folder, QString::fromUtf8("Проекты_Казн"));
    EXPECT_EQ(rows(QString::fromUtf8("select count(*) from ПРОЕКТЫ_казн where kvit='S'")), QStringList{"4"});
}

} // namespace
