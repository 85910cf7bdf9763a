// Layouts of the contracts registers and their journal, and of the spending limits with their mask rows.
#include "tables/layouts.h"

namespace tables {

namespace {

// One layout for contract heads and stages, current and archived (dgvr, dgvr<n>, their "a" archives and "e"
// stage tables). Where the card and the stage views show a field with different widths, the widest is kept.
constexpr Field contractFields[] = {
    real("RNUM"),     real("COD"),      small("ET"),      logical("OZ"),    text("NDOG", 45),
    text("NMPOL", 80), text("TIPD", 150), date("DST"),     date("DED"),      real("SPLAN"),
    real("SPOD"),     real("SOPL"),     text("FIOZ", 60), small("VD"),      text("VAL", 3),
    text("R1", 10),   text("R2", 20),   text("R3", 80),   text("PELS", 20), text("KLT", 20),
    text("R4", 40),   text("DOP1", 60), text("DOP2", 10), text("DK", 1),    real("SRUR"),
    text("RS1", 60),  text("RS2", 10),  real("SR1"),
};

// The register list: register number, name (in the central mode ending with "/" and a limit number), the next
// registration number as text.
constexpr Field registerListFields[] = {
    small("NM"), text("NAME", 30), text("F1", 10), text("F2", 10), text("R1", 10),
};

// One row per operation on a contract; the latest row of a code tells where the contract lives.
constexpr Field journalFields[] = {
    date("DT"), small("RG"), real("NUM"), text("R1", 10), text("OZ", 2),
};

// The contract code counter: one row, the next code in its first field.
constexpr Field codeCounterFields[] = {
    real("NUM"),
};

// The work table of the search over every register and of the contract lists (local folder).
constexpr Field contractSearchFields[] = {
    text("COD", 6),   logical("OZ"),    text("NDOG", 45),  date("DED"),      text("FIOZ", 60),
    date("DST"),      real("SPLAN"),    real("SPOD"),      real("SOPL"),     text("R1", 11),
    text("R2", 20),   text("R3", 60),   text("TIPD", 100), text("VAL", 3),   text("PELS", 20),
    text("KLT", 20),  real("RNUM"),     text("R4", 20),    text("DOP1", 10), text("NMPOL", 100),
    text("DOP2", 10),
};

constexpr Field limitFields[] = {
    small("IDL"),  text("NML", 40), real("STEK"), date("DTT"),  real("SST"),
    date("DTST"),  text("DG", 40),  small("BD"),  date("DTR"),  date("DTP"),
    real("DOCR"),  real("DOCP"),    text("R1", 10), real("R2"), text("R3", 40),
};

// The limit statement reads the masks by position: IDL, DK, TPB, ZFO, PROEKT, VIDDT.
constexpr Field limitMaskFields[] = {
    small("IDL"), text("DK", 1), text("TPB", 20), text("ZFO", 20), text("PROEKT", 20), text("VIDDT", 20),
    text("R1", 20), text("R2", 40), text("R3", 10),
};

constexpr Field investmentLinkFields[] = {
    text("S1", 20), text("Z1", 20), text("P1", 20), text("V1", 10), text("S2", 20),
    text("Z2", 20), text("P2", 20), text("V2", 10), text("R1", 20), text("R2", 10),
};

constexpr Field projectStatementFields[] = {
    text("PR", 10), small("tp"), text("R1", 10), text("PRN", 120), text("R2", 250),
    real("fpl"),    real("fmn"), text("r3", 80),
};

// The work table of a contract's statement and payment report (local folder): a payment document's fields and
// the amounts as printed.
constexpr Field contractStatementFields[] = {
    text("Z", 1),       text("PRINT", 1),   text("N", 10),       text("NP", 6),       text("kv", 1),
    text("NBAL", 17),   text("NMBAL", 70),  text("FIOZ", 150),   text("VALZ", 3),     real("sumz"),
    real("sum0"),       text("TPOPL", 1),   text("VAL", 3),      real("sum"),         text("SUMPR", 120),
    text("OSN", 200),   text("GROUND", 200), text("VPL", 15),    text("OPL", 1),      text("NMPL", 160),
    text("INNPL", 12),  text("ACCPL", 20),  text("BNKPL", 80),   text("BICBPL", 9),   text("KABPL", 20),
    text("NMPOL", 160), text("INNPOL", 12), text("ACCPOL", 20),  text("BNKPOL", 80),  text("BICBPOL", 9),
    text("KABP", 20),   text("R1", 25),     text("R2", 10),      text("R3", 150),     text("KL", 20),
    text("KVIT", 1),    text("FIOKV", 40),  date("D1"),          date("D2"),          date("D3"),
    date("D4"),         date("D5"),         text("SUMPP", 20),   text("SROKZ", 10),   text("nds", 5),
    text("tbud", 1),    text("PR2", 80),    text("BUD", 40),     text("KURSZ", 8),    text("KURSO", 8),
    text("P101", 2),    text("KPPP", 9),    text("KPPL", 9),     text("KBK", 25),     text("OKATO", 11),
    text("P106", 2),    text("P1071", 2),   text("P1072", 2),    text("P1073", 4),    text("P108", 15),
    text("P109", 10),   text("P110", 2),    text("R10", 10),     text("R20", 20),     text("zz", 1),
    text("VAYN", 4),    text("DEP", 4),     text("ZFO", 8),      text("PROEKT", 6),   text("VIDDT", 2),
    text("tipp", 2),    text("ID", 7),      text("NOMDOC", 5),   text("NOMDOG", 7),   text("KNNOMER", 5),
    real("SEMN"),       text("semp", 2),    text("DOGFIN", 30),  real("SNDS"),        real("KDG"),
    text("edg", 3),     text("VDG", 15),    text("KKDG", 15),    text("ZARB", 20),    text("ZR1", 2),
    text("ZR2", 150),   text("ZR3", 20),    text("sumz1", 30),   text("sum01", 30),   text("sum1", 30),
};

} // namespace

const Layout contractRecord{"contract_record", contractFields};
const Layout contractJournal{"aclog", journalFields};
const Layout contractRegisters{"acrst", registerListFields};
const Layout contractCodes{"acnum", codeCounterFields};
const Layout contractSearch{"dgvrtmp", contractSearchFields};
const Layout contractStatement{"tmpdg", contractStatementFields};
const Layout limits{"limit", limitFields};
const Layout limitMasks{"limst", limitMaskFields};
const Layout investmentLinks{"limin", investmentLinkFields};
const Layout projectStatement{"shod", projectStatementFields};

} // namespace tables
