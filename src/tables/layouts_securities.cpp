// Layouts of the paper register (bills and deposit certificates), the second-generation bill register, its issuers and counterparties, the deals with bills and the
// deposit placement deals with their work tables.
#include "tables/cash_desk_layouts.h"
#include "tables/layouts.h"

#include <array>

namespace tables {

namespace {

// One paper of the first register: the active tables vek1..vek3, their archives veka1..veka3, the template etvek
// and the control table vekb. Copies between them go field by field in this order.
constexpr Field paperFields[] = {
    text("ER", 1),       small("TP"),        small("VID"),      text("BUD", 20),    text("EMIT", 100),
    text("DEP", 120),    date("DT1"),        date("DT2"),       text("NUMV", 20),   text("SERV", 20),
    small("SP"),         small("SPCOM"),     real("NOMIN"),     real("SUMPO"),      real("SUMPR"),
    date("SROK"),        real("DELTA"),      real("PRST"),      real("SPROC"),      real("SPROP"),
    date("DT3"),         date("DT4"),        real("SUMOP"),     small("MST"),       text("MSTKOM", 250),
    text("NPR", 20),     date("DPR"),        text("NAKT", 6),   date("DAKT"),       text("GROUND", 80),
    memo("R1", 400),     text("R2", 120),    text("R3", 60),    text("R4", 10),     small("VD"),
    date("DPP"),         real("SDP"),        text("FIO1", 25),  text("FIO2", 25),   small("STAT"),
    date("DK1"),         date("DK2"),        text("NPO", 10),   text("NRO", 10),    date("DPO"),
    date("DRO"),         text("R5", 30),     text("R6", 60),    date("DSD"),        date("DED"),
};

// The register and the appendix work copy share one field list; only the width of R1 differs (the work copy
// keeps its sort keys there).
constexpr std::array<Field, 24> billFields(int r1Width)
{
    return {{
        text("ID", 10),   text("T", 1),     text("TP", 15),   text("VV", 15),      text("EMIT", 60),
        text("SN", 30),   real("S1"),       real("S2"),       real("S3"),          text("UP", 25),
        text("ST", 18),   date("D1"),       date("D2"),       date("D3"),          date("D4"),
        date("D5"),       text("IDS", 10),  text("IDN", 25),  text("R1", r1Width), text("R2", 25),
        text("R3", 250),  text("IDS1", 10), text("IDN1", 25), text("R4", 250),
    }};
}

constexpr auto billRegisterFields = billFields(100);
constexpr auto billWorkFields = billFields(120);

constexpr Field issuerFields[] = {text("INN", 12), text("NM", 60)};

// Dates of the deal's documents are text, as the user types them; V1..V20 hold the codes of attached bills.
constexpr Field dealFields[] = {
    text("ID", 10),  text("T", 1),    text("TP", 25),  text("INN", 12), text("NM", 50),  real("S1"),
    real("S2"),      text("NA", 10),  text("DA", 10),  text("NP", 10),  text("NP1", 10), text("NP2", 10),
    text("NP3", 10), text("NP4", 10), text("DP", 10),  text("DP1", 10), text("DP2", 10), text("DP3", 10),
    text("DP4", 10), text("NF", 10),  text("NF1", 10), text("DF", 10),  text("DF1", 10), text("R1", 25),
    text("R2", 25),  text("R3", 60),  text("V1", 7),   text("V2", 7),   text("V3", 7),   text("V4", 7),
    text("V5", 7),   text("V6", 7),   text("V7", 7),   text("V8", 7),   text("V9", 7),   text("V10", 7),
    text("V11", 7),  text("V12", 7),  text("V13", 7),  text("V14", 7),  text("V15", 7),  text("V16", 7),
    text("V17", 7),  text("V18", 7),  text("V19", 7),  text("V20", 7),
};

// Deposit placements: S the stage 0..3, KG the day-count basis (0: 360, 1: 365, 2: 366 days a year).
constexpr Field depositFields[] = {
    small("S"),       text("T", 15),    text("V", 15),    date("DT1"),      date("DT2"),     small("KD"),
    text("VAL", 3),   real("K"),        real("ST"),       real("SUM1"),     real("SUM2"),    real("SUM3"),
    text("BNK", 40),  text("COM", 80),  text("NP1", 8),   text("NP2", 8),   text("NP3", 8),  text("NP4", 8),
    date("DP1"),      date("DP2"),      date("DP3"),      date("DP4"),      text("R1", 10),  text("R2", 25),
    text("R3", 40),   text("R4", 80),   small("KG"),
};

// Operations of the monthly archives a deposit deal may be matched with.
constexpr Field depositOperationFields[] = {
    text("TP", 8), real("S1"), text("BNK", 25), text("OSN", 50), date("DO"),
    text("NP", 10), date("DP"), text("R1", 10), text("R2", 40),
};

// The deposit report's copy of the chosen deals, grouped by bank and type.
constexpr Field depositReportFields[] = {
    text("T", 15), text("V", 15), text("BNK", 40), real("SUM1"), real("SUM2"), real("SUM3"),
    date("DT1"),   date("DT2"),   date("DP1"),     date("DP2"),  date("DP3"),  date("DP4"),
};

// The bills of a transfer act: issuer, series, number, nominal, place and dates of drawing and maturity as text.
constexpr Field actBillFields[] = {
    text("NM", 30), text("SER", 6), text("NOMER", 15), real("NOM"),
    text("MS", 20), text("DS", 10), text("DP", 10),    text("R1", 30),
};

// A cash order: number, date and amounts as text, the order's kind DK (0 incoming, 1 outgoing) last.
constexpr Field cashOrderFields[] = {
    text("NM", 20),    text("D1", 10),   text("D2", 30),   text("SP", 30),  text("SN", 30),     text("SNPR", 250),
    text("KOL", 3),    text("KOLPR", 200), text("ORG", 200), text("FIO", 100), text("RST", 200), text("KOD", 10),
    text("PDR", 200),  text("FGB", 50),  text("FKK", 50),  text("FII", 50), text("R1", 10),     text("R2", 100),
    text("R3", 250),   text("FRK", 50),  text("PASP", 200), text("RUKOV", 200), small("DK"),
};

} // namespace

const Layout actBills{"vek_act", actBillFields};
const Layout cashOrders{"printvek", cashOrderFields};
const Layout paperRecord{"paper_record", paperFields};
const Layout billRecord{"vek_f", billRegisterFields};
const Layout billWorkCopy{"vek_f0", billWorkFields};
const Layout billIssuers{"v_emit", issuerFields};
const Layout billDeals{"vek_s", dealFields};
const Layout depositDeals{"depo", depositFields};
const Layout depositOperations{"top", depositOperationFields};
const Layout depositReportRows{"depo_tmp", depositReportFields};

} // namespace tables
