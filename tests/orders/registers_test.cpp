// Registers of payment orders: the filters of both lists, switching an order in or out, the register number in
// R2, the journal's numbers, the general register's rows, and the printed and workbook registers.
#include "order_fixture.h"

#include "orders/order_registers.h"
#include "orders/register_print.h"
#include "orders/tw_rpp.h"
#include "platform/sheet/workbook.h"
#include "support/qt_printers.h"
#include "tables/work_table.h"
#include "ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace ordertest;

namespace {

// `OrderWindow` has to be the first base: its constructor runs before this one and provides `db`
// and `ws`, used here at once. The journal table is created before the window.
struct Registers : OrderWindow, ::testing::Test {
    Tw_rpp* r = nullptr;
    Registers()
    {
        tables::createTable(db, "tabnr", tables::registerJournal);
        ws.create(r);
    }
    // Hides the window while the tables and workstation of the base class still exist; they go
    // only after this body has run.
    ~Registers() override { r->hide(); }
    // Reads through the data source, so the result has the filter and the row order of the list on
    // screen, unlike a read of the table itself.
    QStringList listed(ui::DataSource& source)
    {
        QStringList numbers;
        const int n = source.requireField("N");
        for (int row = 0; row < source.rowCount(); ++row)
            numbers << source.value(row, n).toString();
        return numbers;
    }
};

// Each choice over a fixture of sent and unsent, own and others', included and not (blank NDS included),
// blocked and not, two accounts and two organisations.
TEST_F(Registers, ChoiceOfDocuments)
{
    const char* acc1 = "40702810000000000001";
    const char* acc2 = "40702810000000000002";
    addOrder({{"N", "1"}, {"R1", kUser}, {"NDS", 0}, {"ID", "V"}, {"ACCPL", acc1}, {"NOMDOC", "1"}});
    addOrder({{"N", "2"}, {"R1", kUser}, {"NDS", 1}, {"ID", "V"}, {"ACCPL", acc1}, {"NOMDOC", "1"}});
    addOrder({{"N", "3"}, {"R1", "Другой"}, {"ID", "V"}, {"ACCPL", acc2}, {"NOMDOC", "2"}}); // blank NDS
    addOrder({{"N", "4"}, {"R1", kUser}, {"KVIT", "S"}, {"NDS", 0}, {"ID", "V"}, {"ACCPL", acc2}, {"NOMDOC", "2"}});
    addOrder({{"N", "5"}, {"R1", kUser}, {"NDS", 0}, {"ACCPL", acc1}, {"NOMDOC", "1"}}); // not blocked
    // Order 3 with its blank `NDS` counts as included, like a 0; only a 1 keeps an order out of
    // the register, and the candidates show both. Without `dorn` mode order 5, which has no `ID`,
    // drops out. Order 4 is the only one sent, so choices 3 and 5 give the same lists here.
    struct Case {
        int choice;
        bool dorn;
        const char* account;
        int org;
        QStringList registerList, candidates;
    } cases[] = {
        {0, true, "", 0, {"1", "5"}, {"1", "2", "5"}},
        {1, true, "", 0, {"1", "3", "5"}, {"1", "2", "3", "5"}},
        {2, true, "", 0, {"1", "3", "4", "5"}, {"1", "2", "3", "4", "5"}},
        {3, true, "", 0, {"4"}, {"4"}},
        {4, true, "", 0, {"1", "4", "5"}, {"1", "2", "4", "5"}},
        {5, true, "", 0, {"4"}, {"4"}},
        {0, false, "", 0, {"1"}, {"1", "2"}},
        {2, false, acc2, 0, {"3", "4"}, {"3", "4"}},
        {2, true, "", 2, {"3", "4"}, {"3", "4"}},
        {1, false, acc1, 1, {"1"}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        ws.state.dorn_mode = c.dorn;
        ws.state.org_kind_set = c.org > 0;
        ws.state.org_kind = 0;
        // The window is shown again after the state has changed, so each case opens it with its
        // own mode and organisation settings.
        r->hide();
        r->show();
        r->rg1->setItemIndex(c.choice);
        // `findText()` gives -1 for an account that is not in the list, and `max` turns that into
        // entry 0. A mistyped account would thus quietly select the first entry instead of failing
        // here.
        r->cb1->setCurrentIndex(std::max(0, r->cb1->findText(c.account)));
        r->rg14->setItemIndex(c.org);
        run([&] { r->Button6Click(); });
        EXPECT_EQ(listed(*r->qvn), c.registerList) << c.choice << c.dorn << c.account << c.org;
        EXPECT_EQ(listed(*r->qvp), c.candidates) << c.choice << c.dorn << c.account << c.org;
        EXPECT_EQ(r->L12->text(), QString::number(c.registerList.size()));
    }
    // A name with an apostrophe is just a character.
    EXPECT_TRUE(orders::registerFilters(0, "О'Нил", true, "", false, 0).candidates.contains("'О''Нил'"));
}

TEST_F(Registers, SwitchNumberAndStamp)
{
    // One order has a bare code in `R2` and the other a code with an old number, so the stamping
    // below has to handle both forms.
    const qint64 a = addOrder({{"N", "1"}, {"NDS", 0}, {"R2", "3"}, {"ID", "V"}, {"SUM", 100.0}});
    const qint64 b = addOrder({{"N", "2"}, {"NDS", 1}, {"R2", "3:7"}, {"ID", "V"}, {"SUM", 200.0}});
    ws.state.dorn_mode = true;
    r->show();
    r->rg1->setItemIndex(2);
    run([&] { r->Button6Click(); });
    EXPECT_EQ(listed(*r->qvn), QStringList{"1"});
    // Rows count from 0, so this is order 2, still outside the register. The double click sets its
    // `NDS` to 0 and refreshes the register list without another press of `Button6`.
    r->qvp->moveTo(1);
    run([&] { r->DBGrid3DblClick(); });
    EXPECT_EQ(value("doc", b, "NDS").toInt(), 0);
    EXPECT_EQ(listed(*r->qvn), (QStringList{"1", "2"}));

    // Checks before anything is written.
    run([&] { r->Button5Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Сначала укажите номер реестра");
    // The journal is still empty, so the first number is 1.
    run([&] { r->Button2Click(); });
    EXPECT_EQ(r->Edit1->text(), "1");
    run([&] { r->Button4Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Сначала выберите единственный счет плательщика");

    // Printed general register: both orders stamped with the number after the code.
    r->cbe->setChecked(false);
    addOrder({{"N", "x"}});
    // A record put straight into the journal shows that the next number follows the journal, 12 +
    // 1 = 13, and not the 1 still standing in the window.
    dbf::Table journal = dbf::Table::open(db, "tabnr");
    journal.append();
    journal.field("NUMR").set("12");
    journal.post();
    run([&] { r->Button2Click(); });
    EXPECT_EQ(r->Edit1->text(), "13");
    dialogs.clearShown();
    run([&] { r->Button5Click(); });
    EXPECT_EQ(text(a, "R2"), "3:13");
    // The old number is replaced, not extended: "3:7" becomes "3:13". The report of a missing
    // account does not prevent the stamping or the preview.
    EXPECT_EQ(text(b, "R2"), "3:13");
    EXPECT_TRUE(dialogs.shown().contains(orders::missingAccountText("")));
    EXPECT_EQ(dialogs.previews().size(), 1u);
    EXPECT_EQ(orders::stampedR2("3", "12"), "3:12");
    EXPECT_EQ(orders::stampedR2("3:12", "13"), "3:13");
}

// The register list shows, after OKATO, the purpose as the special register prints it: a tax order's fields in
// front of its purpose, the plain purpose of any other order.
TEST_F(Registers, RegisterListShowsThePurposeForTheReport)
{
    addOrder({{"N", "1"}, {"NDS", 0}, {"P101", "0"}});
    // `P101` other than "0" makes this a tax order. Its empty `P110` still takes its place in the
    // text, which is why the expected purpose has two spaces before "Налог".
    addOrder({{"N", "2"}, {"NDS", 0}, {"GROUND", "Налог на имущество"}, {"P101", "01"}, {"KBK", "18210602010021000110"},
              {"OKATO", "45000000"}, {"P106", "ТП"}, {"P1071", "КВ"}, {"P1072", "01"}, {"P1073", "2024"},
              {"P108", "0"}, {"P109", "0"}, {"P110", ""}});
    ws.state.dorn_mode = true;
    r->show();
    r->rg1->setItemIndex(2);
    run([&] { r->Button6Click(); });
    const ui::GridModel& grid = *r->DBGrid2->gridModel();
    // The added column has no field name of its own to search by, so it is found as the neighbour
    // of `OKATO`. If `OKATO` were missing, -1 + 1 = 0 would fail the check below before any cell
    // is read.
    const int at = grid.columnOf("OKATO") + 1;
    ASSERT_GT(at, 0);
    EXPECT_EQ(grid.headerData(at, Qt::Horizontal, Qt::DisplayRole).toString(), "назначение для отчета");
    EXPECT_EQ(grid.columnAt(at + 1)->field, "NOMDOC");
    EXPECT_EQ(grid.index(0, at).data().toString(), "Оплата по счету 5");
    EXPECT_EQ(grid.index(1, at).data().toString(),
              "18210602010021000110 45000000 ТП КВ.01.2024 0 0  Налог на имущество");
}

TEST_F(Registers, JournalNumbers)
{
    ws.state.work_date = "15.03.2024";
    // The time is passed in, so the `TM` written to the journal can be compared exactly.
    const auto take = [&] { return orders::takeRegisterNumber(db, kUser, ws.state.work_date, QTime(10, 5, 7)); };
    EXPECT_EQ(take().number, "1");
    const orders::TakenNumber second = take();
    EXPECT_EQ(second.number, "2") << second.refusal.toStdString();
    EXPECT_EQ(value("tabnr", 2, "FIOKV").toString(), kUser);
    EXPECT_EQ(value("tabnr", 2, "DT").toString(), "15.03.2024");
    EXPECT_EQ(value("tabnr", 2, "TM").toString(), "10:05:07");
    // The next number is computed from the journal's text. When that is not a number, the call
    // returns a refusal and adds nothing: two taken records plus this one make 3.
    add("tabnr", {{"NUMR", "1а"}});
    const orders::TakenNumber refused = take();
    EXPECT_EQ(refused.refusal, "Номер реестра '1а' в журнале не является числом");
    dbf::Table journal = dbf::Table::open(db, "tabnr");
    EXPECT_EQ(journal.recordCount(), 3);
}

// Uses real processes, since copies of the program compete for the journal file from outside each
// other. The directory and table must exist before the first `fork()`, so that the children share
// them.
TEST(RegisterJournal, FourCopiesAtOnceTakeDistinctNumbers)
{
    testsupport::TempHome home;
    const QString db = home.file("db");
    QDir().mkpath(db);
    tables::createTable(db, "tabnr", tables::registerJournal);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // 100 means that no number has been taken yet and keeps the loop trying, at most 20
            // times. The number travels back as the exit code, which holds only 0 to 255; the
            // expected 1 to 4 fit and cannot be confused with 100.
            int code = 100;
            for (int attempt = 0; attempt < 20 && code == 100; ++attempt) {
                try {
                    code = orders::takeRegisterNumber(db, kUser, "15.03.2024", QTime(10, 0)).number.toInt();
                } catch (const dbf::Error&) {
                    // The journal held by another copy past the wait: try again, as the user would.
                }
            }
            // Ends the child right here. Otherwise it would go on with the parent's loop, fork
            // children of its own and remove the shared directory on leaving the test.
            _exit(code);
        }
        children.push_back(pid);
    }
    std::set<int> numbers;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit code to read, so this is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        numbers.insert(WEXITSTATUS(status));
    }
    // A set drops duplicates, so two children with the same number would leave fewer than four
    // entries. The record count then shows that failed attempts left no extra rows.
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(dbf::Table::open(db, "tabnr").recordCount(), 4);
}

TEST(GeneralRegister, AccountLinesThenOrdersByPayee)
{
    using orders::RegisterOrder;
    const auto order = [](const char* acc, const char* payee, const char* np, double sum) {
        RegisterOrder o;
        o.ACCPL = acc;
        o.NMPOL = payee;
        o.NP = np;
        o.SUM = sum;
        return o;
    };
    // The input is out of order on purpose. Accounts come out ascending, and payees within an
    // account ignore case: "акация" stands before "Береза", though a plain comparison of codes
    // would put the capital first.
    const QList<RegisterOrder> orders = {
        order("40702810000000000002", "яблоко", "1", 10), order("40702810000000000001", "Береза", "2", 20),
        order("40702810000000000001", "акация", "3", 30), order("40702810000000000009", "ива", "4", 40)};
    // The last account appears twice, so its balance is ambiguous: it gets no balance line and is
    // listed as missing. Its order is still printed and counted, 10 + 20 + 30 + 40 = 100.
    const QList<orders::RegisterAccount> accounts = {{"40702810000000000001", "ПАО Банк", "1234.5"},
                                                     {"40702810000000000002", "АО Банк", "не число"},
                                                     {"40702810000000000009", "Первый", "1"},
                                                     {"40702810000000000009", "Второй", "2"}};
    const orders::RegisterRows rows = orders::generalRegisterRows(orders, accounts);
    QStringList got;
    for (const RegisterOrder& o : rows.rows)
        got << o.R2 + u'|' + o.NP + u'|' + o.NMPOL + u'|' + o.GROUND;
    // The numbering in the first column runs on across accounts and skips the balance lines. A
    // balance that is a number is formatted, with a no-break space between thousands; other text
    // is printed as it stands.
    EXPECT_EQ(got, (QStringList{"---|---|ПАО Банк|ВХ.ОСТ. 1\u00a0234,50", "1|3|акация|", "2|2|Береза|",
                                "---|---|АО Банк|ВХ.ОСТ. не число", "3|1|яблоко|", "4|4|ива|"}));
    // The account on a balance line is cut to the first 19 of its 20 characters.
    EXPECT_EQ(rows.rows[0].ACCPL, "4070281000000000000");
    EXPECT_EQ(rows.missing, QStringList{"40702810000000000009"});
    EXPECT_DOUBLE_EQ(rows.total, 100);
}

TEST(SpecialRegister, FooterByCount)
{
    orders::RegisterPrintContext c;
    c.title = orders::registerTitle(QDate(2024, 3, 15), "13");
    EXPECT_EQ(c.title, "Реестр платежных поручений от 15.03.24 № 13");
    // The page footer depends on the number of orders: none for six, and a taller one for seven
    // than for eight. With `luma` set, seven orders have none either.
    QList<orders::SpecialOrder> six(6), seven(7);
    EXPECT_EQ(orders::specialRegisterLayout({}, c, six).pageFooter.height, 0);
    EXPECT_GT(orders::specialRegisterLayout({}, c, seven).pageFooter.height,
              orders::specialRegisterLayout({}, c, QList<orders::SpecialOrder>(8)).pageFooter.height);
    c.luma = true;
    EXPECT_EQ(orders::specialRegisterLayout({}, c, seven).pageFooter.height, 0);
    EXPECT_EQ(orders::reportPurpose({.P101 = "0", .GROUND = "Оплата"}), "Оплата");
    // The three period fields are joined by dots and the rest by spaces; `P101` only selects this
    // form and is not printed. Designated initialisers must follow the order of the struct's
    // members, so moving a member there breaks these lines.
    EXPECT_EQ(orders::reportPurpose({.P101 = "01",
                                     .KBK = "182",
                                     .OKATO = "45",
                                     .P106 = "ТП",
                                     .P1071 = "МС",
                                     .P1072 = "03",
                                     .P1073 = "2024",
                                     .P108 = "0",
                                     .P109 = "0",
                                     .P110 = "0",
                                     .GROUND = "Налог"}),
              "182 45 ТП МС.03.2024 0 0 0 Налог");
}

TEST(GeneralRegister, Workbook)
{
    // The rows are built by hand, so the sheet is tested apart from the sorting and numbering of
    // `generalRegisterRows()`. `total` is set separately too: the sheet prints it as given.
    orders::RegisterRows rows;
    orders::RegisterOrder line;
    line.R2 = "---";
    line.NP = "---";
    orders::RegisterOrder o;
    o.R2 = "1";
    o.NP = "41";
    o.INNPOL = "7707083893";
    o.ACCPOL = "40702810638050013199";
    o.NMPOL = "ООО Поставщик";
    o.SUM = 1500.5;
    rows.rows = {line, o};
    rows.total = 1500.5;
    orders::RegisterPrintContext c;
    c.title = "Реестр";
    c.userFio = "Петрова";
    c.words = "Одна тысяча пятьсот рублей 50 копеек";
    sheet::Workbook book;
    orders::fillGeneralSheet(book.sheet(1), rows, c, QDateTime(QDate(2024, 3, 15), QTime(9, 1, 2)));
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.value(1, 1).text(), "15.03.2024 09:01:02");
    // The balance line is at row 6 and the order at row 9, so adding a register row moves the
    // total and the signature down. Tax number, account and name share one cell.
    EXPECT_EQ(s.value(9, 3).text(), "7707083893 40702810638050013199 ООО Поставщик");
    EXPECT_DOUBLE_EQ(s.value(9, 7).number(), 1500.5);
    // A balance line leaves the amount cell empty instead of showing a zero, and is set off by a
    // fill.
    EXPECT_TRUE(s.value(6, 7).isEmpty());
    EXPECT_TRUE(s.style(6, 2).fill.isSet());
    EXPECT_EQ(s.value(13, 1).text(), "ИТОГО 1\u00a0500,50 руб. (Одна тысяча пятьсот рублей 50 копеек )");
    EXPECT_EQ(s.value(18, 1).text(), "Исполнитель Петрова");
}

} // namespace
