// Layouts of the weekly payment schedule that accepting a request books into.
#include "tables/layouts.h"

namespace tables {

namespace {

// Week codes "yyyymmw"; dates as text in the locale's short form.
constexpr Field periodFields[] = {text("PN", 10), text("D1", 10), text("D2", 10), text("R1", 40), text("R2", 40)};

// Reports read rows by position: PN 1st, ZFO 3rd, SP 4th, SPD 5th, SO 6th, KOD 8th, SPP 11th, SPO 12th.
// Amounts are thousands of roubles and take fractions, so they are floats.
constexpr Field scheduleFields[] = {
    text("PN", 10), text("R1", 10), text("ZFO", 80), real("SP"),     real("SPD"), real("SO"), text("R2", 10),
    text("KOD", 10), text("R3", 25), text("PM", 1), real("SPP"),     real("SPO"), real("S1"),
};

} // namespace

const Layout schedulePeriods{"gppn", periodFields};
const Layout paymentSchedule{"gp", scheduleFields};

} // namespace tables
