// "Сумма пр.": the number once from the shared counter (skipping "000", refusing what no longer fits), the
// amount in words and figures, the preparer, blank tax fields; copies numbering at once; the control list.
#include "order_fixture.h"

#include "orders/order_completion.h"
#include "shell/taxpayer_control.h"
#include "ui/table_cursor.h"

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace ordertest;

namespace {

// Drives the completion of an order through the window's button and reads the result back from the
// tables: press() selects the record and runs Button2Click(). The tests share the fixture's number
// counter, which starts at 41, and check it next to the order's fields, since an order that is
// refused must leave both untouched. The last test goes round the window and calls completeOrder()
// from forked processes, to have several copies draw on the counter at once.
struct Completion : OrderWindow, ::testing::Test {
    void press(qint64 rec)
    {
        select(rec);
        run([this] { w->Button2Click(); });
    }
};

TEST_F(Completion, NumberFromTheCounterOnce)
{
    struct Case {
        qint64 counter;
        const char* number;
        // The counter holds the next candidate. 1000 is passed over, so 1001 is given and 1002
        // stored, while 20999 leaves 21000 standing, to be skipped only when the next number is
        // drawn.
        qint64 after;
    } cases[] = {{41, "41", 42}, {1000, "1001", 1002}, {999999, "999999", 1000000}, {20999, "20999", 21000}};
    open();
    for (const Case& c : cases) {
        setCounter(c.counter);
        const qint64 rec = addOrder();
        // Needed for an order added while the window is already open, before press() looks for it;
        // tests that add the order first and then open do without it.
        w->ff14();
        press(rec);
        EXPECT_EQ(text(rec, "NP"), QString::fromLatin1(c.number)) << c.counter;
        EXPECT_EQ(counter(), c.after) << c.counter;
        // A second press keeps the number and writes the rest again.
        press(rec);
        EXPECT_EQ(text(rec, "NP"), QString::fromLatin1(c.number)) << c.counter;
        EXPECT_EQ(counter(), c.after) << c.counter;
    }
}

TEST_F(Completion, WordsFiguresPreparerAndBlankTaxFields)
{
    struct Case {
        double sum;
        // Whole roubles end in "=", otherwise the kopecks follow a dash in two digits, so 5
        // kopecks give "-05".
        const char* figures;
    } cases[] = {{1500.00, "1500="}, {1500.05, "1500-05"}, {0.50, "0-50"}};
    open();
    for (const Case& c : cases) {
        const qint64 rec = addOrder({{"SUM", c.sum}, {"r1", "Иванов"}, {"KPPL", "7701"}, {"P101", "1"},
                                     {"P1071", "М"}, {"P1072", "03"}, {"P109", "0"}, {"P110", "П"}});
        w->ff14();
        press(rec);
        EXPECT_EQ(text(rec, "SUMPP"), QString::fromLatin1(c.figures));
        EXPECT_FALSE(text(rec, "SUMPR").isEmpty());
        EXPECT_FALSE(text(rec, "SUMPR").startsWith(u' '));
        EXPECT_EQ(text(rec, "r1"), QString::fromUtf8(kUser));
        EXPECT_EQ(text(rec, "FIOKV"), "Иванова");
        EXPECT_EQ(value("doc", rec, "SNDS").toDouble(), 0.0);
        // An invalid QVariant also converts to 0.0, so the check above would pass on a value that
        // is not there.
        EXPECT_TRUE(value("doc", rec, "SNDS").isValid());
        for (const char* blank : {"KPPL", "P101", "P1071", "P1072", "P110"})
            EXPECT_EQ(text(rec, blank), QString()) << blank;
        // P109 was filled like the others but is not among the fields blanked.
        EXPECT_EQ(text(rec, "P109"), "0");
    }
    // Record 1 is the order of the first case, 1500.00.
    EXPECT_EQ(text(1, "SUMPR"), "Одна тысяча пятьсот рублей 00 копеек");
}

// A counter past six digits is refused and kept: it is never cut into an earlier number.
TEST_F(Completion, NumberThatDoesNotFitIsRefused)
{
    setCounter(1000000);
    const qint64 rec = addOrder();
    open();
    press(rec);
    // The message names 1000001 because 1000000 is skipped before the length is checked.
    EXPECT_EQ(dialogs.lastShown(), "Номер п.п. 1000001 не помещается в поле номера");
    EXPECT_EQ(text(rec, "NP"), QString());
    EXPECT_EQ(text(rec, "SUMPR"), QString());
    EXPECT_EQ(counter(), 1000000);
}

TEST_F(Completion, OrderHeldByAnotherCopyTakesNoNumber)
{
    const qint64 rec = addOrder();
    open();
    // Shortens the wait for the lock, which this test never lets the window get.
    w->doc->setLockWait(50);
    dbf::Table other = dbf::Table::open(db, "doc");
    other.go(rec);
    other.edit();
    dialogs.expectError("Запись заблокирована другим пользователем (таблица doc.dbf, запись 1)");
    press(rec);
    other.cancel();
    // Still the starting value: a failed completion uses up no number and leaves no gap.
    EXPECT_EQ(counter(), 41);
    EXPECT_EQ(text(rec, "NP"), QString());
}

TEST_F(Completion, PayeeOnTheControlListAnsweredNoLeavesTheOrder)
{
    add("finn", {{"INN", "7707083893"}, {"NM", "Поставщик"}, {"R1", "проверка"}});
    const qint64 rec = addOrder();
    ws.state.dorn_mode = true;
    open();
    dialogs.expectAsk(shell::controlQuestion("7707083893", {"Поставщик", "проверка"}), ui::Answer::No);
    press(rec);
    EXPECT_EQ(text(rec, "NP"), QString());
    EXPECT_EQ(text(rec, "SUMPR"), QString());
    EXPECT_EQ(counter(), 41);
    // The subsidiary of the central company does not ask.
    ws.state.luma_mode = true;
    // The order refused above now gets 41, as the No had taken nothing from the counter.
    press(rec);
    EXPECT_EQ(text(rec, "NP"), "41");
}

// Four copies number one order each at the same moment: four numbers, the counter moved by four.
TEST_F(Completion, FourCopiesGetFourNumbers)
{
    constexpr int kCopies = 4;
    std::vector<qint64> recs;
    for (int i = 0; i < kCopies; ++i)
        recs.push_back(addOrder());
    std::vector<pid_t> children;
    for (qint64 rec : recs) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            ui::ScriptedDialogs quiet([&](const QString&) { ++failures; });
            ui::DataSource order;
            // The child opens the table itself, since a handle inherited through fork would share
            // its open file with the other copies.
            dbf::Table doc = dbf::Table::open(db, "doc");
            doc.go(rec);
            order.open(std::make_unique<ui::TableCursor>(doc));
            // Rows are matched by record number, as a row's position need not equal it.
            for (int row = 0; row < order.rowCount(); ++row) {
                order.moveTo(row);
                if (doc.recNo() == rec)
                    break;
            }
            try {
                failures += orders::completeOrder(ws.state, quiet, order) ? 0 : 1;
            } catch (...) {
                // An exception leaving this block would carry the child on into the test runner as
                // a second run of the tests.
                ++failures;
            }
            order.close();
            // _exit runs no destructors or exit handlers, so the child does not tear down the
            // fixture it shares with the parent; for the same reason the order is closed by hand
            // before it.
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<QString> numbers;
    for (qint64 rec : recs)
        numbers.insert(text(rec, "NP"));
    // A set drops duplicates, so two copies with the same number would leave fewer than four.
    // Which order gets which number is left open.
    EXPECT_EQ(numbers, (std::set<QString>{"41", "42", "43", "44"}));
    EXPECT_EQ(counter(), 45);
}

} // namespace
