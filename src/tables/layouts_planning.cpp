// Layouts of the plan folder shared with the planning installation: department requests (and the approval
// mailbox, which has their layout), the department plan by month, and the employee and template books.
#include "tables/exchange_layouts.h"

#include <iterator>

namespace tables {

namespace {

// One request of a department: state, dates, amount and currency, routing between departments, head and
// executor, payee and basis, the treasury's marks, and ten budget positions (department, article, amount) in
// two groups. Records move between the department tables and the mailbox field by field in this order.
constexpr Field departmentRequestFields[] = {
    small("STAT"),     text("P", 1),       text("NUM", 15),    date("DZ"),         date("DS"),
    date("DO"),        date("DP"),         date("DPP"),        date("DFIN"),       real("SUMZ"),
    text("VALZ", 3),   text("NUMPP", 10),  text("NSO", 17),    small("NDO"),       text("FIOZ", 80),
    text("SDOL", 80),  text("FBOS", 40),   text("FISP", 40),   text("ORG", 40),    text("INN", 12),
    text("NMPOL", 160), small("TIPD"),     small("TIPP"),      text("OSN", 200),   text("SDOG", 60),
    text("SAKT", 60),  text("SSHET", 120),
    small("ND1"),      text("NS1", 17),    real("SUMZ1"),      small("ND2"),       text("NS2", 17),
    real("SUMZ2"),     small("ND3"),       text("NS3", 17),    real("SUMZ3"),      small("ND4"),
    text("NS4", 17),   real("SUMZ4"),
    text("SSOGL", 40), text("SPRPP", 120), text("SR1", 40),    text("SR2", 80),    text("SR3", 120),
    real("KURSZ"),     real("KURSO"),      real("SUMO"),       real("SUMO1"),      real("SUMO2"),
    real("SUMO3"),     real("SUMO4"),      text("SR4", 10),
    small("ND5"),      text("NS5", 17),    real("SUMZ5"),      small("ND6"),       text("NS6", 17),
    real("SUMZ6"),     small("ND7"),       text("NS7", 17),    real("SUMZ7"),      small("ND8"),
    text("NS8", 17),   real("SUMZ8"),      small("ND9"),       text("NS9", 17),    real("SUMZ9"),
    small("ND10"),     text("NS10", 17),   real("SUMZ10"),
    text("PPP", 20),
};

// A department's plan of the year by article, in roubles per month.
constexpr Field departmentPlanFields[] = {
    small("DEP"), text("TPB", 17), text("NMB", 70),
    real("SP1"),  real("SP2"),     real("SP3"),    real("SP4"),  real("SP5"),  real("SP6"),
    real("SP7"),  real("SP8"),     real("SP9"),    real("SP10"), real("SP11"), real("SP12"),
};

// Heads (with their position) and executors of the departments' requests.
constexpr Field employeeFields[] = {small("DEP"), text("FIO", 40), text("DOL", 80), text("R1", 80)};

// Templates of payees, payment purposes and contracts, each with the department number as text.
constexpr Field payeeTemplateFields[] = {
    text("DEP", 5), text("COM", 25), text("INN", 12), text("POL", 160), text("COM1", 80),
};
constexpr Field purposeTemplateFields[] = {text("DEP", 5), text("COM", 25), text("NAZN", 200)};
constexpr Field contractTemplateFields[] = {
    text("DEP", 5), text("COM", 25), text("NDOG", 60), text("DDOG", 10), text("COM1", 60),
};

static_assert(std::size(departmentRequestFields) == 71);

} // namespace

const Layout departmentRequests{"docdepz", departmentRequestFields};
const Layout departmentPlan{"bdds", departmentPlanFields};
const Layout planEmployees{"podp", employeeFields};

namespace {

// One request row of the operational-planning system ПЕЛС: the requests window's return notices and the correction
// notices of archived payments are written in this layout (template etpels).
constexpr Field pelsExchangeFields[] = {
    text("R_CODE", 20),  date("R_DATE"),      text("R_TYPE", 20),   text("DEP_CODE", 20), text("REQ_CODE", 20),
    date("REQ_DATE"),    text("CON_CODE", 20), text("BAS_CODE", 20), text("DPN_ITEM", 100), text("DPN_CODE", 20),
    text("REQ_CURR", 20), real("REQ_SUM"),    date("PAY_DATE"),     text("CONTRAG", 20),  text("PURPOSE", 20),
    real("PAY_SUM"),     text("PAY_CURR", 20), text("PAY_NUMB", 20), date("DOC_DATE"),     text("IS_EDIT", 20),
};

} // namespace

const Layout payeeTemplates{"klp", payeeTemplateFields};
const Layout purposeTemplates{"nazn", purposeTemplateFields};
const Layout contractTemplates{"dogov", contractTemplateFields};
const Layout pelsExchangeRecord{"etpels", pelsExchangeFields};

} // namespace tables
