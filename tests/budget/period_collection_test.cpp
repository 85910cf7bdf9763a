// The period collection docot: small archives, tables in work and receipts with the rows each must give (every
// row rule, the period's bounds, contract and stage, the report filters, the schedule variant and bank marks,
// the messages of faulty rows), docot as an outside reader sees it, and a failed collection keeping the last.
#include "budget/period_collection.h"

#include "../tables/dbf_read.h"
#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/message_of.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/working_state.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using CollectionRows = QList<std::pair<const char*, QVariant>>;

// Both bounds belong to the period: payments dated exactly F and exactly L are collected, while 9
// January and 1 February stay out.
const QDate F(2006, 1, 10);
const QDate L(2006, 1, 31);

// The day comes first and the month defaults to January 2006, so collectionDay(2, 2) is 2
// February.
QDate collectionDay(int day, int month = 1, int year = 2006)
{
    return QDate(year, month, day);
}

// GoogleTest builds a new fixture object for each test, so neither rows nor mode flags carry over.
// Archives and templates lie under db, the collected docot under local, and state points the
// collection at both.
struct Collection : ::testing::Test {
    Collection()
    {
        QDir().mkpath(db);
        QDir().mkpath(local);
        state.db_path = db;
        state.local_db_dir = local;
        // etdoc, like etdocp below, is a template from which add() makes monthly archives; docz
        // and doc have no month in their names and exist from the start, empty.
        for (const char* name : {"etdoc", "docz", "doc"})
            tables::createTable(db, QString::fromLatin1(name), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("etdocp"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("dep"), tables::departments);
        add("dep", {{"ND", "7"}, {"DEP", "Отдел снабжения"}});
        // The apostrophe checks that a name holding a quote character can still be looked up; the
        // "byname" payment must find number 12 through it.
        add("dep", {{"ND", "12"}, {"DEP", "Бюро О'Нил"}});
        // Two departments share this name, so a search by name cannot decide between 5 and 6; the
        // schedule test expects -1 for it.
        add("dep", {{"ND", "5"}, {"DEP", "Склад"}});
        add("dep", {{"ND", "6"}, {"DEP", "Склад"}});
    }

    // Appends a record to `table`, made from its template first when it is a monthly archive.
    void add(const char* table, const CollectionRows& values)
    {
        const QString name = QString::fromLatin1(table);
        // The prefix picks the template: docp0601 is copied from etdocp, doc0601 from etdoc.
        // Months no test adds to stay absent, so the collection also has to cope with missing
        // archives.
        if (!dbf::Table::exists(db, name))
            dbf::Table::copy(db, name.startsWith(u"docp") ? QStringLiteral("etdocp") : QStringLiteral("etdoc"), db, name);
        dbf::Table t = dbf::Table::open(db, name);
        t.append();
        // Fields are set in list order, so a field given twice keeps the later value. paid() and
        // the receipt tests need this to override their defaults.
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    }

    // A paid rouble document of the archive, with what every row needs, then `more`.
    void paid(const char* table, const char* n, const QDate& paidOn, const CollectionRows& more = {})
    {
        // With these defaults a row gives no message: both rates are 1, and ZZ and TBUD are
        // filled. `more` comes after them, so {"KURSO", "2,5"} replaces the "1" when add() sets
        // the fields.
        CollectionRows v = {{"N", n},         {"NP", n},        {"KVIT", "S"}, {"D3", paidOn}, {"VALZ", "RUR"},
                    {"VAL", "RUR"},   {"SUMZ", 100.0},  {"SUM", 100.0}, {"KURSZ", "1"}, {"KURSO", "1"},
                    {"ZZ", 0},        {"TBUD", 1},      {"NBAL", "10203000000000000"}};
        add(table, v + more);
    }

    // docot's rows, the fields given joined by "|", one row a line (as std::string, so failures print readably).
    std::string rows(const QStringList& fields = {"N", "NP", "pr", "KVIT", "rvz", "zz", "tbud", "sumval", "sumrur"})
    {
        // docot is opened anew on each call and read in stored order, so the expected lists check
        // the order of the rows too. Numbers come with a decimal comma (2805.5 reads "2805,5"),
        // and an empty field leaves nothing between the bars.
        QStringList result;
        dbf::Table t = dbf::Table::open(local, QStringLiteral("docot"));
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const QString& f : fields)
                values << t.field(f).asString();
            result << values.join(u'|');
        }
        return result.join(u'\n').toStdString();
    }

    // home has to stay above db and local: members are constructed in declaration order, and both
    // paths are taken from it.
    testsupport::TempHome home;
    const QString db = home.file("db");
    const QString local = home.file("qel/db");
    ui::WorkingState state;
    testsupport::TestDialogs dialogs;
};

std::string lines(const QStringList& list)
{
    return list.join(u'\n').toStdString();
}

// Line `n` of a text of lines.
std::string line(const std::string& text, int n)
{
    // Lines count from 0; a number past the last line gives an empty string, as QString::section
    // does.
    return QString::fromStdString(text).section(u'\n', n, n).toStdString();
}

// N names the case, and a case missing from the expected list is one the rules leave out. The rows
// follow their sources, not their dates: the archives by month, then docz, then doc.
TEST_F(Collection, PaymentRowsByTheRules)
{
    paid("doc0512", "dec", collectionDay(15));                                        // filed a month early, paid in the period
    paid("doc0601", "new", collectionDay(15), {{"KVIT", ""}});                        // a new request: never collected
    paid("doc0601", "before", collectionDay(9));                                      // F - 1
    // sumval drops the sign and gives 100, while sumrur keeps it and gives -100. The letter moves
    // from KVIT to rvz, and KVIT itself becomes 1, as in the other archive rows.
    paid("doc0601", "first", F, {{"KVIT", "V"}, {"SUMZ", -100.0}, {"SUM", -100.0}});
    // The rouble sum is SUM 100 × KURSO 2,5 = 250. A rate is text and may have a comma, as here,
    // or a point, as in "eur".
    paid("doc0601", "last", L, {{"KVIT", "Z"}, {"KURSO", "2,5"}});
    paid("doc0601", "after", collectionDay(1, 2));                                    // E
    // SUM0 takes the place of the requested sum: sumval is 40, not the 300 of SUMZ.
    paid("doc0601", "rest", collectionDay(16), {{"TPOPL", "Д"}, {"SUM0", 40.0}, {"SUM", 40.0}, {"SUMZ", 300.0}});
    // sumrur follows the sum paid, SUM 2805.5 × KURSO 1. Worked out from the request it would be
    // 100 × 28.0551 = 2805.51, so the expected 2805,5 tells the two ways apart.
    paid("doc0601", "usdrur", collectionDay(17), {{"VALZ", "USD"}, {"KURSZ", "28,0551"}, {"SUMZ", 100.0}, {"SUM", 2805.5}});
    // sumval is the requested 500, but sumrur is 499 × 35.5 = 17714.5; the requested sum would
    // give 17750.
    paid("doc0601", "eur", collectionDay(18), {{"VALZ", "EUR"}, {"VAL", "EUR"}, {"SUMZ", 500.0}, {"SUM", 499.0}, {"KURSO", "35.5"}});
    // The double nearest to 2.675 lies just below it, so rounding the binary value as it stands
    // would give 2.67; the row must show 2,68.
    paid("doc0601", "round", collectionDay(19), {{"KURSO", "1"}, {"SUM", 2.675}});
    // An empty or unreadable rate does not drop the row: both sums become 0 and a message names
    // the document.
    paid("doc0601", "norate", collectionDay(20), {{"KURSO", ""}});
    paid("doc0601", "badkrs", collectionDay(21), {{"KURSO", "abc"}});
    // A zero KURSZ counts as a faulty rate for a currency request, although KURSO is 1 and SUM is
    // filled.
    paid("doc0601", "usd-0", collectionDay(22), {{"VALZ", "USD"}, {"KURSZ", "0"}});
    paid("doc0601", "S-noZZ", collectionDay(23), {{"ZZ", QVariant()}});                // sent order: zz 0 quietly
    paid("doc0601", "V-noZZ", collectionDay(24), {{"KVIT", "V"}, {"ZZ", QVariant()}}); // bill: message, zz 0 when posted
    paid("doc0601", "noTBUD", collectionDay(25), {{"TBUD", QVariant()}});             // sent order too: no message
    paid("doc0602", "feb", collectionDay(30));                                        // filed a month late
    // Rows of docz are dated by D5 and valued by SUMZ × KURSZ; they come out with KVIT 0 and an
    // empty rvz. "noD5" has no date to place it in the period, so it is left out.
    add("docz", {{"N", "work"}, {"KVIT", "А"}, {"D5", collectionDay(11)}, {"SUMZ", 2.675}, {"KURSZ", "1"}, {"ZZ", 1}, {"TBUD", 0}});
    add("docz", {{"N", "noD5"}, {"KVIT", "А"}, {"SUMZ", 5.0}, {"KURSZ", "1"}});
    add("docz", {{"N", "new"}, {"KVIT", ""}, {"D5", collectionDay(11)}, {"SUMZ", 5.0}, {"KURSZ", "1"}});
    // A SUM0 holding zero differs from an empty one: here it beats SUMZ and gives 0 and 0, while
    // "work", with SUM0 empty, falls back to SUMZ. No message follows, since the rate is good.
    add("docz", {{"N", "sum0"}, {"KVIT", "П"}, {"D5", collectionDay(12)}, {"SUMZ", 100.0}, {"SUM0", 0.0}, {"KURSZ", "3"},
                 {"ZZ", 0}, {"TBUD", 2}});
    // The order is in the period by D5; its D3, 2 February, would put it outside. Both sums lose
    // the sign, 50 and 50 × 1.5 = 75, whereas in "first" sumrur stays negative.
    add("doc", {{"N", "order"}, {"NP", "77"}, {"KVIT", "O"}, {"D5", collectionDay(31)}, {"D3", collectionDay(2, 2)}, {"SUMZ", -50.0},
                {"KURSZ", "1,5"}, {"ZZ", 0}, {"TBUD", 1}});

    // -1 for the contract and for the stage means that neither restricts the rows.
    budget::getdocd(state, dialogs, 1, -1, F, L, -1, true, false);

    EXPECT_EQ(rows(), lines({
                          "dec|dec|-|1|R|0|1|100|100",
                          "first|first|-|1|V|0|1|100|-100",
                          "last|last|-|1|Z|0|1|100|250",
                          "rest|rest|-|1|R|0|1|40|40",
                          "usdrur|usdrur|-|1|R|0|1|100|2805,5",
                          "eur|eur|-|1|R|0|1|500|17714,5",
                          "round|round|-|1|R|0|1|100|2,68",
                          "norate|norate|-|1|R|0|1|0|0",
                          "badkrs|badkrs|-|1|R|0|1|0|0",
                          "usd-0|usd-0|-|1|R|0|1|0|0",
                          "S-noZZ|S-noZZ|-|1|R|0|1|100|100",
                          "V-noZZ|V-noZZ|-|1|V|0|1|100|100",
                          "noTBUD|noTBUD|-|1|R|0||100|100",
                          "feb|feb|-|1|R|0|1|100|100",
                          "work||-|0||1|0|2,68|2,68",
                          "sum0||-|0||0|2|0|0",
                          "order|77|-|0||0|1|50|75",
                      }));
    // The message pads the archive's name to eight characters, the length of "docp0601", so this
    // shorter name is followed by two spaces.
    const QString archive = QStringLiteral("doc0601 ");
    EXPECT_EQ(lines(dialogs.shown()), lines({
                                   "Ошибка в платеже " + archive + " Номер заявки norate Номер п.п. norate",
                                   "Ошибка в платеже " + archive + " Номер заявки badkrs Номер п.п. badkrs",
                                   "Ошибка в платеже " + archive + " Номер заявки usd-0 Номер п.п. usd-0",
                                   "Ошибка в платеже (не указан вид бюдж.ср-в или инструмент оплаты)" + archive +
                                       " Номер заявки V-noZZ Номер п.п. V-noZZ",
                               }));
    // The other fields of one row: dates, classification, short article, contract, account.
    EXPECT_EQ(line(rows({"D3", "D5", "nbalkr", "NBAL", "kdg", "edg", "OSN", "acc"}), 0),
              "15.01.2006||102|10203000000000000||||");

    // In the central company mode the instrument is not checked.
    dialogs.clearShown();
    state.dorn_mode = true;
    // The three days hold just the rows with an empty ZZ or TBUD. docot is replaced, not added to,
    // so the rows of the first collection are gone.
    budget::getdocd(state, dialogs, 1, -1, collectionDay(23), collectionDay(25), -1, false, false);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(rows({"N", "zz", "tbud"}), lines({"S-noZZ|0|1", "V-noZZ|0|1", "noTBUD|0|"}));
}

TEST_F(Collection, ContractAndStageKeepReceiptsOut)
{
    paid("doc0601", "77/1", collectionDay(15), {{"KDG", 77.0}, {"EDG", 1}});
    paid("doc0601", "77/2", collectionDay(16), {{"KDG", 77.0}, {"EDG", 2}});
    paid("doc0601", "78/2", collectionDay(17), {{"KDG", 78.0}, {"EDG", 2}});
    paid("doc0601", "none", collectionDay(18));
    // The filter reaches docz as well as the archives: this row passes for contract 77, with stage
    // 2 or with no stage.
    add("docz", {{"N", "77/2z"}, {"KVIT", "П"}, {"D5", collectionDay(18)}, {"KDG", 77.0}, {"EDG", 2}, {"SUMZ", 1.0}, {"KURSZ", "1"},
                 {"ZZ", 0}, {"TBUD", 1}});
    // The receipt carries no contract, so asking for contract 77 leaves it out even though kind 3
    // collects receipts.
    add("docp0601", {{"NP", "r1"}, {"D1", collectionDay(15)}, {"SUMZ", 10.0}, {"KURS", "1"}});

    const struct {
        qint64 contract;
        qint64 stage;
        QStringList numbers;
    } cases[] = {
        {77, 2, {"77/2", "77/2z"}},
        {77, -1, {"77/1", "77/2", "77/2z"}},
        {-1, 2, {"77/1", "77/2", "78/2", "none", "77/2z", "r1"}},   // the stage alone restricts nothing
    };
    for (const auto& c : cases) {
        // Contract and stage are packed into one number for the failure text: 772, 769 and -8 for
        // the three cases.
        SCOPED_TRACE(c.contract * 10 + c.stage);
        budget::getdocd(state, dialogs, 3, c.contract, F, L, c.stage, true, false);
        EXPECT_EQ(rows({"N"}), lines(c.numbers));
    }
    // This reads what the last case left in docot; index 2 is its third row.
    EXPECT_EQ(line(rows({"N", "kdg", "edg"}), 2), "78/2|78|2");
}

TEST_F(Collection, ReceiptRowsAndBankMarks)
{
    // Amount and rate shared by the receipts. Each receipt's own fields are joined after them, so
    // "r2" can replace both.
    const CollectionRows bank = {{"SUMZ", 10.0}, {"KURS", "1"}};
    // TO decides rvz: 0 or empty gives R, 1 gives V, and 2 gives Z and also sets zz to 1.
    add("docp0601", bank + CollectionRows{{"NP", "r0"}, {"D1", collectionDay(10)}, {"TO", 0}, {"BNKPOL", "ПАО Сбербанк"}});
    add("docp0601", bank + CollectionRows{{"NP", "r-"}, {"D1", collectionDay(11)}, {"BNKPOL", "АО Альфа-Банк, клуб"}});
    add("docp0601", bank + CollectionRows{{"NP", "r1"}, {"D1", collectionDay(12)}, {"TO", 1}});
    // Each sum is rounded on its own: 1.005 shows as 1,01, but the roubles are 1.005 × 2.5 =
    // 2.5125, shown as 2,51. Multiplying the rounded 1.01 would give 2.525.
    add("docp0601", bank + CollectionRows{{"NP", "r2"}, {"D1", collectionDay(13)}, {"TO", 2}, {"KURS", "2,5"}, {"SUMZ", 1.005}});
    add("docp0601", {{"NP", "nokurs"}, {"D1", collectionDay(14)}, {"SUMZ", 10.0}});
    add("docp0512", bank + CollectionRows{{"NP", "dec"}, {"D1", collectionDay(15)}});   // receipts are listed from the start's month
    // Each of three words in the bank's name adds a mark to NP, in any letter case and in the
    // fixed order M_, A_, C_, whatever their order in the name. The result is held to ten
    // characters, so six go to the marks and "123456" is cut to "1234".
    paid("doc0601", "123456", collectionDay(20), {{"BNKPL", "ПАО СБЕРБАНК / КЛУБ / альфа"}, {"OSN", "Счет 5"}});

    budget::getdocd(state, dialogs, 3, -1, F, L, -1, false, true);
    // The payment stands first despite its later date, because payments are collected before
    // receipts. A receipt's number goes into N without marks, and its D1 fills both D3 and D5.
    EXPECT_EQ(rows({"N", "NP", "pr", "rvz", "zz", "tbud", "KVIT", "D3", "D5", "sumval", "sumrur", "OSN"}),
              lines({
                  "123456|M_A_C_1234|-|R|0|1|1|20.01.2006||100|100|Счет 5",
                  "r0|C_r0|+|R|0|1|1|10.01.2006|10.01.2006|10|10|",
                  "r-|M_A_r-|+|R|0|1|1|11.01.2006|11.01.2006|10|10|",
                  "r1|r1|+|V|0|1|1|12.01.2006|12.01.2006|10|10|",
                  "r2|r2|+|Z|1|1|1|13.01.2006|13.01.2006|1,01|2,51|",
                  "nokurs|nokurs|+|R|0|1|1|14.01.2006|14.01.2006|0|0|",
              }));
    EXPECT_EQ(lines(dialogs.shown()), "Ошибка в платеже docp0601 Номер заявки nokurs Номер п.п. nokurs");
}

TEST_F(Collection, ScheduleVariantNamesDepartments)
{
    state.collect_for_schedule = true;
    // DOGFIN outranks FIOZ: the row gets number 7 and that department's name from dep, not the
    // name stored in the document.
    paid("doc0601", "dogfin", collectionDay(15), {{"DOGFIN", "7"}, {"FIOZ", "Бюро О'Нил"}});
    // No department has number 9, so the number stands in for the name as well and a message
    // reports it.
    paid("doc0601", "lost", collectionDay(16), {{"DOGFIN", "9"}});
    paid("doc0601", "byname", collectionDay(17), {{"FIOZ", "Бюро О'Нил"}});
    paid("doc0601", "twice", collectionDay(18), {{"FIOZ", "Склад"}});
    add("docp0601", {{"NP", "r"}, {"D1", collectionDay(19)}, {"SUMZ", 1.0}, {"KURS", "1"}, {"FIOZ", "Отдел снабжения"},
                     {"ZFO", "100"}});
    // Without FIOZ there is no name to look up, so the receipt keeps its own ZFO, OSN stays empty
    // and no message appears. "r" above has a name, and the 7 found by it replaces its ZFO 100.
    add("docp0601", {{"NP", "r-"}, {"D1", collectionDay(20)}, {"SUMZ", 1.0}, {"KURS", "1"}, {"ZFO", "101"}});

    budget::getdocd(state, dialogs, 3, -1, F, L, -1, false, false);
    EXPECT_EQ(rows({"N", "ZFO", "OSN"}), lines({
                                             "dogfin|7|Отдел снабжения",
                                             "lost|9|9",
                                             "byname|12|Бюро О'Нил",
                                             "twice|-1|Склад",
                                             "r|7|Отдел снабжения",
                                             "r-|101|",
                                         }));
    EXPECT_EQ(lines(dialogs.shown()), lines({"Ошибка - не определен деп. для 9",
                                            "Ошибка - не определен код деп. для Склад"}));

    // The central company collects for its schedule without the department rules.
    state.dorn_mode = true;
    budget::getdocd(state, dialogs, 1, -1, F, L, -1, false, false);
    EXPECT_EQ(line(rows({"N", "ZFO", "OSN"}), 0), "dogfin||");

    // Without dep the department rules cannot work: the collection stops and the last one stays.
    state.dorn_mode = false;
    QFile::remove(db + QStringLiteral("/dep.dbf"));
    EXPECT_THROW(budget::getdocd(state, dialogs, 1, -1, F, L, -1, false, false), dbf::Error);
    // Three line breaks mean four rows, the payments collected just before in the central mode.
    EXPECT_EQ(QString::fromStdString(rows({"N"})).count(u'\n'), 3);
}

TEST_F(Collection, ReportFiltersOfGetdoc)
{
    const CollectionRows classified = {{"ZFO", "100"}, {"PROEKT", "P1"}, {"VIDDT", "42"}};
    paid("doc0512", "dec", collectionDay(15));                                          // getdoc lists from the start's month
    paid("doc0601", "dep7", collectionDay(15), classified + CollectionRows{{"DOGFIN", "7"}});
    // DOGFIN decides before the name: this row bears the name asked for, but its number is 12, so
    // byDepartment leaves it out. "name" below has no number and is found by its name.
    paid("doc0601", "byname", collectionDay(16), classified + CollectionRows{{"FIOZ", "Бюро О'Нил"}, {"DOGFIN", "12"}});
    paid("doc0601", "name", collectionDay(17), classified + CollectionRows{{"FIOZ", "Бюро О'Нил"}});
    paid("doc0601", "other", collectionDay(18), {{"ZFO", "101"}, {"PROEKT", "P1"}, {"VIDDT", "42"}, {"DOGFIN", "7"}});
    // budgetOnly leaves out articles beginning with 3, here and in "r3"; the blank article of the
    // next row stays in.
    paid("doc0601", "n3", collectionDay(19), classified + CollectionRows{{"DOGFIN", "7"}, {"NBAL", "30100000000000000"}});
    paid("doc0601", "blank", collectionDay(20), classified + CollectionRows{{"DOGFIN", "7"}, {"NBAL", ""}});
    add("docp0601", classified + CollectionRows{{"NP", "rname"}, {"D1", collectionDay(15)}, {"SUMZ", 1.0}, {"KURS", "1"},
                                         {"FIOZ", "Бюро О'Нил"}, {"NBAL", "20100000000000000"}});
    add("docp0601", classified + CollectionRows{{"NP", "r3"}, {"D1", collectionDay(16)}, {"SUMZ", 1.0}, {"KURS", "1"},
                                         {"NBAL", "30100000000000000"}});

    budget::ReportFilter byDepartment;
    // Number and name belong to different departments on purpose, 7 and 12, so the expected rows
    // show which of the two let each document in.
    byDepartment.department = true;
    byDepartment.departmentNumber = QStringLiteral("7");
    byDepartment.departmentName = QStringLiteral("Бюро О'Нил");
    budget::ReportFilter byCodes;
    byCodes.cfo = QStringLiteral("100");
    byCodes.project = QStringLiteral("P1");
    byCodes.activity = QStringLiteral("42");
    budget::ReportFilter budgetOnly;
    budgetOnly.budgetOnly = true;
    // Kind 3 lists payments and then receipts, kinds 1 and 4 payments, kind 5 receipts.
    const struct {
        int kind;
        budget::ReportFilter filter;
        QStringList numbers;
    } cases[] = {
        {1, {}, {"dep7", "byname", "name", "other", "n3", "blank"}},
        {3, byDepartment, {"dep7", "name", "other", "n3", "blank", "rname"}},
        {3, byCodes, {"dep7", "byname", "name", "n3", "blank", "rname", "r3"}},
        {4, budgetOnly, {"dep7", "byname", "name", "other", "blank"}},
        {5, budgetOnly, {"rname"}},
        {5, {}, {"rname", "r3"}},
        {1, byCodes, {"dep7", "byname", "name", "other", "n3", "blank"}},   // kind 1 has no filters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        budget::getdoc(state, dialogs, c.kind, F, L, c.filter);
        EXPECT_EQ(rows({"N"}), lines(c.numbers));
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Collection, OutsideReaderSeesTheLayout)
{
    // With no archives at all the collection still makes docot, with its full layout and no rows.
    budget::getdoc(state, dialogs, 3, F, L);
    const QString file = local + QStringLiteral("/docot.dbf");
    EXPECT_EQ(testsupport::readBackFields(local).value(QStringLiteral("docot")),
              testsupport::expectedFields(tables::periodCollection));
    EXPECT_TRUE(testsupport::readBackRecords(file).isEmpty());

    // OSN is filled to show that getdoc leaves it empty in docot; getdocd does carry it over, as
    // "Счет 5" in the receipts test shows.
    paid("doc0601", "1/06", collectionDay(15), {{"OSN", "не в коллекции"}, {"ACCPL", "40702810900000000001"}, {"ZFO", "13020000"}});
    budget::getdoc(state, dialogs, 3, F, L);
    const QList<QJsonObject> records = testsupport::readBackRecords(file);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value("N").toString(), QStringLiteral("1/06"));
    EXPECT_EQ(records[0].value("D3").toString(), QStringLiteral("2006-01-15"));
    EXPECT_EQ(records[0].value("SUMRUR").toDouble(), 100.0);
    EXPECT_EQ(records[0].value("ZFO").toString(), QStringLiteral("13020000"));
    EXPECT_EQ(records[0].value("ACC").toString(), QStringLiteral("40702810900000000001"));
    EXPECT_EQ(records[0].value("OSN").toString(), QString());
    // docot must be the single file left, so a collection may not leave working files beside it.
    EXPECT_EQ(QDir(local).entryList(QDir::Files), QStringList{"docot.dbf"});
}

TEST_F(Collection, DamagedArchiveKeepsTheLastCollection)
{
    paid("doc0601", "kept", collectionDay(15));
    budget::getdoc(state, dialogs, 1, F, L);
    // The archive after the period's month is read too, for documents filed late, so the damage is
    // met after doc0601 has been read without trouble.
    paid("doc0602", "x", collectionDay(15));
    // The stored date of the second archive's only document is no date.
    QFile f(db + QStringLiteral("/doc0602.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    // The date is stored as eight digits. The replacement has the same length, so the record
    // layout stays intact and just the day, 32, is impossible.
    const qsizetype at = bytes.indexOf("20060115");
    ASSERT_GT(at, 0);
    f.seek(at);
    f.write("20060132");
    // Closing writes out the buffered bytes; without it the next collection could still read the
    // good date.
    f.close();

    const QString error = testsupport::messageOf<dbf::Error>([&] { budget::getdoc(state, dialogs, 1, F, L); });
    EXPECT_TRUE(error.contains(QStringLiteral("doc0602.dbf")) && error.contains(QStringLiteral("D3"))) << error;
    EXPECT_EQ(rows({"N"}), "kept");
    EXPECT_EQ(QDir(local).entryList(QDir::Files), QStringList{"docot.dbf"});
}

TEST_F(Collection, ProgressFollowsTheSources)
{
    paid("doc0601", "a", collectionDay(15));
    // The payment itself is outside the period and gives no row, but its archive still counts as a
    // source in the progress.
    paid("doc0602", "b", collectionDay(15, 2));
    QList<std::pair<int, int>> calls;
    budget::getdoc(state, dialogs, 3, F, L, {}, [&](int done, int total) { calls.append({done, total}); });
    // Every source (two payment archives, two receipt archives made empty) is told in its turn, up to the last.
    ASSERT_GE(calls.size(), 4);
    // The count starts at 1 and the total is the same in each call: four sources would give (1, 4)
    // up to (4, 4).
    for (qsizetype i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], std::make_pair(int(i) + 1, int(calls.size())));
    EXPECT_EQ(rows({"N"}), "a");
}

} // namespace
