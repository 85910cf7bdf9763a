// Layouts of the document and budget tables: payment documents, receipts, quarter budget rows, own accounts.
#include "tables/layouts.h"

#include <array>

namespace tables {

namespace {

// One layout for requests, payment documents, archives, deleted requests and the template. Where the request
// table declares a text wider than the template (NBAL, NMBAL, TPOPL, NMPL, KABP, BUD, KURSZ, KURSO, R20,
// KNNOMER) the wider width is used everywhere, so a record keeps its text whichever table it moves through.
constexpr Field paydocFields[] = {
    text("Z", 1),        text("PRINT", 1),    text("N", 10),       text("NP", 6),       small("KV"),
    text("NBAL", 20),    text("NMBAL", 80),   text("FIOZ", 80),    text("VALZ", 3),     real("SUMZ"),
    real("SUM0"),        text("TPOPL", 20),   text("VAL", 3),      real("SUM"),         text("SUMPR", 250),
    text("OSN", 200),    text("GROUND", 200), text("VPL", 15),     text("OPL", 1),      text("NMPL", 200),
    text("INNPL", 12),   text("ACCPL", 20),   text("BNKPL", 80),   text("BICBPL", 9),   text("KABPL", 20),
    text("NMPOL", 160),  text("INNPOL", 12),  text("ACCPOL", 20),  text("BNKPOL", 80),  text("BICBPOL", 9),
    text("KABP", 25),    text("R1", 25),      text("R2", 10),      text("R3", 150),     text("KL", 20),
    text("KVIT", 1),     text("FIOKV", 40),   date("D1"),          date("D2"),          date("D3"),
    date("D4"),          date("D5"),          text("SUMPP", 20),   text("SROKZ", 10),   small("NDS"),
    small("TBUD"),       text("PR2", 80),     text("BUD", 50),     text("KURSZ", 10),   text("KURSO", 10),
    text("P101", 2),     text("KPPP", 9),     text("KPPL", 9),     text("KBK", 25),     text("OKATO", 11),
    text("P106", 2),     text("P1071", 2),    text("P1072", 2),    text("P1073", 4),    text("P108", 15),
    text("P109", 10),    text("P110", 2),     text("R10", 10),     text("R20", 25),     small("ZZ"),
    text("VAYN", 4),     text("DEP", 4),      text("ZFO", 8),      text("PROEKT", 10),  text("VIDDT", 2),
    small("TIPP"),       text("ID", 7),       text("NOMDOC", 5),   text("NOMDOG", 7),   text("KNNOMER", 10),
    real("SEMN"),        small("SEMP"),       text("DOGFIN", 30),  real("SNDS"),        real("KDG"),
    small("EDG"),        text("VDG", 15),     text("KKDG", 15),    text("ZARB", 20),    text("ZR1", 2),
    text("ZR2", 150),    text("ZR3", 20),     real("SPROG"),       text("FPROG", 10),   text("KPROG", 10),
};

// The report collection zdoc: every payment document field, then the report's own columns (a business-unit
// mark and the request's mark and state words of the full list).
constexpr Field reportOwnFields[] = {text("DEVE", 10), text("ROT1", 1), text("ROT2", 40)};

constexpr auto reportDocumentFields = [] {
    std::array<Field, std::size(paydocFields) + std::size(reportOwnFields)> all{};
    size_t i = 0;
    for (const Field& f : paydocFields)
        all[i++] = f;
    for (const Field& f : reportOwnFields)
        all[i++] = f;
    return all;
}();

constexpr Field receiptFields[] = {
    date("D1"),          date("D2"),          text("NP", 6),       real("SUMZ"),        text("VALZ", 3),
    text("KURS", 8),     text("GROUND", 200), text("INNPL", 10),   text("NMPL", 160),   text("ACCPL", 20),
    text("BNKPOL", 60),  text("ACCPOL", 20),  text("KV", 1),       text("NBAL", 17),    text("NMBAL", 70),
    small("TB"),         small("TO"),         text("R1", 20),      small("ZZ"),         text("FIOZ", 80),
    text("VAYN", 4),     text("DEP", 4),      text("ZFO", 8),      text("PROEKT", 10),  text("VIDDT", 2),
    small("TIPP"),       text("ID", 7),       text("NOMDOC", 5),   text("NOMDOG", 7),   text("KNNOMER", 5),
    text("DOGFIN", 30),  real("KDG"),         small("EDG"),
};

// The department finance file depfin (template finfile): paid documents and receipts for the finance
// department, rows only appended; FLAGPR 1 for payments, 0 for receipts.
constexpr Field financeFileFields[] = {
    real("IDENT"),       text("ZFO", 8),      text("STATIA", 14),  text("PROEKT", 10),  text("VIDDT", 2),
    real("NOMDOC"),      real("NOMDOG"),      real("KNNOMER"),     text("KNNAZV", 200), text("KNINN", 10),
    text("KNKPP", 9),    text("PPNAZN", 200), text("PPNOMER", 8),  date("PPDATA"),      real("SUMMA"),
    real("SUMMAVAL"),    text("KODVAL", 3),   small("FLAGPR"),     text("RESERV", 20),  text("NOMDOK", 200),
};

constexpr Field budgetFields[] = {
    integer("t"),  text("KV", 1),  text("TPB", 17), text("NMB", 70), real("SO"),
    real("S1D"),   real("S1T"),    real("S1Z"),     real("S2DR"),    real("S2DV"),
    real("S2TR"),  real("S2TV"),   real("S2ZR"),    real("S2ZV"),    real("SM1T"),
    real("SM1Z"),  real("SM2T"),   real("SM2Z"),    real("SM3T"),    real("SM3Z"),
    real("SB"),    real("SB1"),    real("SB2"),     text("P", 4),    real("S11"),
    text("RZ", 30), text("R1", 10), real("zpd"),    real("zpt"),     real("zpz"),
    real("zod"),   real("zot"),    real("zoz"),     real("zid"),     real("zit"),
    real("ziz"),   text("DEP", 4), text("VAYN", 4), real("SK1"),     real("SP1"),
    real("SO1"),   real("SK2"),    real("SP2"),     real("SO2"),     real("SK3"),
    real("SP3"),   real("SO3"),    text("ZFO", 8),  text("PROEKT", 10), text("VIDDT", 2),
    small("TIPP"),
};

// Amounts are held as text here ("0.00"), dates as text "yy-mm-dd".
constexpr Field accountFields[] = {
    text("TP", 1),     text("NAME", 100), text("ACC", 20),  text("VAL", 3),    text("DT", 10),
    text("DT1", 10),   text("SUM0", 20),  text("SUM1", 20), text("DT2", 10),   text("SUM2", 20),
    text("OB0", 20),   text("OB1", 20),   text("OB2", 20),  small("N"),        text("R1", 1),
    text("R2", 20),    text("R3", 20),    small("R4"),      text("SUM3", 20),  text("OB3", 20),
    text("OB4", 20),   text("BIC", 10),   text("KC", 25),   text("INN", 12),   text("NMPL", 200),
    text("NDOG", 10),  text("DTDG", 10),  text("KPPP", 9),  text("PATH", 200), text("VIP", 200),
};

// Same types and widths as the account fields of the same names; readers rely on this order.
constexpr Field historyFields[] = {
    text("ACC", 20),  text("VAL", 3),   text("DT", 10),  text("SUM0", 20), text("SUM1", 20), text("DT2", 10),
    text("SUM2", 20), text("OB0", 20),  text("OB1", 20), text("OB2", 20),  small("N"),       text("R1", 1),
    text("R2", 20),   text("R3", 20),   small("R4"),     text("SUM3", 20), text("OB3", 20),  text("OB4", 20),
};

} // namespace

const Layout paydocRecord{"paydoc_record", paydocFields};
const Layout reportDocuments{"zdoc", reportDocumentFields};
const Layout receiptRecord{"receipt_record", receiptFields};
const Layout financeFile{"finfile", financeFileFields};
const Layout budgetRow{"budget_row", budgetFields};
const Layout accountRecord{"koracc", accountFields};
const Layout accountHistory{"arxkacc", historyFields};

} // namespace tables
