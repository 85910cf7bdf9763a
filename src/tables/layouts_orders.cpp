// Layouts of the payment orders' own tables: the order templates and the tax
// payment templates.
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

} // namespace

const Layout orderTemplates{"sablon", orderTemplateFields};
const Layout taxTemplates{"nalog", taxTemplateFields};
const Layout orderRegisterRows{"rst", registerOrderFields};

} // namespace tables
