// Layouts of the budget load: the budgeting system's amounts files <K><yyyy><q><M> and the correspondence table
// t_bnew that carries the amounts of budgeting-system articles into treasury articles; and the balances the
// summary report records.
#include "tables/budget_balances.h"
#include "tables/layouts.h"

namespace tables {

namespace {

// Roubles; T is the row type as in the budget, BE the business unit (may be blank).
constexpr Field amountsFileFields[] = {
    small("T"),    text("TPB", 17), text("BE", 4),  text("NMB", 70), real("P1TD"), real("P2TD"),
    real("P3TD"),  real("P1TZ"),    real("P2TZ"),   real("P3TZ"),    real("P1ZD"), real("P2ZD"),
    real("P3ZD"),  real("P1ZZ"),    real("P2ZZ"),   real("P3ZZ"),    real("PKD"),  real("EKTD"),
    real("EKTV"),  real("EKZD"),    real("EKZV"),   text("RES", 4),
};

// The accumulators B<u><k> of business unit u (0 to 11) and amount k (0 to 7), at position 4 + 8u + k.
constexpr Field correspondenceFields[] = {
    text("T", 5),  text("NBAL", 17), text("NBALF", 17), text("NMB", 70),
    real("B00"),   real("B01"),   real("B02"),   real("B03"),   real("B04"),   real("B05"),   real("B06"),
    real("B07"),   real("B10"),   real("B11"),   real("B12"),   real("B13"),   real("B14"),   real("B15"),
    real("B16"),   real("B17"),   real("B20"),   real("B21"),   real("B22"),   real("B23"),   real("B24"),
    real("B25"),   real("B26"),   real("B27"),   real("B30"),   real("B31"),   real("B32"),   real("B33"),
    real("B34"),   real("B35"),   real("B36"),   real("B37"),   real("B40"),   real("B41"),   real("B42"),
    real("B43"),   real("B44"),   real("B45"),   real("B46"),   real("B47"),   real("B50"),   real("B51"),
    real("B52"),   real("B53"),   real("B54"),   real("B55"),   real("B56"),   real("B57"),   real("B60"),
    real("B61"),   real("B62"),   real("B63"),   real("B64"),   real("B65"),   real("B66"),   real("B67"),
    real("B70"),   real("B71"),   real("B72"),   real("B73"),   real("B74"),   real("B75"),   real("B76"),
    real("B77"),   real("B80"),   real("B81"),   real("B82"),   real("B83"),   real("B84"),   real("B85"),
    real("B86"),   real("B87"),   real("B90"),   real("B91"),   real("B92"),   real("B93"),   real("B94"),
    real("B95"),   real("B96"),   real("B97"),   real("B100"),  real("B101"),  real("B102"),  real("B103"),
    real("B104"),  real("B105"),  real("B106"),  real("B107"),  real("B110"),  real("B111"),  real("B112"),
    real("B113"),  real("B114"),  real("B115"),  real("B116"),  real("B117"),
};

// One recorded balance of the budget's money, thousands of roubles.
constexpr Field balanceFields[] = {text("R1", 30), date("DT"), real("SUMO")};

} // namespace

const Layout budgetAmountsFile{"budget_amounts", amountsFileFields};
const Layout correspondenceTable{"t_bnew", correspondenceFields};
const Layout budgetBalances{"ostbud", balanceFields};

} // namespace tables
