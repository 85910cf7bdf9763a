// Layouts of the payment orders' own tables: the order templates, the tax payment templates, the general
// register's rows and the standing parameters of the daily register.
#include "tables/layouts.h"

namespace tables {

namespace {

// Recurring details of rouble orders; D5 is the day the template was last used
// ("dd.mm.yyyy", empty when never).
constexpr Field orderTemplateFields[] = {
    text("COMMENT", 30), real("SUM"),        text("GROUND", 200), text("OPL", 1),     text("VPL", 15),
    text("NMPL", 50),    text("INNPL", 12),  text("ACCPL", 20),   text("BNKPL", 50),  text("BICBPL", 9),
    text("KABPL", 25),   text("NMPOL", 120), text("INNPOL", 12),  text("ACCPOL", 20), text("BNKPOL", 80),
    text("BICBPOL", 9),  text("KABP", 25),   text("NP", 6),       text("NBAL", 20),   text("NMBAL", 40),
    text("FIOZ", 30),    text("R2", 10),     text("P101", 2),     text("KPPP", 9),    text("KPPL", 9),
    text("KBK", 25),     text("OKATO", 11),  text("P106", 2),     text("P1071", 2),   text("P1072", 2),
    text("P1073", 4),    text("P108", 15),   text("P109", 10),    text("P110", 2),    text("D5", 10),
};

// Recipients and tax fields of tax payments by kind: TP "0" profit tax, "1"
// property tax, "2" other.
constexpr Field taxTemplateFields[] = {
    text("TP", 1),     text("COMMENT", 40), text("KPPP", 9),    text("NMPOL", 160), text("INNPOL", 12),
    text("KPPL", 9),   text("ACCPOL", 20),  text("BNKPOL", 80), text("BICBPOL", 9), text("KABP", 25),
    text("N", 1),      text("R1", 1),       text("R2", 1),      text("R3", 1),      text("KBK", 25),
    text("OKATO", 11), text("P106", 2),     text("P1071", 2),   text("P1072", 2),   text("P1073", 4),
    text("P110", 2),   text("GROUND", 200), text("P108", 18),   text("P109", 10),
};

// The general register of orders in the local folder: orders and payer-account lines in print order.
constexpr Field registerOrderFields[] = {
    text("R1", 25),     text("ACCPL", 20),  text("NP", 6),       text("D3", 10),    real("SUM"),
    text("ACCPOL", 20), text("NMPOL", 160), text("GROUND", 200), text("INNPOL", 12), text("BNKPOL", 200),
    text("BICBPOL", 9), text("KABP", 25),   text("R2", 10),      text("R3", 50),
};

// The daily register's parameters, one record: signature lines in pairs (position, name), the eight accounts
// with their bank names (a name beginning "_" is listed only beside the receipts) and incoming balances, and
// eight placements (name, term, amount).
constexpr Field dailyRegisterFields[] = {
    text("NM1", 120), text("NM2", 120), text("NM3", 120), text("NM4", 120), text("NM5", 120), text("NM6", 120),
    text("NM7", 120), text("NM8", 120), text("AC1", 25),  text("AC2", 25),  text("AC3", 25),  text("AC4", 25),
    text("AC5", 25),  text("AC6", 25),  text("AC7", 25),  text("AC8", 25),  text("BK1", 80),  text("BK2", 80),
    text("BK3", 80),  text("BK4", 80),  text("BK5", 80),  text("BK6", 80),  text("BK7", 80),  text("BK8", 80),
    text("BR1", 80),  text("BR2", 80),  text("BR3", 80),  text("BR4", 80),  text("BR5", 80),  text("BR6", 80),
    text("BR7", 80),  text("BR8", 80),  text("DT1", 10),  text("DT2", 10),  text("DT3", 10),  text("DT4", 10),
    text("DT5", 10),  text("DT6", 10),  text("DT7", 10),  text("DT8", 10),  real("S1"),       real("S2"),
    real("S3"),       real("S4"),       real("S5"),       real("S6"),       real("S7"),       real("S8"),
    real("SS1"),      real("SS2"),      real("SS3"),      real("SS4"),      real("SS5"),      real("SS6"),
    real("SS7"),      real("SS8"),      text("R1", 120),  text("R2", 120),  text("R3", 120),  text("R4", 120),
};

// Five further placements of the daily register, one record.
constexpr Field dailyPlacementFields[] = {
    text("BR1", 80), text("BR2", 80), text("BR3", 80), text("BR4", 80), text("BR5", 80),
    text("DT1", 10), text("DT2", 10), text("DT3", 10), text("DT4", 10), text("DT5", 10),
    real("SS1"),     real("SS2"),     real("SS3"),     real("SS4"),     real("SS5"),
};

} // namespace

const Layout orderTemplates{"sablon", orderTemplateFields};
const Layout taxTemplates{"nalog", taxTemplateFields};
const Layout orderRegisterRows{"rst", registerOrderFields};
const Layout dailyRegisterParams{"drgalt", dailyRegisterFields};
const Layout dailyPlacements{"dr1galt", dailyPlacementFields};

} // namespace tables
