// The shared reference picker: each mode's list and the fields its double click writes into its caller
// (stand-ins of the windows built later), and the window's search and lists.
#include "shell/ts_v.h"

#include "pick_fixture.h"
#include "shell/pick_targets.h"
#include "shell/ref_pick_modes.h"
#include "tables/create.h"
#include "ui/grid.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using picktest::PickBench;

namespace {

// Tests the reference picker in two layers. The first hands refPick a ready row on a bench where
// the callers already exist, and compares what the caller's data source shows with what its table
// holds on disk. The second opens the picker window over filled tables, with the mode and starting
// text passed through ws.state before show, and follows a double click down to the same kind of
// caller fields.
struct ModeCase {
    int mode;
    const char* window;
    const char* source;
    // Pairs of caller field and expected value; mode 11 fills two fields from one picked row.
    std::vector<std::pair<const char*, const char*>> written;
    // False when the pick leaves the caller's record in edit: the value shows in the window but is
    // not on disk yet.
    bool posted;
};

// The row picked: NAME "Имя", COM "Должность", NUM "12", ND "34".
const ModeCase kModes[] = {
    {0, "wnd_vks", "Qvv", {{"EMIT", "Имя"}}, true},
    {1, "wnd_vks", "Qvv", {{"GROUND", "Имя"}}, true},
    {2, "wnd_vks", "Qvv", {{"R3", "Имя"}}, true},
    {3, "wnd_vks", "Qvv", {{"R2", "Имя"}}, true},
    {10, "wnd_kd", "tv", {{"FGB", "Имя"}}, true},
    {11, "wnd_kd", "tv", {{"RUKOV", "Должность"}, {"FRK", "Имя"}}, true},
    {12, "wnd_kd", "tv", {{"FKK", "Имя"}}, true},
    {13, "wnd_kd", "tv", {{"FII", "Имя"}}, true},
    {20, "wnd_bud", "Qve1", {{"DEP", "12"}}, true},
    {21, "wnd_z", "DataSource1", {{"VAYN", "12"}}, true},
    {22, "wnd_spr", "Tabd", {{"R1", "12"}}, true},
    {26, "wnd_dgv", "Tdg", {{"TIPD", "Имя"}}, false},
    {27, "wnd_dgv", "qet", {{"TIPD", "Имя"}}, false},
    {30, "wnd_bud", "Qve1", {{"VAYN", "34"}}, true},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ModeCase; a failure
// then names the mode instead of dumping bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class RefPickMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RefPickMode, WritesItsCaller)
{
    const ModeCase& c = GetParam();
    PickBench b;
    b.allCallers();
    shell::refPick(b.ws, c.mode, {"Имя", "Должность", "12", "34"});
    ui::DataSource& target = b.of(c.window, c.source);
    // Modes 26 and 27 expect the record still being edited, the others expect it posted.
    EXPECT_EQ(target.editing(), !c.posted);
    for (const auto& [field, value] : c.written) {
        SCOPED_TRACE(field);
        EXPECT_EQ(target.value(QString::fromLatin1(field)).toString(), QString::fromUtf8(value));
        // For mode 26 the source shows "Имя" while the stored TIPD is still empty; checking only
        // the source would not tell the two kinds apart.
        EXPECT_EQ(b.stored(c.window, c.source, field), c.posted ? QString::fromUtf8(value) : QString());
    }
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
}

// One test for each row of kModes, so a new mode needs a row here and its window and source in
// allCallers.
INSTANTIATE_TEST_SUITE_P(Modes, RefPickMode, ::testing::ValuesIn(kModes));

// Mode 20 picks its target from two state flags. With both set, dorn_mode decides and Qvm1 is
// written; bud_receipts alone gives Qv11, and neither gives Qve1.
TEST(RefPickModes, BudgetRowIsTheGridInUse)
{
    const struct {
        bool dorn, receipts;
        const char* view;
    } cases[] = {{true, true, "Qvm1"}, {false, true, "Qv11"}, {false, false, "Qve1"}};
    for (const auto& c : cases) {
        // A new bench for each case, since a value written earlier would stay in the tables and
        // spoil the check that the other views are empty.
        PickBench b;
        b.allCallers();
        b.ws.state.dorn_mode = c.dorn;
        b.ws.state.bud_receipts = c.receipts;
        shell::refPick(b.ws, 20, {{}, {}, "12", {}});
        for (const char* view : {"Qvm1", "Qv11", "Qve1"})
            EXPECT_EQ(b.stored("wnd_bud", view, "DEP"), QString(view) == c.view ? "12" : "") << view;
    }
}

TEST(RefPickModes, ListsAndWhatWritesNothing)
{
    EXPECT_EQ(shell::refListOf(30), shell::RefList::Departments);
    for (int mode : {20, 21, 22, 23, 24})
        EXPECT_EQ(shell::refListOf(mode), shell::RefList::BusinessUnits) << mode;
    for (int mode : {0, 13, 19, 25, 26, 27})
        EXPECT_EQ(shell::refListOf(mode), shell::RefList::Text) << mode;
    PickBench b;
    b.allCallers();
    // Modes 23 and 24 have a list, yet their pick must leave VAYN alone. That is the field mode 21
    // would fill with "12" from this same row.
    for (int mode : {23, 24, 14})
        shell::refPick(b.ws, mode, {"Имя", "Должность", "12", "34"});
    EXPECT_EQ(b.stored("wnd_z", "DataSource1", "VAYN"), "");
}

TEST(RefPickModes, ClosedCallerIsRefusedWithoutInsertingARecord)
{
    PickBench b;
    b.allCallers();
    // The window and its data source still exist; only the cursor is closed, so the refusal comes
    // from the closed state.
    b.of("wnd_vks", "Qvv").close();
    // Two things are expected together: Abort stops the caller's operation, and the user has been
    // shown one message.
    EXPECT_THROW(shell::refPick(b.ws, 0, {"Имя", {}, {}, {}}), ui::Abort);
    EXPECT_EQ(b.dialogs.shown(), QStringList{QString::fromUtf16(shell::kNoTargetRecord)});
}

// The window over real lists: the text list of each mode in name order with its search, and the two queries.
struct RefPickerWindow : ::testing::Test {
    RefPickerWindow()
    {
        // Text lists are recognised by the address of their shared layout, so each reference list
        // of that kind gets a table; bizp and dep are added by name for the two queries.
        for (const tables::InstalledTable& t : tables::installedTables(2024))
            if (t.folder.isEmpty() && (t.layout == &tables::textList || t.name == u"bizp" || t.name == u"dep"))
                tables::createTable(b.db, t.name, *t.layout);
        add("sprruk", {{"Главный бухгалтер", "Петрова"}, {"Директор", "Иванов"}, {"Заместитель", "Сидоров"}});
        add("sprvidr", {{"", "Ремонт"}});
        add("bizp", {{"1", "АО Северная"}, {"2", "Филиал Южный"}}, "NUM");
        b.ws.create(picker);
        b.source("wnd_kd", "tv", {"FGB", "RUKOV", "FRK"});
    }
    // The first value of each pair goes into the field named by first: COM for the text lists, NUM
    // for bizp. The second goes into NAME.
    void add(const char* table, std::initializer_list<std::pair<const char*, const char*>> rows,
             const char* first = "COM")
    {
        dbf::Table t = dbf::Table::open(b.db, table);
        for (const auto& [a, name] : rows) {
            t.append();
            t.field(first).set(a);
            t.field("NAME").set(name);
            t.post();
        }
    }
    QString current(const char* field) { return picker->DBGrid1->dataSource()->value(field).toString(); }

    PickBench b;
    Ts_v* picker = nullptr;
};

TEST_F(RefPickerWindow, TextListSearchedByNameAndPickedIntoTheCashOrder)
{
    b.ws.state.ref_pick_mode = 11;
    // Read when the window shows: by name the rows run Иванов, Петрова, Сидоров, so standing on
    // the last one proves the starting text was searched.
    b.ws.state.ref_pick_text = "С";
    picker->show();
    EXPECT_TRUE(picker->Edit1->isVisibleTo(picker));
    EXPECT_EQ(picker->textList(), "sprruk");
    EXPECT_EQ(current("NAME"), "Сидоров");
    // Lower case on purpose: the search must find Петрова regardless of case.
    picker->Edit1->setText("пет");
    EXPECT_EQ(current("NAME"), "Петрова");
    picker->DBGrid1DblClick();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(b.stored("wnd_kd", "tv", "RUKOV"), "Главный бухгалтер");
    EXPECT_EQ(b.stored("wnd_kd", "tv", "FRK"), "Петрова");
    // Closing after the pick also closes the list's table, not just the window.
    EXPECT_FALSE(picker->ts->active());
}

// The order of the steps matters: mode 15 relies on the list that mode 26 opened just before.
TEST_F(RefPickerWindow, EachModeShowsItsList)
{
    b.ws.state.ref_pick_mode = 26;
    picker->show();
    EXPECT_EQ(picker->textList(), "sprvidr");
    EXPECT_EQ(picker->DBGrid1->gridModel()->columnOf("COM"), -1);
    picker->hide();

    b.ws.state.ref_pick_mode = 15;   // no list of its own: the last one stays
    picker->show();
    EXPECT_EQ(picker->textList(), "sprvidr");
    // The table is the same as for mode 26, but COM is back, so the columns follow the mode and
    // not the list.
    EXPECT_GE(picker->DBGrid1->gridModel()->columnOf("COM"), 0);
    picker->hide();

    b.ws.state.ref_pick_mode = 22;
    picker->show();
    EXPECT_EQ(picker->DBGrid1->dataSource(), picker->Qvvayn);
    // isVisibleTo asks about the box's own state inside the picker, apart from whether the picker
    // itself is on screen.
    EXPECT_FALSE(picker->Edit1->isVisibleTo(picker));
    EXPECT_EQ(picker->Edit1->text(), "Не используется");
    EXPECT_EQ(picker->Qvvayn->rowCount(), 2);
    picker->hide();

    b.ws.state.ref_pick_mode = 30;
    // dep has no rows here, so only the choice of data source is checked.
    picker->show();
    EXPECT_EQ(picker->DBGrid1->dataSource(), picker->qvdep);
}

} // namespace
