// The bill register window: codes of new and copied bills (also from several copies at once), deletion and stage
// refusals, the hidden unlock by access level, the panels by state, the pickers, the search and the issuer book.
#include "register_fixture.h"

#include "securities/bill_register.h"
#include "shell/settings_record.h"
#include "support/message_of.h"
#include "ui/radio_group.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using billtest::d;

namespace {

class BillRegister : public billtest::RegisterFolder {};

// Takes the place of the deal window and keeps what the issuer book hands over, number first and
// name second.
class DealStandIn : public securities::CounterpartyTarget {
public:
    void setCounterparty(const QString& inn, const QString& name) override { got << inn << name; }
    QStringList got;
};

TEST_F(BillRegister, NewBillAndItsCopyTakeTheNextCodes)
{
    // Starts on the archive list to show that creating a bill switches the window to the new ones,
    // where the bill can be seen.
    Tw_f_v& w = open(2);
    w.Button3Click();
    EXPECT_EQ(w.rg1->itemIndex(), 0);   // "новые"
    ASSERT_EQ(billCount(), 1);
    EXPECT_EQ(billText(1, "ID"), "11");
    EXPECT_EQ(billText(1, "T"), "0");
    EXPECT_EQ(billText(1, "TP"), "др.эмитента");
    EXPECT_EQ(billText(1, "VV"), "процентный");
    EXPECT_EQ(billText(1, "UP"), "в опред.дату");
    EXPECT_EQ(current("ID"), "11");

    // Fills the fields of the first bill so that the copy has something to keep and something to
    // drop.
    setBill(1, {{"EMIT", "7701000001 ООО Альфа"}, {"SN", "АА 0001"}, {"S1", 1000.0}, {"S2", 950.0}, {"S3", 50.0},
                {"ST", "дисконт"}, {"D1", d("10.01.2024")}, {"D3", d("10.06.2024")}, {"D4", d("15.01.2024")},
                {"D5", d("10.06.2024")}, {"IDS", "3"}, {"IDN", "+ покупка"}, {"IDS1", "4"}, {"IDN1", "- продажа"},
                {"R1", "ключ"}, {"R2", "5"}, {"R3", "первая"}, {"R4", "вторая"}});
    // The values were stored past the window, so without a refresh it would copy from the row it
    // read earlier.
    w.DataSource1->refresh();
    w.Button5Click();
    EXPECT_EQ(dialogs.lastShown(), "Копия векселя создана в НОВЫХ ");
    ASSERT_EQ(billCount(), 2);
    EXPECT_EQ(billText(2, "ID"), "12");
    EXPECT_EQ(billText(2, "T"), "0");
    EXPECT_EQ(current("ID"), "12");
    EXPECT_EQ(counter(), 12);
    for (const char* kept : {"TP", "VV", "EMIT", "S1", "S2", "S3", "UP", "ST", "D1", "D3", "R1", "R3", "R4"})
        EXPECT_EQ(bill(2, kept), bill(1, kept)) << kept;
    // What belongs to one particular paper or its deals is not carried over: the series and
    // number, the actual dates, both deal links and R2. The terms and sums listed above are.
    for (const char* emptied : {"SN", "D4", "D5", "IDS", "IDN", "IDS1", "IDN1", "R2"})
        EXPECT_FALSE(bill(2, emptied).isValid()) << emptied;
}

TEST_F(BillRegister, RefusedCounterLeavesNoBill)
{
    Tw_f_v& w = open(0);
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    // Editing locks the record, so the counter cannot be raised until the cancel below.
    data.edit();   // another copy holds the settings record
    // Provokes the same refusal directly to get its exact text, which the window must then show.
    const QString refusal = testsupport::messageOf<dbf::Error>([&] { shell::raiseCounter(db, "NUMPP1"); });
    dialogs.expectError(refusal);
    w.Button3->click();
    data.cancel();
    // The code is taken before the bill is appended, so a refused counter leaves neither an empty
    // bill nor a skipped number.
    EXPECT_EQ(billCount(), 0);
    EXPECT_EQ(counter(), 10);
}

TEST_F(BillRegister, SeveralCopiesCreatingAtOnceGetDistinctCodes)
{
    constexpr int copies = 4, each = 5;
    for (int c = 0; c < copies; ++c) {
        // Real processes are needed, because the codes must stay distinct between separate running
        // copies. Each child opens its own table handle after the fork and so shares none with the
        // others.
        if (fork() == 0) {
            int status = 0;
            try {
                dbf::Table t = dbf::Table::open(db, QStringLiteral("vek_f"));
                for (int i = 0; i < each; ++i)
                    securities::appendNewBill(t, QString::number(shell::raiseCounter(db, QStringLiteral("NUMPP1"))));
            } catch (...) {
                status = 1;
            }
            // Leaves the child at once. A normal return would go on running the tests there and
            // remove the temporary folder the other processes still use.
            _exit(status);
        }
    }
    for (int c = 0; c < copies; ++c) {
        // Starts at -1, which does not read as a normal exit, so a failed wait counts as a
        // failure.
        int status = -1;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QSet<QString> codes;
    for (qint64 rec = 1; rec <= billCount(); ++rec)
        codes.insert(billText(rec, "ID"));
    // Repeated codes collapse in the set, so 4 * 5 = 20 different ones prove there was no repeat.
    // The counter must then stand at 10 + 20 = 30.
    EXPECT_EQ(codes.size(), copies * each);
    EXPECT_EQ(counter(), 10 + copies * each);
}

TEST_F(BillRegister, DeletionOnlyOfNewBillsWithoutDeals)
{
    struct Case {
        const char* t;
        const char* ids;
        const char* ids1;
        const char* r2;
        const char* refusal;
    };
    const char* linked = "Открепите вексель от сделки. операция отменяется ";
    const char* notNew = "Удалять можно только из состояния НОВЫЙ ";
    // Any one of the three deal fields blocks deletion, and this is checked before the state: an
    // active bill with IDS1 gets the message about the deal, not the one about the state. An empty
    // T is treated like a new bill.
    const Case cases[] = {
        {"0", "3", "", "", linked}, {"1", "", "4", "", linked}, {"0", "", "", "5", linked},
        {"1", "", "", "", notNew},  {"2", "", "", "", notNew},  {"0", "", "", "", ""},
        {"", "", "", "", ""},
    };
    Tw_f_v& w = open(3);
    for (const Case& c : cases) {
        addBills({{{"ID", "1"}, {"T", c.t}, {"IDS", c.ids}, {"IDS1", c.ids1}, {"R2", c.r2}}});
        w.DataSource1->refresh();
        // The list of state 3 shows all bills, so the last row is the one just added.
        w.DataSource1->last();
        const qint64 before = billCount();
        dialogs.clearShown();
        w.Button4Click();
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.refusal)) << c.t << c.ids << c.ids1 << c.r2;
        // An empty refusal means the bill goes and the count drops by one. Otherwise the count
        // stays as it was.
        EXPECT_EQ(billCount(), before - (*c.refusal ? 0 : 1)) << c.t << c.ids << c.ids1 << c.r2;
    }
}

TEST_F(BillRegister, StageStepsCheckTheirFields)
{
    addBills({{{"ID", "11"}, {"T", "0"}, {"TP", "собственный"}, {"VV", "процентный"}, {"SN", "АА 1"}}});
    Tw_f_v& w = open(3);
    w.Button8Click();
    EXPECT_EQ(dialogs.lastShown(), "Указаны не все параметры векселя");
    EXPECT_EQ(billText(1, "T"), "0");

    // Completes what the step from new to active asks for. An S2 of 0.0 does not hold it back.
    setBill(1, {{"EMIT", "7701 ООО Альфа"}, {"S1", 1000.0}, {"S2", 0.0}, {"D1", d("10.01.2024")},
                {"D2", d("10.02.2024")}, {"D3", d("10.03.2024")}, {"UP", "не ранее и не позднее"}});
    w.DataSource1->refresh();
    dialogs.clearShown();
    w.Button8Click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(billText(1, "T"), "1");

    w.Button8Click();
    EXPECT_EQ(dialogs.lastShown(), "Указаны не все необходимые параметры векселя");
    // The step to the archive asks for more: the rate, the interest, the actual dates and the
    // first deal.
    setBill(1, {{"ST", "12%"}, {"S3", 30.0}, {"D4", d("15.01.2024")}, {"D5", d("10.03.2024")}, {"IDS", "3"},
                {"IDN", "+ покупка"}});
    w.DataSource1->refresh();
    w.Button8Click();
    EXPECT_EQ(billText(1, "T"), "2");
    dialogs.clearShown();
    w.Button8Click();   // archive: nothing happens, nothing is said
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(billText(1, "T"), "2");
    // The other button goes one step back, from the archive to active.
    w.Button7Click();
    EXPECT_EQ(billText(1, "T"), "1");
}

TEST_F(BillRegister, BottomPanelUnlocksOnlyFromAccessFour)
{
    addBills({{{"ID", "11"}, {"T", "0"}}});
    // The window stays visible between the rounds, so the level that unlocks it comes last and
    // cannot affect the others.
    for (const int access : {0, 3, 4}) {
        ws.state.bills_access = access;
        Tw_f_v& w = open(3);
        QTest::mouseDClick(w.Panel4, Qt::LeftButton);
        const bool open = access >= 4;
        EXPECT_EQ(w.Button7->isEnabled(), open) << access;
        EXPECT_EQ(w.Button8->isEnabled(), open) << access;
        EXPECT_EQ(w.dt4->isEnabled(), open) << access;
        EXPECT_EQ(w.DBEditD5->isEnabled(), open) << access;
        // This field is locked by being read-only, not disabled, hence the reversed condition.
        EXPECT_EQ(w.DBEditR2->isReadOnly(), !open) << access;
    }
}

// The unlock opens the main parameters of the bill it finds current whatever its state: a list of that panel then
// writes into it; without the unlock the same list is refused on the bill as stored.
TEST_F(BillRegister, TheUnlockedMainParametersTakeAListOfAnActiveBill)
{
    const struct {
        int access;
        const char* type;
        const char* told;
    } cases[] = {
        {4, "собственный", nullptr},
        {3, "др.эмитента",
         "Параметры векселя изменять нельзя: он уже не новый или прикреплен к сделке. операция отменяется"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        // A fresh bill for each round, active and tied to a deal, so its main parameters are
        // closed unless the unlock opens them.
        addBills({{{"ID", "21"}, {"T", "1"}, {"TP", "др.эмитента"}, {"IDS", "3"}}});
        ws.state.bills_access = c.access;
        Tw_f_v& w = open(3);
        w.DataSource1->last();
        QTest::mouseDClick(w.Panel4, Qt::LeftButton);
        dialogs.clearShown();
        w.cb1->setCurrentIndex(0);
        w.cb1Change();
        EXPECT_EQ(billText(billCount(), "TP"), c.type);
        EXPECT_EQ(dialogs.shown(), c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList{});
        // Hidden so that the next round starts with a new showing, without the unlock made in this
        // one.
        w.hide();
    }
}

TEST_F(BillRegister, PanelsFollowTheStateOfTheBill)
{
    struct Case {
        const char* t;
        const char* ids;
        bool main, rate, book;
    };
    // The main panel is open just for a new bill without a deal, and an empty T counts as new. The
    // other two panels stay open until the archive state 2, whether or not there is a deal.
    const Case cases[] = {
        {"0", "", true, true, true},   {"0", "3", false, true, true},  {"", "", true, true, true},
        {"1", "3", false, true, true}, {"2", "3", false, false, false},
    };
    Tw_f_v& w = open(3);
    for (const Case& c : cases) {
        addBills({{{"ID", "1"}, {"T", c.t}, {"IDS", c.ids}}});
        w.DataSource1->refresh();
        w.DataSource1->last();
        EXPECT_EQ(w.Panel1->isEnabled(), c.main) << c.t << c.ids;
        EXPECT_EQ(w.Panel2->isEnabled(), c.rate) << c.t << c.ids;
        EXPECT_EQ(w.Panel3->isEnabled(), c.book) << c.t << c.ids;
    }
}

TEST_F(BillRegister, PickersWriteAtOnceAndTheSecondDateFillsAnEmptyFirst)
{
    Tw_f_v& w = open(0);
    w.Button3Click();
    // No handler call or post is needed: setting the date stores D3 at once. D2 is empty, so it
    // takes the same date.
    w.dt3->setDate(d("15.03.2024"));
    EXPECT_EQ(bill(1, "D3").toDate(), d("15.03.2024"));
    EXPECT_EQ(bill(1, "D2").toDate(), d("15.03.2024"));
    // D2 now has a value, so it keeps 15.03.2024 and D3 alone moves.
    w.dt3->setDate(d("20.04.2024"));
    EXPECT_EQ(bill(1, "D3").toDate(), d("20.04.2024"));
    EXPECT_EQ(bill(1, "D2").toDate(), d("15.03.2024"));

    w.cb3->setCurrentIndex(4);
    w.cb3Change();
    EXPECT_EQ(billText(1, "UP"), "не ранее и не позднее");
    w.cb4->setCurrentIndex(2);
    w.cb4Change();
    EXPECT_EQ(billText(1, "IDN"), "- погашение");
}

TEST_F(BillRegister, MissingDealKindsStopTheShow)
{
    // The file is removed after the windows were created, which shows that it is read when the
    // window is shown.
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("vks_s.txt")));
    dialogs.expectError(securities::dealKindsMissing(db));
    ws.w_f_v->show();
    EXPECT_FALSE(ws.w_f_v->DataSource1->active());
    EXPECT_TRUE(securities::dealKindsMissing(db).contains("vks_s.txt"));
}

TEST_F(BillRegister, SearchGoesBackwardsCaseSensitive)
{
    addBills({{{"ID", "1"}, {"SN", "АБ 100"}}, {{"ID", "2"}, {"SN", "аб 200"}}, {{"ID", "3"}, {"SN", "АБ 300"}},
              {{"ID", "4"}, {"SN", "ВГ 400"}}});
    Tw_f_v& w = open(3);
    // The entry is trimmed and the search runs from the end. It passes bill 4, stops at 3, skips
    // "аб 200" in bill 2 because of the case, and stops at 1.
    w.Edit1->setText("  АБ ");
    w.Button9Click();
    EXPECT_EQ(w.Edit1->text(), "АБ");
    EXPECT_EQ(current("ID"), "3");
    EXPECT_EQ(w.Button9->text(), "Далее");
    w.Button9Click();
    EXPECT_EQ(current("ID"), "1");
    w.DataSource1->last();
    w.Button9Click();   // "Далее" goes on from the bill before the current one
    EXPECT_EQ(current("ID"), "3");
    w.Button9Click();
    // Nothing precedes bill 1, so the window stays on it, says so and sets the caption back for a
    // fresh search.
    w.Button9Click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(current("ID"), "1");
    EXPECT_EQ(w.Button9->text(), "Поиск");
}

TEST_F(BillRegister, MaturityButtonsTestTheCurrentBill)
{
    addBills({{{"ID", "1"}, {"EMIT", "7701 ООО Альфа"}, {"SN", "АА 1"}, {"UP", "по предъявлении"},
               {"D3", d("20.11.2024")}, {"D4", d("01.02.2024")}}});
    Tw_f_v& w = open(3);
    // This button tests the quarter of the chosen date: 15.11.2024 gives 01.10 to 31.12.2024, and
    // the D3 of 20.11.2024 lies within it.
    w.dtp55->setDate(d("15.11.2024"));
    w.Button11Click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0], "Диапазон факт.дат 4 01.10.2024 31.12.2024");
    EXPECT_EQ(dialogs.shown()[1], "Подходит \n7701 ООО АльфаАА 1 01.02.2024 \nпо предъявлении  20.11.2024\n"
                                  "в диапазоне периода 01.10.2024 31.12.2024\nв месяце 11 в ноябре");
    dialogs.clearShown();
    // The other button tests the month. December runs from 01.12 to 31.12.2024, so the same D3
    // falls outside.
    w.dtp55->setDate(d("15.12.2024"));
    w.Button10Click();
    EXPECT_EQ(dialogs.shown()[0], "Диапазон факт.дат в декабре 01.12.2024 31.12.2024");
    EXPECT_TRUE(dialogs.shown()[1].startsWith("НЕ Подходит \n"));
}

TEST_F(BillRegister, IssuerBookWritesIntoTheBillOrTheDeal)
{
    add("v_emit", {{{"INN", "7701000001"}, {"NM", "ООО Альфа"}}, {{"INN", "7702000002"}, {"NM", "АО Бета"}}});
    Tw_f_v& w = open(0);
    w.Button3Click();
    // Acts as a user of the issuer book: types the beginning of a number, lets the book find it
    // and double-clicks the row.
    const auto pick = [](const QString& inn) {
        return [inn](ui::Window& book) {
            auto& em = static_cast<Tw_em&>(book);
            em.Edit1->setText(inn);
            em.Edit1KeyUp();
            em.DBGrid1DblClick();
        };
    };
    dialogs.expectModal("w_em", pick("7702"));
    w.Button2Click();
    EXPECT_EQ(billText(1, "EMIT"), "7702000002 АО Бета");

    // Closing the book without a choice must leave the issuer already in the bill.
    dialogs.expectModal("w_em", [](ui::Window& book) { static_cast<Tw_em&>(book).Button2Click(); });
    w.Button2Click();
    EXPECT_EQ(billText(1, "EMIT"), "7702000002 АО Бета");

    DealStandIn deal;
    ws.w_em->setDealTarget(&deal);
    // With target 1 the pick goes to the deal target set above and the bill is left alone, as the
    // last check confirms.
    ws.state.em_pick_target = 1;
    // No number begins with 7700. The book still stands on a row, and the pick gives the first
    // issuer, 7701000001.
    dialogs.expectModal("w_em", pick("7700"));
    EXPECT_EQ(dialogs.runModal(*ws.w_em), ui::ModalResult::Ok);
    EXPECT_EQ(deal.got, (QStringList{"7701000001", "ООО Альфа"}));
    EXPECT_EQ(billText(1, "EMIT"), "7702000002 АО Бета");
}

TEST_F(BillRegister, BillLockedByAnotherCopyIsLeftAsItWas)
{
    addBills({{{"ID", "11"}, {"T", "0"}, {"TP", "собственный"}}});
    Tw_f_v& w = open(0);
    dbf::Table other = dbf::Table::open(db, QStringLiteral("vek_f"));
    other.first();
    // The edit holds the lock on record 1 until the cancel, so the window's change meets a locked
    // record and must give the message naming the table and the record.
    other.edit();   // another copy is editing the bill
    dialogs.expectError("Запись заблокирована другим пользователем (таблица vek_f.dbf, запись 1)");
    w.cb1->setCurrentIndex(1);
    w.dispatch([&] { w.cb1Change(); });
    other.cancel();
    // Read after the lock is released. The old type shows that the refused choice did not reach
    // the table later either.
    EXPECT_EQ(billText(1, "TP"), "собственный");
}

} // namespace
