// Layouts of the payment orders' own tables: the order templates, the tax payment templates, the general
// register's rows, the standing parameters of the daily register, and the banks' client-bank tables.
#include "tables/bank_client_layouts.h"
#include "tables/tax_register_layout.h"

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

// The bank-client tables that a sent order is appended to, as the banks' programs read them; KBK fields hold the
// code's 20 characters.
constexpr Field bankNotesFields[] = {
    date("DATE"),         text("NUMBER", 5),    real("SUMM"),          text("TYPE", 3),       text("QUEUE", 1),
    text("POST", 1),      text("POLUCH", 150),  text("POLUCH1", 150),  text("OKPO", 10),      text("OKPO1", 10),
    text("INN", 12),      text("INN1", 12),     text("KPP", 9),        text("KPP1", 9),       text("RCH", 50),
    text("RCH1", 50),     text("RCHIN", 20),    text("RCHIN1", 20),    text("BANK", 50),      text("BANK1", 50),
    text("CITY", 50),     text("CITY1", 50),    text("KORCH", 20),     text("KORCH1", 20),    text("MFO", 9),
    text("MFO1", 9),      text("TEXT70", 210),  text("OKATO", 11),     text("TEXT_SIGN", 50), text("TAX_STATUS", 2),
    text("TAX_KBK", 20),  text("TAX_REASON", 2), text("TAX_PERIOD", 10), text("TAX_NUMBER", 15), text("TAX_DATE", 10),
    text("TAX_TYPE", 2),
};

constexpr Field bankWorkFields[] = {
    small("ORDER"),        text("STATUS", 12),   text("SUBBANK", 60),  text("GIUYIUY", 7),   text("NDOC", 9),
    date("DATEDOC"),       text("PAYER", 160),   real("SUMMA"),        text("ACCPAYER", 25), text("NAMEBANK", 48),
    text("ADRBANK", 48),   text("BICREC", 9),    text("ACCREC", 25),   text("INNPAYER", 12), text("INNREC", 12),
    text("RECEIVER", 160), date("DATEPAY"),      text("POST", 15),     text("GROUND1", 70),  text("GROUND2", 70),
    text("GROUND3", 70),   text("POKSTAT", 2),   text("KPPPLAT", 12),  text("KPPPOL", 12),   text("CODKBK", 20),
    text("CODOKATO", 11),  text("POKONSPL", 2),  text("POKNALPER", 10), text("POKNDOC", 15), date("DTDOC"),
    text("TYPEPLAT", 2),
};

constexpr Field bankSberFields[] = {
    text("KVIT", 1),    date("D1"),          text("N", 10),       text("NP", 6),       real("SUM"),
    text("VAL", 3),     text("VPL", 15),     text("OPL", 1),      date("D4"),          text("FIOZ", 80),
    text("NBAL", 17),   text("NMBAL", 70),   text("SUMPP", 20),   text("OSN", 200),    text("GROUND", 200),
    text("NMPL", 80),   text("INNPL", 12),   text("BNKPL", 80),   text("BICBPL", 9),   text("KABPL", 20),
    text("NMPOL", 120), text("INNPOL", 12),  text("ACCPOL", 20),  text("BNKPOL", 80),  text("BICBPOL", 9),
    text("KABP", 20),   text("R1", 25),      text("R2", 10),      text("R3", 150),     text("KL", 20),
    text("FIOKV", 40),  text("ACCPL", 20),   date("D2"),          date("D3"),          text("PRINT", 1),
    text("Z", 1),       text("SUMPR", 120),  real("SUMZ"),        text("VALZ", 3),     text("P101", 2),
    text("KPPP", 9),    text("KPPL", 9),     text("KBK", 20),     text("OKATO", 11),   text("P106", 2),
    text("P1071", 2),   text("P1072", 2),    text("P1073", 4),    text("P108", 15),    text("P109", 10),
    text("P110", 2),    text("P107", 10),    text("GR1", 70),     text("GR2", 70),     text("GR3", 70),
};

// A register of tax payments or salary transfers, as the accounting department supplies it.
constexpr Field taxRegisterFields[] = {
    small("KODIMNS"),  text("KPP", 9),      text("PODR", 150),   real("SUM"),         real("FED"),
    text("FEDKBK", 20), real("SUB"),        text("SUBKBK", 20),  real("MEST"),        text("MESTKBK", 20),
    text("OKATO", 12), text("OSNPL", 2),    text("NALPER", 2),   text("NALMONTH", 2), text("NALYEAR", 4),
    text("VIDPL", 2),  text("COMM", 250),   text("IMNS", 150),   text("DATNAL", 10),
};

} // namespace

const Layout taxRegister{"etnal", taxRegisterFields};
const Layout orderTemplates{"sablon", orderTemplateFields};
const Layout taxTemplates{"nalog", taxTemplateFields};
const Layout orderRegisterRows{"rst", registerOrderFields};
const Layout dailyRegisterParams{"drgalt", dailyRegisterFields};
const Layout dailyPlacements{"dr1galt", dailyPlacementFields};
const Layout bankNotes{"dbfnotes", bankNotesFields};
const Layout bankWork{"work", bankWorkFields};
const Layout bankSber{"ettab3", bankSberFields};

} // namespace tables
