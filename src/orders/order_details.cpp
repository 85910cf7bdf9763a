// Look-ups of the order page's detail buttons.
#include "orders/order_details.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "tables/layouts.h"

namespace orders {

namespace {

// Looks up details for an order in the database folder's tables and adds a purchased bill to a
// register. The payee and bank searches run a parameterised query and give a result only when
// exactly one row matches, so an ambiguous key is treated like a missing one. The default payer
// account is found by walking its table directly. enterPurchasedBill is the only function here
// that writes, and paperRegisterBuilt tells whether there is a register for it.
QString queryText(sql::Query& q, const char* field)
{
    return q.field(field).asString();
}

} // namespace

std::optional<Payee> payeeByAccount(const QString& dbPath, const QString& account)
{
    if (account.trimmed().isEmpty())
        return std::nullopt;
    sql::Params params;
    params.set("acc", account.trimmed());
    sql::Query kl(dbPath, QStringLiteral("select * from kl where accpol=:acc"), params);
    // Two counterparties sharing an account give no payee at all, rather than an arbitrary one of
    // them.
    if (kl.recordCount() != 1)
        return std::nullopt;
    kl.first();
    // The values fill Payee by position, so their order must follow the struct; the last one, R2
    // of kl, becomes the payee's KPP.
    return Payee{queryText(kl, "BNKPOL"), queryText(kl, "ACCPOL"), queryText(kl, "BICBPOL"), queryText(kl, "KABP"),
                 queryText(kl, "INNPOL"), queryText(kl, "NMPOL"),  queryText(kl, "R2")};
}

std::optional<shell::BankDetails> bankByBic(const QString& dbPath, const QString& bic)
{
    if (bic.trimmed().isEmpty())
        return std::nullopt;
    sql::Params params;
    params.set("bic", bic.trimmed());
    sql::Query banks(dbPath, QStringLiteral("select * from BNKSEEK where newnum=:bic"), params);
    if (banks.recordCount() != 1)
        return std::nullopt;
    banks.first();
    // The place kinds are read only once a single bank has been found, so a failed search doesn't
    // read them.
    return shell::bankDetails(queryText(banks, "NAMEP"), queryText(banks, "NEWNUM"), queryText(banks, "KSNP"), queryText(banks, "TNP"),
                              queryText(banks, "NNP"), shell::readPlaceKinds(dbPath));
}

std::optional<statements::PayerAccount> defaultPayerAccount(const QString& dbPath)
{
    dbf::Table accounts = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        // A row is skipped unless R4 is 1 and R1 is blank. The first row that passes is returned,
        // so with several defaults the table's order decides.
        if (statements::smallValue(accounts.field("R4").value()) != 1 ||
            !accounts.field("R1").asString().trimmed().isEmpty())
            continue;
        statements::PayerAccount a;
        a.NAME = accounts.field("NAME").asString();
        a.ACC = accounts.field("ACC").asString();
        a.BIC = accounts.field("BIC").asString();
        a.KC = accounts.field("KC").asString();
        a.INN = accounts.field("INN").asString();
        a.NMPL = accounts.field("NMPL").asString();
        a.KPPP = accounts.field("KPPP").asString();
        a.TP = accounts.field("TP").asString();
        a.N = statements::smallValue(accounts.field("N").value());
        return a;
    }
    return std::nullopt;
}

bool paperRegisterBuilt()
{
    // Looks only at the list of layouts and opens no table, so it can be asked before any register
    // exists.
    for (const tables::Layout* layout : tables::allLayouts())
        if (layout->name == "paper_record")
            return true;
    return false;
}

void enterPurchasedBill(const QString& dbPath, const PurchasedBill& bill)
{
    // The own flag chooses the register and also the TP value written below: 0 for vek1, 2 for
    // vek3.
    dbf::Table register_ = dbf::Table::open(dbPath, bill.own ? QStringLiteral("vek1") : QStringLiteral("vek3"));
    register_.append();
    try {
        // The work date is stored twice, as a date in DT1 and as text in R4.
        const std::pair<const char*, QVariant> values[] = {
            {"VID", 0},
            {"BUD", bill.article},
            {"R1", QStringLiteral("Заявка N ") + bill.request},
            {"DT1", bill.workDate},
            {"MST", 1},
            {"VD", 0},
            {"NPO", bill.number},
            {"DPO", bill.orderDate},
            {"DEP", bill.customer},
            {"SUMPO", bill.sum},
            {"TP", bill.own ? 0 : 2},
            {"STAT", 0},
            {"FIO1", bill.user},
            {"R4", text::formatDate(bill.workDate, u"dd/mm/yyyy")},
        };
        for (const auto& [field, value] : values)
            register_.field(field).set(value);
        // The post stays inside the try, so a row the table refuses is cancelled just like one
        // whose field could not be set.
        register_.post();
    } catch (...) {
        register_.cancel();
        throw;
    }
}

} // namespace orders
