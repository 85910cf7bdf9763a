// Where a pick in the department and currency book writes, by spr_kind and pick_caller, against stand-ins of
// the callers: the fields written (and whether posted), the messages, and whether the book hides.
#include "shell/spr_picks.h"

#include "pick_fixture.h"
#include "shell/currency_rates.h"

#include <gtest/gtest.h>

using picktest::PickBench;

namespace {

struct Written {
    const char* window;
    const char* source;
    const char* field;
    const char* value;
    bool posted = true;
};

// One department pick: caller and the three flags are copied into the shared state before the
// pick, the rest is what must follow. hides is false both when the pick returns false and when it
// aborts after a refusal.
struct DepartmentCase {
    const char* name;
    int caller;
    bool dorn, vayn, note;
    shell::PickedDepartment dep;
    QString message;                 // a warning or refusal shown, if any
    bool hides;
    std::vector<Written> written;    // nothing written when empty
};

// The order is department number, name, business unit and a second unit part. The cases show it:
// DEP receives "7" or "2" depending on the mode, and the note reads "2 / 0 # Казначейство".
const shell::PickedDepartment kTreasury{"7", "Казначейство", "2", "0"};
const shell::PickedDepartment kNoUnit{"8", "Служба без организации", "", ""};
// These strings have to be defined above the case tables that copy them, since objects with
// dynamic initialisation in one source file are initialised in the order of their definitions.
const QString kDiffers = QString::fromUtf16(shell::kUnitDiffers);
const QString kNoUnitText = QString::fromUtf16(shell::kNoBusinessUnit);

// The test gives the request VAYN "1", so kTreasury with unit 2 brings the warning when dorn is
// off, and DEP then takes the unit 2 instead of the number 7. kNoUnit is refused for a request
// unless vayn is on, where the warning is shown and the pick goes through; for the reconciliation
// it is refused even with dorn on, while the receipt accepts it.
const DepartmentCase kDepartmentCases[] = {
    {"request_central_takes_number", 0, true, false, false, kTreasury, {}, true,
     {{"wnd_z", "DataSource1", "FIOZ", "Казначейство"}, {"wnd_z", "DataSource1", "DEP", "7"}}},
    {"request_elsewhere_takes_unit_after_warning", 0, false, false, false, kTreasury, kDiffers, true,
     {{"wnd_z", "DataSource1", "FIOZ", "Казначейство"}, {"wnd_z", "DataSource1", "DEP", "2"}}},
    {"request_without_unit_refused", 0, false, false, false, kNoUnit, kNoUnitText, false, {}},
    {"request_without_unit_in_branch_mode", 0, false, true, false, kNoUnit, kDiffers, true,
     {{"wnd_z", "DataSource1", "FIOZ", "Служба без организации"}, {"wnd_z", "DataSource1", "DEP", ""}}},
    {"request_note", 0, true, false, true, kTreasury, {}, true,
     {{"wnd_z", "DataSource1", "R3", "2 / 0 # Казначейство"}}},
    {"bill_not_posted", 1, true, false, false, kTreasury, {}, true,
     {{"wnd_vks", "Qvv", "DEP", "Казначейство", false}}},
    {"reconciliation_without_unit_refused", 10, true, false, false, kNoUnit, kNoUnitText, false, {}},
    {"contract_curator", 20, true, false, false, kTreasury, {}, true, {{"wnd_dgv", "Tdg", "FIOZ", "Казначейство"}}},
    {"receipt", 100, true, false, false, kNoUnit, {}, true, {{"wnd_pos", "Tabpos", "FIOZ", "Служба без организации"}}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const DepartmentCase& c, std::ostream* os) { *os << c.name; }

// Whether the book hides after the pick; a refusal (ui::Abort after its message) keeps it open.
template <class F>
bool hidesAfter(F pick)
{
    try {
        return pick();
    } catch (const ui::Abort&) {
        // Only ui::Abort counts as a refusal; another exception passes through and fails the test.
        return false;
    }
}

class DepartmentPick : public ::testing::TestWithParam<DepartmentCase> {};

TEST_P(DepartmentPick, WritesItsTarget)
{
    const DepartmentCase& c = GetParam();
    PickBench b;
    b.allCallers();
    // The request's own unit, against which the picked one is compared. It is posted at once so
    // that the source is not already in an edit when the pick starts; otherwise the editing check
    // below would prove nothing.
    b.of("wnd_z", "DataSource1").setValue("VAYN", "1");
    b.of("wnd_z", "DataSource1").post();
    auto& st = b.ws.state;
    st.spr_kind = 0;
    st.pick_caller = c.caller;
    st.dorn_mode = c.dorn;
    st.vayn_mode = c.vayn;
    st.dep_pick_to_note = c.note;
    // A known earlier search text shows afterwards whether the pick replaced it or left it alone.
    st.spr_search = "прежний";

    EXPECT_EQ(hidesAfter([&] { return shell::pickDepartment(b.ws, c.dep); }), c.hides);

    EXPECT_EQ(b.dialogs.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    for (const Written& w : c.written) {
        SCOPED_TRACE(w.field);
        ui::DataSource& s = b.of(w.window, w.source);
        EXPECT_EQ(s.value(QString::fromLatin1(w.field)).toString(), QString::fromUtf8(w.value));
        // The two checks go together: a posted value has ended the edit and is in the stored
        // record, while the bill's DEP is visible in the source, still being edited and not
        // stored.
        EXPECT_EQ(s.editing(), !w.posted);
        EXPECT_EQ(b.stored(w.window, w.source, w.field), w.posted ? QString::fromUtf8(w.value) : QString());
    }
    // After a refusal there is no expected field to walk through, so the request's three possible
    // targets are checked to be untouched.
    if (c.written.empty()) {
        for (const char* field : {"FIOZ", "DEP", "R3"})
            EXPECT_EQ(b.stored("wnd_z", "DataSource1", field), "");
    }
    // The name searched next time is the department picked, except for the receipts window.
    EXPECT_EQ(st.spr_search, c.hides && c.caller != 100 ? c.dep.dep : QString("прежний"));
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(ByCaller, DepartmentPick, ::testing::ValuesIn(kDepartmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For caller 10 the result travels through the shared state: picked_dep_no and post_org both
// receive the unit "2", not the department number "7".
TEST(DepartmentPickForReconciliation, LeavesTheDepartmentForTheCaller)
{
    PickBench b;
    b.allCallers();
    b.ws.state.pick_caller = 10;
    b.ws.state.dorn_mode = false;
    // The requests window's request, of another business unit, gets the warning; nothing is written into it.
    b.of("wnd_z", "DataSource1").setValue("VAYN", "1");
    b.of("wnd_z", "DataSource1").post();
    EXPECT_TRUE(shell::pickDepartment(b.ws, kTreasury));
    EXPECT_EQ(b.ws.state.picked_dep_name, "Казначейство");
    EXPECT_EQ(b.ws.state.picked_dep_no, "2");
    EXPECT_EQ(b.ws.state.post_org, "2");
    EXPECT_EQ(b.dialogs.shown(), QStringList{kDiffers});
    EXPECT_EQ(b.stored("wnd_z", "DataSource1", "DEP"), "");
}

// With the request list closed there is nothing to write into, so the pick returns false and the
// book stays open, without a message.
TEST(DepartmentPickForRequest, ActsOnlyWhileTheRequestListIsOpen)
{
    PickBench b;
    b.allCallers();
    b.of("wnd_z", "DataSource1").close();
    b.ws.state.pick_caller = 0;
    EXPECT_FALSE(shell::pickDepartment(b.ws, kTreasury));
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
}

// One currency pick: val and r3 are the picked currency and its rate as text, and kind goes into
// spr_kind. The correction is not part of the case, as the test applies 2 to each of them.
struct CurrencyCase {
    const char* name;
    int kind;
    QString val, r3;
    QString message;
    bool hides;
    std::vector<Written> written;
};

const QString kNotContract = QString::fromUtf16(shell::kNotContractCurrency);

// A correction of 2 percent turns 30 into 30 x 1.02 = 30,6000. The limits follow from the plan
// sums set in the test: 1000 x 30.6 = 30600 for the contract and 10 x 30.6 = 306 for the stage.
// The contract's note goes in front of the text already in R3. A payment currency sets KURSO to
// "0" whatever the rate, and kind 10 writes nothing and leaves the book open.
const CurrencyCase kCurrencyCases[] = {
    {"request_currency_with_corrected_rate", 2, "USD", "30.0000", {}, true,
     {{"wnd_z", "DataSource1", "VALZ", "USD"}, {"wnd_z", "DataSource1", "KURSZ", "30,6000"}}},
    {"request_currency_without_rate", 2, "USD", "", {}, true,
     {{"wnd_z", "DataSource1", "VALZ", "USD"}, {"wnd_z", "DataSource1", "KURSZ", ""}}},
    {"request_currency_rate_not_a_number", 2, "USD", "тридцать", shell::rateNotNumberText("тридцать"), false, {}},
    {"payment_currency", 3, "EUR", "100,12", {}, true,
     {{"wnd_z", "DataSource1", "VAL", "EUR"}, {"wnd_z", "DataSource1", "KURSO", "0"}}},
    {"contract_of_another_currency", 11, "EUR", "100", kNotContract, false, {}},
    {"contract_limit_and_note", 11, "USD", "30", {}, true,
     {{"wnd_dgv", "Tdg", "SRUR", "30600"}, {"wnd_dgv", "Tdg", "R3", "Курс 30,6000 старая"}}},
    {"stage_limit", 12, "USD", "30", {}, true, {{"wnd_dgv", "qet", "SRUR", "306"}}},
    {"plain_directory", 10, "USD", "30", {}, false, {}},
};

void PrintTo(const CurrencyCase& c, std::ostream* os) { *os << c.name; }

class CurrencyPick : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyPick, WritesItsTarget)
{
    const CurrencyCase& c = GetParam();
    PickBench b;
    b.allCallers();
    ui::DataSource& contract = b.of("wnd_dgv", "Tdg");
    // The contract and its stage get different plan sums, so a limit calculated from the wrong
    // source would show in SRUR.
    contract.setValue("SPLAN", 1000.0);
    contract.setValue("R3", "старая");
    contract.post();
    b.of("wnd_dgv", "qet").setValue("SPLAN", 10.0);
    b.of("wnd_dgv", "qet").post();
    b.ws.state.spr_kind = c.kind;
    b.ws.state.pick_caller = 0;

    EXPECT_EQ(hidesAfter([&] { return shell::pickCurrency(b.ws, {c.val, c.r3, shell::correctedRate(c.r3, 2)}); }),
              c.hides);

    EXPECT_EQ(b.dialogs.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    for (const Written& w : c.written) {
        SCOPED_TRACE(w.field);
        EXPECT_EQ(b.stored(w.window, w.source, w.field), QString::fromUtf8(w.value));
    }
    if (c.written.empty()) {
        EXPECT_EQ(b.stored("wnd_z", "DataSource1", "KURSZ"), "");
        EXPECT_EQ(b.stored("wnd_dgv", "Tdg", "SRUR"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(ByKind, CurrencyPick, ::testing::ValuesIn(kCurrencyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No SPLAN is set here, so no limit can be calculated. Unlike the refusals, this message does not
// keep the book open: the pick returns true and SRUR stays unwritten.
TEST(CurrencyPickForContract, WithoutPlanSumHidesWithMessage)
{
    PickBench b;
    b.allCallers();
    b.ws.state.spr_kind = 11;
    EXPECT_TRUE(shell::pickCurrency(b.ws, {"USD", "30", QString("30,0000")}));
    EXPECT_EQ(b.dialogs.shown(), QStringList{QString::fromUtf16(shell::kNoPlanSum)});
    EXPECT_EQ(b.stored("wnd_dgv", "Tdg", "SRUR"), "");
}

// The payment dialog: a double click puts the payment currency on its line; leaving the book sets the rates.
struct PaymentDialog : ::testing::Test {
    PaymentDialog()
    {
        b.allCallers();
        b.of("wnd_z", "DataSource1").setValue("KURSZ", "90");
        b.of("wnd_z", "DataSource1").post();
        b.ws.state.spr_kind = 4;
        b.ws.state.pick_caller = 0;
        set({{"Edit1", "USD"}, {"Edit7", "90"}, {"Edit5", "100"}, {"Edit3", "RUR"}});
    }
    void set(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            b.edit("wnd_ost", name).setText(QString::fromUtf8(value));
    }
    QString text(const char* name) { return b.edit("wnd_ost", name).text(); }
    PickBench b;
};

// The pick and the rates are two separate steps. pickCurrency changes only Edit3 and returns
// false, which keeps the book open; Edit6, Edit4 and Edit8 are filled by paymentDialogRates, which
// relies on the currency already standing in Edit3.
TEST_F(PaymentDialog, FirstButtonPicksTheCurrencyAndLeavesTheRatesForLeaving)
{
    b.ws.state.ost_pick_first = true;
    EXPECT_FALSE(shell::pickCurrency(b.ws, {"EUR", "100", QString("100,0000")}));
    EXPECT_EQ(text("Edit3"), "EUR");
    EXPECT_EQ(text("Edit6"), "");

    shell::paymentDialogRates(b.ws, {"EUR", "100", QString("100,0000")});
    EXPECT_EQ(text("Edit6"), "100,0000");
    EXPECT_EQ(text("Edit4"), "90,00");   // 90 x 100 / 100
    EXPECT_EQ(text("Edit8"), "90,00");   // 100 x KURSZ 90 / 100
}

// With ost_pick_first false the pick leaves the payment currency RUR alone, and the rate goes into
// Edit7 when the book is left.
TEST_F(PaymentDialog, SecondButtonSetsTheRequestRate)
{
    b.ws.state.ost_pick_first = false;
    EXPECT_FALSE(shell::pickCurrency(b.ws, {"USD", "91", QString("91,0000")}));
    EXPECT_EQ(text("Edit3"), "RUR");
    shell::paymentDialogRates(b.ws, {"USD", "91", QString("91,0000")});
    EXPECT_EQ(text("Edit7"), "91,0000");
}

// No pick is made here, so Edit3 still holds RUR while the rate passed in is for EUR. The fields
// are filled beforehand so that an unwanted write would be seen.
TEST_F(PaymentDialog, RateOfAnotherCurrencyIsNotWritten)
{
    b.ws.state.ost_pick_first = true;
    set({{"Edit6", "1"}, {"Edit4", "9000,00"}});
    shell::paymentDialogRates(b.ws, {"EUR", "100", QString("100,0000")});
    EXPECT_EQ(text("Edit6"), "1");
    EXPECT_EQ(text("Edit4"), "9000,00");
}

} // namespace
