// Layouts of the plan files the central budget loads (the finance department's plan findep, a budgeting-system plan
// of the exchange folder, the finance department's article structure, the structure table s1) and of the
// departments' plan entries in the plan folder.
#include "tables/layouts.h"

namespace tables {

namespace {

constexpr Field findepFields[] = {
    small("KV"),       text("STATIA", 25), text("STATIAN", 100), text("ZFO", 8),
    text("ZFON", 100), text("PROEKT", 10), text("PROEKTN", 100), text("VIDDT", 2),
    real("SUMMA"),     text("RESERV", 20), small("TIPPLAN"),
};

constexpr Field budgetingPlanFields[] = {
    real("KV"),         text("ZFO", 11),     text("ZFON", 14), text("STATIA", 19), text("STATIAN", 200),
    text("PROEKT", 10), text("PROEKTN", 17), text("VIDDT", 9), real("SUMMA"),      text("TIPPLAN", 9),
};

constexpr Field financeStructureFields[] = {text("statia", 19), text("NAME", 200), small("LEVEL")};

constexpr Field structureFields[] = {text("st", 25), text("NAME", 100)};

// SUMMA in thousands of roubles; B "1" blocks the entry; R1 the kind of activity "0", "1", "2"; R3 the department's
// name.
constexpr Field planEntryFields[] = {
    text("DEP", 3),  text("MON", 2),    text("NBAL", 17), text("NMBAL", 200), real("SUMMA"),  text("KOMM", 250),
    text("KTO", 30), text("KOGDA", 25), text("B", 1),     text("R1", 10),     text("R2", 25), text("R3", 120),
};

// t_pl: one row of the yearly plan report, a total (T > "0", TPB the code without its trailing "00" pairs) or an
// article (T "0"); S1 to S12 the months in thousands of roubles. TK is kept empty.
constexpr Field yearPlanFields[] = {
    text("T", 1),   text("TPB", 17), text("NMB", 80), text("TK", 17), real("S1"),  real("S2"),  real("S3"), real("S4"),
    real("S5"),     real("S6"),      real("S7"),      real("S8"),     real("S9"),  real("S10"), real("S11"),
    real("S12"),
};

} // namespace

const Layout findepPlan{"findep", findepFields};
const Layout budgetingPlan{"budgeting_plan", budgetingPlanFields};
const Layout financeStructure{"finance_structure", financeStructureFields};
const Layout structureTable{"s1", structureFields};
const Layout planEntries{"inplan", planEntryFields};
const Layout yearPlanRows{"t_pl", yearPlanFields};

} // namespace tables
