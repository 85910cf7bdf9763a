// Layouts of the plan files the central budget loads: the finance department's
// plan findep, a budgeting-system plan of the exchange folder, the finance
// department's article structure and the structure table s1.
#include "tables/layouts.h"

namespace tables {

namespace {

constexpr Field findepFields[] = {
    small("KV"),          text("STATIA", 25), text("STATIAN", 100),
    text("ZFO", 8),       text("ZFON", 100),  text("PROEKT", 10),
    text("PROEKTN", 100), text("VIDDT", 2),   real("SUMMA"),
    text("RESERV", 20),   small("TIPPLAN"),
};

constexpr Field budgetingPlanFields[] = {
    real("KV"),          text("ZFO", 11),      text("ZFON", 14),
    text("STATIA", 19),  text("STATIAN", 200), text("PROEKT", 10),
    text("PROEKTN", 17), text("VIDDT", 9),     real("SUMMA"),
    text("TIPPLAN", 9),
};

constexpr Field financeStructureFields[] = {text("statia", 19),
                                            text("NAME", 200), small("LEVEL")};

constexpr Field structureFields[] = {text("st", 25), text("NAME", 100)};

} // namespace

const Layout findepPlan{"findep", findepFields};
const Layout budgetingPlan{"budgeting_plan", budgetingPlanFields};
const Layout financeStructure{"finance_structure", financeStructureFields};
const Layout structureTable{"s1", structureFields};

} // namespace tables
