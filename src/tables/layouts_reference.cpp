// Layouts of the reference books: banks, counterparties, departments, currencies, payers, classifiers.
#include "tables/layouts.h"

namespace tables {

namespace {

// The fields of the central bank's BIC directory that the program names, in the directory's own order; the name
// is wider than the directory's so that a full bank name from the bank list fits.
constexpr Field bankFields[] = {
    text("VKEY", 8),   text("REAL", 4),  text("PZN", 2),   text("UER", 1),    text("RGN", 2),
    text("IND", 6),    text("TNP", 1),   text("NNP", 25),  text("ADR", 30),   text("NAMEP", 80),
    text("NEWNUM", 9), text("NEWKS", 9), text("PERMFO", 6), text("SROK", 2),  text("AT1", 7),
    text("AT2", 7),    text("TELEF", 25), text("REGN", 9), text("OKPO", 8),   date("DT_IZM"),
    text("CKS", 6),    text("KSNP", 20), date("DATE_IN"),  date("DATE_CH"),   text("VKEYDEL", 8),
};

// The bank list the central bank's directory is refreshed from (bank/BANKRU.DBF). Lists made elsewhere may type
// and size these fields otherwise; the refresh reads them by name. PLACETYPE is the kind of place (TNP).
constexpr Field bankListFields[] = {
    text("AUTOKEY", 10),   text("BIC", 9),        text("NAME", 80),    text("PLACE", 25),  small("PLACETYPE"),
    text("CORRACCOUN", 25), text("PHONE", 40),    text("ADDRESS", 40), text("ZIP", 6),     text("REGION", 2),
    text("RKCBIC", 9),     text("TYPE", 2),       text("BANKSTATUS", 2), text("LICENSE", 10), date("DATECREATE"),
};

constexpr Field placeKindFields[] = {
    text("VKEY", 8), text("TNP", 1), text("FULLNAME", 25), text("SHORTNAME", 5),
};

constexpr Field banksOnControlFields[] = {text("BIC", 9), text("NMS", 30), text("COMM", 60)};

// kl and its archive kla: records move between them by position, so the order is part of the layout.
constexpr Field counterpartyFields[] = {
    text("COMMENT", 40), text("INNPOL", 12), text("NMPOL", 160), text("ACCPOL", 20),
    text("BNKPOL", 80),  text("BICBPOL", 9), text("KABP", 20),   text("N", 6),
    text("R2", 10),      text("R1", 25),     text("R3", 50),     text("KPPP", 9),
};

// In the planning installation R2 is the department's counter of request numbers and PELS its code in the
// planning system; PER "1" marks a department that approves other departments' requests, B "V" a blocked plan.
constexpr Field departmentFields[] = {
    text("ND", 4), text("DEP", 80), text("R1", 4), text("PELS", 20), text("R2", 4), text("PER", 1), text("B", 1),
};

constexpr Field businessUnitFields[] = {text("NUM", 4), text("NAME", 70)};

// The currency name has no stated width; 40 characters hold the names of the central bank's list.
constexpr Field currencyFields[] = {text("VAL", 3), text("NVAL", 40), text("R3", 10), small("ID")};

constexpr Field dailyRateFields[] = {text("DATA", 10), text("VAL", 3), text("R3", 10)};

constexpr Field payerFields[] = {
    text("COMMENT", 30), text("INNPL", 10), text("ACCPL", 20), text("NMPL", 120), text("R1", 30),
};

constexpr Field controlFields[] = {text("INN", 12), text("NM", 120), text("R1", 60), text("R2", 30)};

constexpr Field priorityFields[] = {
    text("PRI", 2), text("NBAL", 17), text("INN", 12), text("COMM", 40), text("R1", 10),
};

constexpr Field textListFields[] = {text("COM", 30), text("NAME", 100)};

// Standard texts of requests: notes (prim), bases (prim1), return reasons (prim2); a text may fill a basis.
constexpr Field standardTextFields[] = {text("PRIM", 200), text("R1", 20)};

// One row per preparation of a request: kind, elapsed time, user (wider than the two characters once kept, so
// that the user is known), date "yyyy.mm.dd".
constexpr Field preparationStatFields[] = {text("N", 2), text("TM", 10), text("R1", 40), text("R2", 10)};

constexpr Field kbkFields[] = {
    text("TP", 1), text("VD", 1), text("KBK", 20), text("KOMMENT", 50), text("R1", 16), text("T1", 3),
};

// The territory directory has the KBK directory's fields; its code is 11 characters.
constexpr Field okatoFields[] = {
    text("TP", 1), text("VD", 1), text("KBK", 11), text("KOMMENT", 50), text("R1", 16), text("T1", 3),
};

constexpr Field centreFields[] = {text("ZFO", 10), text("ZFON", 80), real("LEVEL")};
constexpr Field projectFields[] = {text("PROEKT", 10), text("PROEKTN", 109), real("LEVEL")};
// The activity code is stored as a number: "05" is 5.
constexpr Field activityFields[] = {real("VIDDT"), text("VIDDTN", 45)};

} // namespace

const Layout bankDirectory{"BNKSEEK", bankFields};
const Layout bankList{"BANKRU", bankListFields};
const Layout placeKinds{"TNP", placeKindFields};
const Layout banksOnControl{"bc", banksOnControlFields};
const Layout counterparty{"kl", counterpartyFields};
const Layout departments{"dep", departmentFields};
const Layout businessUnits{"bizp", businessUnitFields};
const Layout currencies{"VAL", currencyFields};
const Layout dailyRates{"valdn", dailyRateFields};
const Layout payers{"spl", payerFields};
const Layout taxpayersOnControl{"finn", controlFields};
const Layout paymentPriorities{"prioritet", priorityFields};
const Layout textList{"spr_text_list", textListFields};
const Layout standardTexts{"prim", standardTextFields};
const Layout preparationStats{"stat", preparationStatFields};
const Layout kbkDirectory{"kbkf", kbkFields};
const Layout okatoDirectory{"okato", okatoFields};
const Layout responsibilityCentres{"ЦФО_Казн", centreFields};
const Layout projects{"Проекты_Казн", projectFields};
const Layout activityKinds{"VIDDT_Казн", activityFields};

} // namespace tables
