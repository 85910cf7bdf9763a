// Layouts of the report work tables of the local folder and of the registers' signers.
#include "tables/layouts.h"
#include "tables/branch_layouts.h"

namespace tables {

namespace {

// Amounts are written formatted, as the register prints them; NBAL is the sort key.
constexpr Field registerRowFields[] = {
    text("SUMZ", 20),   text("SUM0", 20),  text("D2", 10),    text("OSN", 250), text("N", 10),   text("NBAL", 50),
    text("NMPOL", 160), text("TPOPL", 20), text("GROUND", 120), text("R3", 120), date("srok"),
};

// The rows as printed: the registers fill the first fields, the period lists all of them.
constexpr Field registerPrintFields[] = {
    text("SUMZ", 20),  real("SUM0"),     text("D2", 10),     text("OSN", 250),   text("N", 10),
    text("NBAL", 35),  text("NMPOL", 160), text("TPOPL", 20), text("GROUND", 120), text("ACC", 20),
    text("R3", 120),   text("inn", 11),  date("srok"),       text("b2", 35),     real("srur"),
    text("tp", 2),     text("nazn", 210), date("dp"),        text("deve", 10),   date("d3"),
};

// N: 1 first signer, 2 second, 3 third; DG may hold two lines separated by " # "; R1 names the activity kind
// of investment registers on the row of their signer.
constexpr Field signerFields[] = {small("N"), text("FIO", 80), text("DG", 160), text("R1", 80)};

// T level, NBAL new article, OBAL former article, NMB new name; kept by hand, no report reads it yet.
constexpr Field recodeFields[] = {small("T"), text("NBAL", 17), text("OBAL", 17), text("NMB", 80), text("COM", 40),
                                  text("R1", 10)};

// An indicator of the regional branch: its analytics (blank = any), the balances at the first day of the
// quarters of the current year as entered (O1..O4), and the last calculation (IN, OUT, O5 and its text R1).
constexpr Field indicatorFields[] = {
    text("NAME", 30), text("ZFO", 15), text("MVZ", 15), text("VIDDT", 15), text("PROEKT", 15), text("ACC", 25),
    real("O1"),       real("O2"),      real("O3"),      real("O4"),        real("IN"),         real("OUT"),
    real("O5"),       text("R1", 80),
};

} // namespace

const Layout registerRows{"reestr", registerRowFields};
const Layout registerPrint{"r1", registerPrintFields};
const Layout registerSigners{"fiorst", signerFields};
const Layout articleRecode{"zplk", recodeFields};
const Layout indicatorBalances{"vayn", indicatorFields};

} // namespace tables
