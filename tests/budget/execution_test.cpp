// Execution from the archives without the window: the selection period, column letters, the rouble rounding, and
// tmpdoc as an outside reader sees it after one run over requests in work, paid archives and receipts.
#include "budget/execution.h"

#include "../tables/dbf_read.h"
#include "document_fixture.h"
#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

namespace {

// Day comes first and the month defaults to August, the month most rows fall in, so d(31, 7) is 31
// July 2026.
QDate d(int day, int month = 8)
{
    return QDate(2026, month, day);
}

using budgettest::Values;

// Appends after whatever the table already holds, so a second call for the same table continues
// the record numbers. The damaged-rate test relies on this: its bad row becomes record 2.
void rows(const QString& db, const QString& name, const tables::Layout& layout, const std::vector<Values>& list)
{
    budgettest::appendRows(db, name, layout, list);
}

} // namespace

// Types 1 to 3 pick one month of the quarter, 4 the first two months together and 5 the whole
// quarter. Quarter 3 starts in July, so type 2 gives August and type 4 gives 1 July to 31 August.
TEST(ExecutionPeriod, MonthsOfTheQuarterAndTheReportDate)
{
    struct Case {
        int quarter, type;
        QDate start, end;
    };
    // The ends cover months of 28, 30 and 31 days; February 2026 has 28, so an end worked out as a
    // fixed day would fail here.
    const Case cases[] = {
        {3, 1, d(1, 7), d(31, 7)}, {3, 2, d(1, 8), d(31, 8)}, {3, 3, d(1, 9), d(30, 9)},
        {3, 4, d(1, 7), d(31, 8)}, {3, 5, d(1, 7), d(30, 9)}, {1, 3, d(1, 3), d(31, 3)},
        {1, 2, d(1, 2), d(28, 2)}, {4, 5, d(1, 10), d(31, 12)},
    };
    for (const Case& c : cases) {
        const budget::SelectionPeriod p = budget::selectionPeriod(2026, c.quarter, c.type);
        EXPECT_EQ(p.start, c.start) << c.quarter << ' ' << c.type;
        EXPECT_EQ(p.end, c.end) << c.quarter << ' ' << c.type;
    }
    // The accepted range runs from the first day of the period to one day past its end, here 1
    // August to 1 September inclusive.
    const budget::SelectionPeriod august = budget::selectionPeriod(2026, 3, 2);
    EXPECT_TRUE(budget::reportDateFits(d(1), august));
    EXPECT_TRUE(budget::reportDateFits(d(1, 9), august));   // the day after the end still fits
    EXPECT_FALSE(budget::reportDateFits(d(2, 9), august));
    EXPECT_FALSE(budget::reportDateFits(d(31, 7), august));
}

TEST(ExecutionPeriod, ColumnLettersAndRoubles)
{
    // The numbering starts at 0 and has no zero letter: after 25 = "z" comes 26 = "aa", and each
    // further 26 columns move the first letter on, so 52 is "ba". Plain base 26 would go wrong
    // exactly at these borders.
    const std::pair<int, const char*> letters[] = {{0, "a"}, {25, "z"}, {26, "aa"}, {51, "az"}, {52, "ba"}};
    for (const auto& [n, text] : letters)
        EXPECT_EQ(budget::columnLetters(n), QString::fromLatin1(text)) << n;

    // The rate to four places, the amount to kopecks, then the product to kopecks.
    EXPECT_DOUBLE_EQ(budget::roubles(1000, 74.12346), 74123.5);
    // Half a kopeck goes up: 10.005 at rate 1 gives 10.01.
    EXPECT_DOUBLE_EQ(budget::roubles(10.005, 1), 10.01);
    // A missing amount makes the result 0 whatever the rate, while a missing rate counts as 1 and
    // leaves the amount as it is.
    EXPECT_DOUBLE_EQ(budget::roubles(std::nullopt, 74.5), 0);
    EXPECT_DOUBLE_EQ(budget::roubles(12.5, std::nullopt), 12.5);
}

class ExecutionLoad : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so home has to stay above db and
    // work, which are built from it.
    testsupport::TempHome home;
    QString db = home.file("db");
    QString work = home.file("qel/db");
    budget::ExecutionSource source;

    // Every test starts with August as the period and four empty payment tables. The order of
    // source.archives matters, because the archive rows reach tmpdoc in that order. Receipt
    // archives are not made here; the first row appended to one creates it.
    void SetUp() override
    {
        QDir().mkpath(db);
        source.dbPath = db;
        source.workFolder = work;
        source.period = {d(1), d(31)};
        source.archives = {"doc2607", "doc2608"};
        for (const char* t : {"docz", "doc", "doc2607", "doc2608"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
    }

    // Reads the file again on each call, so a test sees what the last load left on disk and not
    // the rows held in memory.
    QList<QJsonObject> tmpdoc() const { return testsupport::readBackRecords(QDir(work).filePath("tmpdoc.dbf")); }

    // Returns the first match, or an empty object when there is none. A field of an empty object
    // reads as "" or 0, so expectations of a non-empty value are what prove that the record was
    // found.
    static QJsonObject byNumber(const QList<QJsonObject>& records, const QString& n, const char* field = "FIOZ")
    {
        for (const QJsonObject& r : records)
            if (r.value(QString::fromLatin1(field)).toString() == n)
                return r;
        return {};
    }
};

// Ten documents go in and seven come out. Requests in work are chosen by D5 and need a filled
// KVIT; archived ones are chosen by D3. That drops "blank-kvit", "july" and "paid-in-july".
TEST_F(ExecutionLoad, EachRuleOfTheWorkTable)
{
    // The id goes into FIOZ because tmpdoc carries that field over, which lets byNumber find each
    // document afterwards. All documents share one article and one unit, so only the fields given
    // by the caller decide their fate.
    const auto doc = [](const char* id, Values v) {
        v["FIOZ"] = QString::fromLatin1(id);
        v["NBAL"] = QStringLiteral("10101000000000000");
        v["VAYN"] = QStringLiteral("7");
        return v;
    };
    rows(db, "docz", tables::paydocRecord,
         {doc("blank-kvit", {{"D5", d(10)}, {"TBUD", 1}, {"SUMZ", 50.0}}),
          doc("prepared", {{"D5", d(10)}, {"KVIT", "А"}, {"TBUD", 1}, {"SUMZ", 1000.0}, {"D1", d(9)}}),
          doc("july", {{"D5", d(10, 7)}, {"KVIT", "П"}, {"TBUD", 1}, {"SUMZ", 70.0}})});
    rows(db, "doc", tables::paydocRecord,
         {doc("bill", {{"D5", d(5)}, {"D3", d(6)}, {"D4", d(6)}, {"KVIT", "V"}, {"TBUD", 0}, {"SUMZ", 500.0},
                       {"SUM", 500.0}}),
          doc("part", {{"D5", d(5)}, {"KVIT", "А"}, {"TBUD", 2}, {"SUMZ", -300.0}})});
    // The four rows differ in one rule each: a rate in both amounts, an offset marked by ZZ, a
    // payment by part marked by TPOPL, and a D3 one day before the period starts.
    rows(db, "doc2608", tables::paydocRecord,
         {doc("currency", {{"D5", d(18)}, {"D3", d(20)}, {"TBUD", 2}, {"SUMZ", 100.0}, {"KURSZ", "74.12346"},
                           {"SUM", 100.0}, {"KURSO", "74.12346"}, {"KVIT", "О"}}),
          doc("offset", {{"D5", d(19)}, {"D3", d(21)}, {"TBUD", 1}, {"SUM", 40.0}, {"ZZ", 1}, {"NP", "17"}}),
          doc("by-part", {{"D5", d(19)}, {"D3", d(22)}, {"TBUD", 1}, {"SUMZ", 200.0}, {"SUM0", 1000.0},
                          {"TPOPL", "Д"}, {"SUM", 200.0}}),
          doc("paid-in-july", {{"D5", d(1, 7)}, {"D3", d(31, 7)}, {"TBUD", 1}, {"SUM", 9.0}})});
    // D5 lies in July but D3 in August, so the row is kept: for an archive the payment date
    // decides, even when the archive is that of another month. It is written after doc2608 yet
    // comes out before it, following source.archives.
    rows(db, "doc2607", tables::paydocRecord,
         {doc("late-entry", {{"D5", d(28, 7)}, {"D3", d(2)}, {"TBUD", 5}, {"SUM", 3.0}})});

    const budget::ExecutionDocuments docs = budget::loadExecutionDocuments(source);
    const QList<QJsonObject> records = tmpdoc();
    ASSERT_EQ(records.size(), 7);
    EXPECT_EQ(docs.rows.size(), 7u);
    // The grouping by article has to find the same seven rows that were written to the file.
    EXPECT_EQ(docs.ofArticle("10101000000000000").size(), 7u);
    // Requests in work first (docz, doc), then the archives in their order.
    QStringList order;
    for (const QJsonObject& r : records)
        order << r.value("FIOZ").toString();
    EXPECT_EQ(order, (QStringList{"prepared", "bill", "part", "late-entry", "currency", "offset", "by-part"}));

    const QJsonObject prepared = byNumber(records, "prepared");
    // PO is built from the kind in TBUD, then 1 for a request in work or 0 for an archived one,
    // then D3 as year, month and day. This request has kind 1, is in work and has no D3, so dots
    // stand in for the date.
    EXPECT_EQ(prepared.value("PO").toString(), "11...");
    // D1 of the work table is filled from D5 of the request (10 August), not from its own D1 (9
    // August).
    EXPECT_EQ(prepared.value("D1").toString(), "2026-08-10");
    // The kind picks the column: TBUD 0, 1 and 2 go to the columns ending in 1, 2 and 3. With no
    // rate given, KURSZ becomes "1" and the rouble amount equals SUMZ.
    EXPECT_EQ(prepared.value("SO2").toDouble(), 1000.0);
    EXPECT_EQ(prepared.value("SZ").toDouble(), 1000.0);
    EXPECT_EQ(prepared.value("KURSZ").toString(), "1");
    EXPECT_EQ(prepared.value("SUM").toDouble(), 0.0);

    const QJsonObject bill = byNumber(records, "bill");
    EXPECT_EQ(bill.value("PO").toString(), "0120260806");
    // KVIT "V" sends the paid amount to the V column of its kind instead of the R column.
    EXPECT_EQ(bill.value("SP1V").toDouble(), 500.0);
    // isNull() is true only for a JSON null; an absent key would be undefined and fail. The check
    // therefore also proves that the column exists and was left blank.
    EXPECT_TRUE(bill.value("SP1R").isNull());
    EXPECT_EQ(bill.value("D2").toString(), "2026-08-06");

    const QJsonObject part = byNumber(records, "part");
    // A negative SUMZ is not counted as a request: it moves into the text of SUMS, and both SUMZ
    // and the column of its kind become 0.
    EXPECT_EQ(part.value("SUMZ").toDouble(), 0.0);
    EXPECT_EQ(part.value("SUMS").toString(), "(част. -300,00)");
    EXPECT_EQ(part.value("SO3").toDouble(), 0.0);

    const QJsonObject currency = byNumber(records, "currency");
    EXPECT_EQ(currency.value("PO").toString(), "2020260820");
    // The rate is rounded before the product: 74.12346 becomes 74.1235, and 100 times that is
    // 7412.35. The stored KURSO keeps its unrounded text.
    EXPECT_EQ(currency.value("SP").toDouble(), 7412.35);
    EXPECT_EQ(currency.value("SP3R").toDouble(), 7412.35);
    EXPECT_EQ(currency.value("SO3").toDouble(), 7412.35);
    EXPECT_EQ(currency.value("KURSO").toString(), "74.12346");   // eight characters of the ten kept

    const QJsonObject offset = byNumber(records, "offset");
    // ZZ = 1 replaces the document's own NP "17" by the word for an offset. The amount still goes
    // to the column of its kind; the ZZ mark is what later separates offsets from money.
    EXPECT_EQ(offset.value("NP").toString(), "ЗАЧЕТ");
    EXPECT_EQ(offset.value("ZZ").toInt(), 1);
    EXPECT_EQ(offset.value("SP2R").toDouble(), 40.0);

    const QJsonObject byPart = byNumber(records, "by-part");
    // For a payment by part the requested amount becomes the full SUM0 of 1000, and the part of
    // 200 is kept only as text in SUMS. SO2 follows the full amount.
    EXPECT_EQ(byPart.value("SUMS").toString(), "(по ч. 200,00)");
    EXPECT_EQ(byPart.value("SUMZ").toDouble(), 1000.0);
    EXPECT_EQ(byPart.value("SO2").toDouble(), 1000.0);

    // A kind outside 0..2 fills no column of its own.
    const QJsonObject late = byNumber(records, "late-entry");
    // The kind is copied into PO as it stands, and the total SP still receives the 3 roubles; just
    // the columns split by kind stay blank.
    EXPECT_EQ(late.value("PO").toString(), "5020260802");
    EXPECT_EQ(late.value("SP").toDouble(), 3.0);
    for (const char* c : {"SO1", "SO2", "SO3", "SP1R", "SP2R", "SP3R", "SP1V", "SP2V", "SP3V"})
        EXPECT_TRUE(late.value(c).isNull()) << c;
}

TEST_F(ExecutionLoad, ReceiptsByKind)
{
    source.receipts = true;
    source.archives = {"docp2608"};
    // The two dates differ on purpose: D5 of the result must be 4 August, which shows that it is
    // taken from D2 and not from D1.
    const auto receipt = [](const char* inn, int to, double sum) {
        return Values{{"INNPL", inn},   {"TO", to},           {"SUMZ", sum},      {"D1", d(3)}, {"D2", d(4)},
                      {"NP", "5"},      {"NMPL", "Плательщик"}, {"VALZ", "RUR"}, {"KV", "3"},
                      {"NBAL", "20101000000000000"}};
    };
    rows(db, "docp2608", tables::receiptRecord,
         {receipt("1111", 0, 10.0), receipt("2222", 1, 20.0), receipt("3333", 2, 30.0)});
    // The row would pass the rules for requests in work (D5 in August, KVIT filled), so its
    // absence shows that the receipts flag switches the source tables.
    rows(db, "docz", tables::paydocRecord, {{{"D5", d(10)}, {"KVIT", "А"}, {"SUMZ", 1.0}}});   // not read

    budget::loadExecutionDocuments(source);
    const QList<QJsonObject> records = tmpdoc();
    ASSERT_EQ(records.size(), 3);
    // TO picks the column as TBUD does for payments: 0, 1 and 2 fill SO1, SO2 and SO3. Kind 2 also
    // has its NP "5" replaced by the offset word, although no ZZ is given.
    const std::tuple<const char*, const char*, double, const char*> expected[] = {
        {"1111", "SO1", 10.0, "5"}, {"2222", "SO2", 20.0, "5"}, {"3333", "SO3", 30.0, "ЗАЧЕТ"}};
    for (const auto& [inn, column, sum, np] : expected) {
        // The payer's INNPL lands in FIOZ, the field byNumber searches by default.
        const QJsonObject r = byNumber(records, inn);
        EXPECT_EQ(r.value(column).toDouble(), sum) << inn;
        EXPECT_EQ(r.value("SP").toDouble(), sum) << inn;
        EXPECT_EQ(r.value("PO").toString(), "109999");
        EXPECT_EQ(r.value("NP").toString(), QString::fromUtf8(np));
        EXPECT_EQ(r.value("D5").toString(), "2026-08-04");
        EXPECT_EQ(r.value("NMPOL").toString(), "Плательщик");
    }
}

// The first load leaves a good tmpdoc with one row. The second meets a rate that is not a number
// after a valid row, and must throw without having replaced the file.
TEST_F(ExecutionLoad, ADamagedRateKeepsThePreviousWorkTable)
{
    rows(db, "doc2608", tables::paydocRecord, {{{"D3", d(20)}, {"TBUD", 1}, {"SUM", 5.0}}});
    budget::loadExecutionDocuments(source);
    ASSERT_EQ(tmpdoc().size(), 1);

    rows(db, "doc2608", tables::paydocRecord, {{{"D3", d(21)}, {"TBUD", 1}, {"SUM", 5.0}, {"KURSO", "курс"}}});
    try {
        budget::loadExecutionDocuments(source);
        // FAIL() returns from the test and does not throw, so the handler below is reached only by
        // an error from the load itself.
        FAIL() << "a rate that is no number was taken";
    } catch (const dbf::Error& e) {
        EXPECT_TRUE(e.file().endsWith("doc2608.dbf")) << e.text().toStdString();
        // Records count from 1, and the bad row was appended behind the good one.
        EXPECT_EQ(e.record(), 2);
        EXPECT_EQ(e.field(), "KURSO");
    }
    EXPECT_EQ(tmpdoc().size(), 1);
}

// With an article filter the load keeps one article of one unit and fills the columns a statement
// needs, leaving those of the calculation blank.
TEST_F(ExecutionLoad, OneArticleWithTheStatementColumns)
{
    const auto doc = [](const char* id, const char* article, const char* unit, Values v) {
        v["FIOZ"] = QString::fromLatin1(id);
        v["NBAL"] = QString::fromLatin1(article);
        v["VAYN"] = QString::fromLatin1(unit);
        return v;
    };
    const char* mine = "10101000000000000";
    // The second and third rows each differ from the wanted one in a single field, unit or
    // article, so each half of the filter is tested alone.
    rows(db, "doc", tables::paydocRecord,
         {doc("work", mine, "7",
              {{"D5", d(5)}, {"KVIT", "А"}, {"TBUD", 1}, {"SUMZ", 10.0}, {"N", "12"}, {"D1", d(4)},
               {"OSN", "Договор 5"}, {"GROUND", "Оплата"}, {"VALZ", "USD"}, {"KURSZ", "2"}, {"NMPOL", "Получатель"}}),
          doc("other-unit", mine, "8", {{"D5", d(5)}, {"KVIT", "А"}, {"TBUD", 1}, {"SUMZ", 1.0}}),
          doc("other-article", "10102000000000000", "7", {{"D5", d(5)}, {"KVIT", "А"}, {"TBUD", 1}})});
    rows(db, "doc2608", tables::paydocRecord,
         {doc("paid", mine, "7",
              {{"D5", d(1)}, {"D3", d(3)}, {"TBUD", 0}, {"SUM", 30.0}, {"GROUND", "Назначение"}, {"NP", "44"},
               {"VAL", "RUR"}, {"ZZ", 1}})});

    budget::ArticleFilter filter;
    filter.article = mine;
    filter.unit = "7";
    // The source gets its own copy of the filter, so later changes to filter need a new assignment
    // before the next load.
    source.article = filter;
    budget::loadExecutionDocuments(source);
    const QList<QJsonObject> records = tmpdoc();
    ASSERT_EQ(records.size(), 2);

    const QJsonObject work = byNumber(records, "work");
    EXPECT_EQ(work.value("N").toString(), "12");
    // DZ holds the document's own D1, 4 August, which the D1 column of the work table does not
    // carry.
    EXPECT_EQ(work.value("DZ").toString(), "2026-08-04");
    EXPECT_EQ(work.value("GROUND").toString(), "Договор 5");   // the basis before the purpose
    EXPECT_EQ(work.value("VALZ").toString(), "USD");
    EXPECT_EQ(work.value("NMPOL").toString(), "Получатель");
    // SUMZ 10 at rate 2.
    EXPECT_EQ(work.value("SZ").toDouble(), 20.0);
    // The calculation's columns stay empty in a statement.
    for (const char* c : {"SO1", "SO2", "SO3", "SP2R", "SP2V"})
        EXPECT_TRUE(work.value(c).isNull()) << c;

    const QJsonObject paid = byNumber(records, "paid");
    // This row has no OSN, so GROUND falls back to the document's own GROUND.
    EXPECT_EQ(paid.value("GROUND").toString(), "Назначение");
    EXPECT_EQ(paid.value("NP").toString(), "ЗАЧЕТ");
    EXPECT_EQ(paid.value("PO").toString(), "0020260803");

    // With the dimensions: the archive row has none, so only documents with the same blank dimensions count.
    filter.unit.reset();
    // The unit condition is dropped first, so an empty result can come only from the dimensions:
    // "101" matches none of the rows, whose dimensions are blank.
    filter.dimensions = budget::ArticleFilter::Dimensions{"101", "", "", {}};
    source.article = filter;
    // The load rewrites tmpdoc from scratch: the two records of the run above must be gone.
    budget::loadExecutionDocuments(source);
    EXPECT_TRUE(tmpdoc().isEmpty());
}
