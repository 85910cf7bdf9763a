// The paper register window: buttons and editability by state and access, nothing listed on a new showing, steps and
// locations through the window, new papers, copies, search, the hidden switch, the calculator and the pickers.
#include "budget/budget_picks.h"
#include "securities/paper_register.h"
#include "securities/twnd_vks.h"
#include "securities/tw_emit.h"
#include "securities/twnd_vk_p.h"
#include "securities/twnd_vp.h"
#include "shell/ref_pick_modes.h"
#include "shell/spr_picks.h"
#include "platform/report/document.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using WindowValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Every test gets its own temporary folder with empty tables and a workstation holding the four
// windows used here. Tests put rows on disk with addPaper, drive the window returned by open, then
// check the disk through paper and count, or the window's own dataset through current.
class PaperWindow : public ::testing::Test {
protected:
    // The folder has to exist before the tables are created in it, and the state is filled before
    // the windows are created, so whatever they read from it is already set. All eight tables
    // share one record layout, so a paper can move between a vek and a veka table without losing
    // fields.
    PaperWindow() : db(home.file(QStringLiteral("db"))), ws(home.path(), dialogs)
    {
        QDir().mkpath(db);
        for (const char* name : {"vek1", "vek2", "vek3", "veka1", "veka2", "veka3", "etvek", "vekb"})
            tables::createTable(db, QString::fromLatin1(name), tables::paperRecord);
        ws.state.db_path = db;
        ws.state.user_fio = QStringLiteral("Петрова А.А.");
        ws.state.work_date = QStringLiteral("10.03.2025");
        // Level 4 is the default because it shows every button a list can offer. Tests of lower
        // access change this value before they call open.
        ws.state.bills_access = 4;
        ws.create(ws.wnd_vks);
        ws.create(ws.wnd_vp);
        ws.create(ws.wnd_vk_p);
        ws.create(ws.w_emit);
    }
    // The body runs before the members are destroyed, so the window is hidden while the
    // workstation, the dialogs and the folder still exist.
    ~PaperWindow() override { ws.wnd_vks->hide(); }

    // Writes through a table handle of its own, past the window's dataset. A list that is already
    // open does not show the paper until its type is chosen again or the window is shown anew.
    // Fields that are not named stay unset, and reading them back gives an invalid QVariant.
    qint64 addPaper(const char* table, WindowValues values)
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
        return t.recNo();
    }

    // Opens the table afresh, so it returns what is stored and not what the window still holds in
    // an unposted edit. Records are numbered from 1 in the order they were added.
    QVariant paper(const char* table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        t.go(rec);
        return t.field(field).value();
    }
    qint64 count(const char* table) const { return dbf::Table::open(db, QString::fromLatin1(table)).recordCount(); }

    // Shows the window on list `state`, as the main window's buttons do, and
    // chooses `type` (-1: none).
    Twnd_vks& open(int state, int type = 0)
    {
        ws.state.vks_list_state = state;
        Twnd_vks& w = *ws.wnd_vks;
        // Showing a widget that is already visible does nothing in Qt. Hiding it first makes each
        // call a real new showing, which picks up the state and access just set and clears the
        // chosen type.
        w.hide();
        w.show();
        // A negative type leaves the window as the showing left it, with no type chosen and no
        // list open. The choice comes after the showing because the showing resets it.
        if (type >= 0)
            w.rg1->setItemIndex(type);
        return w;
    }
    // Reads the row the window stands on, unposted changes included, and gives numbers as text
    // too, so MST 1 compares equal to "1".
    QString current(const char* field) const { return ws.wnd_vks->Qvv->value(QString::fromLatin1(field)).toString(); }

    // Declared first because the database path and the workstation are built from it. Members are
    // destroyed in reverse order, so the folder goes last.
    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws;
};

TEST_F(PaperWindow, ButtonsAndEditabilityByStateAndAccess)
{
    addPaper("vek1", {{"TP", 0}, {"STAT", 1}});
    struct Row {
        int state;
        int access;
        const char* visible; // Оформить Выдать В архив Отмена Контроль Новый Копия
                             // Депозитарий Касса
        bool readOnly;
    };
    // Each digit stands for one button, in the order of the array in the loop. For state 1 with
    // access 4, "010110011" means Button12, Button14, Button17, Button21 and Button22 are visible.
    // With access 2 the same list loses Button14, and state 2 loses Button13 when access drops
    // from 4 to 3. State 0 with access 1 keeps four buttons but turns read-only.
    const Row rows[] = {
        {0, 4, "100111100", false}, {1, 4, "010110011", false}, {2, 4, "001110000", false}, {3, 4, "000000000", true},
        {2, 3, "000110000", false}, {1, 2, "010010011", false}, {0, 1, "100011100", true},  {3, 1, "000000000", true},
    };
    for (const Row& r : rows) {
        // Set before open, since the buttons are arranged for the access level found when the
        // window is shown.
        ws.state.bills_access = r.access;
        Twnd_vks& w = open(r.state);
        const QPushButton* buttons[] = {w.Button11,  w.Button12,   w.Button13, w.Button14, w.Button17,
                                        w.newButton, w.copyButton, w.Button21, w.Button22};
        QString seen;
        // isVisibleTo asks whether the button would show if the window did, so a hidden panel
        // between the two counts as well, while the state of the screen does not matter.
        for (const QPushButton* b : buttons)
            seen += b->isVisibleTo(&w) ? u'1' : u'0';
        EXPECT_EQ(seen, QString::fromLatin1(r.visible)) << r.state << " " << r.access;
        EXPECT_TRUE(w.Button20->isVisibleTo(&w));
        EXPECT_EQ(w.Qvv->readOnly(), r.readOnly) << r.state << " " << r.access;
        // This panel depends on the list alone: it stays enabled for state 0 even with access 1,
        // where the dataset is read-only.
        EXPECT_EQ(w.Panel10->isEnabled(), r.state == 0);
    }
}

TEST_F(PaperWindow, NothingListedUntilATypeIsChosen)
{
    // Both papers have the chosen type and differ in STAT, so a row count of 1 shows that the list
    // filters by state.
    addPaper("vek2", {{"TP", 1}, {"STAT", 0}, {"NUMV", "A"}});
    addPaper("vek2", {{"TP", 1}, {"STAT", 1}, {"NUMV", "B"}});
    Twnd_vks& w = open(0, 1);
    EXPECT_TRUE(w.Qvv->active());
    EXPECT_EQ(w.Qvv->rowCount(), 1);
    EXPECT_EQ(current("NUMV"), "A");
    EXPECT_FALSE(w.avalLabel->isHidden());   // on the second tab, not the current one
    EXPECT_EQ(w.orderLabel->text(), "N приказа");
    w.hide();
    // The previous showing had type 1 chosen. After a new one the choice is back to -1 and the
    // dataset is closed, so no rows of the old list can be taken for the new one.
    open(1, -1);
    EXPECT_FALSE(w.Qvv->active());
    EXPECT_EQ(w.rg1->itemIndex(), -1);
    EXPECT_FALSE(w.Panel4->isVisibleTo(&w));
    // Choosing a type without another showing must also change the captions: the order label reads
    // differently for type 2 than for type 1, and the act label disappears.
    w.rg1->setItemIndex(2);
    EXPECT_EQ(w.orderLabel->text(), "N догов.");
    EXPECT_TRUE(w.actLabel->isHidden());
}

TEST_F(PaperWindow, StepsThroughTheWindow)
{
    // Lacks most of the basic fields, so the first press of Button11 has to refuse and leave STAT
    // at 0.
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"MST", 0}, {"SPCOM", 1}, {"VID", 1}});
    Twnd_vks& w = open(0);
    w.Button11Click();
    EXPECT_TRUE(dialogs.lastShown().startsWith("Введена не вся базовая информация"));
    EXPECT_EQ(paper("vek1", 1, "STAT").toInt(), 0);
    // The values go into the window's dataset and are not posted here. The step therefore has to
    // accept a record that is still being edited and store these fields together with the new
    // STAT.
    for (const auto& [field, value] : {std::pair<const char*, QVariant>{"DEP", "Казначейство"},
                                       {"EMIT", "Эмитент"},
                                       {"DT1", QDate(2025, 2, 1)},
                                       {"NUMV", "1"},
                                       {"SERV", "АБ"},
                                       {"NOMIN", 1000.0},
                                       {"GROUND", "Оплата"},
                                       {"NPR", "5"},
                                       {"DPR", QDate(2025, 2, 1)},
                                       {"DELTA", 0.0}})
        w.Qvv->setValue(QString::fromLatin1(field), value);
    w.Button11Click();
    EXPECT_EQ(paper("vek1", 1, "STAT").toInt(), 1);
    // The step to state 1 also records who made it, taken from the current user's name.
    EXPECT_EQ(paper("vek1", 1, "FIO2").toString(), "Петрова А.А.");

    // The paper now has STAT 1 and belongs to another list, so the window must be shown on that
    // list before the paper can be stepped back.
    open(1);
    w.Button14Click(); // one step back, no question
    EXPECT_EQ(paper("vek1", 1, "STAT").toInt(), 0);
    open(0);
    // There is no state below 0, so the same button that stepped back from state 1 removes the
    // paper here, and the record count drops to 0.
    w.Button14Click(); // a new paper goes
    EXPECT_EQ(count("vek1"), 0);
}

TEST_F(PaperWindow, ArchiveAndControlThroughTheWindow)
{
    // This paper carries the act number, the dates and the act text that archiving asks for. The
    // second one lacks them and serves as the faulty paper for the control run below.
    addPaper("vek3",
             {{"TP", 2},
              {"STAT", 2},
              {"MST", 7},
              {"NAKT", "1"},
              {"DAKT", QDate(2025, 3, 1)},
              {"DT4", QDate(2025, 3, 1)},
              {"MSTKOM", "акт"},
              {"NUMV", "77"}});
    addPaper("vek3", {{"TP", 2}, {"STAT", 2}, {"MST", 7}, {"NUMV", "78"}});
    Twnd_vks& w = open(2, 2);
    // Archiving works on the current row, so the complete paper is made current first.
    w.Qvv->first();
    w.Button13Click();
    // Archiving moves the paper: it leaves vek3 and appears as record 1 of veka3, and the open
    // list shrinks to the one paper left.
    EXPECT_EQ(count("vek3"), 1);
    EXPECT_EQ(count("veka3"), 1);
    EXPECT_EQ(paper("veka3", 1, "NUMV").toString(), "77");
    EXPECT_EQ(w.Qvv->rowCount(), 1);
    // The control run goes over the remaining list, counts one faulty paper and marks it in ER.
    w.Button17Click();
    EXPECT_EQ(dialogs.lastShown(), "Контроль обнаружил ошибок - 1");
    EXPECT_EQ(current("ER"), "V");

    open(3, 2); // the archive list saves nothing
    // Expected before the change, because the error comes up while the handler runs inside
    // dispatch.
    dialogs.expectError(QStringLiteral("Набор данных только для чтения"));
    w.cb10->setCurrentIndex(1);
    w.dispatch([&] { w.cb10Change(); });
    // VD was never filled for this paper, so an invalid value proves that the refused change did
    // not reach the table.
    EXPECT_FALSE(paper("veka3", 1, "VD").isValid());
}

TEST_F(PaperWindow, LocationBoxKeepsTheStoredLocationOnARefusal)
{
    // The index of the location box equals the MST code, so this paper shows index 1. A refused
    // change must bring both back to 1.
    addPaper("vek1", {{"TP", 0}, {"STAT", 1}, {"MST", 1}});
    Twnd_vks& w = open(1);
    w.cb3->setCurrentIndex(3);
    w.cb3Change();
    EXPECT_TRUE(dialogs.lastShown().startsWith("Предварительно укажите номера и даты"));
    EXPECT_EQ(w.cb3->currentIndex(), 1);
    EXPECT_EQ(paper("vek1", 1, "MST").toInt(), 1);
    // These two numbers and the two dates below are what the refusal asked for. They are set in
    // the window's dataset, and with them the same move to location 3 is accepted.
    for (const char* f : {"NPO", "NPR"})
        w.Qvv->setValue(QString::fromLatin1(f), "1");
    for (const char* f : {"DPO", "DPR"})
        w.Qvv->setValue(QString::fromLatin1(f), QDate(2025, 3, 1));
    w.cb3->setCurrentIndex(3);
    w.cb3Change();
    EXPECT_EQ(paper("vek1", 1, "MST").toInt(), 3);
    // The panel belongs to location 3: it appears with that choice and is hidden again as soon as
    // location 4 is chosen.
    EXPECT_FALSE(w.Panel11->isHidden());
    w.cb3->setCurrentIndex(4);
    w.cb3Change();
    EXPECT_TRUE(w.Panel11->isHidden());
}

TEST_F(PaperWindow, NewPaperAndCopy)
{
    Twnd_vks& w = open(0, 2);
    w.newButtonClick();
    w.Qvv->setValue(QStringLiteral("NUMV"), QStringLiteral("501"));
    w.Qvv->post();
    ASSERT_EQ(count("vek3"), 1);
    // DT1 and R4 both come from the work date in the state, once as a date and once as text. TP
    // repeats the chosen type, and FIO1 is the current user.
    const std::pair<const char*, QVariant> defaults[]
        = {{"BUD", "НЕТ"}, {"R1", "Примечание"},     {"DT1", QDate(2025, 3, 10)}, {"MST", 0}, {"VD", 0}, {"STAT", 0},
           {"TP", 2},      {"FIO1", "Петрова А.А."}, {"R4", "10.03.2025"}};
    // Compared as text, so the expected values need not have the same QVariant type as the stored
    // fields.
    for (const auto& [field, value] : defaults)
        EXPECT_EQ(paper("vek3", 1, field).toString(), value.toString()) << field;

    // Another user makes the copy, which shows that FIO1 is set anew for the copy while NUMV is
    // carried over from the paper copied.
    ws.state.user_fio = QStringLiteral("Сидоров П.К.");
    w.copyButtonClick();
    ASSERT_EQ(count("vek3"), 2);
    EXPECT_EQ(w.Qvv->rowCount(), 2);
    EXPECT_EQ(current("NUMV"), "501");
    EXPECT_EQ(paper("vek3", 2, "FIO1").toString(), "Сидоров П.К.");
    EXPECT_EQ(paper("vek3", 2, "STAT").toInt(), 0);
    EXPECT_EQ(paper("vek3", 2, "R4").toString(), "10.03.2025");
}

TEST_F(PaperWindow, SearchBackwardsInTheSelectedColumn)
{
    // Rows count from 0. Searching "12" in the amount column starts at the end and meets 11200 in
    // row 2, passes 5000, finds 12000 in row 0, and the third press reports that nothing is left.
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"NOMIN", 12000.0}, {"EMIT", "Альфа"}});
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"NOMIN", 5000.0}, {"EMIT", "Бета"}});
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"NOMIN", 11200.0}, {"EMIT", "альфа-2"}});
    Twnd_vks& w = open(0);
    // The search looks in the column of the current cell. The assertion on the field name catches
    // a change of column order before it can confuse the results below.
    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 12)); // "Номинал"
    ASSERT_EQ(w.DBGrid1->currentField(), "NOMIN");
    w.Edit1->setText(QStringLiteral(" 12 "));
    w.searchButtonClick();
    EXPECT_EQ(w.Edit1->text(), "12");
    EXPECT_EQ(w.Qvv->currentRow(), 2); // 11200,00 holds "12" too
    // The caption tells a continued search from a fresh one. It goes back to the first wording
    // once nothing is found, so the next press starts from the end again.
    EXPECT_EQ(w.searchButton->text(), "Далее");
    w.searchButtonClick();
    EXPECT_EQ(w.Qvv->currentRow(), 0);
    w.searchButtonClick();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(w.searchButton->text(), "Поиск");

    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 4)); // "Эмитент"
    w.Edit1->setText(QStringLiteral("альфа"));
    // For text the entry is turned to upper case and matched without regard to case, so "АЛЬФА"
    // finds "альфа-2" in row 2, although the current cell is in row 0.
    w.searchButtonClick();
    EXPECT_EQ(w.Edit1->text(), "АЛЬФА");
    EXPECT_EQ(w.Qvv->currentRow(), 2);
}

TEST_F(PaperWindow, HiddenSwitchOnlyForThoseWhoMayArchive)
{
    addPaper("veka1", {{"TP", 0}, {"STAT", 2}});
    for (int access : {3, 4}) {
        ws.state.bills_access = access;
        Twnd_vks& w = open(3);
        // Checked first, because the double click proves something only if the archive list starts
        // read-only.
        ASSERT_TRUE(w.Qvv->readOnly());
        w.Panel3DblClick();
        EXPECT_EQ(w.Qvv->readOnly(), access < 4) << access;
        EXPECT_FALSE(w.Button13->isVisibleTo(&w)); // the buttons stay as they were
    }
}

TEST_F(PaperWindow, InterestCalculator)
{
    // From 1 February to 1 March is 28 days, and the calculator counts 29, both ends included. The
    // interest is then 100000 * 10% * 29 / 365 = 794.52.
    addPaper("vek1",
             {{"TP", 0},
              {"STAT", 0},
              {"DT1", QDate(2025, 2, 1)},
              {"DT3", QDate(2025, 3, 1)},
              {"NOMIN", 100000.0},
              {"PRST", 10.0},
              {"SPROC", 1.0}});
    Twnd_vks& w = open(0);
    Twnd_vp& vp = *ws.wnd_vp;

    // The three conversion refusals: nothing computed, OK stays disabled; then
    // cancelled, nothing stored.
    dialogs.expectModal("wnd_vp", [this](ui::Window& window) {
        auto& c = static_cast<Twnd_vp&>(window);
        EXPECT_EQ(c.Edit2->text(), "01.03.2025");
        EXPECT_EQ(c.cb1->currentText(), "-1");
        EXPECT_FALSE(c.Button2->isEnabled());
        // Each change first repairs the input spoiled by the one before it, so exactly one value
        // is wrong at a time and each message can be tied to its own field.
        const std::pair<std::function<void()>, QString> refusals[] = {
            {[&] { c.Edit2->setText(QStringLiteral("31.02.2025")); }, "'31.02.2025' не является датой"},
            {[&] {
                 c.Edit2->setText(QStringLiteral("01.03.2025"));
                 c.cb1->setCurrentIndex(2);
             },
             "'' не является числом"},
            {[&] {
                 c.cb1->setCurrentIndex(0);
                 c.Edit1->setText(QStringLiteral("год"));
             },
             "'год' не является числом"},
        };
        for (const auto& [change, message] : refusals) {
            change();
            dialogs.expectError(message);
            c.Button1Click();
            EXPECT_EQ(c.Edit4->text(), "0");
            EXPECT_FALSE(c.Button2->isEnabled());
        }
        // Replaces the last wrong input, after which the calculation goes through. The dialog is
        // then cancelled, so SPROC must still hold its 1.0.
        c.Edit1->setText(QStringLiteral("365"));
        c.Button1Click();
        EXPECT_EQ(c.Edit5->text(), "29");
        EXPECT_EQ(c.Edit4->text(), "794,52");
        c.Button3Click();
    });
    w.interestButtonClick();
    EXPECT_DOUBLE_EQ(paper("vek1", 1, "SPROC").toDouble(), 1.0);

    // A negative result is warned of and stored.
    dialogs.expectModal("wnd_vp", [](ui::Window& window) {
        auto& c = static_cast<Twnd_vp&>(window);
        // An end date before the start gives -31 + 1 = -30 days, and 100000 * 10% * -30 / 365 =
        // -821.92. The warning does not prevent the result from being stored.
        c.Edit2->setText(QStringLiteral("01.01.2025"));
        c.Button1Click();
        c.Button2Click();
    });
    w.interestButtonClick();
    EXPECT_TRUE(dialogs.shown().contains("Расчет неверный - проценты отрицательные"));
    EXPECT_DOUBLE_EQ(paper("vek1", 1, "SPROC").toDouble(), -821.92);

    // A result typed over that is not a number is not stored.
    dialogs.expectModal("wnd_vp", [this](ui::Window& window) {
        auto& c = static_cast<Twnd_vp&>(window);
        // A valid result is calculated first and then typed over, so the text that fails to
        // convert is what the user left in the field, not the calculator's own output.
        c.Button1Click();
        c.Edit4->setText(QStringLiteral("12,3,4"));
        c.Button2Click();
        // Registered after OK is pressed: the text is converted once the dialog's handler is done,
        // and the failure leaves the earlier -821.92 in the table.
        dialogs.expectError(QStringLiteral("'12,3,4' не является числом"));
    });
    w.interestButtonClick();
    EXPECT_DOUBLE_EQ(paper("vek1", 1, "SPROC").toDouble(), -821.92);
    EXPECT_EQ(vp.Edit5->text(), "29");
}

TEST_F(PaperWindow, DiscountAndSaleSums)
{
    // The discount is the nominal less the purchase sum: 100000 - 96500 = 3500.
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"VID", 1}, {"NOMIN", 100000.0}, {"SUMPO", 96500.0}});
    Twnd_vks& w = open(0);
    w.discountButtonClick();
    EXPECT_DOUBLE_EQ(paper("vek1", 1, "DELTA").toDouble(), 3500.0);
    // For this paper the sale sum has no formula, so the user gets a message and SUMPR stays unset
    // instead of becoming 0.
    w.saleButtonClick();
    EXPECT_EQ(dialogs.lastShown(), "Формула не задана");
    EXPECT_FALSE(paper("vek1", 1, "SUMPR").isValid());
}

TEST_F(PaperWindow, BillAppendedBehindTheListShownWhenTheTypeIsChosenAgain)
{
    Twnd_vks& w = open(0, 2);
    EXPECT_EQ(w.Qvv->rowCount(), 0);
    // As the payment-order window enters a bought bill.
    addPaper("vek3",
             {{"VID", 0},
              {"R1", "Заявка N 17"},
              {"DT1", QDate(2025, 3, 10)},
              {"MST", 1},
              {"VD", 0},
              {"TP", 2},
              {"STAT", 0},
              {"R4", "10.03.2025"}});
    // Type 2 is already chosen, so the choice is cleared first to make the next call a real
    // change. That reopens the list and brings in the new record without another showing.
    w.rg1->setItemIndex(-1);
    w.rg1->setItemIndex(2);
    ASSERT_EQ(w.Qvv->rowCount(), 1);
    EXPECT_EQ(current("R1"), "Заявка N 17");
    EXPECT_EQ(current("MST"), "1");
}

TEST_F(PaperWindow, ReferenceBooksWriteIntoTheCurrentPaper)
{
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"EMIT", "Альфа"}, {"DEP", "Казначейство"}, {"BUD", "НЕТ"}});
    Twnd_vks& w = open(0);
    w.issuerButtonClick();
    EXPECT_EQ(ws.state.ref_pick_mode, 0);
    EXPECT_EQ(ws.state.ref_pick_text, "Альфа");
    // The picked name goes straight to the table, so it is read back without a post. Only the
    // first of the four values matters for the issuer.
    shell::refPick(ws, 0, {QStringLiteral("ООО Бета"), {}, {}, {}});
    EXPECT_EQ(paper("vek1", 1, "EMIT").toString(), "ООО Бета");
    w.depositoryButtonClick();
    // Uses the mode the button has just left in the state, so the test also checks that this mode
    // leads to R2.
    shell::refPick(ws, ws.state.ref_pick_mode, {QStringLiteral("НДЦ"), {}, {}, {}});
    EXPECT_EQ(paper("vek1", 1, "R2").toString(), "НДЦ");

    // The department and the article are written into the paper being edited and
    // saved with it.
    ws.state.pick_caller = 0;
    w.departmentButtonClick();
    EXPECT_EQ(ws.state.pick_caller, 1);
    EXPECT_EQ(ws.state.spr_search, "Казначейство");
    shell::departmentToBill(ws, {QStringLiteral("4"), QStringLiteral("Служба ИТ"), {}, {}});
    budget::PickedRow row;
    row.type = QStringLiteral("0");
    row.tpb = QStringLiteral("10101000000000000");
    ws.state.bud_pick_allowed = true;
    budget::pickExpenseArticle(ws, row);
    w.Qvv->post();
    EXPECT_EQ(paper("vek1", 1, "DEP").toString(), "Служба ИТ");
    EXPECT_EQ(paper("vek1", 1, "BUD").toString(), "10101000000000000");
}

TEST_F(PaperWindow, ReportButtonsAnnounceAndPreview)
{
    // Two papers are stored and each report takes just one of them, so a report with a wrong
    // filter shows a different count in its message.
    addPaper("vek3", {{"TP", 2}, {"STAT", 1}, {"SPCOM", 0}, {"MST", 5}, {"R2", "НДЦ"}, {"EMIT", "Альфа"},
                      {"DT4", QDate(2025, 3, 1)}});
    addPaper("vek3", {{"TP", 2}, {"STAT", 1}, {"SPCOM", 1}, {"DT1", QDate(2025, 1, 1)}, {"MST", 3}, {"EMIT", "Бета"}});
    Twnd_vks& w = open(1, 2);
    const auto allIssuers = [](ui::Window& window) {
        auto& e = static_cast<Tw_emit&>(window);
        EXPECT_EQ(e.Label1->text(), "Итого эмитентов 1 шт.");
        e.Button2->click();
    };
    // issuerChoice marks the reports that first open the issuer window. For the others no modal
    // window is expected.
    struct Case {
        QPushButton* button;
        bool issuerChoice;
        QString message;
    };
    const Case cases[] = {
        {w.Button24, false, "Отчет по просроченным  - сортировка по серии/номеру ИТОГО 1 шт."},
        {w.Button23, false, "Отчет по оплаченным но не выданным - есть дата оплаты , но вексель не в АРХИВЕ\n"
                            "сортировка по ЭМИТЕНТАМ - количество 1"},
        {w.Button21, true, "Отчет по депозитарию - сортировка и итоги по Названию депозитария и серии-номеру векселя - "
                           "количество 1"},
        {w.Button22, true, "Отчет по кассе - сортировка по эмитентам/серии/номеру -  ИТОГО 1 шт."},
    };
    for (const Case& c : cases) {
        // The fixture keeps earlier previews, so they are cleared to let the count of one apply to
        // this button alone.
        dialogs.clearPreviews();
        if (c.issuerChoice)
            dialogs.expectModal("w_emit", allIssuers);
        c.button->click();
        dialogs.verifyDone();
        EXPECT_EQ(dialogs.lastShown(), c.message);
        ASSERT_EQ(dialogs.previews().size(), 1u) << c.message;
        EXPECT_EQ(dialogs.lastPreview()->zoom, 0.7);
        EXPECT_EQ(dialogs.lastPreview()->pageLayout.orientation(), QPageLayout::Landscape);
    }
}

TEST_F(PaperWindow, ListDialogChoices)
{
    addPaper("vek1", {{"TP", 0}, {"STAT", 0}, {"NUMV", "1"}, {"NOMIN", 10.0}, {"NAKT", "3"}, {"MST", 7}});
    // The clock differs from the work date of 10.03.2025, which shows that the dialog presets both
    // dates from the clock.
    const text::ScopedClock clock(QDate(2025, 3, 12));
    Twnd_vks& w = open(0, 0);
    // Builds the handler for one opening of the dialog: a negative item cancels, any other item is
    // chosen and confirmed.
    const auto choose = [](int item) {
        return [item](ui::Window& window) {
            auto& p = static_cast<Twnd_vk_p&>(window);
            EXPECT_EQ(p.dtp1->date(), QDate(2025, 3, 12));
            EXPECT_EQ(p.dtp2->date(), QDate(2025, 3, 12));
            if (item < 0) {
                p.Button2->click();
                return;
            }
            p.rg1->setItemIndex(item);
            p.Button1->click();
        };
    };
    const QString all = "В отчет будут включены все документы ( включая находящиеся в архиве)";

    dialogs.expectModal("wnd_vk_p", choose(-1));
    w.Button20->click();
    EXPECT_EQ(dialogs.shown(), QStringList{all}) << "cancelled: nothing but the notice";
    EXPECT_TRUE(dialogs.previews().empty());

    dialogs.clearShown();
    dialogs.expectModal("wnd_vk_p", choose(5));
    w.Button20->click();
    EXPECT_EQ(dialogs.shown(), QStringList({all, "Отчет по собственным векселям - сортировка и итоги по НОМЕРУ/ДАТЕ "
                                                 "приказа и серии/номеру"}));
    EXPECT_EQ(dialogs.previews().size(), 1u);

    dialogs.clearShown();
    // The choice below does not suit papers of type 2. The refusal comes as a message, and the
    // preview count stays at the 1 left by the previous report.
    w.rg1->setItemIndex(2);
    dialogs.expectModal("wnd_vk_p", choose(0));
    w.Button20->click();
    EXPECT_EQ(dialogs.lastShown(), "Эта отчетная форма предназначена для собственных или авалированных векселей");
    EXPECT_EQ(dialogs.previews().size(), 1u);

    // The cash statement opens its saved workbook.
    sheet::Workbook().save(QDir(db).filePath(QStringLiteral("vekvip.xlsx")));
    QString opened;
    // Catches the path in place of opening the workbook. The file opened is a different one from
    // the vekvip.xlsx saved above.
    w.showWorkbook = [&opened](const QString& path) { opened = path; };
    // Two windows open one after the other for this choice, the list dialog and then the issuer
    // window, so their handlers are registered in that order.
    dialogs.expectModal("wnd_vk_p", choose(8));
    dialogs.expectModal("w_emit", [](ui::Window& window) { static_cast<Tw_emit&>(window).Button2->click(); });
    w.Button20->click();
    EXPECT_EQ(opened, home.file(QStringLiteral("qel/db/vipvek1.xlsx")));
}

TEST_F(PaperWindow, InformationSheetOfTheCurrentPaper)
{
    addPaper("vek2", {{"TP", 1}, {"STAT", 0}, {"NUMV", "77"}, {"DT2", QDate(2025, 2, 4)}});
    Twnd_vks& w = open(0, 1);
    w.Button25->click();
    ASSERT_EQ(dialogs.previews().size(), 1u);
    EXPECT_EQ(dialogs.lastPreview()->pageLayout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(dialogs.lastPreview()->pages.size(), 1u);
}

} // namespace
