// The statement window's work on a loaded statement: forming one by hand with its new lines and balances, opening
// the last one, the completion from the register of receipts and the posting.
#include "platform/text/codepage.h"
#include "statement_fixture.h"
#include "statements/statement_posting.h"
#include "statements/twnd_vn.h"
#include "statements/work_tables.h"
#include "ui/grid.h"
#include "ui/navigator.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using statementtest::Folder;

namespace {

// Doubles as a table name: the statement's lines stand in a table called by the account number,
// its balance row in one with "o" put before it.
const QString kWindowAcc = QStringLiteral("40702810900000000001");

// Each test gets a fresh window over one account whose stored balance (SUM3) is 100. No statement
// is loaded until a test calls loaded() or forms one by hand.
class StatementWork : public ::testing::Test, public Folder {
protected:
    StatementWork()
    {
        // The statement formed by hand takes its date from here: 15.03.2008 shows up as 08-03-15
        // in the balance row and in new lines.
        ws.state.work_date = QStringLiteral("15.03.2008");
        append(QStringLiteral("koracc"), {{{"NAME", "ПАО БАНК ТЕСТ"}, {"ACC", kWindowAcc}, {"N", 99}, {"VIP", "x.txt"},
                                           {"VAL", "RUR"}, {"SUM3", "100"}}});
        vn = &ws.create(ws.wnd_vn);
    }
    ~StatementWork() override { vn->hide(); }

    // Puts a statement straight into the work tables, so the window's tests need no bank file. The
    // balance is always dated 08-03-14, a day before the work date, which tells a loaded statement
    // from one formed by hand.
    void loaded(const QList<statements::StatementLine>& lines, double in, double out)
    {
        statements::StatementRead read;
        read.balance = statements::StatementBalance{QStringLiteral("08-03-14"), in, out};
        read.lines = lines;
        statements::writeWorkTables(db, kWindowAcc, read);
    }

    Twnd_vn* vn = nullptr;
};

// Amounts are given as the table's text, with a decimal comma. Only the credit side is filled; DEB
// stays at zero to go with the "+" sign.
statements::StatementLine receipt(const char* kre, const char* num, const char* osn)
{
    statements::StatementLine l;
    l.DK = QStringLiteral("+");
    l.DATA = QStringLiteral("08-03-14");
    l.KRE = QString::fromUtf8(kre);
    l.DEB = QStringLiteral("0,00");
    l.NUM = QString::fromUtf8(num);
    l.OSN = QString::fromUtf8(osn);
    return l;
}

TEST_F(StatementWork, FormingByHandWithNewLinesAndBalances)
{
    // Qt reports a child as visible only while its window is shown, so the navigator check below
    // depends on this.
    vn->show();
    vn->BitBtn5->click();
    ASSERT_TRUE(vn->DataSource4->active());
    EXPECT_EQ(vn->DBEdit17->text(), QStringLiteral("08-03-15"));
    EXPECT_EQ(vn->DataSource3->rowCount(), 0);
    EXPECT_TRUE(vn->DBNavigator1->isVisible());

    vn->DBEdit15->selectAll();
    testsupport::typeText(vn->DBEdit15, QStringLiteral("100"));
    // The signal is emitted directly, without moving the focus; the row leaving edit mode shows
    // that this handler posts the balance.
    emit vn->DBEdit15->editingFinished();
    EXPECT_FALSE(vn->DataSource4->editing());
    EXPECT_EQ(column(QLatin1Char('o') + kWindowAcc, "SIN"), QStringList{QStringLiteral("100")});

    QTest::keyClick(vn->DBGrid3, Qt::Key_Insert);
    ASSERT_TRUE(vn->DataSource3->editing());
    // DATA comes from the work date and NAZN from the account's NAME; a new line starts as an
    // expense with both sums zero.
    const std::pair<const char*, const char*> defaults[] = {
        {"DEB", "0,00"}, {"KRE", "0,00"}, {"DK", "-"}, {"DATA", "08-03-15"}, {"NAZN", "ПАО БАНК ТЕСТ"}};
    for (const auto& [field, value] : defaults)
        EXPECT_EQ(vn->DataSource3->value(QString::fromLatin1(field)).toString(), QString::fromUtf8(value)) << field;
    vn->DataSource3->post();
    EXPECT_EQ(column(kWindowAcc, "DK"), QStringList{QStringLiteral("-")});
}

TEST_F(StatementWork, OpeningTheLastStatement)
{
    vn->show();
    vn->BitBtn6->click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("По счету %1 выписка еще не загружалась").arg(kWindowAcc));
    EXPECT_FALSE(vn->DataSource3->active());
    loaded({receipt("10,00", "1", "Взнос")}, 100, 110);
    vn->BitBtn6->click();
    EXPECT_EQ(vn->DataSource3->rowCount(), 1);
    EXPECT_EQ(vn->DBEdit17->text(), QStringLiteral("08-03-14"));
}

// The balances show with digit groups and two decimals; the edit takes them back without the groups.
TEST_F(StatementWork, BalancesShowInTheirFormat)
{
    loaded({receipt("10,00", "1", "Взнос")}, 823800.5, -12.25);
    vn->show();
    vn->BitBtn6->click();
    EXPECT_EQ(vn->DBEdit15->text(), QStringLiteral("823\u00a0800,50"));
    EXPECT_EQ(vn->DBEdit16->text(), QStringLiteral("-12,25"));
    vn->DBEdit16->selectAll();
    // Typed with one decimal and a no-break space as the group mark: it must be stored as 1000.5
    // and shown again with two decimals.
    testsupport::typeText(vn->DBEdit16, QStringLiteral("1\u00a0000,5"));
    emit vn->DBEdit16->editingFinished();
    EXPECT_FALSE(vn->DataSource4->editing());
    EXPECT_DOUBLE_EQ(vn->DataSource4->value(QStringLiteral("SOUT")).toDouble(), 1000.5);
    EXPECT_EQ(vn->DBEdit16->text(), QStringLiteral("1\u00a0000,50"));
}

TEST_F(StatementWork, PostingClosesTheStatement)
{
    loaded({receipt("10,00", "1", "Взнос")}, 100, 110);
    vn->show();
    vn->BitBtn6->click();
    vn->BitBtn7->click();
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kPosted));
    EXPECT_FALSE(vn->DataSource3->active());
    // The account's balance moves from 100 to the statement's outgoing 110, which is the incoming
    // 100 plus the receipt of 10.
    EXPECT_EQ(column(QStringLiteral("koracc"), "SUM3"), QStringList{QStringLiteral("110")});
    EXPECT_EQ(column(tables::operationsPoolName, "NUM"), QStringList{QStringLiteral("1")});
}

TEST_F(StatementWork, ReceiptsCompletedFromTheRegister)
{
    vn->show();
    vn->Button2->click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Сначала загрузите выписку из файла"));

    // The outgoing balance agrees with the lines: 100 + 1000,50 + 20 = 1120,50.
    loaded({receipt("1000,50", "0015", "Оплата за свет январь"), receipt("20,00", "16", "Взнос")}, 100, 1120.5);
    // Opening a file for writing does not create its folders.
    QDir().mkpath(home.file(QStringLiteral("qel/db")));
    QFile f(home.file(QStringLiteral("qel/db/111.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first entry pairs with the first receipt although number and sum are written
    // differently: 15 against 0015, "1 000,50" against "1000,50". The second, number 17 for 30,
    // has no counterpart.
    f.write(text::encode(QStringLiteral("заголовок\r\n1\tООО \"Свет\", юг\t1 000,50\t15\t14.03.2008\tза свет\r\n"
                                        "2\tИП Петров\t30\t17\t14.03.2008\tВзнос\r\n"),
                         text::CodePage::Cp1251));
    f.close();
    vn->BitBtn6->click();
    // Drops the earlier message, so that the whole list can be compared below.
    dialogs.clearShown();
    vn->Button2->click();
    EXPECT_EQ(dialogs.shown(), (QStringList{QStringLiteral("Документ  17 на сумму 30  в выписке не найден"),
                                            QStringLiteral("Обработано 2 док. ЗАГРУЖЕНО 1 ")}));
    // The name is stored in capitals with each quote and comma turned into a blank, hence two
    // blanks before СВЕТ and three after it. The unmatched receipt keeps an empty name.
    EXPECT_EQ(column(kWindowAcc, "NMPL"), (QStringList{QStringLiteral("ООО  СВЕТ   ЮГ"), QString()}));
    EXPECT_EQ(column(kWindowAcc, "OSN"), (QStringList{QStringLiteral("за свет"), QStringLiteral("Взнос")}));
    EXPECT_EQ(column(kWindowAcc, "DPP"), (QStringList{QStringLiteral("14.03.2008"), QString()}));
    // The checks above read the table; this one reads the open data set, which must show the new
    // purpose without the statement being opened again.
    EXPECT_EQ(vn->DataSource3->value(0, vn->DataSource3->fieldIndex(QStringLiteral("OSN"))).toString(),
              QStringLiteral("за свет"));
}

} // namespace
