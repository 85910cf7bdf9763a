// The accounts window and the account history: list order and filters, the default mark (also by two copies
// at once), the status switch, new rows, the payer pick into an order and the history's turnover check.
#include "printing.h"
#include "statement_fixture.h"
#include "statements/account_rules.h"
#include "statements/tw_ac.h"
#include "statements/twnd_acc.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::Folder;

namespace {

// Gives each test a koracc table of three accounts and the two windows, created but not shown.
// Tests call open() to choose mode and filter, work through the window, then read the file back
// with column(), which lists values in file order whatever the window shows.
class AccountsWindow : public ::testing::Test, public Folder {
protected:
    AccountsWindow()
    {
        // The accounts differ in their last digit, which the tests use as a short name. File order
        // is 3, 1, 2 and order by NAME is 1, 2, 3, so the two cannot be confused. Account 3 holds
        // the default mark in R4, and R1 "0" makes account 1 inactive.
        append(QStringLiteral("koracc"), {
            {{"NAME", "Банк В"}, {"ACC", "40702810000000000003"}, {"VAL", "RUR"}, {"R4", 1}, {"TP", "2"}, {"N", 90}},
            {{"NAME", "Банк А"}, {"ACC", "40702810000000000001"}, {"VAL", "RUR"}, {"R4", 0}, {"R1", "0"}},
            {{"NAME", "Банк Б"}, {"ACC", "40702810000000000002"}, {"VAL", "USD"}, {"R4", 0}},
        });
        acc = &ws.create(ws.wnd_acc);
        hist = &ws.create(ws.w_ac);
    }
    // Runs before the Folder base is destroyed, so both windows are hidden while the folder they
    // work on still exists.
    ~AccountsWindow() override
    {
        hist->hide();
        acc->hide();
    }

    // Shows the list with filter 0 for all accounts, 1 for active and 2 for inactive ones. The
    // index goes to -1 first so that choosing the filter is a change even when it was already
    // selected. acc_edit has to be set before show(), and again for each opening, because hiding
    // the window clears it.
    void open(bool edit, int filter = 0)
    {
        ws.state.acc_edit = edit;
        acc->rg1->setItemIndex(-1);
        acc->rg1->setItemIndex(filter);
        acc->show();
    }

    // Last digits of the accounts in the order shown, after filter and sorting.
    QStringList shownAccounts() const
    {
        QStringList out;
        const int f = acc->DataSource1->fieldIndex(QStringLiteral("ACC"));
        for (int r = 0; r < acc->DataSource1->rowCount(); ++r)
            out << acc->DataSource1->value(r, f).toString().right(1);
        return out;
    }

    // Moves to the row whose account ends in the given digit. An account hidden by the filter
    // leaves the current row as it was, so the filter has to be chosen first.
    void goTo(const char* lastDigit)
    {
        const int f = acc->DataSource1->fieldIndex(QStringLiteral("ACC"));
        for (int r = 0; r < acc->DataSource1->rowCount(); ++r)
            if (acc->DataSource1->value(r, f).toString().endsWith(QLatin1String(lastDigit)))
                acc->DataSource1->moveTo(r);
    }

    Twnd_acc* acc = nullptr;
    Tw_ac* hist = nullptr;
};

TEST_F(AccountsWindow, OrderByModeFiltersAndReadOnlyOutsideEditing)
{
    ws.state.dorn_mode = true;
    open(false);
    EXPECT_EQ(shownAccounts(), (QStringList{"3", "1", "2"}));   // central mode: file order
    EXPECT_FALSE(acc->Button2->isVisible());
    EXPECT_FALSE(acc->DataSource1->canModify());
    EXPECT_FALSE(acc->Button3->isEnabled()); // the status switch would write a read-only list
    acc->hide();
    // dorn_mode stays on; with vayn_mode added, the list is sorted by NAME and no longer stands in
    // file order.
    ws.state.vayn_mode = true;
    open(true, 1);
    EXPECT_EQ(shownAccounts(), (QStringList{"2", "3"}));        // by NAME, active only
    EXPECT_TRUE(acc->Button2->isVisible());
    EXPECT_TRUE(acc->DataSource1->canModify());
    EXPECT_TRUE(acc->Button3->isEnabled());
    acc->rg1->setItemIndex(2);
    EXPECT_EQ(shownAccounts(), QStringList{"1"});
    acc->rg1->setItemIndex(1);   // as the order window's payer pick asks for the list
    // The text starts with "and", so it needs a condition before it, here the active filter. Of
    // the active accounts 2 and 3, the USD one drops out.
    acc->appendFilter(QStringLiteral(" and (VAL='RUR')"));
    EXPECT_EQ(shownAccounts(), QStringList{"3"});
    acc->hide();
    // Hiding has reset the flag, so editing does not carry over to the next opening.
    EXPECT_FALSE(ws.state.acc_edit);
}

TEST_F(AccountsWindow, DefaultMovesOverTheWholeTableAndRefusesAnInactiveAccount)
{
    // A default left on an account that was later made inactive is hidden by the filter; it must lose the mark.
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("koracc"));
        // Record numbers start at 1, so this is the inactive account 1. The table now has two
        // marks, on accounts 3 and 1.
        t.go(2);
        t.edit();
        t.field("R4").set(1);
        t.post();
    }
    open(true, 1);
    goTo("2");
    acc->Button2->click();
    // In file order 3, 1, 2: both old marks are gone, the hidden one included, and account 2 has
    // the new one.
    EXPECT_EQ(column(QStringLiteral("koracc"), "R4"), (QStringList{"0", "0", "1"}));
    acc->rg1->setItemIndex(2);
    goTo("1");
    acc->Button2->click();
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kInactiveNotDefault));
    // The refusal must come before anything is cleared, or the table would be left with no
    // default.
    EXPECT_EQ(column(QStringLiteral("koracc"), "R4"), (QStringList{"0", "0", "1"}));
}

TEST_F(AccountsWindow, StatusSwitchAndNewRowDefaults)
{
    open(true);
    goTo("1");
    // The switch works both ways: account 1 goes from "0" to blank and becomes active, account 2
    // goes from blank to "0". Filter 0 keeps both in the list after the change.
    acc->Button3->click();
    goTo("2");
    acc->Button3->click();
    EXPECT_EQ(column(QStringLiteral("koracc"), "R1"), (QStringList{"", "", "0"}));
    acc->DataSource1->last();
    // Pressing Down on the last row starts a new one, so the cursor has to be moved there first.
    QTest::keyClick(acc->DBGrid1, Qt::Key_Down);
    ASSERT_TRUE(acc->DataSource1->editing());
    acc->DataSource1->setValue(QStringLiteral("ACC"), QStringLiteral("40702810000000000004"));
    acc->DataSource1->post();
    // The test sets ACC alone; VIP, SUM3 and R4 are filled in by the window. The new record is the
    // last in the file.
    EXPECT_EQ(column(QStringLiteral("koracc"), "VIP").last(), QStringLiteral("укажите путь к файлу выписки"));
    EXPECT_EQ(column(QStringLiteral("koracc"), "SUM3").last(), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("koracc"), "R4").last(), QStringLiteral("0"));
}

TEST_F(AccountsWindow, TwoCopiesMovingTheDefaultAtOnceLeaveOne)
{
    constexpr int kRounds = 30;
    std::vector<pid_t> children;
    // Each process keeps pulling the mark to its own record, 1 or 3, so clearing the old mark and
    // setting the new one must not interleave with the other process.
    for (qint64 rec : {1, 3}) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < kRounds; ++i)
                statements::moveDefaultMark(db, rec);
            // _exit skips destructors and the test runner's exit work, which belong to the parent;
            // the child must not tidy up the folder both are using.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const QStringList marks = column(QStringLiteral("koracc"), "R4");
    // Either process may finish last, so the number of marks is checked and not their place.
    EXPECT_EQ(marks.count(QStringLiteral("1")), 1) << marks.join(u',').toStdString();
    // The other two records must hold "0", neither blank nor lost.
    EXPECT_EQ(marks.count(QStringLiteral("0")), 2);
}

TEST_F(AccountsWindow, TextMarksOfAnOlderAccountTable)
{
    // Older tables hold n and r4 as text 5 and NAME as 80 characters.
    dbf::FieldList fields = tables::fieldList(tables::accountRecord);
    // The replaced fields also get lower-case names, so the lookups of N and R4 have to work
    // whatever the case.
    for (dbf::FieldDef& f : fields) {
        if (f.name == u"N" || f.name == u"R4")
            f = dbf::types::text(f.name.toLower(), 5);
        if (f.name == u"NAME")
            f = dbf::types::text(f.name, 80);
    }
    // Takes the place of the fixture's table: the two records appended next are the whole of it.
    dbf::Table::create(db, QStringLiteral("koracc"), fields);
    append(QStringLiteral("koracc"), {{{"ACC", "1"}, {"r4", "1"}, {"n", "99"}}, {{"ACC", "2"}, {"r4", "0"}}});
    statements::moveDefaultMark(db, 2);
    EXPECT_EQ(column(QStringLiteral("koracc"), "r4"), (QStringList{"0", "1"}));
    open(true);
    // The first row is current, and its text "99" has to come out as the number 99.
    EXPECT_EQ(statements::payerAccountOf(*acc->DataSource1).N, 99);
}

TEST_F(AccountsWindow, PayerPickIntoAnOrder)
{
    // The four orders cover the KPPP cases: blank, "0", and twice a value that differs from the
    // account's, once to keep and once to replace.
    append(QStringLiteral("doc"), {{{"N", "1/26"}, {"KPPP", ""}}, {{"N", "2/26"}, {"KPPP", "0"}},
                                   {{"N", "3/26"}, {"KPPP", "770101001"}}, {{"N", "4/26"}, {"KPPP", "770101001"}}});
    {
        // Fills in the payer details of the first record, account 3, which goTo picks below.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("koracc"));
        t.first();
        t.edit();
        t.field("BIC").set("044525225");
        t.field("KC").set("30101810400000000225");
        t.field("INN").set("7701000001");
        t.field("NMPL").set("ОАО Энергия");
        t.field("KPPP").set("770199999");
        t.post();
    }
    ws.state.acc_pick_to_order = true;
    open(false, 1);
    goTo("3");
    ui::DataSource order;
    order.open(std::make_unique<ui::TableCursor>(dbf::Table::open(db, QStringLiteral("doc"))));
    const statements::PayerAccount payer = statements::payerAccountOf(*acc->DataSource1);
    for (int row = 0; row < 2; ++row) {   // empty and "0": taken silently
        order.moveTo(row);
        statements::pickPayerIntoOrder(order, payer, dialogs);
    }
    order.moveTo(2);
    // Yes keeps the order's own KPPP, while No below takes the account's. In the result the third
    // order alone still has 770101001.
    dialogs.expectAsk(QString::fromUtf16(statements::kKeepOrderKpp), ui::Answer::Yes);
    statements::pickPayerIntoOrder(order, payer, dialogs);
    order.moveTo(3);
    dialogs.expectAsk(QString::fromUtf16(statements::kKeepOrderKpp), ui::Answer::No);
    statements::pickPayerIntoOrder(order, payer, dialogs);
    // Closed first, so that the checks below look at the file and not at the data source.
    order.close();
    EXPECT_EQ(column(QStringLiteral("doc"), "KPPP"), (QStringList{"770199999", "770199999", "770101001", "770199999"}));
    // The orders were appended without R2, and all four get it, including the one that kept its
    // KPPP.
    EXPECT_EQ(column(QStringLiteral("doc"), "R2"), QStringList(4, QStringLiteral("290")));
    // NAME goes to BNKPL, ACC to ACCPL and KC to KABPL, so a mix-up between these fields shows
    // here.
    EXPECT_EQ(column(QStringLiteral("doc"), "BNKPL").first(), QStringLiteral("Банк В"));
    EXPECT_EQ(column(QStringLiteral("doc"), "ACCPL").first(), QStringLiteral("40702810000000000003"));
    EXPECT_EQ(column(QStringLiteral("doc"), "KABPL").first(), QStringLiteral("30101810400000000225"));
    EXPECT_EQ(column(QStringLiteral("doc"), "NMPL").first(), QStringLiteral("ОАО Энергия"));
}

TEST_F(AccountsWindow, DoubleClickPicksIntoTheOrderWindowAndHides)
{
    // The rouble order window's order data source, as the pick finds it.
    class OrderWindow : public ui::Window {
    public:
        explicit OrderWindow(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_rpp"))
        {
            Tabp = new ui::DataSource(this);
            // The pick looks for the data source under this object name; without it the order
            // would not be found.
            Tabp->setObjectName(QString::fromLatin1(Twnd_acc::orderSourceName));
        }
        ui::DataSource* Tabp;
    };
    OrderWindow* rpp = nullptr;
    ws.create(rpp);
    append(QStringLiteral("doc"), {{{"N", "1/26"}}});
    rpp->Tabp->open(std::make_unique<ui::TableCursor>(dbf::Table::open(db, QStringLiteral("doc"))));
    ws.state.acc_pick_to_order = true;
    open(false, 1);
    // Row 0 is account 2: by NAME, Банк Б is the first of the active accounts.
    acc->DBGrid1->doubleClicked(acc->DBGrid1->model()->index(0, 0));
    EXPECT_FALSE(acc->isVisible());
    EXPECT_EQ(rpp->Tabp->value(QStringLiteral("ACCPL")).toString().trimmed(), QStringLiteral("40702810000000000002"));
    rpp->Tabp->close();
}

TEST_F(AccountsWindow, HistoryPeriodTotalsAndTheTurnoverCheck)
{
    // Two of the five rows belong to account 3 and the period. The others lie a day outside it on
    // either side or belong to account 2, and their small sums would spoil the totals. "100,00"
    // and "20.00" mix comma and point on purpose.
    append(QStringLiteral("arxkacc"), {
        {{"ACC", "40702810000000000003"}, {"DT", "08-01-30"}, {"SUM0", "1"}, {"OB0", "1"}, {"OB1", "1"}, {"SUM1", "1"}},
        {{"ACC", "40702810000000000003"}, {"DT", "08-01-31"}, {"SUM0", "100,00"}, {"OB0", "50"}, {"OB1", "10"},
         {"SUM1", "140,00"}},
        {{"ACC", "40702810000000000002"}, {"DT", "08-02-01"}, {"SUM0", "5"}, {"OB0", "5"}, {"OB1", "5"}, {"SUM1", "5"}},
        {{"ACC", "40702810000000000003"}, {"DT", "08-02-01"}, {"SUM0", "140,00"}, {"OB0", "0"}, {"OB1", "20.00"},
         {"SUM1", "120,00"}},
        {{"ACC", "40702810000000000003"}, {"DT", "08-02-02"}, {"SUM0", "1"}, {"OB0", "1"}, {"OB1", "1"}, {"SUM1", "1"}},
    });
    // Keeps the list in file order, so that row 0 is account 3. With no pick into an order asked
    // for, the double click opens the history.
    ws.state.dorn_mode = true;
    open(true);
    acc->DBGrid1->doubleClicked(acc->DBGrid1->model()->index(0, 0));
    ASSERT_TRUE(hist->isVisible());
    EXPECT_EQ(hist->DBEdit1->text(), QStringLiteral("40702810000000000003"));
    EXPECT_EQ(hist->Label3->text(), QStringLiteral("Итого "));
    hist->dt1->setDate(QDate(2008, 1, 31));
    hist->dt2->setDate(QDate(2008, 2, 1));
    hist->Button2->click();
    EXPECT_EQ(hist->DataSource2->rowCount(), 2);
    // Opening sum of the first row, both turnovers added up, closing sum of the last row: 50 + 0 =
    // 50 and 10 + 20 = 30. The check holds because 100 + 50 - 30 = 120.
    EXPECT_EQ((QStringList{hist->Edit1->text(), hist->Edit2->text(), hist->Edit3->text(), hist->Edit4->text()}),
              (QStringList{"100,00", "50,00", "30,00", "120,00"}));
    EXPECT_EQ(hist->Label3->text(), QStringLiteral("Итого 2"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("arxkacc"));
        // Record 4 is the last row of the period. With 120,01 in it the closing sum is one
        // hundredth away from the 120,00 worked out from the turnovers, which is enough for the
        // message.
        t.go(4);
        t.edit();
        t.field("SUM1").set("120,01");
        t.post();
    }
    hist->Button2->click();
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kTurnoversDisagree));
    // The sum from the file is still shown, not the one worked out.
    EXPECT_EQ(hist->Edit4->text(), QStringLiteral("120,01"));
    // A row inserted by hand belongs to the shown account.
    hist->DBNavigator1->press(ui::Navigator::Insert);
    hist->DataSource2->post();
    EXPECT_EQ(column(QStringLiteral("arxkacc"), "ACC").last(), QStringLiteral("40702810000000000003"));
    EXPECT_EQ(column(QStringLiteral("arxkacc"), "VAL").last(), QStringLiteral("RUR"));
}

// Both ends of the period are included, and the yy-mm-dd texts compare in date order within a
// century. Each quote in the account is doubled so that the whole value stays one literal, and the
// trailing space is cut off.
TEST(AccountHistory, FilterQuotesTheAccount)
{
    EXPECT_EQ(statements::historyFilter(QDate(2008, 1, 31), QDate(2008, 2, 1), QStringLiteral("40' or 'x'='x ")),
              QStringLiteral("(dt>='08-01-31')and(dt<='08-02-01')and (acc='40'' or ''x''=''x')"));
}

} // namespace
