// Rouble payment orders of the demo folder besides those its requests became, and the KBK and OKATO directories.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "utf8.h"

namespace newdb {

namespace {

// The tax office's bank: a cash settlement centre without a correspondent account.
constexpr demo::Bank taxBank = {"044525000", "ГУ БАНКА РОССИИ ПО ЦФО", "МОСКВА", ""};

// The payer's side of an order, from the own account.
void setOwnPayer(dbf::Table& doc, dbf::Table& accounts)
{
    // The own account is the first record of koracc, so this moves the caller's cursor there. The
    // caller must have appended or opened a doc row for editing beforehand and must post it
    // afterwards, since nothing here does either.
    accounts.first();
    doc.field("BNKPL").set(accounts.field("NAME").asString());
    doc.field("ACCPL").set(accounts.field("ACC").asString());
    doc.field("BICBPL").set(accounts.field("BIC").asString());
    doc.field("KABPL").set(accounts.field("KC").asString());
    doc.field("INNPL").set(accounts.field("INN").asString());
    doc.field("NMPL").set(accounts.field("NMPL").asString());
    // KPPP holds the payer's KPP, while KPPL, filled by the callers, holds the payee's. The two
    // names are easy to swap.
    doc.field("KPPP").set(accounts.field("KPPP").asString());
    // R2 joins the account's TP and its N without a separator or padding: a TP of "A" with N 1
    // would give "A1".
    doc.field("R2").set(accounts.field("TP").asString() + QString::number(accounts.field("N").asInt()));
}

// Fills two directories that share one layout: TP, VD, KBK and KOMMENT. Both are only appended to,
// so a second run on the same folder would add the rows again.
void addKbkCodes(const QString& db)
{
    // The sum is ready text with a decimal comma, not a number, because it goes into R1 exactly as
    // written. An empty sum or esn leaves that field blank.
    struct Code { const char* tp; const char* vd; const char* kbk; const char* name; const char* sum; const char* esn; };
    // TP with VD does not identify a row: three contributions share "2" and "0" and differ only in
    // KBK. VD separates the payment itself (0) from penalty interest (1) and fines (2).
    constexpr Code codes[] = {
        {"0", "0", "18210101011011000110", "Налог на прибыль (федеральный бюджет)", "", ""},
        {"0", "1", "18210101011012100110", "Пени по налогу на прибыль", "", ""},
        {"0", "2", "18210101011013000110", "Штрафы по налогу на прибыль", "", ""},
        {"1", "0", "18210301000011000110", "НДС на товары, реализуемые в РФ", "", ""},
        {"1", "1", "18210301000012100110", "Пени по НДС", "", ""},
        {"1", "2", "18210301000013000110", "Штрафы по НДС", "", ""},
        {"2", "0", "18210202010061010160", "Страховые взносы на ОПС", "1250000,00", "ЕСН"},
        {"2", "0", "18210202101081013160", "Страховые взносы на ОМС", "290000,00", "ЕСН"},
        {"2", "0", "39310202050071000160", "Взносы на страхование от несчастных случаев", "21500,50", "ЕСН"},
        {"2", "1", "18210202010062110160", "Пени по взносам на ОПС", "", "ЕСН"},
        {"2", "2", "18210602010021000110", "Штрафы по налогу на имущество", "", ""},
    };
    dbf::Table kbkf = dbf::Table::open(db, QStringLiteral("kbkf"));
    for (const Code& c : codes)
        appendRow(kbkf, {{"TP", s(c.tp)}, {"VD", s(c.vd)}, {"KBK", s(c.kbk)}, {"KOMMENT", s(c.name)},
                         {"R1", s(c.sum)}, {"T1", s(c.esn)}});
    dbf::Table okato = dbf::Table::open(db, QStringLiteral("okato"));
    // An OKATO code is stored in the KBK field, with dashes in TP and VD. Codes stay text because
    // one starts with a zero and their lengths differ, 8 or 11 digits. Only the first element
    // spells out std::pair; the loop's element type is deduced from it and the other braces
    // convert to it.
    for (const auto& [code, name] : {std::pair{"45382000", "Москва, Хамовники"}, {"45301000000", "Москва, ЦАО"},
                                     {"60701000", "Ростов-на-Дону"}, {"04701000", "Красноярск"}})
        appendRow(okato, {{"TP", s("-")}, {"VD", s("-")}, {"KBK", s(code)}, {"KOMMENT", s(name)}});
}

// Order templates (one used ten days ago, one never) and a tax template of each kind; the profit tax template
// has the demo tax order's payee.
void addTemplates(const QString& db, const QDate& today)
{
    // Relies on the tax order having been posted to doc already. The cursor stays on that order
    // for the whole method: its payer side feeds the order templates and its payee side the tax
    // templates.
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    // The tax order is recognised by P101 equal to "01", which the blocked orders never set. The
    // first match in table order wins.
    for (doc.first(); !doc.eof() && doc.field("P101").asString() != u"01";)
        doc.next();   // the tax order
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    // Positions by record number, so the payee depends on the order in which kl was filled. It is
    // the same record the blocked order pays.
    kl.go(2);
    dbf::Table sablon = dbf::Table::open(db, QStringLiteral("sablon"));
    const struct {
        const char* comment;
        const char* ground;
        // The date of last use is kept as formatted text, and an empty string stands for a
        // template never used.
        QString used;
    } orderTemplates[] = {
        {"Обслуживание", "Оплата за обслуживание по договору 14 от 10.01.2024.", text::formatDate(today.addDays(-10))},
        {"Разовая оплата (не использовался)", "Оплата по счету.", QString()},
    };
    for (const auto& t : orderTemplates) {
        sablon.append();
        // These eight fields are exactly the ones setOwnPayer writes, so the templates carry the
        // own account without opening koracc. A field added there has to be added here too.
        for (const char* f : {"NMPL", "INNPL", "ACCPL", "BNKPL", "BICBPL", "KABPL", "KPPP", "R2"})
            sablon.field(f).set(doc.field(f).asString());
        for (const char* f : {"NMPOL", "INNPOL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP"})
            sablon.field(f).set(kl.field(f).asString());
        // In kl the payee's KPP is kept in R2, whereas R2 of doc and sablon describes the payer's
        // account. That is why it is copied apart from the fields with matching names.
        sablon.field("KPPL").set(kl.field("R2").asString());
        sablon.field("COMMENT").set(s(t.comment));
        sablon.field("GROUND").set(s(t.ground));
        sablon.field("VPL").set(s("ЭЛЕКТРОННО"));
        sablon.field("OPL").set(s("5"));
        sablon.field("FIOZ").set(s("Казначейство"));
        sablon.field("D5").set(t.used);
        sablon.post();
    }

    dbf::Table nalog = dbf::Table::open(db, QStringLiteral("nalog"));
    // The payer's KPP is the only payer detail a tax template receives; the loop below copies
    // payee and tax fields.
    const QString payerKpp = doc.field("KPPP").asString();
    const struct {
        const char* kind;
        const char* comment;
        const char* kbk;
        const char* period;
        const char* ground;
    } taxTemplates[] = {
        {"0", "Налог на прибыль, федеральный бюджет", "18210101011011000110", "МС", "Налог на прибыль"},
        {"1", "Налог на имущество", "18210602010021000110", "КВ", "Налог на имущество организаций"},
        {"2", "НДФЛ", "18210102010011000110", "МС", "Налог на доходы физических лиц"},
    };
    for (const auto& t : taxTemplates) {
        nalog.append();
        // All three kinds get the tax order's payee, OKATO and P106 to P110 values. KBK, the
        // period type and the ground come from the list, and the period's number and year (P1072,
        // P1073) are not filled in.
        for (const char* f : {"NMPOL", "INNPOL", "KPPL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP", "OKATO", "P106",
                              "P108", "P109", "P110"})
            nalog.field(f).set(doc.field(f).asString());
        nalog.field("TP").set(s(t.kind));
        nalog.field("COMMENT").set(s(t.comment));
        nalog.field("KPPP").set(payerKpp);
        nalog.field("KBK").set(s(t.kbk));
        nalog.field("P1071").set(s(t.period));
        nalog.field("GROUND").set(s(t.ground));
        nalog.post();
    }
}

} // namespace


// Needs koracc with a first record, kl with at least two and data with at least one. The
// directories come first, then the two orders, then the counter, and the templates last.
void addDemoOrders(const QString& db, const QDate& today)
{
    addKbkCodes(db);
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    // The month of the given day, padded to two digits, so March gives "03". The same text goes
    // into GROUND and P1072, which keeps the two in agreement.
    const QString month = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));

    // The profit tax of last month to the tax office, with the tax fields of box 101 to 110, made by hand.
    doc.append();
    setOwnPayer(doc, accounts);
    // Applied after setOwnPayer, and no field name is in both sets, so nothing is overwritten. KBK
    // and OKATO repeat values that addKbkCodes put into the directories; change them together.
    const std::pair<const char*, QVariant> tax[] = {
        {"KVIT", s("O")}, {"VAL", s("RUR")}, {"SUM", 254300.0}, {"D4", today}, {"VPL", s("ЭЛЕКТРОННО")},
        {"OPL", s("3")}, {"NMPOL", s("УФК по г. Москве (ИФНС России № 1 по г. Москве)")},
        {"INNPOL", withInnCheckDigit(s("770110725"))}, {"KPPL", s("770101001")},
        {"ACCPOL", withAccountKey(s(taxBank.bic), s("40101810000000010041"))},
        {"BNKPOL", s("ГУ БАНКА РОССИИ ПО ЦФО Г.МОСКВА")}, {"BICBPOL", s(taxBank.bic)},
        {"KABP", s("00000000000000000000")}, {"GROUND", s("Налог на прибыль за ") + month + s(" месяц")},
        {"P101", s("01")}, {"KBK", s("18210101011011000110")}, {"OKATO", s("45382000")}, {"P106", s("ТП")},
        {"P1071", s("МС")}, {"P1072", month}, {"P1073", QString::number(today.year())}, {"P108", s("0")},
        {"P109", s("0")}, {"P110", s("0")}, {"R20", s("0")}, {"NOMDOC", s("1")}, {"FIOZ", s("Бухгалтерия")},
    };
    for (const auto& [field, value] : tax)
        doc.field(field).set(value);
    doc.post();

    // A numbered order of the demo user, blocked until its documents arrive.
    doc.append();
    setOwnPayer(doc, accounts);
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    kl.go(2);
    for (const char* f : {"NMPOL", "INNPOL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP"})
        doc.field(f).set(kl.field(f).asString());
    doc.field("KPPL").set(kl.field("R2").asString());
    // The sum includes 20% VAT: 18000 * 20 / 120 = 3000, the value of SNDS. The sum is also
    // repeated as words in SUMPR, as "18000=" in SUMPP, and the tax in GROUND; none is computed,
    // so a new amount means editing each of them.
    const std::pair<const char*, QVariant> blocked[] = {
        {"KVIT", s("O")}, {"VAL", s("RUR")}, {"NP", s("2")}, {"SUM", 18000.0}, {"SNDS", 3000.0}, {"D4", today},
        {"VPL", s("ЭЛЕКТРОННО")}, {"OPL", s("5")}, {"GROUND", s("Предоплата за обслуживание.\r\nВ т.ч. НДС (20%) 3000,00 руб.")},
        {"SUMPR", s("Восемнадцать тысяч рублей 00 копеек")}, {"SUMPP", s("18000=")}, {"r1", s("Иванова А.П.")},
        {"ID", s("V")}, {"NOMDOC", s("1")}, {"FIOZ", s("Казначейство")},
    };
    for (const auto& [field, value] : blocked)
        doc.field(field).set(value);
    doc.post();

    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    // One past NP "2" of the order just posted, so the two must change together.
    data.field("NUMPP2").set(3);
    data.post();
    // Comes after both posts, because it opens doc anew and searches it for the tax order.
    addTemplates(db, today);
}

void addDemoDailyRegister(const QString& db, const QDate& today)
{
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    accounts.first();
    // Account and bank are read once and used for both the receipts and the register's parameters,
    // so that the two name the same account.
    const QString account = accounts.field("ACC").asString();
    const QString bank = accounts.field("NAME").asString();

    // A second order blocked until its documents arrive, this one marked for printing: the register lists both,
    // or this one alone when only the marked orders are asked for.
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    // A different payee from the other blocked order, which uses record 2.
    kl.go(3);
    doc.append();
    setOwnPayer(doc, accounts);
    for (const char* f : {"NMPOL", "INNPOL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP"})
        doc.field(f).set(kl.field(f).asString());
    doc.field("KPPL").set(kl.field("R2").asString());
    // Shares ID "V" with the other blocked order and adds PRINT "X". It has neither NP nor SNDS,
    // and its ground says the sum is without VAT.
    const std::pair<const char*, QVariant> marked[] = {
        {"KVIT", s("O")}, {"VAL", s("RUR")}, {"SUM", 45600.0}, {"D4", today}, {"VPL", s("ЭЛЕКТРОННО")},
        {"OPL", s("5")}, {"GROUND", s("Оплата за сопровождение программ по счету 118. Без НДС.")},
        {"SUMPR", s("Сорок пять тысяч шестьсот рублей 00 копеек")}, {"SUMPP", s("45600=")},
        {"r1", s("Сидоров П.К.")}, {"ID", s("V")}, {"PRINT", s("X")}, {"NOMDOC", s("1")}, {"FIOZ", s("ИТ-служба")},
    };
    for (const auto& [field, value] : marked)
        doc.field(field).set(value);
    doc.post();

    // Yesterday's receipts on the own account; the return of a placement is left out of the register.
    const QDate yesterday = today.addDays(-1);
    // The archive is chosen by the receipts' own date, not by today. It has to exist before it is
    // opened, hence the ensure call first.
    const QString archive = tables::receiptArchiveName(yesterday);
    tables::ensureArchiveTable(db, QStringLiteral("etdocp"), archive);
    dbf::Table docp = dbf::Table::open(db, archive);
    // The third row is the returned deposit, set apart by its NBAL. Without it the receipts come
    // to 1840000 + 23750.50 = 1863750.50.
    const struct {
        const char* np;
        double sum;
        const char* nbal;
        const char* payer;
        const char* ground;
    } receipts[] = {
        {"812", 1840000.0, "10101000000000000", "ООО \"Энергоснаб\"", "Оплата за передачу электроэнергии"},
        {"95", 23750.5, "10102000000000000", "ПАО \"Кабельные системы\"", "Возврат излишне уплаченного аванса"},
        {"7105", 1000000.0, "10305000000000000", "АО \"БАНК СЕВЕРНЫЙ\"", "Возврат депозита"},
    };
    // The quarter also follows yesterday: on 1 April the rows are dated 31 March and KV is 1, not
    // 2.
    for (const auto& r : receipts)
        appendRow(docp, {{"D1", yesterday},
                         {"D2", yesterday},
                         {"KV", QString::number(tables::quarterOfMonth(yesterday.month()))},
                         {"NP", s(r.np)},
                         {"SUMZ", r.sum},
                         {"VALZ", s("RUR")},
                         {"KURS", s("1")},
                         {"NBAL", s(r.nbal)},
                         {"NMPL", s(r.payer)},
                         {"GROUND", s(r.ground)},
                         {"BNKPOL", bank},
                         {"ACCPOL", account},
                         {"FIOZ", s("Казначейство")}});

    // The register's parameters: the own account, a cash slot listed only beside the receipts, placements and
    // the signature lines.
    dbf::Table params = dbf::Table::open(db, QStringLiteral("drgalt"));
    // The parameters are edited in the table's first row, not appended, so that row must exist
    // already.
    params.first();
    params.edit();
    // Slot 2 has a name and a sum but no AC2, since cash has no account. Each placement is a
    // triple with the same digit: BR the name, SS the sum, DT the term as free text.
    const std::pair<const char*, QVariant> values[] = {
        {"NM1", s("УТВЕРЖДАЮ: Генеральный директор")}, {"NM2", s("________________ С.С. Смирнов")},
        {"NM3", s("СОГЛАСОВАНО: Финансовый директор")}, {"NM4", s("________________ О.В. Кузнецова")},
        {"NM5", s("Начальник финансового управления")}, {"NM6", s("Н.Н. Орлова")},
        {"NM7", s("Начальник казначейства")}, {"NM8", s("А.П. Иванова")},
        {"AC1", account}, {"BK1", bank}, {"BK2", s("_Касса")}, {"S2", 150000.0},
        {"BR1", s("Депозит АО \"БАНК СЕВЕРНЫЙ\"")}, {"SS1", 1000000.0}, {"DT1", s("91 день")},
        {"BR2", s("Неснижаемый остаток ПАО \"ЮЖНЫЙ КРЕДИТ\"")}, {"SS2", 2000000.0}, {"DT2", s("30 дней")},
    };
    for (const auto& [field, value] : values)
        params.field(field).set(value);
    params.post();
    // The third placement goes into a second table that reuses the names BR1, SS1 and DT1. Over
    // both tables the placements add up to 3500000.
    dbf::Table more = dbf::Table::open(db, QStringLiteral("dr1galt"));
    more.first();
    more.edit();
    more.field("BR1").set(s("Векселя АО \"СИБИРСКИЙ РАСЧЕТНЫЙ БАНК\""));
    more.field("SS1").set(500000.0);
    more.field("DT1").set(s("180 дней"));
    more.post();

    // Two registers of orders taken earlier this week.
    dbf::Table journal = dbf::Table::open(db, QStringLiteral("tabnr"));
    // The offset n - 3 dates register 1 two days ago and register 2 yesterday, so numbers and
    // dates rise together.
    for (int n = 1; n <= 2; ++n)
        appendRow(journal, {{"NUMR", QString::number(n)}, {"FIOKV", s("Иванова А.П.")},
                            {"DT", text::formatDate(today.addDays(n - 3))}, {"TM", s(n == 1 ? "10:15:00" : "16:40:12")}});
}

} // namespace newdb
