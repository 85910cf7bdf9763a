// The journal of payment orders and the department lists: which orders enter the journal wherever they lie,
// journal.txt and depart.txt, the department's sums and the name of its workbook.
#include "platform/text/codepage.h"
#include "reports_fixture.h"
#include "requests/journal_lists.h"
#include "requests/twnd_doc.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QPushButton>

using namespace reportstest;

namespace {

// The account an order must be paid from to reach the expected journal; the order drawn on the
// other account, number 12, has to stay out.
const QString kAcc = "40702810000000000123";

// Six orders that differ in table, state, account and D4, so that each one left out of the journal
// drops out for a reason of its own.
class Journal : public ReportsTest {
protected:
    Journal()
    {
        // The department choice is created beforehand because Button5 opens it as a modal window.
        ws.create(wnd_sel);
        // The two archive tables have to exist before order() adds records to them.
        for (const char* t : {"doc0601", "doc0603"})
            tables::createTable(db, t, tables::paydocRecord);
        // Sets just the fields that decide whether an order is taken; the rest is the same in all
        // six, which lets the expected rows share one tail. GROUND carries a line break and FIOZ a
        // slash on purpose: the first must vanish from the journal row, the second from the
        // workbook's name.
        const auto order = [this](const char* table, const char* np, const char* kvit, const QString& acc, QDate d4,
                                  const char* fioz = "Отдел/снабжения") {
            add(table, {{"Z", "1"},
                        {"KVIT", kvit},
                        {"N", QString("%1/06").arg(np)},
                        {"NP", np},
                        {"SUM", 1234.5},
                        {"VAL", "RUR"},
                        {"ACCPL", acc},
                        {"BNKPL", "Банк А"},
                        {"NMPOL", "ООО Ромашка"},
                        {"GROUND", "Оплата\r\nсчета"},
                        {"R1", "Петрова"},
                        {"R2", "1:15"},
                        {"D1", QDate(2006, 3, 1)},
                        {"D3", QDate(2006, 3, 5)},
                        {"D4", d4},
                        {"FIOZ", fioz},
                        {"NBAL", "10101000000000000"},
                        {"NMBAL", "Аренда"},
                        {"TBUD", 1}});
        };
        order("doc0601", "11", "S", kAcc, QDate(2006, 3, 2)); // archived in January's table, dated in March
        order("doc0603", "12", "S", "40702840000000000456", QDate(2006, 3, 3)); // a currency account
        order("doc", "13", "O", kAcc, QDate(2006, 3, 4));
        order("docz", "14", "O", kAcc, QDate(2006, 3, 4)); // an order in preparation still among requests
        order("docdel", "15", "S", kAcc, QDate(2006, 3, 6));
        order("doc", "16", "S", kAcc, QDate(2006, 2, 20)); // before the period
        // Opened last, when the tables already hold all six orders.
        open(4);
    }
    Twnd_sel* wnd_sel = nullptr;
};

TEST_F(Journal, OrdersOfThePeriodFromOwnAccountsWhereverTheyLie)
{
    // The question names the period, so it also checks that the window stands at 1 to 15 March. It
    // is announced before the click because the click itself raises it.
    dialogs.expectAsk(requests::journalQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes);
    window->Button10->click();
    dialogs.verifyDone();
    const QString nb = QString(QChar(0xA0));
    // 1234.5 is printed as 1 234,50 with a no-break space between the thousands, and the two lines
    // of GROUND run together as "Оплатасчета".
    const QString tail =
        "\t1" + nb + "234,50\tRUR\tОплатасчета\t" + kAcc + "\tБанк А\tООО Ромашка\tПетрова\t01.03.2006\t";
    // Orders 11, 13 and 15 remain. Number 12 falls out by its account, 14 by lying in docz, and 16
    // by its D4 of 20 February.
    EXPECT_EQ(readText(local("journal.txt")),
              "Номер з.\tНомер п.п.\tСумма\tВал\tНазначение платежа\tСчет \tБанк\tПолучатель\tИсполнитель\t"
              "Дата заявки\tДата п.п.\tДата списания\tНомер реестра\r\n"
              "11/06\t11" +
                  tail +
                  "02.03.2006\t05.03.2006\t15\r\n"
                  "13/06\t13" +
                  tail +
                  "04.03.2006\t05.03.2006\t15\r\n"
                  "15/06\t15" +
                  tail + "06.03.2006\t05.03.2006\t15\r\n");
    const QStringList pages = previewText("tqnpp");
    // An assertion rather than an expectation, since pages[0] of an empty list would end the whole
    // run.
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains("Журнал регистрации платежных поручений"));
}

TEST_F(Journal, DepartmentStatementWithItsSums)
{
    // Z, KVIT, ACCPL and D4 are left unset and the document still counts, so the statement does
    // not depend on them.
    add("doc0603", {{"N", "20/06"},
                    {"NP", "20"},
                    {"SUM", 10.0},
                    {"VAL", "USD"},
                    {"D3", QDate(2006, 3, 7)},
                    {"FIOZ", "Отдел/снабжения"},
                    {"NBAL", "10101000000000000"},
                    {"NMBAL", "Аренда"}});
    dialogs.expectModal("wnd_sel", [](ui::Window& w) { static_cast<Twnd_sel&>(w).Button1Click(); });
    window->Button5->click();
    dialogs.verifyDone();
    ASSERT_TRUE(window->DBGrid1->isVisibleTo(window.get()));
    // Both documents name the same department and collapse into one row, which the double click
    // then selects.
    ASSERT_EQ(window->DataSource4()->rowCount(), 1);
    window->DBGrid1DblClick();
    const requests::DepartmentSums sums = window->departmentSelection();
    // One order's amount, although all six name this department: only number 12 lies in doc0603.
    EXPECT_EQ(sums.rur, "1" + QString(QChar(0xA0)) + "234,50");
    EXPECT_EQ(sums.usd, "10,00");
    // A zero sum has no digit before the comma.
    EXPECT_EQ(sums.eur, ",00");
    const QStringList lines = readText(local("depart.txt")).split("\r\n");
    ASSERT_EQ(lines.size(), 9); // two heads, captions, two documents, two totals, the signature, the end
    EXPECT_EQ(lines[0], " В Отдел/снабжения");
    EXPECT_TRUE(lines[3].startsWith("12/06 01.03.2006\tТЕКУЩ Аренда\t12 03.03.2006\t"));
    EXPECT_EQ(lines[7], "Казначейство. Исполнитель Петрова А.А.");
    const QStringList pages = previewText("tqper");
    ASSERT_FALSE(pages.isEmpty());
    // Totals close the statement, hence the last page.
    EXPECT_TRUE(pages.back().contains("Итого USD 10,00"));
    // The date is written as day, month and two digits of the year, 15.03.2006 giving 150306. The
    // slash becomes an underscore because a file name cannot hold it.
    EXPECT_EQ(requests::departmentSheetName(QDate(2006, 3, 15), false, "Отдел/снабжения"),
              "150306RОтдел_снабжения.xlsx");
}

} // namespace
