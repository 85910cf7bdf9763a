// Deposit deals: days and planned interest, the stage checks with 0 as a value, new deals and copies, deletion,
// the search in the list, the archive search over one or two months (also two copies at once) and the matching
// of an operation with the deal.
#include "deposit_fixture.h"

#include "platform/dbf/scan.h"
#include "platform/text/clock.h"
#include "securities/deposits.h"
#include "support/message_of.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <sys/wait.h>
#include <unistd.h>

using deposittest::d;

namespace {

class Deposits : public deposittest::DepositFolder {};

// A date in mid-March makes a search from 14.02.2024 reach over two monthly archives and lie
// exactly 30 days back, as February 2024 has 29 days.
const QDate searchToday = d("15.03.2024");

// Payments and receipts of February and March 2024, with the prefixes 2101 (placements), 1201 (returns) and
// 1202 (interest).
class DepositArchives : public deposittest::DepositFolder {
protected:
    // Besides the rows to be found, the archives hold rows that a search from 14.02.2024 must
    // skip: payment 100 is dated a day too early, and payment 99 and receipt 302 have accounts
    // with none of the three prefixes. Payment 102 carries texts longer than the fields of top, to
    // show where they are cut.
    DepositArchives()
    {
        const QString longBasis = QStringLiteral("Размещение средств во вклад по договору 15/24 от 01.03.2024 года");
        const QString longBank = QStringLiteral("ПАО Банк \"Альфа\" в г. Москва, корреспондентский счет");
        archive("doc2402", tables::paydocRecord,
                {{{"NBAL", "2101001"}, {"NP", "101"}, {"SUM", 1000000.0}, {"OSN", "Размещение депозита"},
                  {"BNKPOL", "Банк Альфа"}, {"D3", d("14.02.2024")}, {"D4", d("13.02.2024")}},
                 {{"NBAL", "2101002"}, {"NP", "100"}, {"SUM", 5.0}, {"D3", d("13.02.2024")}},
                 {{"NBAL", "3101"}, {"NP", "99"}, {"SUM", 7.0}, {"D3", d("20.02.2024")}}});
        archive("doc2403", tables::paydocRecord,
                {{{"NBAL", "2101"}, {"NP", "102"}, {"SUM", 500000.0}, {"OSN", longBasis}, {"BNKPOL", longBank},
                  {"D3", d("01.03.2024")}, {"D4", d("29.02.2024")}}});
        archive("docp2402", tables::receiptRecord,
                {{{"NBAL", "1201005"}, {"NP", "201"}, {"SUMZ", 1000000.0}, {"GROUND", "Возврат депозита"},
                  {"BNKPOL", "Банк Бета"}, {"D1", d("20.02.2024")}, {"D2", d("19.02.2024")}}});
        archive("docp2403", tables::receiptRecord,
                {{{"NBAL", "1202"}, {"NP", "301"}, {"SUMZ", 20000.0}, {"GROUND", "Проценты"}, {"D1", d("05.03.2024")},
                  {"D2", d("04.03.2024")}},
                 {{"NBAL", "1301"}, {"NP", "302"}, {"SUMZ", 9.0}, {"D1", d("06.03.2024")}}});
    }

    // Set after the base class has already created the windows, so a date they took at creation
    // would not follow it. The tests therefore set dtp6 themselves before searching.
    text::ScopedClock clock{searchToday};

    void archive(const char* name, const tables::Layout& layout, std::initializer_list<deposittest::Values> rows)
    {
        tables::createTable(db, QString::fromLatin1(name), layout);
        add(QString::fromLatin1(name), rows);
    }

    // The prefixes go by position: placements, returns, interest. The work folder receives the
    // table top, while the archives are read from db.
    securities::OperationSearch search(const QDate& from, const QString& work) const
    {
        return {db, work, from, searchToday, {"2101", "1201", "1202"}};
    }

    // Type, number and amount of each operation in top.
    static QStringList operations(const QString& folder)
    {
        // Keeps the order of the records, so the comparisons also check the order in which the
        // archives were read.
        QStringList out;
        dbf::Table top = dbf::Table::open(folder, QStringLiteral("top"));
        for (top.first(); !top.eof(); top.next())
            out << top.field("TP").asString() + u' ' + top.field("NP").asString() + u' ' + top.field("S1").asString();
        return out;
    }
};

TEST(DepositRules, DaysAndPlannedInterest)
{
    const QDate start = d("01.03.2024");
    // The count is the difference between the dates but never less than 1: the same day, the next
    // day and an end before the start all give 1, while two days later gives 2.
    const std::pair<QDate, int> days[] = {
        {start, 1}, {start.addDays(1), 1}, {start.addDays(2), 2}, {start.addDays(-5), 1}, {start.addDays(91), 91}};
    for (const auto& [end, expected] : days)
        EXPECT_EQ(securities::dealDays(start, end), expected) << end.toString().toStdString();
    // 1 000 000 × 12.5% × 91 / 365 = 31164.3835, rounded to 31164.38. A zero rate is a valid input
    // and gives 0.
    EXPECT_DOUBLE_EQ(securities::plannedInterest(12.5, 1000000, 91, 365), 31164.38);
    EXPECT_DOUBLE_EQ(securities::plannedInterest(0, 1000000, 91, 365), 0);
}

TEST(DepositRules, MatchingToTheKopeck)
{
    // An empty optional stands for a blank field of the deal. An empty refusal means that the
    // operation is accepted.
    struct Case {
        const char* type;
        double sum;
        std::optional<double> amount, planned;
        const char* refusal;
        QStringList fields;   // what the deal receives
    };
    const char* differ = "Суммы сделки и п.п не совпадают. операция отменена";
    const char* interestDiffers =
        "Плановая и фактическая суммы % не совпадают более чем на 5000 р. операция отменена";
    // Placements and returns may differ from the deal's amount by up to 1.00 inclusive: 1000001.00
    // passes against 1000000 and 1000001.01 doesn't. Interest is compared with the plan instead,
    // with 5000 allowed: 20000 against 15000 passes, against 14000 it is refused. With the plan
    // blank or 0 it is accepted, but SUM3 is not among the changes.
    const Case cases[] = {
        {"депозит", 1000001.00, 1000000.0, {}, "", {"NP1", "DP1"}},
        {"депозит", 1000001.01, 1000000.0, {}, differ, {}},
        {"возв деп", 999999.00, 1000000.0, {}, "", {"NP2", "DP2"}},
        {"возв деп", 999998.99, 1000000.0, {}, differ, {}},
        {"депозит", 0.50, std::nullopt, {}, "", {"NP1", "DP1"}},
        {"получ %", 20000.0, 1000000.0, 0.0, "", {"NP3", "DP3"}},
        {"получ %", 20000.0, 1000000.0, std::nullopt, "", {"NP3", "DP3"}},
        {"получ %", 20000.0, 1000000.0, 14000.0, interestDiffers, {}},
        {"получ %", 20000.0, 1000000.0, 15000.0, "", {"NP3", "DP3", "SUM3"}},
    };
    for (const Case& c : cases) {
        const securities::OperationMatch m =
            securities::matchOperation(c.type, c.sum, "77", d("05.03.2024"), c.amount, c.planned);
        SCOPED_TRACE(std::string(c.type) + ' ' + std::to_string(c.sum));
        EXPECT_EQ(m.refusal, QString::fromUtf8(c.refusal));
        QStringList fields;
        for (const auto& [field, value] : m.changes)
            fields << field;
        // Both the set of fields and their order are compared; a refused operation must change
        // nothing.
        EXPECT_EQ(fields, c.fields);
    }
}

TEST_F(Deposits, NewDealAndCopy)
{
    // Started from the list of stage 2 to show that adding a deal switches the window to stage 0,
    // where the new deal is visible.
    Tw_f_d& w = open(2);
    w.Button2Click();
    EXPECT_EQ(w.rg1->itemIndex(), 0);
    ASSERT_EQ(dealCount(), 1);
    const deposittest::Values fresh = {{"S", 0},       {"T", "депозит"}, {"VAL", "RUR"}, {"K", 1.0},
                                       {"KG", 1},      {"ST", 0.0},      {"DT1", text::today()}};
    // Compared as text, so that a number read back from the table in another numeric type still
    // matches.
    for (const auto& [field, value] : fresh)
        EXPECT_EQ(deal(1, field).toString(), value.toString()) << field;

    addDeals({{{"S", 2}, {"T", "расч.сч."}, {"BNK", "Банк Бета"}, {"COM", "остаток"}, {"SUM1", 500000.0},
               {"VAL", "USD"}, {"K", 92.5}, {"KG", 2}, {"ST", 7.25}, {"DT1", d("01.02.2024")},
               {"DT2", d("01.03.2024")}, {"KD", 29}, {"SUM2", 2884.56}, {"NP1", "12"}}});
    // The deal was written past the window, so the list is read again before standing on it;
    // Button4Click() copies the current deal.
    open(4).DataSource1->last();
    w.Button4Click();
    ASSERT_EQ(dealCount(), 3);
    EXPECT_EQ(w.rg1->itemIndex(), 0);
    // The terms are copied, but whatever belongs to the course of the old deal is not: the copy
    // starts at stage 0 with today's date, and its end date, days, interest and order number are
    // blank, not 0.
    for (const char* kept : {"T", "BNK", "COM", "SUM1", "VAL", "K", "KG", "ST"})
        EXPECT_EQ(deal(3, kept), deal(2, kept)) << kept;
    EXPECT_EQ(deal(3, "S").toInt(), 0);
    EXPECT_EQ(deal(3, "DT1").toDate(), text::today());
    for (const char* empty : {"DT2", "KD", "SUM2", "NP1"})
        EXPECT_FALSE(deal(3, empty).isValid()) << empty;
}

TEST_F(Deposits, DeletionOnlyOfNewDealsAfterTheQuestion)
{
    addDeals({{{"S", 1}}, {{"S", 0}}});
    // At stage 1 the refusal comes at once, with no question expected.
    Tw_f_d& w = open(1);
    w.Button3Click();
    EXPECT_EQ(dialogs.lastShown(), securities::kDepositDeleteRefusal);
    open(0);
    // Each answer has to be registered before its click. "No" must leave both deals in place, and
    // only "Yes" removes the one at stage 0.
    dialogs.expectAsk(securities::kDepositDeleteQuestion, ui::Answer::No);
    w.Button3Click();
    EXPECT_EQ(dealCount(), 2);
    dialogs.expectAsk(securities::kDepositDeleteQuestion, ui::Answer::Yes);
    w.Button3Click();
    EXPECT_EQ(dealCount(), 1);
}

TEST_F(Deposits, EndDateSetsTheDaysAndThePlanTakesZeroAsAValue)
{
    addDeals({{{"S", 0}, {"KG", 1}, {"DT1", d("01.03.2024")}, {"ST", 12.5}, {"SUM1", 1000000.0}}});
    Tw_f_d& w = open();
    // Changing the date stores both the end date and the days at once, with no button pressed.
    w.dtp2->setDate(d("31.05.2024"));
    EXPECT_EQ(deal(1, "DT2").toDate(), d("31.05.2024"));
    EXPECT_EQ(deal(1, "KD").toInt(), 91);
    w.Button7Click();
    EXPECT_DOUBLE_EQ(deal(1, "SUM2").toDouble(), 31164.38);

    w.dtp2->setDate(d("02.03.2024"));
    EXPECT_EQ(deal(1, "KD").toInt(), 1);
    // A rate of 0 must count as entered. The plan is then stored as a real 0.0, which differs from
    // a blank field.
    w.DataSource1->setValue("ST", 0.0);
    w.Button7Click();
    EXPECT_EQ(deal(1, "SUM2"), QVariant(0.0));
    // Clears the choice of the day basis; without it the interest can't be calculated, and the
    // window says so.
    w.drg1->setItemIndex(-1);
    w.Button7Click();
    EXPECT_EQ(dialogs.lastShown(), securities::kPlannedInterestIncomplete);
}

TEST_F(Deposits, StageStepsCheckTheDataOfTheStageLeft)
{
    struct Case {
        int stage;
        deposittest::Values blank;   // fields emptied (blank) before the step
        const char* refusal;
    };
    const char* main = "Введены не все основные данные сделки.Операция отменяется";
    const char* orders = "Не указаны номера и даты п.п. перечисления и возврата средств.Операция отменяется";
    const char* interest = "Не указан номер/дата п.п./фактическая сумма полученых %.Операция отменяется";
    // Each step forward checks only the data of the stage being left: the main data and the plan
    // at 0, the orders of placement and return at 1, the interest received at 2. A deal at 3 has
    // no further stage and stays there without a message.
    const Case cases[] = {
        {0, {}, ""}, {0, {{"SUM2", {}}}, main}, {0, {{"COM", {}}}, main}, {1, {}, ""},
        {1, {{"DP2", {}}}, orders}, {2, {}, ""}, {2, {{"SUM3", {}}}, interest}, {3, {}, ""},
    };
    // Every value of the deal is there, the rates and interest at 0.
    const deposittest::Values full = {
        {"T", "депозит"}, {"COM", "вклад"}, {"BNK", "Банк Бета"}, {"SUM1", 100.0}, {"DT1", d("01.03.2024")},
        {"DT2", d("02.03.2024")}, {"KD", 1}, {"ST", 0.0}, {"SUM2", 0.0}, {"NP1", "1"}, {"NP2", "2"},
        {"DP1", d("01.03.2024")}, {"DP2", d("02.03.2024")}, {"NP3", "3"}, {"SUM3", 0.0}, {"DP3", d("02.03.2024")}};
    Tw_f_d& w = open();
    for (const Case& c : cases) {
        // A new deal for each case becomes the last record, which is the one the window stands on
        // after rg1Click().
        addDeals({full});
        {
            // The inner block closes the table before the window reads the deal again.
            dbf::Table t = dbf::Table::open(db, QStringLiteral("depo"));
            t.last();
            t.edit();
            t.field("S").set(c.stage);
            for (const auto& [field, value] : c.blank)
                t.field(field).setBlank();
            t.post();
        }
        w.rg1Click();
        // Without this a message from the case before would remain as the last one and spoil the
        // comparison with an empty refusal.
        dialogs.clearShown();
        w.Button10Click();
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.refusal));
        // The stage stays as it was after a refusal or at 3, and otherwise grows by one.
        EXPECT_EQ(deal(dealCount(), "S").toInt(), *c.refusal || c.stage == 3 ? c.stage : c.stage + 1);
    }
    // The last case left its deal at stage 3, so one step back gives 2.
    w.Button9Click();   // back, without checks
    EXPECT_EQ(deal(dealCount(), "S").toInt(), 2);
}

TEST_F(Deposits, PanelsByStage)
{
    struct Case {
        int stage;
        bool main, terms, orders, operations;
    };
    // The panels lock one after another as the deal advances: the main data from stage 1, the
    // terms from stage 2, and the orders and the grid of operations at stage 3.
    const Case cases[] = {
        {0, true, true, true, true}, {1, false, true, true, true}, {2, false, false, true, true},
        {3, false, false, false, false},
    };
    Tw_f_d& w = open();
    for (const Case& c : cases) {
        addDeals({{{"S", c.stage}}});
        w.rg1Click();
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(w.PanelMain->isEnabled(), c.main);
        EXPECT_EQ(w.PanelTerms->isEnabled(), c.terms);
        EXPECT_EQ(w.PanelOrders->isEnabled(), c.orders);
        EXPECT_EQ(w.DBGrid2->isEnabled(), c.operations);
    }
    // One deal was added per case, and the list of all stages shows four.
    EXPECT_EQ(w.Label14->text(), "4");
}

TEST_F(Deposits, SearchInTheListGoesBackByTheChosenColumn)
{
    Tw_f_d& w = open();
    w.Button5Click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");

    addDeals({{{"SUM1", 2500000.5}, {"COM", "Вклад Альфа-банк"}}, {{"SUM1", 1000000.0}, {"COM", "вклад Бета"}}});
    w.rg1Click();
    w.cb1->setCurrentIndex(0);   // "сумма сделки"
    w.cb1Change();
    // The spaces around the text are trimmed before the search. The rest is looked for inside the
    // displayed amount, with a decimal comma, so "00,50" finds 2 500 000.50.
    w.e1->setText(" 00,50 ");
    w.Button5Click();
    EXPECT_EQ(w.e1->text(), "00,50");
    // Rows of the data source count from 0, unlike the records of deal(). The search starts from
    // the last row and moves up.
    EXPECT_EQ(w.DataSource1->currentRow(), 0);
    EXPECT_EQ(w.Button5->text(), "Далее");
    dialogs.clearShown();
    // Nothing lies above row 0, so the repeated search fails and the caption returns to its first
    // wording.
    w.Button5Click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(w.Button5->text(), "Поиск");

    w.cb1->setCurrentIndex(3);   // "комментарий", upper-cased
    w.cb1Change();
    // Typed in lower case, it matches both "вклад Бета" and "Вклад Альфа-банк". The search begins
    // at the bottom again, so row 1 comes before row 0.
    w.e1->setText("вклад");
    w.Button5Click();
    EXPECT_EQ(w.DataSource1->currentRow(), 1);
    w.Button5Click();
    EXPECT_EQ(w.DataSource1->currentRow(), 0);
}

TEST_F(Deposits, MissingListFileStopsTheLaterOnes)
{
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("typedep.txt")));
    // A second workstation is needed, since the fixture's own windows read their lists before the
    // file was removed.
    ui::Workstation other(home.path(), dialogs);
    other.state.db_path = db;
    dialogs.expectError(securities::listFileMissing(db, "typedep.txt"));
    Tw_f_d& w = other.create(other.w_f_d);
    EXPECT_EQ(w.cb3->count(), 2);   // banks were read
    // The removed file had three lines, so these two types are the window's own and not read from
    // it. The counts also show the order of reading: banks, types, prefixes.
    EXPECT_EQ(w.cb2->itemText(0), "депозит");
    EXPECT_EQ(w.cb2->count(), 2);
    EXPECT_EQ(w.cb4->count(), 0);   // prefixes were not
}

TEST_F(Deposits, HiddenSwitches)
{
    Tw_f_d& w = open();
    QTest::mouseDClick(w.Panel4, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastShown(), "2101\n1201\n1202");
    EXPECT_FALSE(w.showsReportFilter());
    // The first double click turns the display of the filter on; it is off when the window opens.
    QTest::mouseDClick(w.Panel1, Qt::LeftButton);
    EXPECT_TRUE(w.showsReportFilter());
}

TEST_F(DepositArchives, OperationsOfTheSearchMonthAndTodaysFromTheSearchDate)
{
    const QString work = home.file("qel/db");
    QDir().mkpath(work);
    EXPECT_EQ(securities::searchOperations(search(d("14.02.2024"), work)), "");
    // February comes before March, and within a month payments come before receipts. Payment 100
    // of 13.02.2024 is left out as older than the search date.
    EXPECT_EQ(operations(work), (QStringList{"депозит 101 1000000", "возв деп 201 1000000", "депозит 102 500000",
                                             "получ % 301 20000"}));
    {
        // The block closes top before the next search writes it again.
        dbf::Table top = dbf::Table::open(work, "top");
        top.go(3);
        // The basis is cut to 50 characters and the bank name to 25. DO comes from D3 of the
        // payment and DP from D4.
        EXPECT_EQ(top.field("OSN").asString(), "Размещение средств во вклад по договору 15/24 от 0");
        EXPECT_EQ(top.field("BNK").asString(), "ПАО Банк \"Альфа\" в г. Мос");
        EXPECT_EQ(top.field("DO").asDate(), d("01.03.2024"));
        EXPECT_EQ(top.field("DP").asDate(), d("29.02.2024"));
        EXPECT_EQ(top.field("R1").asString(), "2101");
    }

    // Within the current month only today's archives are read. A missing prefix line reads as empty: as a
    // prefix it takes every receipt, and no receipt counts as interest.
    securities::OperationSearch march = search(d("01.03.2024"), work);
    // Receipt 301 turns from interest into a return, and 302 with account 1301, skipped before, is
    // now taken too.
    march.prefixes = QStringList{"2101", "1201"};
    securities::searchOperations(march);
    EXPECT_EQ(operations(work), (QStringList{"депозит 102 500000", "возв деп 301 20000", "возв деп 302 9"}));

    // A missing archive: its engine message, and the operations read before it stay.
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("docp2403.dbf")));
    // The failure comes back as text and not as an exception. docp2403 is read last, so the three
    // operations found before it are still in top.
    const QString failure = securities::searchOperations(search(d("14.02.2024"), work));
    EXPECT_TRUE(failure.contains("docp2403")) << failure;
    EXPECT_EQ(operations(work), (QStringList{"депозит 101 1000000", "возв деп 201 1000000", "депозит 102 500000"}));
}

TEST_F(DepositArchives, SearchUpToThirtyDaysBack)
{
    Tw_f_d& w = open();
    // The case of 31 days has to come first, because it also checks that no operations are open
    // yet. 30 days back is 14.02.2024 and finds all four; 29 days back is 15.02.2024 and loses
    // payment 101 of the 14th.
    const std::pair<int, int> cases[] = {{31, -1}, {30, 4}, {29, 3}};   // days back, operations listed
    for (const auto& [back, listed] : cases) {
        SCOPED_TRACE(back);
        dialogs.clearShown();
        w.dtp6->setDate(searchToday.addDays(-back));
        w.Button6Click();
        if (listed < 0) {
            EXPECT_EQ(dialogs.lastShown(), securities::kSearchTooOld);
            EXPECT_FALSE(w.DataSource2->active());
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(w.DataSource2->rowCount(), listed);
        }
    }
    // The result goes to the workstation's own folder, never to the one holding the deals and
    // archives.
    EXPECT_TRUE(QFile::exists(home.file("qel/db/top.dbf")));
    EXPECT_FALSE(QFile::exists(QDir(db).filePath("top.dbf")));
}

TEST_F(DepositArchives, MissingArchiveIsReportedAndTheRowsStay)
{
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("doc2403.dbf")));
    Tw_f_d& w = open();
    w.dtp6->setDate(d("14.02.2024"));
    // The expected text is obtained by provoking the same error, so the test doesn't depend on the
    // engine's wording.
    dialogs.expectError(testsupport::messageOf<dbf::Error>([&] { dbf::Scan(db, "doc2403"); }));
    w.Button6Click();
    // Payment 101 and receipt 201 from February. The search stops at the missing archive, so
    // receipt 301 of March isn't listed even though its archive exists.
    EXPECT_EQ(w.DataSource2->rowCount(), 2);
}

TEST_F(DepositArchives, DoubleClickFillsTheDealsOrder)
{
    // The first deal is 1.00 short of the operation, which is still within the allowed difference.
    // The second matches payment 101 exactly, so only its stage can keep the order from being
    // filled in.
    addDeals({{{"S", 1}, {"SUM1", 999999.0}}, {{"S", 3}, {"SUM1", 1000000.0}}});
    Tw_f_d& w = open();
    w.dtp6->setDate(d("14.02.2024"));
    w.Button6Click();
    w.DataSource1->first();
    w.DataSource2->moveTo(1);   // the return of 1 000 000
    w.DBGrid2DblClick();
    EXPECT_EQ(deal(1, "NP2").toString(), "201");
    // The deal takes the receipt's D1, not its D2 of 19.02.2024.
    EXPECT_EQ(deal(1, "DP2").toDate(), d("20.02.2024"));
    w.DataSource1->last();   // closed: the operations are off
    w.DataSource2->moveTo(0);
    w.DBGrid2DblClick();
    EXPECT_FALSE(deal(2, "NP1").isValid());
}

TEST_F(DepositArchives, TwoCopiesSearchingAtOnceKeepTheirOwnOperations)
{
    // The search dates are chosen to give different counts, 4 and 2, so a copy that read the
    // other's table would notice.
    const std::pair<const char*, int> copies[] = {{"14.02.2024", 4}, {"01.03.2024", 2}};
    for (int c = 0; c < 2; ++c) {
        // Real processes are used, sharing the archives but each with its own work folder. A
        // failed check in a child would not reach the parent's test result, so the outcome travels
        // as the exit status: 0 for success, 1 for an exception, 2 for a wrong count.
        if (fork() == 0) {
            int status = 0;
            const QString work = home.file(QStringLiteral("copy%1/qel/db").arg(c));
            QDir().mkpath(work);
            try {
                for (int i = 0; i < 30 && status == 0; ++i) {
                    securities::searchOperations(search(d(copies[c].first), work));
                    if (dbf::Table::open(work, "top").recordCount() != copies[c].second)
                        status = 2;
                }
            } catch (...) {
                status = 1;
            }
            // Ends the child at once, without running destructors, so that it neither goes on with
            // the remaining tests nor tears down the fixture the parent is still using.
            _exit(status);
        }
    }
    for (int c = 0; c < 2; ++c) {
        int status = -1;
        // Children are collected in whichever order they end. A child killed by a signal fails
        // too, as WIFEXITED is then false.
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

} // namespace
