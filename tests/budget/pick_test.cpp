// Where a pick in the budget window writes, by caller and working mode, against stand-ins of the callers: the
// fields and edit boxes written (and whether posted), the amount added into the budget row, the refusals.
#include "budget/budget_picks.h"

#include "quarter_fixture.h"
#include "shell/pick_fixture.h"
#include "tables/layouts.h"
#include "ui/pick_targets.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using picktest::PickBench;

namespace {

// One expected write. The test looks at the listed targets alone, so an entry with an empty value
// states that the field must stay blank.
struct Written {
    const char* window;
    const char* target;   // a data source, or an edit box when `edit`
    const char* field;
    const char* value;
    // When false, the value may stand in the record being edited but must not be stored yet; the
    // test then expects the stored field to be empty.
    bool posted = false;
    bool edit = false;
};

// A case sets up the mode, picks one budget row and lists the results. `setup` is a plain function
// pointer, so its lambdas cannot capture anything.
struct PickCase {
    const char* name;
    bool receipts;
    void (*setup)(ui::WorkingState&);
    int type;
    const char* code;
    const char* dep;
    const char16_t* message;   // shown, if any
    // Separate from `message`: a request without a unit code shows its message and returns
    // normally, while a refused receipt shows one and also throws.
    bool refused;              // the window stays (ui::Abort)
    std::vector<Written> written;
    const char* column;        // budget column raised, if any
    double added;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

// The first digit is the section. budgettest::plainCode turns this code into the stored form,
// 10101000000000000.
const char* const kLeaf = "1-01-01-00-00-00-00-00-00";
const char* const kReceipt = "2-01-01-00-00-00-00-00-00";

// The receipt cases share one receipt with TO 1, and the mode chooses the column: S2DV in the
// classic mode, S2TR in the central one. The 3131.27 is 100.25 × 31.2346, the rate at four
// decimals; the full 31.23456 would give 3131.26. The offset case adds its own SUM, 500, to S2ZV.
const PickCase kCases[] = {
    {"request_classic", false, [](ui::WorkingState&) {}, 0, kLeaf, "1", nullptr, false,
     {{"wnd_z", "DataSource1", "NBAL", "10101000000000000"}, {"wnd_z", "DataSource1", "NMBAL", "Ремонт"},
      {"wnd_z", "DataSource1", "VAYN", "1"}, {"wnd_z", "DataSource1", "DEP", "7"},
      {"wnd_z", "DataSource1", "ZFO", ""}},
     nullptr, 0},
    {"request_central", false, [](ui::WorkingState& s) { s.dorn_mode = true; }, 0, kLeaf, "1", nullptr, false,
     {{"wnd_z", "DataSource1", "VAYN", "1"}, {"wnd_z", "DataSource1", "DEP", "7"},
      {"wnd_z", "DataSource1", "FIOZ", "Служба подстанций"}, {"wnd_z", "DataSource1", "ZFO", "1301"},
      {"wnd_z", "DataSource1", "PROEKT", "0101100000"}, {"wnd_z", "DataSource1", "VIDDT", "05"},
      {"wnd_z", "DataSource1", "TIPP", "2"}},
     nullptr, 0},
    {"request_branch_takes_no_department_and_needs_no_unit", false,
     [](ui::WorkingState& s) { s.dorn_mode = s.vayn_mode = true; }, 0, kLeaf, "", nullptr, false,
     {{"wnd_z", "DataSource1", "VAYN", ""}, {"wnd_z", "DataSource1", "DEP", ""},
      {"wnd_z", "DataSource1", "FIOZ", ""}, {"wnd_z", "DataSource1", "ZFO", "1301"}},
     nullptr, 0},
    {"request_without_unit_refused", false, [](ui::WorkingState&) {}, 0, kLeaf, "", budget::kNoUnitCode, false, {},
     nullptr, 0},
    {"request_not_allowed_writes_nothing", false, [](ui::WorkingState& s) { s.bud_pick_allowed = false; }, 0, kLeaf,
     "1", nullptr, false, {}, nullptr, 0},
    {"tax_order", false, [](ui::WorkingState& s) { s.dorn_mode = s.bud_pick_for_tax = true; }, 0, kLeaf, "1", nullptr,
     false,
     {{"wnd_n", "Edit3", "", "10101000000000000", false, true}, {"wnd_n", "Edit5", "", "1", false, true},
      {"wnd_n", "Edit6", "", "7", false, true}, {"wnd_n", "Edit2", "", "1301 Казначейство", false, true},
      {"wnd_n", "Edit11", "", "2", false, true}, {"wnd_z", "DataSource1", "NBAL", ""}},
     nullptr, 0},
    {"tax_order_subsidiary_names_the_department", false,
     [](ui::WorkingState& s) { s.dorn_mode = s.luma_mode = s.bud_pick_for_tax = true; }, 0, kLeaf, "1", nullptr,
     false, {{"wnd_n", "Edit2", "", "Служба подстанций", false, true}}, nullptr, 0},
    {"bill", false, [](ui::WorkingState& s) { s.pick_caller = 1; }, 0, kLeaf, "", nullptr, false,
     {{"wnd_vks", "Qvv", "BUD", "10101000000000000"}}, nullptr, 0},
    {"receipt_total_refused", true, [](ui::WorkingState&) {}, 7, kReceipt, "1",
     budget::kTotalRefused, true, {}, nullptr, 0},
    {"receipt_total_refused_central", true, [](ui::WorkingState& s) { s.dorn_mode = true; }, 7, kReceipt, "1",
     budget::kTotalRefusedCentral, true, {}, nullptr, 0},
    {"receipt_outside_of_section_1_refused", true, [](ui::WorkingState&) {}, 9, kLeaf, "1",
     budget::kOutsideRefused, true, {}, nullptr, 0},
    {"receipt_classic_by_bill", true, [](ui::WorkingState&) {}, 0, kReceipt, "1", nullptr, false,
     {{"wnd_pos", "Tabpos", "NBAL", "20101000000000000", true}, {"wnd_pos", "Tabpos", "VAYN", "1", true},
      {"wnd_pos", "Tabpos", "FIOZ", "Служба подстанций", true}, {"wnd_pos", "Tabpos", "ZFO", "", true},
      {"wnd_pos", "ee4", "", "20101000000000000", false, true}, {"wnd_pos", "Edit3", "", "Служба подстанций", false, true}},
     "S2DV", 3131.27},
    {"receipt_central_outside_of_section_1_taken", true, [](ui::WorkingState& s) { s.dorn_mode = true; }, 9, kLeaf,
     "1", nullptr, false,
     {{"wnd_pos", "Tabpos", "NBAL", "10101000000000000", true}, {"wnd_pos", "Tabpos", "ZFO", "1301", true},
      {"wnd_pos", "Tabpos", "TIPP", "2", true}, {"wnd_pos", "Edit8", "", "1", false, true}},
     "S2TR", 3131.27},
    {"offset_list_open_takes_the_pick", true, [](ui::WorkingState&) {}, 0, kReceipt, "1", nullptr, false,
     {{"wnd_zz", "qz", "BICBPOL", "3", true}, {"wnd_zz", "qz", "KABP", "20101000000000000", true},
      {"wnd_pos", "Tabpos", "NBAL", "", false}},
     "S2ZV", 500},
    {"bill_receipts", true, [](ui::WorkingState& s) { s.pick_caller = 1; }, 0, kReceipt, "1", nullptr, false,
     {{"wnd_vks", "Qvv", "BUD", "20101000000000000"}}, nullptr, 0},
};

class Pick : public ::testing::TestWithParam<PickCase> {};

TEST_P(Pick, WritesItsCaller)
{
    const PickCase& c = GetParam();
    PickBench f;
    // The receipts documents below are of the third quarter of 2026: their booking goes into that quarter's table.
    const QString table = c.receipts ? QStringLiteral("bp20263") : QStringLiteral("b20263");
    tables::createTable(f.db, table, tables::budgetRow);
    {
        dbf::Table b = dbf::Table::open(f.db, table);
        b.append();
        b.field("t").set(c.type);
        b.field("TPB").set(budgettest::plainCode(c.code));
        // The row as the pick below reads it from the list: a receipt booked to it names it by these.
        const std::pair<const char*, const char*> dims[] = {
            {"DEP", c.dep}, {"ZFO", "1301"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}};
        for (const auto& [field, value] : dims)
            b.field(field).set(QString::fromUtf8(value));
        // The columns start at 1 rather than 0 so that adding differs from overwriting: a booked
        // receipt must leave 3132.27, not 3131.27.
        b.field("S2DV").set(1.0);
        b.field("S2TR").set(1.0);
        b.field("S2ZV").set(1.0);
        b.post();
    }
    for (const char* limitTable : {"limit", "limst"})
        tables::createTable(f.db, limitTable, QString(limitTable) == "limit" ? tables::limits : tables::limitMasks);
    f.source("wnd_z", "DataSource1", {"NBAL", "NMBAL", "VAYN", "DEP", "FIOZ", "ZFO", "PROEKT", "VIDDT", "TIPP"});
    f.source("wnd_vks", "Qvv", {"BUD"});
    ui::DataSource& receipt =
        f.source("wnd_pos", "Tabpos",
                 {"NBAL", "NMBAL", "VAYN", "FIOZ", "ZFO", "PROEKT", "VIDDT", "TIPP", "SUMZ", "KURS", "TO", "D1", "KV"});
    // Sum, rate, kind and date are in place before the pick, because the amount booked and the
    // quarter's table are worked out from them.
    ui::writeRecord(
        receipt, {{"SUMZ", "100.25"}, {"KURS", "31.23456"}, {"TO", "1"}, {"D1", QDate(2026, 8, 5)}, {"KV", "3"}}, true);
    // The boxes are made before the pick so that it has somewhere to write; the same call reads
    // them back in the checks.
    for (const char* e : {"ee4", "ee5", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"})
        f.edit("wnd_pos", e);
    for (const char* e : {"Edit2", "Edit3", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
        f.edit("wnd_n", e);
    // The offset list exists just for cases whose name begins with "offset", and its presence is
    // what draws the pick away from the receipt window. Renaming such a case would silently remove
    // the list.
    if (QString(c.name).startsWith("offset")) {
        ui::DataSource& offset = f.source("wnd_zz", "qz", {"BICBPOL", "KABP", "BNKPOL", "SUM", "D1", "KV"});
        ui::writeRecord(offset, {{"SUM", "500"}, {"D1", QDate(2026, 7, 20)}, {"KV", "3"}}, true);
    }
    auto& st = f.ws.state;
    // Permission is given before the case's setup runs, since one case takes it away again; the
    // other order would undo that.
    st.bud_pick_allowed = true;
    c.setup(st);

    // The values are given by position, so their order has to follow budget::PickedRow. The unit
    // code c.dep, stored in the budget row's DEP, is what a request receives in VAYN; the "7"
    // after it goes into the request's DEP.
    budget::PickedRow row{QString::number(c.type), "3", budgettest::plainCode(c.code), "Ремонт", c.dep, "7", "1301",
                          "0101100000", "05", "2", "Служба подстанций", "Казначейство", f.db, table, 1};
    bool refused = false;
    try {
        if (c.receipts)
            budget::pickReceiptArticle(f.ws, row);
        else
            budget::pickExpenseArticle(f.ws, row);
    } catch (const ui::Abort&) {
        // Just ui::Abort counts as a refusal; another exception would fail the test.
        refused = true;
    }
    EXPECT_EQ(refused, c.refused);
    // A case without a message also checks that no dialog was shown.
    EXPECT_EQ(f.dialogs.lastShown(), c.message ? QString::fromUtf16(c.message) : QString());
    for (const Written& w : c.written) {
        SCOPED_TRACE(std::string(w.window) + "." + w.target + "." + w.field);
        if (w.edit) {
            EXPECT_EQ(f.edit(w.window, w.target).text(), QString::fromUtf8(w.value));
            continue;
        }
        EXPECT_EQ(f.of(w.window, w.target).value(QString::fromLatin1(w.field)).toString(), QString::fromUtf8(w.value));
        // value() shows the record as edited and stored() what was posted. Requests and bills
        // leave the posting to their own window, while receipts and offsets are posted by the
        // pick.
        EXPECT_EQ(f.PickBench::stored(w.window, w.target, QString::fromLatin1(w.field)),
                  w.posted ? QString::fromUtf8(w.value) : QString());
    }
    dbf::Table b = dbf::Table::open(f.db, table);
    b.first();
    // All three columns are checked, so an amount added to the wrong one fails twice: there, and
    // in the column that missed it.
    for (const char* column : {"S2DV", "S2TR", "S2ZV"})
        EXPECT_DOUBLE_EQ(b.field(column).asDouble(),
                         1.0 + (c.column && QString(c.column) == column ? c.added : 0.0)) << column;
    // bud_search takes the picked code just when the pick wrote something. The test judges this by
    // the case's list, so a new case that writes must name at least one target, or an empty
    // bud_search is expected.
    const bool wrote = !c.refused && !c.message && !c.written.empty();
    EXPECT_EQ(st.bud_search, wrote ? budgettest::plainCode(c.code) : QString());
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ByCaller, Pick, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
