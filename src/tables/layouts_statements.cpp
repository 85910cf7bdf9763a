// Layouts of bank statements: a statement line (per-account work table and the operations pool), the balance
// row of a loaded statement and the settings of positional statement files.
#include "tables/layouts.h"

namespace tables {

namespace {

// Amounts are text written with the decimal comma ("0,00"), dates text "yy-mm-dd". The work-table list spells
// nmpl and dpp in lower case; dBase names ignore case.
constexpr Field lineFields[] = {
    text("DK", 1),      text("DATA", 10),  text("NUM", 10),   text("KRE", 20),    text("DEB", 20),
    text("OSN", 210),   text("KL", 20),    text("R1", 10),    text("NAZN", 200),  text("nmpl", 200),
    text("dpp", 10),    text("R2", 20),    text("COR", 60),   text("ACCOR", 20),  text("KPP", 15),
    text("INNPOL", 12), text("POL", 120),  text("PAC", 25),   text("PBN", 120),   text("PKS", 25),
    text("PBIC", 9),    text("R3", 20),    text("R4", 60),    text("R5", 100),    text("R6", 120),
};

constexpr Field statementBalanceFields[] = {
    real("SIN"), real("SOUT"), text("DATA", 10),
};

// One row per format code N: where the file is and where its values stand (lines, columns).
constexpr Field statementSettingsFields[] = {
    small("N"),  text("PATH", 50), small("X0"), small("Y0"),  small("X1"), small("Y1"), small("D0"),
    small("K0"), small("KOM"),     small("DT"), small("STR"), small("R1"), small("R2"), text("R3", 10),
    small("B"),  small("E"),       small("LD"), small("LN"),  text("T", 1), text("DR", 1),
};

} // namespace

const Layout statementLine{"statement_line", lineFields};
const Layout statementBalance{"statement_balance", statementBalanceFields};
const Layout statementSettings{"NVIP", statementSettingsFields};

} // namespace tables
