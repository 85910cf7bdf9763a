// Contract check over the archives, control-sum remainder, scanned documents and the archived copy.
#include "requests/request_tools.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace requests;

namespace {

// Tests the request tools against real tables and files in a temporary home folder. The contract
// check walks the monthly archives and lists payments that lack primary documents. The control-sum
// check subtracts prepared requests from the sum set for a tax code or a recipient. The scan
// lookup turns a request number and a date into a file path or a refusal text. The rows of this
// struct fill the archives, and each test builds its own home, so the tests do not depend on each
// other.
struct Doc {
    const char* n;
    double kdg;
    const char* zr1;
    const char* zr2;
    const char* vdg;
};

// Creates the archive on first use and appends afterwards. D1 is the same for each row, which is
// why the messages show 01.02.2006 whichever month's archive the request lies in.
void addDocs(const QString& folder, const QString& table, std::initializer_list<Doc> docs)
{
    if (!dbf::Table::exists(folder, table))
        tables::createTable(folder, table, tables::paydocRecord);
    dbf::Table t = dbf::Table::open(folder, table);
    for (const Doc& d : docs) {
        t.append();
        t.field("N").set(QString::fromUtf8(d.n));
        t.field("KDG").set(d.kdg);
        t.field("ZR1").set(QString::fromUtf8(d.zr1));
        t.field("ZR2").set(QString::fromUtf8(d.zr2));
        t.field("VDG").set(QString::fromUtf8(d.vdg));
        t.field("D1").set(QDate(2006, 2, 1));
        t.post();
    }
}

} // namespace

TEST(RequestTools, ContractCheckOverSixMonths)
{
    testsupport::TempHome home;
    tables::createTable(home.path(), "etdoc", tables::paydocRecord);
    // Of the two rows, 9/06 belongs to contract 8 and must not turn up in the check of contract 7.
    addDocs(home.path(), "doc0601", {{"1/06", 7, "1", "", ""}, {"9/06", 8, "0", "", ""}});
    addDocs(home.path(), "doc0603", {{"2/06", 7, "0", "", ""}, {"3/06", 7, "1", "", "Аванс 30%"},
                                     {"4/06", 7, "0", "акт 5", ""}});
    addDocs(home.path(), "doc0508", {{"5/05", 7, "0", "", ""}});   // older than six months
    const QDate today(2006, 4, 10);

    // In central mode the three requests are listed whether ZR1 is 0 or 1. 4/06 is missing because
    // its ZR2 is filled, and 5/05 because its archive is too old.
    const ContractCheck central = checkContract(home.path(), 7, true, today);
    EXPECT_EQ(central.found, (QStringList{"1/06 01.02.2006", "2/06 01.02.2006", "3/06 01.02.2006"}));
    // The last number follows the order of the list, which runs through the archives from the
    // older month to the newer.
    EXPECT_EQ(central.lastNumber, "3/06");
    EXPECT_TRUE(central.message().startsWith("В архиве обнаружены заявки без первичных документов \r\n1/06"));

    // Outside central mode ZR1 = 1 takes 1/06 off the list, but 3/06 stays in spite of the same
    // mark because its VDG names an advance.
    const ContractCheck advances = checkContract(home.path(), 7, false, today);
    EXPECT_EQ(advances.found, (QStringList{"2/06 01.02.2006", "3/06 01.02.2006"}));

    // No archive has contract 99, so the message only says that the check is complete.
    const ContractCheck none = checkContract(home.path(), 99, true, today);
    EXPECT_EQ(none.message(), "Проверка документов по архиву за пред. 6 мес. завершена");
    // The months of the period that had no archive get an empty one.
    EXPECT_TRUE(dbf::Table::exists(home.path(), "doc0511"));
}

TEST(RequestTools, SocialTaxCode)
{
    // The code ends before the full stop, and the words after it are dropped.
    EXPECT_EQ(socialTaxCode("КБК 18210202010061000160. ЕСН за март"), "18210202010061000160");
    // The length of the code is not checked, so three digits are returned as they are.
    EXPECT_EQ(socialTaxCode("КБК 123"), "123");
    EXPECT_EQ(socialTaxCode("abc"), "");
}

TEST(RequestTools, ControlSumRemainder)
{
    testsupport::TempHome home;
    const QString db = home.path();
    tables::createTable(db, "docz", tables::paydocRecord);
    tables::createTable(db, "kbkf", tables::kbkDirectory);
    tables::createTable(db, "kl", tables::counterparty);
    {
        // The table objects live only in this block and are gone before controlSumRemainder reads
        // the same tables.
        dbf::Table k = dbf::Table::open(db, "kbkf");
        k.append();
        k.field("T1").set("ЕСН");
        k.field("KBK").set("182102");
        k.field("R1").set("10000,00");
        k.post();
        dbf::Table kl = dbf::Table::open(db, "kl");
        kl.append();
        kl.field("N").set("1");
        kl.field("INNPOL").set("7701234567");
        // The name has quotes inside quotes, so the match has to treat them as ordinary
        // characters.
        kl.field("NMPOL").set("ЗАО 'Д'Арт'");
        kl.field("R3").set("5000");
        kl.post();
        dbf::Table z = dbf::Table::open(db, "docz");
        // Two ЕСН requests and one for salary, equal in everything else, so just KPROG decides
        // which sum each one is taken from.
        for (const char* kprog : {"ЕСН", "ЕСН", "зарплата"}) {
            z.append();
            z.field("KPROG").set(QString::fromUtf8(kprog));
            z.field("OSN").set("КБК 182102. март");
            z.field("INNPOL").set("7701234567");
            z.field("NMPOL").set("ЗАО 'Д'Арт'");
            z.field("SUMZ").set(1250.5);
            z.post();
        }
    }
    ControlRequest esn{"ЕСН", "КБК 182102. март", "7701234567", "", "ЗАО 'Д'Арт'", "", ""};
    // 10000.00 in kbkf less two requests of 1250.50 leaves 7499.00; the salary request is not
    // counted.
    EXPECT_EQ(controlSumRemainder(db, esn), "Остаток контрольной суммы 7\u00A0499,00");
    ControlRequest salary = esn;
    // The kind switches the source from kbkf to the recipient's R3 in kl: 5000 less one request of
    // 1250.50 is 3749.50.
    salary.kprog = "зарплата";
    EXPECT_EQ(controlSumRemainder(db, salary), "Остаток контрольной суммы 3\u00A0749,50");
    // A control sum that is no number stops the check instead of showing a remainder from zero.
    {
        dbf::Table k = dbf::Table::open(db, "kbkf");
        k.first();
        k.edit();
        k.field("R1").set("10 тыс.");
        k.post();
    }
    EXPECT_THROW(controlSumRemainder(db, esn), std::runtime_error);
    // The whole text is compared as a name, including the words after the closing quote, so no
    // recipient matches.
    salary.nmpol = "ЗАО 'Д'Арт' или другое";
    EXPECT_EQ(controlSumRemainder(db, salary),
              "Контрольная сумма не обнаружена (в заявке неверно указан получатель или КБК)");
}

TEST(RequestTools, ScanFile)
{
    testsupport::TempHome home;
    // The folder is the two-digit year of the date passed in, and the file is named by the number
    // before the slash.
    QDir(home.path()).mkpath("scan/06");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(home.file("scan/06/123.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(scanFile(home.path(), "123/06", QDate(2006, 5, 1)).path, home.file("scan/06/123.pdf"));
    EXPECT_EQ(scanFile(home.path(), "", QDate(2006, 5, 1)).refusal, "Не определен номер заявки.Операция отменяется");
    // The refusal names the full path that was tried, so the user can see where the scan was
    // expected.
    EXPECT_EQ(scanFile(home.path(), "124/06", QDate(2006, 5, 1)).refusal,
              "Файл не найден.Операция отменяется\n" + home.file("scan/06/124.pdf"));
    EXPECT_TRUE(scanFile(home.path(), "..", QDate(2006, 5, 1)).path.isEmpty());
}
