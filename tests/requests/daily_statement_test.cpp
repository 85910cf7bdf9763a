// The daily statement: balances from the last statement, receipts before payments, article 407 shown and left
// out, currency accounts in roubles and currency at the rate of their own currency, vedom.txt.
#include "platform/dbf/scan.h"
#include "reports_fixture.h"
#include "requests/daily_statement.h"
#include "requests/twnd_ved.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDateEdit>
#include <QPushButton>

using namespace reportstest;

namespace {

// Runs the daily statement over small hand-made tables and compares every resulting cell. The
// fixture writes the statements, rates, payments, receipts and article names before it opens the
// window. run() then answers the period question and presses Button11, and rows() reads the tabved
// table that the run filled. Several records exist only to be left out, such as a statement after
// the start or a payment after the period. The text file is made last, from the statement window.
const QString kRub = "40702810000000000123";
const QString kUsd = "40702840000000000456";
const QString kNew = "40702810000000000789";

class DailyStatementTest : public ReportsTest {
protected:
    DailyStatementTest()
    {
        ws.create(ws.wnd_ved);
        add("koracc", {{"ACC", kRub}, {"NAME", "Банк А"}, {"VAL", "RUR"}});
        add("koracc", {{"ACC", kUsd}, {"NAME", "Банк Б"}, {"VAL", "USD"}});
        // Two statements precede 1 March, and the later one counts: the opening balance is 100,00
        // and not 900,00.
        add("arxkacc", {{"ACC", kRub}, {"DT", "06-02-27"}, {"SUM1", "900,00"}});
        add("arxkacc", {{"ACC", kRub}, {"DT", "06-02-28"}, {"SUM1", "100,00"}});
        add("arxkacc", {{"ACC", kRub}, {"DT", "06-03-02"}, {"SUM1", "7777,00"}});   // after the start
        // The amount has a point where the others have a comma, and both must be read. At the rate
        // of 28 the opening balance is 200 * 28 = 5600,00 roubles.
        add("arxkacc", {{"ACC", kUsd}, {"DT", "06-02-28"}, {"SUM1", "200.00"}});
        // Two currencies' rates on one day: the account's own currency is taken.
        add("valdn", {{"DATA", "06-02-28"}, {"VAL", "978"}, {"R3", "34,0000"}});
        // The VAL code 840 is the one inside the account number kUsd, in digits six to eight.
        // Taking the 978 row would give 200 * 34 = 6800.
        add("valdn", {{"DATA", "06-02-28"}, {"VAL", "840"}, {"R3", "28,0000"}});
        add("valdn", {{"DATA", "06-03-15"}, {"VAL", "978"}, {"R3", "34,5000"}});
        add("valdn", {{"DATA", "06-03-15"}, {"VAL", "840"}, {"R3", "28,5000"}});
        const auto payment = [this](const QString& acc, const char* nbal, double sum, const char* rate) {
            add("arxdoc", {{"Z", "1"}, {"N", "1/06"}, {"NBAL", nbal}, {"ACCPL", acc}, {"SUM", sum}, {"KURSO", rate},
                           {"D3", QDate(2006, 3, 5)}});
        };
        payment(kRub, "10101000000000000", 300, "1,0000");
        // An article 407 payment gets a row of its own but stays out of the totals: payments of
        // kRub remain 300,00 and not 350,00.
        payment(kRub, "40701000000000000", 50, "1,0000");
        // The payment's own rate is used for its rouble amount: 10 * 28,1 = 281,00.
        payment(kUsd, "10101000000000000", 10, "28,1000");
        add("arxdoc", {{"N", "2/06"}, {"NBAL", "10101000000000000"}, {"ACCPL", kRub}, {"SUM", 1.0},
                       {"D3", QDate(2006, 3, 16)}});   // after the period
        add("docp", {{"D1", QDate(2006, 3, 3)}, {"NBAL", "20101000000000000"}, {"NMPL", "Плательщик"}, {"SUMZ", 100.0},
                     {"KURS", "1"}, {"ACCPOL", kRub}, {"NP", "7"}});
        add("docp", {{"D1", QDate(2006, 3, 3)}, {"NBAL", "20101000000000000"}, {"NMPL", "Плательщик"}, {"SUMZ", 50.0},
                     {"ACCPOL", kNew}, {"NP", "8"}});
        // This receipt has neither NMPL nor NP, and its 1000 is in none of the expected sums.
        add("docp", {{"D1", QDate(2006, 3, 3)}, {"NBAL", "20101000000000000"}, {"SUMZ", 1000.0}, {"ACCPOL", kRub}});
        tables::createTable(db, "b20061", tables::budgetRow);
        tables::createTable(db, "bp20061", tables::budgetRow);
        // Names are found by the first three digits of the article: 10101000000000000 is shown as
        // 101 with the name of 10100000000000000. Payments use this table, receipts bp20061.
        add("b20061", {{"TPB", "10100000000000000"}, {"NMB", "Аренда"}});
        add("b20061", {{"TPB", "40700000000000000"}, {"NMB", "Перевод"}});
        add("bp20061", {{"TPB", "20100000000000000"}, {"NMB", "Выручка"}});
        open(4);
    }

    // The question must be registered before the click that raises it. Its text holds the dates,
    // so this works only for 1 to 15 March.
    void run()
    {
        dialogs.expectAsk(requests::dailyStatementQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes);
        window->Button11->click();
        dialogs.verifyDone();
    }

    // Returns the records in file order, each with all its fields as text in layout order.
    std::vector<QStringList> rows()
    {
        std::vector<QStringList> out;
        dbf::Scan scan(local(""), "tabved");
        scan.forEach([&](const dbf::RecordView& r) {
            QStringList row;
            for (int f = 0; f < scan.layout().fieldCount(); ++f)
                row << r.string(f);
            out.push_back(row);
        });
        return out;
    }
};

TEST_F(DailyStatementTest, RowsColumnsAndBalances)
{
    run();
    const QStringList messages = dialogs.shown().mid(1);
    EXPECT_EQ(messages, QStringList{"Неверно определены данные (НЕОБРАБОТАНА ВЫПИСКА) по входящему остатку счета " + kRub});
    const std::vector<QStringList> r = rows();
    // N, Budget, the three accounts in number order, ITOG, reserv.
    const std::vector<QStringList> expected = {
        {"", "Название счета", "123 RUR Банк А", "789", "456 USD Банк Б", "", ""},
        {"", "Дата пред.выписки", "06-02-28", "???", "06-02-28", "", ""},
        {"", "ИСХ.ОСТАТОК предыдущ.дня , руб", "100,00", "", "5600,00", "", ""},
        {"", "ОСТАТОК предыдущ.дня , вал", "???", "???", "200,00", "", ""},
        {"$", "ПОСТУПЛЕНИЕ ВСЕГО , руб", "100,00", "50,00", "0,00", "150,00", ""},
        {"1", ":201 Выручка", "100,00", "50,00", "0,00 (0,00)", "150,00", ""},
        {"$", "СПИСАНИЕ ВСЕГО , руб", "300,00", "0,00", "281,00", "581,00", ""},
        {"1", "~101 Аренда", "300,00", "0,00", "281,00 (10,00)", "581,00", ""},
        {"2", "НЕ ВКЛ.~407 Перевод", "50,00", "0,00", "0,00 (0,00)", "50,00", ""},
        {"", "ОСТАТОК на конец дня , руб", "-100,00", "50,00", "5415,00", "", ""},
        {"", "ОСТАТОК на конец дня , вал", "", "", "190,00", "", ""},
    };

    // Closing balances: kRub has 100 + 100 - 300 = -100. The currency account has 200 - 10 = 190,
    // valued at the closing rate, 190 * 28,5 = 5415, and not 5600 - 281 = 5319.
    ASSERT_EQ(r.size(), expected.size());
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i], expected[i]) << i;
    // Two receipts and three payments, the one of article 407 included.
    EXPECT_EQ(dbf::Scan(local(""), "zdoc").recordCount(), 5);
    ASSERT_TRUE(ws.wnd_ved->isVisible());
    EXPECT_EQ(ws.wnd_ved->accounts, QStringList({kRub, kNew, kUsd}));

    ws.wnd_ved->Button2->click();
    EXPECT_EQ(dialogs.lastShown(), "Отчет в файле " + db + "/vedom.txt");
    const QStringList lines = readText(db + "/vedom.txt").split("\r\n");
    EXPECT_EQ(lines[0], "Итоговая ведомость за 01.03.2006 - 15.03.2006");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "\tНазвание счета\t123 RUR Банк А\t789\t456 USD Банк Б\t\t\t");
    EXPECT_EQ(lines[3], "\tДата пред.выписки\t28.02.06.\t???\t28.02.06.\t\t\t");
    // Title and blank line, eleven rows, and the empty piece after the last line break.
    EXPECT_EQ(lines.size(), 2 + 11 + 1);
}

// Accounts and rates are present, but no payment or receipt is dated in January, so the run ends
// with a message and the statement window stays closed.
TEST_F(DailyStatementTest, EmptyPeriod)
{
    window->dp1->setDate(QDate(2006, 1, 1));
    window->dp2->setDate(QDate(2006, 1, 31));
    dialogs.expectAsk(requests::dailyStatementQuestion(QDate(2006, 1, 1), QDate(2006, 1, 31)), ui::Answer::Yes);
    window->Button11->click();
    dialogs.verifyDone();
    EXPECT_EQ(dialogs.lastShown(), requests::kNoOperationsText);
    EXPECT_FALSE(ws.wnd_ved->isVisible());
}

} // namespace
