// The department and currency book as a window: the rate column and its correction, the refusals of its own
// tables, the search, the modal results its callers read, the ЦФО import, "N орг." and the renumbering right.
#include "shell/twnd_spr.h"

#include "pick_fixture.h"
#include "shell/currency_rates.h"
#include "shell/department_book.h"
#include "shell/spr_picks.h"
#include "shell/ts_v.h"
#include "tables/create.h"
#include "tables/names.h"
#include "ui/grid.h"
#include "ui/navigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using picktest::PickBench;

namespace {

// Fixture that runs the real book window over tables in the bench's database: two currencies,
// three departments and two business units, linked by R1 of a department to NUM of a unit. Tables
// and rows are made before the window is created, and tests change the shared state before showing
// it, as the kind and caller decide what it shows.
struct SprWindow : ::testing::Test {
    SprWindow()
    {
        for (const char* t : {"dep", "VAL", "bizp"})
            tables::createTable(b.db, t, *tableLayout(t));
        append("VAL", {{"VAL", "RUR"}, {"NVAL", "Российский рубль"}, {"R3", "1"}});
        append("VAL", {{"VAL", "USD"}, {"NVAL", "Доллар США"}, {"R3", "30.0000"}});
        append("dep", {{"ND", "1"}, {"DEP", "Казначейство"}, {"R1", "1"}});
        append("dep", {{"ND", "2"}, {"DEP", "Департамент строительства"}, {"R1", "2"}});
        append("dep", {{"ND", "3"}, {"DEP", "Архив"}, {"R1", ""}});
        append("bizp", {{"NUM", "1"}, {"NAME", "АО Северная"}});
        append("bizp", {{"NUM", "2"}, {"NAME", "Филиал Южный"}});
        b.ws.state.local_db_dir = b.home.file("qel/db");
        b.ws.create(spr);
    }
    // A name other than "dep" and "VAL" gets the business unit layout, so another table added to
    // the constructor's list needs its own branch here.
    static const tables::Layout* tableLayout(const QString& name)
    {
        return name == u"dep" ? &tables::departments : name == u"VAL" ? &tables::currencies : &tables::businessUnits;
    }
    void append(const char* table, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        dbf::Table t = dbf::Table::open(b.db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }
    // Kind and caller have to be in the shared state before show, because the window picks its
    // table and columns when it appears.
    void showBook(int kind, int caller = 0)
    {
        b.ws.state.spr_kind = kind;
        b.ws.state.pick_caller = caller;
        spr->show();
    }
    // What the grid shows in the column captioned `caption` of the current row.
    QString cell(const QString& caption)
    {
        auto* model = spr->DBGrid1->gridModel();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                return model->index(spr->DBGrid1->dataSource()->currentRow(), c).data().toString();
        // A missing column gives a marker text with its caption, so the failed comparison names
        // the column instead of showing an empty cell.
        return "<нет столбца " + caption + ">";
    }
    void moveTo(const char* field, const QString& value)
    {
        ui::DataSource* s = spr->DBGrid1->dataSource();
        for (int row = 0; row < s->rowCount(); ++row)
            if (s->value(row, s->fieldIndex(field)).toString() == value)
                return s->moveTo(row);
        // FAIL returns from this helper only. The failure is recorded, but the calling test goes
        // on with the row that was current before.
        FAIL() << "no row " << value.toStdString();
    }
    // Reads through a handle of its own, so it sees what was stored and not the window's pending
    // edit. The first record with the key wins; without one a marker text is returned, which the
    // deletion test relies on.
    QString stored(const char* table, const char* keyField, const QString& key, const char* field)
    {
        dbf::Table t = dbf::Table::open(b.db, table);
        for (t.first(); !t.eof(); t.next())
            if (t.field(keyField).asString() == key)
                return t.field(field).asString();
        return "<нет записи>";
    }

    PickBench b;
    Twnd_spr* spr = nullptr;
};

TEST_F(SprWindow, RateColumnFollowsTheCorrection)
{
    showBook(10);
    EXPECT_EQ(spr->Panel1->text(), "Справочник валют");
    EXPECT_GE(spr->DBGrid1->gridModel()->columnOf("ID"), 0);
    moveTo("VAL", "USD");
    EXPECT_EQ(cell("Итоговый курс"), "30,0000");
    // The correction is a percentage: 30 x 1.02 = 30.6. The grid column and DBEdit1 must both
    // follow it without the book being shown again.
    spr->cbk->setCurrentText("2");
    EXPECT_EQ(cell("Итоговый курс"), "30,6000");
    EXPECT_EQ(spr->DBEdit1->text(), "30,6000");
    spr->Button1->click();

    showBook(2);   // each showing starts without correction; the contract number is only for the directory
    EXPECT_EQ(spr->cbk->currentText(), "0");
    EXPECT_EQ(spr->DBGrid1->gridModel()->columnOf("ID"), -1);
}

TEST_F(SprWindow, RateThatIsNoNumberIsNotStored)
{
    showBook(10);
    moveTo("VAL", "USD");
    spr->Tabv->setValue("R3", "тридцать");
    // Moving to another row is what tries to post the pending edit. The text is rejected at that
    // point, so the message appears and the table keeps 30.0000.
    spr->DBNavigator1->press(ui::Navigator::First);
    EXPECT_EQ(b.dialogs.shown(), QStringList{shell::rateNotNumberText("тридцать")});
    EXPECT_EQ(stored("VAL", "VAL", "USD", "R3"), "30.0000");
}

TEST_F(SprWindow, DepartmentWithBusinessUnitIsNotDeleted)
{
    showBook(0);
    EXPECT_EQ(spr->Panel1->text(), "Справочник департаментов");
    moveTo("DEP", "Казначейство");
    // The answer is Yes in both halves, so it is the check after the question that keeps
    // Казначейство, which belongs to unit 1; Архив is deleted.
    b.dialogs.expectAsk("Удалить запись?", ui::Answer::Yes);
    spr->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(b.dialogs.lastShown(), QString::fromUtf16(shell::kDepartmentInUse));
    EXPECT_EQ(spr->Tabd->rowCount(), 3);

    moveTo("DEP", "Архив");
    b.dialogs.expectAsk("Удалить запись?", ui::Answer::Yes);
    spr->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(spr->Tabd->rowCount(), 2);
    EXPECT_EQ(stored("dep", "DEP", "Архив", "ND"), "<нет записи>");
}

TEST_F(SprWindow, NewDepartmentStartsWithUnitZero)
{
    showBook(0);
    spr->DBNavigator1->press(ui::Navigator::Insert);
    EXPECT_EQ(spr->Tabd->value("R1").toString(), "0");
    EXPECT_EQ(spr->Tabd->value("DEP").toString(), "");
}

// The list is in name order: Архив, Департамент строительства, Казначейство. The search ignores
// case, as "каз" finds Казначейство, and a text beyond the last name stops on the last row instead
// of finding nothing. The organisation shown comes from R1 = 2, looked up as NUM 2 among the
// units.
TEST_F(SprWindow, DepartmentListSearchedAndShownByName)
{
    b.ws.state.spr_search = "";
    showBook(0);
    EXPECT_EQ(spr->Edit2->text(), "Департамент ");
    EXPECT_EQ(cell("Департамент"), "Департамент строительства");
    EXPECT_EQ(cell("Организация"), "Филиал Южный");
    spr->Edit2->setText("каз");
    EXPECT_EQ(cell("Департамент"), "Казначейство");
    spr->Edit2->setText("я");   // past the last name: the last one
    EXPECT_EQ(cell("Департамент"), "Казначейство");
    EXPECT_EQ(spr->Tabd->value(0, spr->Tabd->fieldIndex("DEP")).toString(), "Архив");
}

TEST_F(SprWindow, ReconciliationReadsYesOnlyAfterAPick)
{
    // The handler has to be registered before showModal, which returns only once the handler has
    // closed the book.
    b.dialogs.expectModal("wnd_spr", [this](ui::Window&) {
        moveTo("DEP", "Казначейство");
        spr->DBGrid1DblClick();
    });
    showBook(0, 10);
    spr->hide();
    b.ws.state.spr_kind = 0;
    EXPECT_EQ(spr->showModal(), ui::ModalResult::Yes);
    EXPECT_EQ(b.ws.state.picked_dep_name, "Казначейство");
    EXPECT_EQ(b.ws.state.picked_dep_no, "1");

    // The second opening is left without a pick and must give Cancel, so the Yes of the first one
    // is not carried over. Leaving also closes the department table.
    b.dialogs.expectModal("wnd_spr", [this](ui::Window&) { spr->Button1->click(); });
    EXPECT_EQ(spr->showModal(), ui::ModalResult::Cancel);
    EXPECT_FALSE(spr->Tabd->active());
}

TEST_F(SprWindow, PaymentDialogGetsItsRatesWhenTheBookIsLeft)
{
    // This test does without allCallers, so it creates the dialog's editors and the request source
    // itself, with just the fields that the rate calculation uses.
    for (const char* e : {"Edit1", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"})
        b.edit("wnd_ost", e);
    b.source("wnd_z", "DataSource1", {"KURSZ"});
    b.of("wnd_z", "DataSource1").setValue("KURSZ", "30");
    b.of("wnd_z", "DataSource1").post();
    b.edit("wnd_ost", "Edit1").setText("USD");
    b.edit("wnd_ost", "Edit7").setText("30");
    b.edit("wnd_ost", "Edit5").setText("100");
    b.ws.state.spr_kind = 4;
    b.ws.state.pick_caller = 0;
    b.ws.state.ost_pick_first = true;
    b.dialogs.expectModal("wnd_spr", [this](ui::Window&) {
        moveTo("VAL", "USD");
        spr->cbk->setCurrentText("2");
        // For the payment dialog a double click only chooses the currency and the book stays
        // visible; the rates are set when Button1 leaves it.
        spr->DBGrid1DblClick();
        EXPECT_TRUE(spr->isVisible());
        spr->Button1->click();
    });
    EXPECT_EQ(spr->showModal(), ui::ModalResult::Ok);
    EXPECT_EQ(b.edit("wnd_ost", "Edit3").text(), "USD");
    EXPECT_EQ(b.edit("wnd_ost", "Edit6").text(), "30,6000");
    // Edit1 and Edit3 are both USD here, so the amount 100 is carried over unconverted. Edit8 is
    // calculated with the corrected rate: 100 x 30 / 30.6 = 98.039, shown as 98,04.
    EXPECT_EQ(b.edit("wnd_ost", "Edit4").text(), "100");
    EXPECT_EQ(b.edit("wnd_ost", "Edit8").text(), "98,04");
}

TEST_F(SprWindow, CentresImportedAfterTheQuestion)
{
    b.ws.state.dorn_mode = true;
    showBook(0);
    EXPECT_TRUE(spr->Button2->isVisibleTo(spr));
    const QString folder = b.home.file("qel/db/budspr");
    QDir().mkpath(folder);
    tables::createTable(folder, tables::centresDictionary, tables::responsibilityCentres);
    {
        // The inner block ends the life of this handle before the import reads the dictionary.
        dbf::Table t = dbf::Table::open(folder, tables::centresDictionary);
        t.append();
        t.field("ZFO").set("1305");
        t.field("ZFON").set("Закупки");
        t.field("LEVEL").set(2.0);
        t.post();
    }
    const QString question = QString::fromUtf16(shell::kCentresQuestion);
    // Answering No must leave the three departments as they were; Yes adds the single centre as a
    // fourth.
    b.dialogs.expectAsk(question, ui::Answer::No);
    spr->Button2->click();
    EXPECT_EQ(spr->Tabd->rowCount(), 3);
    b.dialogs.expectAsk(question, ui::Answer::Yes);
    spr->Button2->click();
    EXPECT_EQ(b.dialogs.lastShown(), shell::centreImportDoneText(1));
    EXPECT_EQ(spr->Tabd->rowCount(), 4);
    // The name is joined from ZFO and ZFON with a space, and LEVEL 2 is stored as the negative
    // number "-2".
    EXPECT_EQ(stored("dep", "DEP", "1305 Закупки", "ND"), "-2");
}

TEST_F(SprWindow, UnitOfTheDepartmentPickedFromTheSharedPicker)
{
    Ts_v* picker = nullptr;
    b.ws.create(picker);
    showBook(0);
    moveTo("DEP", "Архив");
    spr->Button3->click();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(b.ws.state.ref_pick_mode, 22);
    // Row 1 is the second unit, Филиал Южный with NUM 2. The double click in the picker writes
    // that number into R1 of the department the book stands on, and the grid shows the new name at
    // once.
    picker->Qvvayn->moveTo(1);
    picker->DBGrid1DblClick();
    EXPECT_EQ(stored("dep", "DEP", "Архив", "R1"), "2");
    EXPECT_EQ(cell("Организация"), "Филиал Южный");
}

TEST_F(SprWindow, RenumberingOnlyWithTheUsersRightAndAfterTheWarning)
{
    // Two names that begin with digits: "05 Склад" gives up its prefix, which becomes unit 5,
    // while "1-й отдел" keeps its name and its unit 3, because its digit is not a separate number.
    append("dep", {{"ND", "7"}, {"DEP", "1-й отдел"}, {"R1", "3"}});
    append("dep", {{"ND", "8"}, {"DEP", "05 Склад"}, {"R1", ""}});
    b.ws.state.right_users = false;
    showBook(0);
    spr->Panel1DblClick();
    EXPECT_FALSE(spr->Button4->isVisibleTo(spr));
    // The handler is called directly, since the button is hidden; it has to check the right itself
    // and leave the numbers alone.
    spr->Button4Click();
    EXPECT_EQ(b.dialogs.lastShown(), QString::fromUtf16(shell::kRenumberNotAllowed));
    EXPECT_EQ(stored("dep", "DEP", "Казначейство", "ND"), "1");

    b.ws.state.right_users = true;
    spr->Panel1DblClick();
    EXPECT_TRUE(spr->Button4->isVisibleTo(spr));
    b.dialogs.expectAsk(QString::fromUtf16(shell::kRenumberQuestion), ui::Answer::Yes);
    spr->Button4->click();
    EXPECT_EQ(stored("dep", "DEP", "1-й отдел", "ND"), "1");
    EXPECT_EQ(stored("dep", "DEP", "1-й отдел", "R1"), "3");
    EXPECT_EQ(stored("dep", "DEP", "Склад", "R1"), "5");
    // In name order the five departments are 1-й отдел, Архив, Департамент строительства,
    // Казначейство and Склад, so Склад gets number 5 by its name without the prefix. The unit 5
    // above comes from the prefix and is equal only by chance.
    EXPECT_EQ(stored("dep", "DEP", "Склад", "ND"), "5");
    // After renumbering the book must have its table open again with all five rows.
    EXPECT_TRUE(spr->Tabd->active());
    EXPECT_EQ(spr->Tabd->rowCount(), 5);
}

} // namespace
