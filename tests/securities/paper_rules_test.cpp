// Rules of the paper register: the checks of each state step, the locations of each list, the control's flags and its
// table vekb, the move into the archive (stopped half-way, or by two copies at once) and the sums.
#include "dbf_read.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/paper_register.h"
#include "support/message_of.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace securities;

namespace {

using RuleFields = QMap<QString, QString>;

// The fields given, the others empty; "-" removes a field of the base.
PaperField rulePaperOf(RuleFields base, const RuleFields& changes)
{
    // Changes are laid over the base: a plain value replaces or adds a field, while "-" takes the
    // field out. Removing a field the base lacks does nothing. The base arrives by value, so the
    // caller's map stays as it was for the next row.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == u"-")
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    // The lambda holds its own copy of the map and can outlive this call. QMap::value gives an
    // empty string for an unknown key, so a removed field and one never given look the same to the
    // rules.
    return [base](const QString& f) { return base.value(f); };
}

// Shared by the register, issue and archive tests, which expect the same text for a location that
// does not fit the step.
const QString kWrongLocation = QStringLiteral("Неверно указано место Векселя/Деп.серт. Операция отменяется");
const QString kInterest = QStringLiteral("Введена не вся информация по процентам Векселя/Деп.серт. "
                                         "Операция отменяется");
const QString kDiscount = QStringLiteral("Введена не вся информация по дисконту Векселя/Деп.серт. "
                                         "Операция отменяется");

// One row of a table-driven test: `changes` is applied to that test's complete paper, and an empty
// `message` means the step is allowed.
struct Case {
    const char* what;
    RuleFields changes;
    QString message;
};

// Starts from a paper that passes and breaks one thing per row, so a refusal can be traced to the
// changed fields. The rows also fix which message wins when several things are missing.
TEST(PaperChecks, Register)
{
    // VID 0 goes with a rate in PRST here. There is no DELTA, so rows that switch to a discounted
    // kind have to bring it themselves.
    const RuleFields complete = {{"TP", "0"},
                             {"VID", "0"},
                             {"MST", "0"},
                             {"SPCOM", "0"},
                             {"DK1", "01.06.2025"},
                             {"DEP", "Казначейство"},
                             {"EMIT", "ОАО Эмитент"},
                             {"DT1", "01.02.2025"},
                             {"NUMV", "101"},
                             {"SERV", "АБ"},
                             {"NOMIN", "100000"},
                             {"GROUND", "Оплата"},
                             {"NPR", "12"},
                             {"DPR", "01.02.2025"},
                             {"PRST", "10"}};
    // One message covers the whole group of basic fields and doesn't say which is missing; the
    // rows for GROUND and DPR both expect it.
    const QString base = QStringLiteral("Введена не вся базовая информация по Векселю/Деп.серт.\n"
                                        "Департамент,Дата сост.,Эмитент,N,Серия,Номинал,Назначение,Номер и дата "
                                        "Приказа.\nОперация отменяется");
    const QString term = QStringLiteral("Неверно указан СРОК Векселя/Деп.серт. Операция отменяется");
    // A set of changes, not a whole paper: it is laid over `complete`. PRST is taken out and DELTA
    // put in, as VID 1 is checked for a discount. The sums agree with the nominal: 95000 + 5000 =
    // 100000.
    const RuleFields boughtBack
        = {{"VID", "1"}, {"MST", "1"}, {"PRST", "-"}, {"DELTA", "5000"}, {"SUMPO", "95000"}, {"DT3", "01.06.2025"}};
    // SPCOM decides which dates are needed: 0 and 2 need DK1, 1 needs none, 3 needs both DK1 and
    // DK2. The row with SPCOM 3 also lacks DEP and still expects the term message, so the term is
    // checked before the basic fields. A NOMIN of "0" passes because the check is for an empty
    // field, not for a zero sum. At location 1 a purchase needs SUMPO, and an own paper needs DT3
    // too, while the row with TP 2 passes without it.
    const Case cases[] = {
        {"complete", {}, ""},
        {"location 2", {{"MST", "2"}}, kWrongLocation},
        {"no location", {{"MST", "-"}}, kWrongLocation},
        {"term 3 with only DK1, fields missing too", {{"SPCOM", "3"}, {"DEP", "-"}}, term},
        {"term 3 with both dates", {{"SPCOM", "3"}, {"DK2", "01.07.2025"}}, ""},
        {"no term", {{"SPCOM", "-"}}, term},
        {"term 0 without DK1", {{"DK1", "-"}}, term},
        {"at sight needs no date", {{"SPCOM", "1"}, {"DK1", "-"}}, ""},
        {"term 2 without DK1", {{"SPCOM", "2"}, {"DK1", "-"}}, term},
        {"no purpose", {{"GROUND", "-"}}, base},
        {"no order date", {{"DPR", "-"}}, base},
        {"a nominal of 0 is a value", {{"NOMIN", "0"}}, ""},
        {"interest paper without rate", {{"PRST", "-"}}, kInterest},
        {"no kind needs neither", {{"VID", "-"}, {"PRST", "-"}}, ""},
        {"discounted without discount", {{"VID", "3"}, {"PRST", "-"}}, kDiscount},
        {"own discounted bill bought back", boughtBack, ""},
        {"bought back without DT3",
         {{"VID", "1"}, {"MST", "1"}, {"PRST", "-"}, {"DELTA", "5000"}, {"SUMPO", "95000"}},
         "Не указана дата предъявления к оплате Векселя/Деп.серт. Операция "
         "отменяется"},
        {"bought without purchase sum",
         {{"MST", "1"}, {"DT3", "01.06.2025"}},
         "Не указана сумма покупки Векселя/Деп.серт. Операция отменяется"},
        {"other issuer's bought bill needs no DT3", {{"TP", "2"}, {"MST", "1"}, {"SUMPO", "95000"}}, ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed `what` tells which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(registerRefusal(rulePaperOf(complete, c.changes)), c.message) << c.what;
}

// Covers the next two state steps in the same way, each with its own complete paper as the base.
TEST(PaperChecks, IssueAndArchive)
{
    // The base stands at location 3 with a sale sum, a contract number and date, and both the rate
    // and the computed interest.
    const RuleFields forSale = {{"TP", "0"},  {"VID", "0"},          {"MST", "3"},   {"SUMPR", "110000"},
                            {"NPR", "7"}, {"DPR", "01.03.2025"}, {"PRST", "10"}, {"SPROC", "800"}};
    const QString contract = QStringLiteral("Не указаны номер и дата Договора, сумма продажи "
                                            "Векселя/Деп.серт. Операция отменяется");
    // Location 4 passes without sale sum or contract, but location 5 still asks for them. An
    // interest paper needs SPROC as well as the rate: PRST stays 10 in the row that is refused.
    // For VID 1 DELTA alone is enough, with PRST and SPROC both removed.
    const Case issue[] = {
        {"complete", {}, ""},
        {"location 2", {{"MST", "2"}}, kWrongLocation},
        {"location 6", {{"MST", "6"}}, kWrongLocation},
        {"to destruction needs no sale", {{"MST", "4"}, {"SUMPR", "-"}, {"NPR", "-"}, {"DPR", "-"}}, ""},
        {"depository without sale sum", {{"MST", "5"}, {"SUMPR", "-"}}, contract},
        {"no interest computed", {{"SPROC", "-"}}, kInterest},
        {"discounted without discount", {{"VID", "1"}}, kDiscount},
        {"discounted with discount", {{"VID", "1"}, {"DELTA", "10"}, {"PRST", "-"}, {"SPROC", "-"}}, ""},
    };
    for (const Case& c : issue)
        EXPECT_EQ(issueRefusal(rulePaperOf(forSale, c.changes)), c.message) << c.what;

    // The base is a paper at location 6, so it carries the payment fields and no act. Rows for
    // location 7 have to add the act.
    const RuleFields sold
        = {{"TP", "2"},         {"VID", "0"},   {"MST", "6"},          {"DT4", "01.06.2025"}, {"MSTKOM", "п/п 5"},
           {"SUMOP", "110000"}, {"R3", "Банк"}, {"DPP", "02.06.2025"}, {"SPROP", "800"}};
    // Location 6 needs payment details, and leaving out either R3 or DPP gives the same message.
    // Location 7 asks for the act instead: with NAKT and DAKT given, the row passes without SUMOP
    // and R3. In the row without an act both act fields are empty, since the base has neither. The
    // last row keeps SPROP 800 and is still refused, so received interest does not stand in for
    // received discount.
    const Case archive[] = {
        {"sold interest paper complete", {}, ""},
        {"location 5", {{"MST", "5"}}, kWrongLocation},
        {"no location note",
         {{"MSTKOM", "-"}},
         "Введена не вся базовая информация по Векселю/Деп.серт:\nДата оплаты , "
         "Номера и даты плат.док. Операция "
         "отменяется"},
        {"sold without bank",
         {{"R3", "-"}},
         "Не указаны сумма и дата Оплаты, банк и дата Платежа Векселя/Деп.серт. "
         "Операция отменяется"},
        {"sold without payment date",
         {{"DPP", "-"}},
         "Не указаны сумма и дата Оплаты, банк и дата Платежа Векселя/Деп.серт. "
         "Операция отменяется"},
        {"destroyed without act",
         {{"MST", "7"}, {"DAKT", "-"}},
         "Не указаны номер и дата акта по уничтожению Векселя/Деп.серт. Операция "
         "отменяется"},
        {"destroyed with act needs no payment",
         {{"MST", "7"}, {"NAKT", "3"}, {"DAKT", "01.06.2025"}, {"SUMOP", "-"}, {"R3", "-"}},
         ""},
        {"interest not received",
         {{"SPROP", "-"}},
         "Введена не вся информация по получ.процентам Векселя/Деп.серт. "
         "Операция отменяется"},
        {"discount not received",
         {{"VID", "3"}},
         "Введена не вся информация по получ.дисконту Векселя/Деп.серт. Операция "
         "отменяется"},
    };
    for (const Case& c : archive)
        EXPECT_EQ(archiveRefusal(rulePaperOf(sold, c.changes)), c.message) << c.what;
}

// Tests whether a location may be chosen for a paper in a given list, before any of the state
// checks above come into play.
TEST(PaperChecks, LocationByList)
{
    const QString notNow = QStringLiteral("Такое местонахождение на этом этапе обработки ставить нельзя");
    const QString documents = QStringLiteral("Предварительно укажите номера и даты Платежных "
                                             "документов и Договора , на основании которых изменяется "
                                             "местоположение Векселя/Деп.серт.");
    // Both number and date pairs are filled in, so a row reaches the documents message only by
    // removing one of the four.
    const RuleFields papers = {{"NPO", "1"}, {"DPO", "01.02.2025"}, {"NPR", "2"}, {"DPR", "01.02.2025"}};
    struct Row {
        int state;
        int choice;
        RuleFields changes;
        QString message;
    };
    // State 0 takes locations 0 and 1, state 1 takes 2 to 5, and state 2 takes 6 and 7. Within
    // state 1, location 3 is refused when DPO is missing, and location 5 needs R2 as well as the
    // documents. The last row drops NPO and still passes, so state 2 does not ask for that
    // document number.
    const Row rows[] = {
        {0, 0, {}, ""},
        {0, 1, {}, ""},
        {0, 2, {}, notNow},
        {0, 6, {}, notNow},
        {1, 1, {}, notNow},
        {1, 2, {}, ""},
        {1, 4, {}, ""},
        {1, 6, {}, notNow},
        {1, 3, {{"DPO", "-"}}, documents},
        {1, 5, {}, "Предварительно укажите наименование депозитария"},
        {1, 5, {{"R2", "НДЦ"}}, ""},
        {1, 5, {{"R2", "НДЦ"}, {"NPR", "-"}}, documents},
        {2, 5, {}, notNow},
        {2, 6, {}, ""},
        {2, 7, {{"NPO", "-"}}, ""},
    };
    // These rows have no name, so state and choice are streamed to identify the one that failed.
    for (const Row& r : rows)
        EXPECT_EQ(locationRefusal(r.state, r.choice, rulePaperOf(papers, r.changes)), r.message)
            << r.state << " " << r.choice;
}

TEST(PaperChecks, ControlFlags)
{
    // A fixed day is passed in, so the results do not depend on the clock and the rows can sit
    // exactly on the boundary.
    const QDate today(2025, 3, 10);
    struct Row {
        const char* what;
        int state;
        RuleFields fields;
        bool flagged;
    };
    // State 0 looks only at TP 2 and flags a DT4 that is missing or not after today: 10.03 is
    // flagged, 11.03 is not. In state 1 the term picks the date: with SPCOM 3 it is DK2, so a DK1
    // of 01.01 long past does no harm while DK2 is 09.04. A missing due date is flagged, but TP 1
    // is passed over. In state 2 location 7 needs both act fields. Location 6 is flagged when
    // payment details are missing and SUMPR exceeds SUMOP: 100 against 90 or against nothing, but
    // not 90 against 90.
    const Row rows[] = {
        {"other issuer, paid before", 0, {{"TP", "2"}, {"DT4", "01.03.2025"}}, true},
        {"other issuer, paid today", 0, {{"TP", "2"}, {"DT4", "10.03.2025"}}, true},
        {"other issuer, no payment date", 0, {{"TP", "2"}}, true},
        {"other issuer, paid later", 0, {{"TP", "2"}, {"DT4", "11.03.2025"}}, false},
        {"own never in state 0", 0, {{"TP", "0"}}, false},
        {"avalised never in state 0", 0, {{"TP", "1"}}, false},
        {"at sight since drawing", 1, {{"TP", "0"}, {"SPCOM", "1"}, {"DT1", "01.01.2025"}}, true},
        {"due date ahead", 1, {{"TP", "2"}, {"SPCOM", "0"}, {"DK1", "01.04.2025"}}, false},
        {"due date passed", 1, {{"TP", "2"}, {"SPCOM", "2"}, {"DK1", "01.03.2025"}}, true},
        {"not after passed", 1, {{"TP", "0"}, {"SPCOM", "3"}, {"DK1", "01.01.2025"}, {"DK2", "09.03.2025"}}, true},
        {"not after ahead", 1, {{"TP", "0"}, {"SPCOM", "3"}, {"DK1", "01.01.2025"}, {"DK2", "09.04.2025"}}, false},
        {"missing due date", 1, {{"TP", "0"}, {"SPCOM", "0"}}, true},
        {"avalised not tested", 1, {{"TP", "1"}, {"SPCOM", "0"}}, false},
        {"destroyed without act", 2, {{"MST", "7"}, {"NAKT", "1"}}, true},
        {"destroyed with act", 2, {{"MST", "7"}, {"NAKT", "1"}, {"DAKT", "01.03.2025"}}, false},
        {"sold, unpaid, sale above payment", 2, {{"MST", "6"}, {"SUMPR", "100"}, {"SUMOP", "90"}}, true},
        {"sold, unpaid, no payment", 2, {{"MST", "6"}, {"SUMPR", "100"}}, true},
        {"sold, unpaid, sale not above", 2, {{"MST", "6"}, {"SUMPR", "90"}, {"SUMOP", "90"}}, false},
        {"sold complete, sale above payment",
         2,
         {{"MST", "6"},
          {"SUMPR", "100"},
          {"SUMOP", "90"},
          {"R3", "Банк"},
          {"DPP", "01.03.2025"},
          {"DT4", "01.03.2025"}},
         false},
        {"in the cash desk", 2, {{"MST", "3"}}, false},
    };
    // The fields go in as the base with no changes, just to turn the map into the lookup function
    // the rule takes.
    for (const Row& r : rows)
        EXPECT_EQ(controlFlags(r.state, rulePaperOf(r.fields, {}), today), r.flagged) << r.what;
}

TEST(PaperSums, InterestCalculator)
{
    struct Row {
        const char* start;
        const char* end;
        int adjustment;
        double year;
        double nominal;
        double rate;
        int days;
        const char* result;
    };
    // In all rows the day count is the date difference plus the adjustment plus 2: 01.02 to
    // 01.03.2025 is 28 days, so -1 gives 29 and -2 gives 28. The sum is nominal * rate / 100 *
    // days / year, here 100000 * 0.10 * 29 / 365 = 794.52. The year length is given, not taken
    // from the dates, as the two 2024 rows show. Reversed dates give a negative count and sum
    // instead of being refused. The last row comes to exactly 0.005.
    const Row rows[] = {
        {"01.02.2025", "01.03.2025", -1, 365, 100000, 10, 29, "794,52"},
        {"01.02.2025", "01.03.2025", -2, 365, 100000, 10, 28, "767,12"},
        {"01.02.2024", "01.03.2024", -1, 365, 100000, 10, 30, "821,92"},
        {"01.02.2024", "01.03.2024", -1, 366, 100000, 10, 30, "819,67"},
        {"01.03.2025", "01.02.2025", -1, 365, 100000, 10, -27, "-739,73"},
        {"15.05.2025", "15.05.2025", -1, 365, 365, 0.5, 1, "0,01"}, // half a kopeck goes up
    };
    for (const Row& r : rows) {
        const int days = interestDays(text::parseDate(QString::fromLatin1(r.start)),
                                      text::parseDate(QString::fromLatin1(r.end)), r.adjustment);
        EXPECT_EQ(days, r.days) << r.start << " " << r.end;
        // Compared as formatted text with two decimals and a decimal comma, which tests the
        // rounding to kopecks without comparing doubles.
        EXPECT_EQ(text::formatNumber(interestSum(days, r.nominal, r.rate, r.year), u"0.00"),
                  QString::fromUtf8(r.result))
            << r.start << " " << r.end;
    }
}

TEST(PaperSums, DiscountAndSale)
{
    // 100000 - 95123.455 = 4876.545, rounded up to 4876.55.
    EXPECT_DOUBLE_EQ(paperDiscount(rulePaperOf({{"NOMIN", "100000"}, {"SUMPO", "95123.455"}}, {})), 4876.55);
    // Without a purchase sum the discount is 0, not the whole nominal.
    EXPECT_DOUBLE_EQ(paperDiscount(rulePaperOf({{"NOMIN", "100000"}}, {})), 0);
    // The interest is added to the nominal, 100000 + 794.515 = 100794.515, and the result is
    // rounded to 100794.52.
    EXPECT_DOUBLE_EQ(*paperSaleSum(rulePaperOf({{"NOMIN", "100000"}, {"SPROC", "794.515"}, {"VID", "2"}}, {})), 100794.52);
    EXPECT_DOUBLE_EQ(*paperSaleSum(rulePaperOf({{"NOMIN", "1000"}}, {})), 1000);
    // The result is an optional, so a sum that cannot be worked out differs from a sum of 0. With
    // VID 3 the nominal alone is not enough, while the paper without VID above gets its nominal
    // back.
    EXPECT_FALSE(paperSaleSum(rulePaperOf({{"NOMIN", "1000"}, {"VID", "3"}}, {})).has_value());
}

TEST(PaperSums, SearchTexts)
{
    // The flag is true for number fields. Both a leading part of the number and its full form with
    // a decimal comma are accepted.
    EXPECT_TRUE(paperValueMatches(12000.0, true, QStringLiteral("12")));
    EXPECT_TRUE(paperValueMatches(12000.0, true, QStringLiteral("12000,00")));
    EXPECT_TRUE(paperValueMatches(QVariant(), true, QStringLiteral("0,00"))); // a blank float reads as 0
    // Text is matched without regard to case, and the leading space in the search text does not
    // prevent a match.
    EXPECT_TRUE(paperValueMatches(QStringLiteral("Ооо Альфа"), false, QStringLiteral(" ООО")));
    EXPECT_FALSE(paperValueMatches(QStringLiteral("Альфа"), false, QStringLiteral("БЕТА")));
}

// Gives each test its own folder with empty tables, since GoogleTest builds a new fixture object
// for every test.
class PaperFolder : public ::testing::Test {
protected:
    PaperFolder() : db(home.file(QStringLiteral("db")))
    {
        QDir().mkpath(db);
        // The register, archive and control tables share one layout. That lets whole records be
        // copied between them, and a field has the same index in each list that records() returns.
        for (const char* name : {"vek1", "vek2", "vek3", "veka1", "veka2", "veka3", "etvek", "vekb"})
            tables::createTable(db, QString::fromLatin1(name), tables::paperRecord);
    }

    // Appends a paper to vek<type + 1> with `values`; returns its record number.
    qint64 addPaper(int type, std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        // The table number is one above the type, so type 2 lands in vek3. The table object is
        // local to this call.
        dbf::Table t = dbf::Table::open(db, paperTableName(type));
        t.append();
        // Set before `values`, so a test could still override it.
        t.field("TP").set(type);
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        // The appended record is filled first and posted once; its number is read afterwards for
        // use with archivePaper().
        t.post();
        return t.recNo();
    }

    // Reads a table into memory, one list of values per record in field order. Tests index into it
    // by position: 0 is the mark, 8 is NUMV and 38 the name given to the control.
    QList<QVariantList> records(const QString& table) const
    {
        QList<QVariantList> rows;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next()) {
            QVariantList row;
            for (int i = 0; i < t.fieldCount(); ++i)
                row << t.field(i).value();
            rows << row;
        }
        return rows;
    }

    // Must stay declared before `db`: members are initialised in declaration order, and the path
    // in `db` is made from `home`.
    testsupport::TempHome home;
    QString db;
};

TEST_F(PaperFolder, ControlMarksAndCopiesTheFaultyPapers)
{
    const QDate today(2025, 3, 10);
    // Of the three papers in state 0, A1 has a past DT4 and A3 has none, so both are flagged. A2
    // is due later and carries an old mark that has to go. B1 would be flagged in state 1, but the
    // control runs for state 0 and must leave it alone. The 300 letters in R1 check that long text
    // is copied whole.
    addPaper(2, {{"STAT", 0}, {"NUMV", "A1"}, {"DT4", QDate(2025, 3, 1)}, {"R1", QString(300, u'п')}});
    addPaper(2, {{"STAT", 0}, {"NUMV", "A2"}, {"DT4", QDate(2025, 4, 1)}, {"ER", "V"}});
    addPaper(2, {{"STAT", 0}, {"NUMV", "A3"}});
    addPaper(2, {{"STAT", 1}, {"NUMV", "B1"}, {"SPCOM", 1}, {"DT1", QDate(2025, 1, 1)}});
    // A leftover of an earlier control goes.
    addPaper(0, {{"STAT", 0}});
    {
        // The inner block ends the life of both table objects before the control runs. An open
        // vekb makes the control refuse, as the next test shows.
        dbf::Table own = dbf::Table::open(db, QStringLiteral("vek1"));
        dbf::Table faulty = dbf::Table::open(db, QStringLiteral("vekb"));
        own.first();
        tables::copyRecord(own, faulty, {});
    }

    EXPECT_EQ(runPaperControl(db, 2, 0, today, QStringLiteral("Петрова А.А.")), 2);
    EXPECT_EQ(controlResultText(2), "Контроль обнаружил ошибок - 2");
    const QList<QVariantList> papers = records(QStringLiteral("vek3"));
    EXPECT_EQ(papers[0][0].toString(), "V");
    EXPECT_FALSE(papers[1][0].isValid()); // the old mark cleared
    EXPECT_EQ(papers[2][0].toString(), "V");
    EXPECT_FALSE(papers[3][0].isValid()); // another list is not touched
    // The control also enters the name it was given, and again only the list it ran for is
    // affected: B1 has none.
    EXPECT_EQ(papers[0][38].toString(), "Петрова А.А.");
    EXPECT_FALSE(papers[3][38].isValid());

    const QList<QJsonObject> faulty = testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("vekb.dbf")));
    // Two records means the leftover from vek1 is gone. ASSERT stops the test here, as the lines
    // below index into the list.
    ASSERT_EQ(faulty.size(), 2);
    EXPECT_EQ(faulty[0].value(QStringLiteral("NUMV")).toString(), "A1");
    EXPECT_EQ(faulty[0].value(QStringLiteral("ER")).toString(), "V");
    EXPECT_EQ(faulty[0].value(QStringLiteral("R1")).toString(), QString(300, u'п'));
    EXPECT_EQ(faulty[0].value(QStringLiteral("DT4")).toString(), "2025-03-01");
    EXPECT_EQ(faulty[1].value(QStringLiteral("NUMV")).toString(), "A3");
}

// The paper has no DT4, so a control that got through would mark it. Finding no mark shows that
// the refusal comes before the register is changed.
TEST_F(PaperFolder, ControlHeldByAnotherCopyChangesNoMark)
{
    addPaper(2, {{"STAT", 0}});
    // Has to stay in scope until after the call, because it is this open table that makes the
    // control fail.
    dbf::Table held = dbf::Table::open(db, QStringLiteral("vekb")); // another copy's control
    // messageOf() yields the text of the dbf::Error; an empty text would mean the control was not
    // refused.
    const QString refusal = testsupport::messageOf<dbf::Error>(
        [&] { runPaperControl(db, 2, 0, QDate(2025, 3, 10), QStringLiteral("Петрова А.А.")); });
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(records(QStringLiteral("vek3"))[0][0].isValid());
}

// Stops a first archiving in a child process, then repeats it in the parent. The second run has to
// finish the move without adding the paper to the archive again.
TEST_F(PaperFolder, ArchiveStoppedHalfWayEndsWithOnePaper)
{
    const qint64 rec = addPaper(0,
                                {{"STAT", 2},
                                 {"MST", 6},
                                 {"NUMV", "77"},
                                 {"NOMIN", 100000.0},
                                 {"DT4", QDate(2025, 6, 1)},
                                 {"R1", QString(400, u'x')},
                                 {"SPCOM", 3},
                                 {"FIO1", "Петрова А.А."}});
    // Taken before the fork, to compare the archived record with the original field by field.
    const QList<QVariantList> before = records(QStringLiteral("vek1"));
    // The child works on its own copy of memory, so the hook it sets does not affect the parent,
    // while both use the same table files.
    const pid_t child = fork();
    if (child == 0) {
        // Ended once the archive holds the paper (record, count) and before it leaves the register.
        int writes = 0;
        // Called at each I/O step; only table writes are counted, and the third one ends the
        // process.
        dbf::detail::ioHook = [&writes](dbf::detail::IoStep s) {
            // _exit runs no destructors or exit handlers, so open tables and any pending work are
            // dropped as in a crash.
            if (s == dbf::detail::IoStep::TableWrite && ++writes == 3)
                _exit(0);
        };
        // An exception must not leave this block, or the child would return into the test runner
        // as a second copy of it.
        try {
            archivePaper(db, 0, rec);
        } catch (...) {
        }
        // Reached only if the third table write never came. The code 1 fails the parent's check,
        // so the test cannot pass without a real interruption.
        _exit(1);
    }
    // -1 does not read as a normal exit with code 0, so a failed waitpid is caught by the check
    // below.
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Same record number as before: the paper is still in the register, and its archived record is
    // already there.
    archivePaper(db, 0, rec);
    EXPECT_TRUE(records(QStringLiteral("vek1")).isEmpty());
    const QList<QVariantList> archived = records(QStringLiteral("veka1"));
    ASSERT_EQ(archived.size(), 1);
    ASSERT_EQ(archived[0].size(), 50);
    // Compares all 50 fields, including the 400 characters of R1.
    EXPECT_EQ(archived[0], before[0]);
}

TEST_F(PaperFolder, TwoCopiesArchivingOnePaperLeaveOne)
{
    const qint64 rec = addPaper(2, {{"STAT", 2}, {"MST", 7}, {"NUMV", "88"}});
    // Both children are started before the parent waits for either, so their moves can overlap.
    for (int c = 0; c < 2; ++c) {
        // The child always ends in _exit, so it never goes round the loop to fork again.
        if (fork() == 0) {
            int code = 0;
            try {
                archivePaper(db, 2, rec);
            } catch (...) {
                // Any exception counts as failure. The copy that comes second must therefore end
                // quietly even though the paper has already been moved.
                code = 1;
            }
            _exit(code);
        }
    }
    for (int c = 0; c < 2; ++c) {
        int status = -1;
        // Takes whichever child ends first; the order does not matter, since both must end with 0.
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(records(QStringLiteral("vek3")).isEmpty());
    // One record, not two, is the point of the test. The ASSERT also guards the index in the next
    // line.
    ASSERT_EQ(records(QStringLiteral("veka3")).size(), 1);
    EXPECT_EQ(records(QStringLiteral("veka3"))[0][8].toString(), "88");
}

} // namespace
