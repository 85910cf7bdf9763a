// Layouts of the shell's own tables: settings record, users, operation log, period collection, register journal.
#include "tables/layouts.h"
#include "tables/password.h"

namespace tables {

namespace {

// The counters are whole numbers; they are stored as integers.
constexpr Field settingsFields[] = {
    text("DT", 10),   text("R1", 1),    text("R2", 10),   integer("NUM"),
    integer("NUMPP1"), integer("NUMPP2"), text("SIM", 200), text("R3", 10),
    text("KPP", 9),   text("SBX", 250), text("SRN", 250), text("NRN", 250),
};

// `P` is widened from the legacy 30 characters so that it holds an Argon2id string (see password.h).
constexpr Field userFields[] = {
    small("TYPE"), text("KOD", 10), text("FIO", 25), text("P", passwordHashMaxLength), text("R1", 20),
    logical("F1"), logical("F2"), logical("F3"), logical("F4"), logical("F5"),
    logical("F6"), logical("F7"), logical("F8"), logical("F9"), logical("F10"),
    logical("F11"), logical("F12"), logical("F13"), logical("F14"), logical("F15"),
    logical("F16"), logical("F17"), logical("F18"), logical("F19"), logical("F20"),
    text("VKS", 2),
    logical("F21"), logical("F22"), logical("F23"), logical("F24"), logical("F25"),
    logical("F26"), logical("F27"), logical("F28"), logical("F29"), logical("F30"),
    logical("F31"), logical("F32"), logical("F33"), logical("F34"), logical("F35"),
    logical("F36"), logical("F37"), logical("F38"), logical("F39"), logical("F40"),
    text("DEPS", 60),
};

// The day is a real date field, but tm is text, so ordering rows within one day compares
// characters rather than times.
constexpr Field logFields[] = {
    text("op", 25), text("fm", 15), text("kom", 50), date("dt"), text("tm", 11), text("r1", 10), text("r2", 25),
};

// SUMZ, sumo, sumrur and sumval are numbers, while KURSZ and KURSO are text of 8 characters and
// must be converted before any arithmetic. The names mix upper and lower case, which dBase ignores
// when it looks a field up.
constexpr Field collectionFields[] = {
    real("SUMZ"),     text("KURSZ", 8), real("sumo"),      text("KURSO", 8),  real("kdg"),
    real("edg"),      text("nbalkr", 3), text("NBAL", 17), text("VAYN", 4),   text("DEP", 4),
    text("ZFO", 8),   text("PROEKT", 10), text("VIDDT", 2), text("KVIT", 1),  text("N", 10),
    text("NP", 10),   real("sumrur"),   real("sumval"),    date("D3"),        date("D5"),
    real("tbud"),     real("zz"),       text("pr", 1),     text("acc", 20),   text("rvz", 1),
    text("OSN", 200),
};

// DT is text of 10 characters here, unlike the date field dt of the operation log, so the two
// cannot be compared without a conversion.
constexpr Field shellJournalFields[] = {
    text("NUMR", 8), text("FIOKV", 25), text("DT", 10), text("TM", 10), text("R1", 10),
};

} // namespace

const Layout settingsRecord{"DATA", settingsFields};
// VKS sits between F20 and F21, so the flags are not one unbroken run: F20 is the 25th field and
// F21 the 27th. Code that counts positions from F1 goes wrong after F20.
const Layout userRecord{"nms", userFields};
// The name is also the prefix that operationLogName puts before the year and month, as in lg0603
// for March 2006.
const Layout operationLog{"lg", logFields};
const Layout periodCollection{"docot", collectionFields};
const Layout registerJournal{"tabnr", shellJournalFields};

} // namespace tables
