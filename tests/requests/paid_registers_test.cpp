// Registers of paid documents and the full list of requests, from the archive panel of the requests window.
#include "platform/dbf/scan.h"
#include "platform/text/codepage.h"
#include "reports_fixture.h"
#include "requests/full_list.h"
#include "requests/paid_registers.h"
#include "support/played_disk.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace reportstest;

namespace {

const QString kAcc1 = "40702810000000000123";
const QString kAcc2 = "40702840000000000456";
// No payment is drawn on this account, so it shows what a register does with accounts that had no
// turnover.
const QString kAcc3 = "40702810000000000789";

// Three payments on two accounts and two articles, with the archive of the period already on show,
// because the registers are started from its panel.
class PaidRegisters : public ReportsTest {
protected:
    PaidRegisters()
    {
        // The accounts start with different OB4 values, or none, so that a test can tell a
        // register that rewrote them from one that stopped before doing so.
        add("koracc", {{"ACC", kAcc1}, {"NAME", "Банк А"}, {"OB4", "7,00"}});
        add("koracc", {{"ACC", kAcc2}, {"NAME", "Банк Б"}});
        add("koracc", {{"ACC", kAcc3}, {"NAME", "Банк В"}, {"OB4", "99,00"}});
        tables::createTable(db, "b20061", tables::budgetRow);
        // The plan of the article is SO + SM1T = 10 + 5 = 15. If the second row were added too,
        // the register would show 1015 instead of 15,00.
        add("b20061", {{"TPB", "10101000000000000"}, {"SO", 10.0}, {"SM1T", 5.0}});
        add("b20061", {{"TPB", "10101000000000000"}, {"SO", 1000.0}});   // a second row of the article
        tables::createTable(db, "doc0603", tables::paydocRecord);
        // The article's name follows from its code, and the bank's from the account, so the two
        // cannot disagree within a payment.
        const auto payment = [this](const char* np, const char* nbal, double sum, const char* rate, const QString& acc,
                                    const char* payee, const char* inn, QDate d4) {
            add("doc0603", {{"Z", "1"}, {"KVIT", "S"}, {"N", QString("%1/06").arg(np)}, {"NP", np}, {"NBAL", nbal},
                            {"NMBAL", QString(nbal).startsWith("101") ? "Аренда" : "Связь"}, {"KV", 1},
                            {"D3", QDate(2006, 3, 5)}, {"D4", d4}, {"SUM", sum}, {"KURSO", rate}, {"ACCPL", acc},
                            {"BNKPL", acc == kAcc1 ? "Банк А" : "Банк Б"}, {"NMPOL", payee}, {"INNPOL", inn}});
        };
        // Stored as 101, 103, 102, so the first article is interrupted by the second and the
        // register has to group the payments itself. An empty rate counts as 1, leaving 500.55 as
        // it is, while 100 at 30,5000 makes 3 050,00.
        payment("101", "10101000000000000", 1000, "1,0000", kAcc1, "ООО Ромашка", "7701234567", QDate(2006, 3, 4));
        payment("103", "20202000000000000", 100, "30,5000", kAcc2, "АО Берёзка", "", QDate(2006, 3, 7));
        payment("102", "10101000000000000", 500.55, "", kAcc1, "ООО Ромашка", "7701234567", QDate(2006, 3, 6));
        open(4);
        window->Button2->click();   // "Просмотр": the archive of the period
    }

    // Both registers ask the same kind of question, and its last argument tells them apart: true
    // for the full register under BitBtn14, false for the general one under BitBtn15.
    void run(QPushButton* button)
    {
        dialogs.expectAsk(requests::paidRegisterQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15),
                                                         button == window->BitBtn14),
                          ui::Answer::Yes);
        button->click();
        dialogs.verifyDone();
    }

    // Reads the field straight from the table's records, past the window, so the result shows what
    // was really stored. The position of the field is looked up once, before the scan.
    QStringList column(const QString& table, const char* field)
    {
        QStringList out;
        dbf::Scan scan(db, table);
        const int i = scan.layout().indexOf(QString::fromLatin1(field));
        scan.forEach([&](const dbf::RecordView& r) { out << r.string(i); });
        return out;
    }
};

// The first register on a new workstation (no docsp yet): article, grand and account rows, the plan of the
// article's first row, OB4 written for every account.
TEST_F(PaidRegisters, FullRegister)
{
    // Guards the condition the test is about: with docsp already there, its creation would go
    // unchecked.
    ASSERT_FALSE(QFile::exists(local("docsp.dbf")));
    run(window->BitBtn14);
    // The article's total is 1 000,00 + 500,55 = 1 500,55 and the grand total 1 500,55 + 3 050,00
    // = 4 550,55. The bank cell begins with the last three digits of the account, 123 or 456. The
    // second article has no plan row and shows ,00 instead of failing.
    EXPECT_EQ(readText(db + "/plateg.txt"),
              "Наименование ст.бюджета\tНаименование получателя\tПред.в бюдж. т.р.\tФакт.опл. руб.\t№ док\tДата док.\t"
              "Банк плат.\r\n"
              "1:10101000000000000\tООО Ромашка\t\t1\u00A0000,00\t101\t04.03.2006\t123 Банк А\r\n"
              "1:10101000000000000\tООО Ромашка\t\t500,55\t102\t06.03.2006\t123 Банк А\r\n"
              "Аренда\tИТОГО\t15,00\t1\u00A0500,55\t\t\t------------\r\n"
              "1:20202000000000000\tАО Берёзка\t\t3\u00A0050,00\t103\t07.03.2006\t456 Банк Б\r\n"
              "Связь\tИТОГО\t,00\t3\u00A0050,00\t\t\t------------\r\n"
              "\tВСЕГО ОПЛАЧЕНО\t\t4\u00A0550,55\t\t\t------------\r\n"
              "Банк А\tВСЕГО по 40702810000000000123\t\t1\u00A0500,55\t\t\t------------\r\n"
              "Банк Б\tВСЕГО по 40702840000000000456\t\t3\u00A0050,00\t\t\t------------\r\n");
    // OB4 is stored without a thousands separator and with a leading zero, unlike the sums in the
    // text file. The third account falls from 99,00 to 0,00, so an old turnover does not survive a
    // new register.
    EXPECT_EQ(column("koracc", "OB4"), QStringList({"1500,55", "3050,00", "0,00"}));
    dbf::Scan r1(local(""), "r1");
    // Records are counted from 1: two payments come first, so 3 is the total of the first article
    // and 6 the grand total.
    const int tpopl = r1.layout().indexOf(u"TPOPL");
    EXPECT_EQ(r1.record(3).string(tpopl), "13,50");   // 15 - 1 500,55 / 1000
    // The whole plan less all payments in thousands: 15 - 4.55055 = 10.44945, rounded to 10,45.
    EXPECT_EQ(r1.record(6).string(tpopl), "10,45");
    EXPECT_EQ(dbf::Scan(local(""), "docsp").recordCount(), 3);
    // The pages are joined because the test does not care on which one a phrase lands.
    const QString text = previewText("paid").join("\n");
    for (const char* part : {"Отчетный период : c 01-03-2006 по 15-03-2006", "ВСЕГО ОПЛАЧЕНО", "N док.",
                             "Начальник отдела расчетов Казначейства", "Исполнитель Петрова А.А."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// Payments 101 and 102 share an article and a payee, so they become one row of 1 500,55 with a
// count of 2.
TEST_F(PaidRegisters, GeneralRegisterSumsPaymentsPerPayee)
{
    run(window->BitBtn15);
    // The account rows stand before the grand total here and after it in the full register. An
    // article without a plan goes below zero: 0 - 3 050,00 / 1000 = -3,05.
    EXPECT_EQ(readText(db + "/platsvod.txt"),
              "Наименование ст.бюджета\tНаименование получателя\tПред.в бюдж. т.р.\tФакт.опл. руб.\tКол.док\t"
              "Ост.бюдж. т.р.\r\n"
              "1:10101000000000000\tООО Ромашка\t\t1\u00A0500,55\t2\t\r\n"
              "Аренда\tИТОГО\t15,00\t1\u00A0500,55\t\t13,50\r\n"
              "1:20202000000000000\tАО Берёзка\t\t3\u00A0050,00\t1\t\r\n"
              "Связь\tИТОГО\t,00\t3\u00A0050,00\t\t-3,05\r\n"
              "Банк А\tВСЕГО по 40702810000000000123\t\t1\u00A0500,55\t\t\r\n"
              "Банк Б\tВСЕГО по 40702840000000000456\t\t3\u00A0050,00\t\t\r\n"
              "\tВСЕГО ОПЛАЧЕНО\t\t4\u00A0550,55\t\t10,45\r\n");
    // One record more than the seven rows under the heading of the text file, so the two cannot be
    // matched by count.
    EXPECT_EQ(dbf::Scan(local(""), "r2").recordCount(), 8);
    EXPECT_TRUE(previewText("general").join("\n").contains("Кол.док."));
}

TEST_F(PaidRegisters, BadRateStopsNamingTheDocument)
{
    add("doc0603", {{"Z", "1"}, {"N", "104/06"}, {"NP", "104"}, {"D3", QDate(2006, 3, 9)}, {"SUM", 5.0},
                    {"KURSO", "abc"}});
    // The archive was shown before this document was added, so it is selected again.
    window->Button2->click();
    // The error must follow the question, and it quotes the rate as stored together with both
    // numbers of the document.
    dialogs.expectAsk(requests::paidRegisterQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15), true), ui::Answer::Yes)
        .expectError("Курс 'abc' документа 104/06 (п.п. 104) не является числом");
    window->BitBtn14->click();
    dialogs.verifyDone();
    // The values set by the fixture are still there: a bad rate is found before a single account
    // is written, and no half-made turnover remains.
    EXPECT_EQ(column("koracc", "OB4"), QStringList({"7,00", "", "99,00"}));
    EXPECT_TRUE(dialogs.previews().empty());
}

// Every request of the period wherever it lies, with the state of its source; parts list no executor; line
// breaks leave the basis and the purpose.
TEST_F(PaidRegisters, FullListOfRequests)
{
    // The same number lies in docdel and in doc; both are listed, each with its own state, and
    // neither hides the other.
    add("docdel", {{"Z", "1"}, {"N", "5/06"}, {"D1", QDate(2006, 3, 2)}, {"R1", "--Петрова"}});
    add("doc", {{"Z", "1"}, {"N", "5/06"}, {"D1", QDate(2006, 3, 2)}, {"SUM", 10.5}, {"KVIT", "O"}});
    // Added before 6/06 but expected after it, so the rows are sorted and do not follow the order
    // of the records.
    add("docz", {{"Z", "1"}, {"N", "6/06-ч"}, {"D1", QDate(2006, 3, 3)}, {"FIOKV", "Иванов"}, {"SUMZ", -50.0}});
    add("docz", {{"Z", "1"}, {"N", "6/06"}, {"D1", QDate(2006, 3, 3)}, {"FIOKV", "Иванов"}, {"KDG", 12.0},
                 {"KURSZ", "30,1000"}});
    add("docz", {{"Z", "1"}, {"N", "9/06"}, {"D1", QDate(2006, 3, 20)}});   // after the period
    add("docz", {{"Z", "0"}, {"N", "8/06"}, {"D1", QDate(2006, 3, 3)}});    // not listed by the window
    // The archive is that of December 2005, yet the request is dated 1 March 2006: what counts is
    // D1, not the month of the table.
    tables::createTable(db, "doc0512", tables::paydocRecord);
    add("doc0512", {{"Z", "1"}, {"N", "3/06"}, {"D1", QDate(2006, 3, 1)}, {"KV", 1}, {"SUMZ", 1234.5},
                    {"GROUND", "строка 1\r\nстрока 2"}, {"OSN", "осн\r\n"}, {"D3", QDate(2005, 12, 30)}});
    dialogs.expectAsk(requests::fullListQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes);
    window->Button6->click();
    dialogs.verifyDone();
    // Seven requests were added and two do not qualify. The three payments of the fixture have no
    // D1 and stay out as well.
    EXPECT_EQ(dialogs.lastShown(), "Отобрано 5 документов. Реестр в файле " + db + "/obchrees.txt");

    const QStringList lines = readText(db + "/obchrees.txt").split("\r\n");
    ASSERT_EQ(lines.size(), 7);   // header, five requests, the empty rest after the last line break
    const QStringList header = lines[0].split('\t');
    ASSERT_EQ(header.size(), 60);   // 59 values, each followed by a tab
    EXPECT_EQ(header[0], "N заявки");
    EXPECT_EQ(header[58], "Налог 12");
    const auto fields = [&](int line) { return lines[line].split('\t'); };
    struct Case { int line; int column; QString value; };
    // Sums are written without a thousands separator and KDG without decimals. The part 6/06-ч
    // shows a blank where 6/06 shows Иванов, though both records hold the name.
    const Case cases[] = {
        {1, 0, "3/06"}, {1, 1, "В архиве"}, {1, 2, "01.03.2006"}, {1, 4, "1"}, {1, 9, "1234,50"},
        {1, 12, "осн"}, {1, 13, "строка 1строка 2"}, {1, 16, "30.12.2005"},
        {2, 0, "5/06"}, {2, 1, "УДАЛЕНА"}, {2, 19, "--Петрова"},
        {3, 0, "5/06"}, {3, 1, "В оплате"}, {3, 11, "10,50"},
        {4, 0, "6/06"}, {4, 1, "В оформлении"}, {4, 18, "Иванов"}, {4, 20, "30,1000"}, {4, 22, "12"},
        {5, 0, "6/06-ч"}, {5, 18, " "}, {5, 9, "-50,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fields(c.line)[c.column], c.value) << c.line << ":" << c.column;
    // As many cells as the heading: the line breaks in GROUND and OSN did not tear the row apart.
    EXPECT_EQ(fields(1).size(), 60);
    EXPECT_EQ(dbf::Scan(local(""), "zdoc").recordCount(), 5);
}

// The list made again on a disk that fills: refused naming the file and the cause, the list made before byte for byte
// and nothing left beside it.
TEST_F(PaidRegisters, AFullListOnAFullDiskKeepsTheListMadeBefore)
{
    const QString path = db + "/obchrees.txt";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("N заявки\t\r\n");
    // Closed before the disk is played full, so that the old list is wholly on it.
    old.close();
    // Hidden files are included, otherwise a leftover temporary file with a leading dot would go
    // unnoticed.
    const QStringList before = QDir(db).entryList(QDir::Files | QDir::Hidden);
    {
        // Lives in a block of its own, so the fault is over before the file is read back.
        const testsupport::PlayedDisk full(db, testsupport::DiskFault::Full);
        dialogs.expectAsk(requests::fullListQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes);
        dialogs.expectError("Не удалось записать файл " + path + ": на диске нет места");
        QTest::mouseClick(window->Button6, Qt::LeftButton);
        dialogs.verifyDone();
    }
    EXPECT_EQ(read(path), "N заявки\t\r\n");
    EXPECT_EQ(QDir(db).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(PaidRegisters, NoPaymentsGiveTheGrandTotalOnly)
{
    dialogs.expectAsk(requests::paidRegisterQuestion(QDate(2006, 2, 1), QDate(2006, 2, 28), true), ui::Answer::Yes);
    // The period has to be set before the archive is selected again, because the register's
    // question must name February.
    window->dp1->setDate(QDate(2006, 2, 1));
    window->dp2->setDate(QDate(2006, 2, 28));
    window->Button2->click();
    window->BitBtn14->click();
    dialogs.verifyDone();
    // The heading is skipped; what is left is the grand total and the empty rest after the last
    // line break.
    EXPECT_EQ(readText(db + "/plateg.txt").split("\r\n").mid(1),
              QStringList({"\tВСЕГО ОПЛАЧЕНО\t\t,00\t\t\t------------", ""}));
    // Even with nothing paid the accounts are written, and earlier turnovers are replaced by zero.
    EXPECT_EQ(column("koracc", "OB4"), QStringList({"0,00", "0,00", "0,00"}));
}

} // namespace
