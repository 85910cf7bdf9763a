// Bills of the demo folder: the second-generation register in every state and condition of maturity, own and
// other issuers' bills, the issuer book and the deals of every kind and stage that bought, redeemed, sold and
// pledged them.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "utf8.h"

#include <QVariant>
#include <initializer_list>
#include <string_view>

namespace newdb {

namespace {

using Values = RowValues;

} // namespace

// Fills the issuer book, then the bills, then the deals, and last moves the counters past the
// numbers used. Bills and deals point at each other by plain text numbers: IDS and IDN name the
// deal that brought a bill in, IDS1 and IDN1 the one that takes it out, R2 and R3 its pledges,
// while V1 to V6 of a deal list its bills. A change on one side needs the same change on the
// other. Dates are offsets from `today`, so the mix of maturities holds on whatever day the folder
// is made.
void addDemoBills(const QString& db, const QDate& today)
{
    // An issuer is one string, the INN, a space and the name. It is split at the first space only,
    // so names that hold spaces themselves come through whole.
    const QString own = withInnCheckDigit(s(demo::companyInnBase)) + u' ' + s(demo::companyName);
    const QString alpha = withInnCheckDigit(s("770200456")) + s(" ООО \"Альфа-Инвест\"");
    const QString beta = withInnCheckDigit(s("780300789")) + s(" АО \"Балтийский банк\"");
    dbf::Table issuers = dbf::Table::open(db, QStringLiteral("v_emit"));
    for (const QString& issuer : {own, alpha, beta})
        appendRow(issuers, {{"INN", issuer.section(u' ', 0, 0)}, {"NM", issuer.section(u' ', 1)}});

    const QDate bought = today.addDays(-40);
    const QString boughtText = text::formatDate(bought);
    dbf::Table bills = dbf::Table::open(db, QStringLiteral("vek_f"));
    // Sets `values` in the bill of record `rec`.
    const auto update = [&bills](qint64 rec, Values values) {
        // The record number doubles as the bill's ID in the calls below, which holds only while
        // the table starts empty and bills are appended in the order of their IDs.
        bills.go(rec);
        bills.edit();
        for (const auto& [field, value] : values)
            bills.field(field).set(value);
        bills.post();
    };
    const auto bill = [&](const char* id, const char* state, const QString& issuer, const char* sn, double nominal,
                          const char* kind, const char* condition, const QDate& first, const QDate& second,
                          Values more) {
        const QString type = issuer == own ? s("собственный") : s("др.эмитента");
        // A discount bill costs 90% of its nominal, so 500000 gives S2 of 450000; an interest bill
        // costs the nominal itself. The string_view makes the comparison one of text, not of
        // pointers.
        appendRow(bills, {{"ID", s(id)}, {"T", s(state)}, {"TP", type},
                       {"VV", s(kind)}, {"EMIT", issuer}, {"SN", s(sn)}, {"S1", nominal},
                       {"S2", kind == std::string_view("дисконтный") ? nominal * 0.9 : nominal},
                       {"UP", s(condition)}, {"D1", bought.addDays(-5)}, {"D2", first}, {"D3", second}});
        bills.last();
        // Written after the common fields, so `more` can add to them or override them. The cursor
        // stays on the new bill afterwards.
        update(bills.recNo(), more);
    };
    // New bills, one never given a condition.
    bill("1", "0", own, "СК 000101", 100000, "процентный", "по предъявлении", {}, today.addDays(30), {});
    bill("2", "0", alpha, "АИ 2001", 50000, "процентный", "в опред.дату", {}, {}, {});
    // On the books, bought by deal 1.
    const Values purchase = {{"D4", bought}, {"IDS", s("1")}, {"IDN", s("+ покупка")}, {"ST", s("9%")}};
    bill("3", "1", alpha, "АИ 2002", 250000, "процентный", "в опред. дату", {}, today.addDays(10), purchase);
    bill("4", "1", beta, "ББ 0450", 500000, "дисконтный", "по предъявл., но не ранее", {}, today.addDays(60),
         purchase);
    bill("5", "1", alpha, "АИ 2003", 150000, "процентный", "не ранее и не позднее", today.addDays(-5),
         today.addDays(40), purchase);
    bill("6", "1", beta, "ББ 0451", 300000, "процентный", "по предъявл., но не поздн", {}, today.addDays(90), purchase);
    const QString pledged = text::formatDate(today.addDays(-20));
    // No go() is needed: the cursor still stands on bill 6, the one just added. Another bill put
    // in between would receive the pledge instead.
    bills.edit();
    bills.field("R2").set(s("3 ") + text::formatDate(today.addDays(-20), u"dd/mm/yy"));   // the pledge of deal 3
    bills.post();
    for (qint64 rec = 3; rec <= 6; ++rec) {
        bills.go(rec);
        bills.edit();
        // 5% of the nominal, 12500 for bill 3 with its 250000. Bills 7 and 8 bring their own S3
        // and stay outside the loop.
        bills.field("S3").set(bills.field("S1").asDouble() * 0.05);
        bills.post();
    }
    // Off the books: redeemed by deal 2, sold by deal 4.
    bill("7", "2", alpha, "АИ 1999", 120000, "процентный", "в опред. дату", {}, today.addDays(-3),
         {{"D4", bought}, {"IDS", s("1")}, {"IDN", s("+ покупка")}, {"ST", s("8%")}, {"S3", 4800.0},
          {"D5", today.addDays(-3)}, {"IDS1", s("2")}, {"IDN1", s("- погашение")}});
    // S3 is the whole discount: nominal 80000 less the 72000 worked out for S2. D5 is the date of
    // deal 4.
    bill("8", "2", beta, "ББ 0400", 80000, "дисконтный", "по предъявлении", {}, today.addDays(20),
         {{"D4", bought}, {"IDS", s("1")}, {"IDN", s("+ покупка")}, {"S3", 8000.0}, {"D5", today.addDays(-1)},
          {"IDS1", s("4")}, {"IDN1", s("- продажа")}});
    // New bills bought by deals 5 (new) and 6 (active); the others wait in deals of every kind and stage.
    bill("9", "0", alpha, "АИ 2010", 200000, "процентный", "в опред. дату", today.addDays(50), today.addDays(50),
         {{"IDS", s("5")}, {"IDN", s("+ покупка")}});
    bill("10", "0", beta, "ББ 0470", 400000, "дисконтный", "по предъявлении", today.addDays(20), today.addDays(80),
         {{"IDS", s("6")}, {"IDN", s("+ покупка")}});
    // First and last day of the ended pledge, the same days that deal 10 carries in DF and DF1.
    const QString pledgeEnded = text::formatDate(today.addDays(-35), u"dd/mm/yy") + u'-' +
                                text::formatDate(today.addDays(-25), u"dd/mm/yy");
    // Bill 3 was added without D2; with it set five days back and D3 ten days ahead, today falls
    // between the two. It stays in state 1, because sale 7 is still new.
    update(3, {{"D2", today.addDays(-5)}, {"IDS1", s("7")}, {"IDN1", s("- продажа")},
               {"R3", s("10 ") + pledgeEnded + s("\r\n")}});
    // The number stands without a date, unlike bill 6's, since pledge 9 is new and has no dates of
    // its own.
    update(4, {{"R2", s("9")}});
    update(5, {{"IDS1", s("8")}, {"IDN1", s("- продажа")}});

    const QString day = text::formatDate(today.addDays(-3));
    dbf::Table deals = dbf::Table::open(db, QStringLiteral("vek_s"));
    const QString alphaInn = alpha.section(u' ', 0, 0), alphaName = alpha.section(u' ', 1);
    // S1 is the sum of the nominals of bills 3 to 8: 250000 + 500000 + 150000 + 300000 + 120000 +
    // 80000 = 1400000.
    appendRow(deals, {{"ID", s("1")}, {"T", s("2")}, {"TP", s("+ покупка")}, {"INN", alphaInn}, {"NM", alphaName},
                   {"S1", 1400000.0}, {"S2", 1350000.0}, {"NA", s("Д-15")}, {"DA", boughtText}, {"NP", s("311")},
                   {"DP", boughtText}, {"NF", s("А-15")}, {"DF", boughtText}, {"V1", s("3")}, {"V2", s("4")},
                   {"V3", s("5")}, {"V4", s("6")}, {"V5", s("7")}, {"V6", s("8")}});
    // S2 is bill 7's nominal of 120000 plus its S3 of 4800.
    appendRow(deals, {{"ID", s("2")}, {"T", s("2")}, {"TP", s("- погашение")}, {"INN", alphaInn}, {"NM", alphaName},
                   {"S1", 120000.0}, {"S2", 124800.0}, {"NA", s("П-7")}, {"DA", day}, {"NP", s("1201")},
                   {"DP", day}, {"NP1", s("1202")}, {"DP1", day}, {"NF", s("А-21")}, {"DF", day}, {"V1", s("7")}});
    // DF is the same day as the date in bill 6's R2, there written as dd/mm/yy.
    appendRow(deals, {{"ID", s("3")}, {"T", s("1")}, {"TP", s(". залог")}, {"INN", beta.section(u' ', 0, 0)},
                   {"NM", beta.section(u' ', 1)}, {"S1", 300000.0}, {"NA", s("З-3")}, {"DA", boughtText},
                   {"NF", s("А-30")}, {"DF", pledged}, {"V1", s("6")}});
    appendRow(deals, {{"ID", s("4")}, {"T", s("2")}, {"TP", s("- продажа")}, {"INN", beta.section(u' ', 0, 0)},
                   {"NM", beta.section(u' ', 1)}, {"S1", 80000.0}, {"S2", 78000.0}, {"NA", s("К-9")},
                   {"DA", text::formatDate(today.addDays(-1))}, {"V1", s("8")}});
    // A deal of each kind at each stage: purchases new and active, sales new and active, pledges new and ended.
    const QString betaInn = beta.section(u' ', 0, 0), betaName = beta.section(u' ', 1);
    const QString lately = text::formatDate(today.addDays(-2));
    appendRow(deals, {{"ID", s("5")}, {"T", s("0")}, {"TP", s("+ покупка")}, {"INN", alphaInn}, {"NM", alphaName},
                   {"S1", 200000.0}, {"S2", 200000.0}, {"V1", s("9")}});
    // S2 repeats the discounted price of bill 10, 90% of 400000.
    appendRow(deals, {{"ID", s("6")}, {"T", s("1")}, {"TP", s("+ покупка")}, {"INN", betaInn}, {"NM", betaName},
                   {"S1", 400000.0}, {"S2", 360000.0}, {"NA", s("Д-31")}, {"DA", lately}, {"NP", s("318")},
                   {"DP", lately}, {"V1", s("10")}});
    // A new sale with its bill chosen but no sums or documents yet.
    appendRow(deals, {{"ID", s("7")}, {"T", s("0")}, {"TP", s("- продажа")}, {"INN", betaInn}, {"NM", betaName},
                   {"V1", s("3")}});
    appendRow(deals, {{"ID", s("8")}, {"T", s("1")}, {"TP", s("- продажа")}, {"INN", alphaInn}, {"NM", alphaName},
                   {"S1", 150000.0}, {"S2", 150000.0}, {"NA", s("К-12")}, {"DA", lately}, {"V1", s("5")}});
    appendRow(deals, {{"ID", s("9")}, {"T", s("0")}, {"TP", s(". залог")}, {"INN", betaInn}, {"NM", betaName},
                   {"V1", s("4")}});
    appendRow(deals, {{"ID", s("10")}, {"T", s("2")}, {"TP", s(". залог")}, {"INN", alphaInn}, {"NM", alphaName},
                   {"S1", 250000.0}, {"S2", 250000.0}, {"NA", s("З-1")}, {"DA", text::formatDate(today.addDays(-36))},
                   {"NP", s("305")}, {"DP", text::formatDate(today.addDays(-36))}, {"NF", s("А-9")},
                   {"DF", text::formatDate(today.addDays(-35))}, {"NF1", s("В-9")},
                   {"DF1", text::formatDate(today.addDays(-25))}, {"V1", s("3")}});

    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    data.field("NUMPP1").set(10);   // the next bill gets code 11
    // Deals take their identifiers from the payment orders' counter: the next deal gets 11 at least.
    if (data.field("NUMPP2").asInt() < 10)
        data.field("NUMPP2").set(10);
    data.post();
}

} // namespace newdb
