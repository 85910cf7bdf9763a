// The demo folder's contract with its two stages, the investment article links, and the spending limits with their
// mask rows: each limit has been consumed by what the quarter's leaves under its masks prepared, as the posting of
// the central mode leaves it.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "utf8.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace newdb {

namespace {

// What the quarter's leaves a limit mask counts prepared, roubles, as the budget holds it with the documents booked.
double preparedContract(const QString& db, const QDate& today, const demo::LimitMask& mask)
{
    // Masks are prefixes and both must match: a TPB mask of 201 would take 20101000000000000 and
    // 20102000000000000, and an empty mask would take every leaf. Restricting the sum to rows with
    // t equal to 0 keeps group rows from being added on top of their leaves.
    double sum = 0;
    dbf::Table budget = dbf::Table::open(db, tables::expenseBudgetName(today));
    for (budget.first(); !budget.eof(); budget.next())
        if (budget.field("t").asInt() == 0 && budget.field("TPB").asString().startsWith(QLatin1String(mask.tpb)) &&
            budget.field("ZFO").asString().startsWith(QLatin1String(mask.zfo)))
            sum += budget.field("S1T").asDouble();
    return sum;
}

// A second register with a simplified contract, a currency contract with a
// rouble ceiling, a start stage and an excluded stage, and a contract closed
// into the archive; the code counter goes on after them.
void addDemoRegisters(const QString& db, const QDate& today)
{
    const demo::Counterparty& supplier = demo::counterparties[demo::contractPayee];
    // The check digit is computed once, so every contract, stage and payment written here carries
    // the same INN.
    const QString inn = withInnCheckDigit(s(supplier.innBase));
    dbf::Table registers = dbf::Table::open(db, QStringLiteral("acrst"));
    appendRow(registers, {{"NM", 1}, {"NAME", s("Инвестиции")}, {"F1", s("3")}});
    dbf::Table journal = dbf::Table::open(db, QStringLiteral("aclog"));
    // RG tells the registers apart: 1 goes with the tables whose names end in 1, 0 with dgvr and
    // dgvra. Each contract needs its own entry, as nothing else here writes the journal for it.
    const auto journalled = [&](int reg, int code, const char* oz) {
        appendRow(journal, {{"DT", today.addMonths(-1)}, {"RG", reg}, {"NUM", code}, {"OZ", s(oz)}});
    };
    dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr1"));
    // OZ differs by table. In the contract heads it is true for contracts 2 and 4, which get no
    // stages, and false for those that have them; in a stage row it holds the exclusion flag, and
    // in the journal a text.
    appendRow(heads, {{"RNUM", 1},
                      {"COD", 2},
                      {"ET", 0},
                      {"OZ", true},
                      {"NDOG", s("15/У")},
                      {"NMPOL", s(supplier.name)},
                      {"TIPD", s("Аренда спецтехники")},
                      {"DST", today.addMonths(-1)},
                      {"DED", today.addMonths(-1)},
                      {"SPLAN", 90000.0},
                      {"SPOD", 30000.0},
                      {"SOPL", 30000.0},
                      {"VD", 0},
                      {"VAL", s("0")},
                      {"R1", inn},
                      {"R2", s("до исп.обязат.")},
                      {"KLT", s("Иванова А.П.")}});
    journalled(1, 2, "-1");
    // The head must agree with its three stages: 500 + 15 000 + 4 500 = 20 000 planned and 500 + 1
    // 500 + 0 = 2 000 both prepared and paid. The rouble ceiling is 20 000 * 92.45 = 1 849 000. A
    // change to a stage has to be carried over to these totals.
    appendRow(heads, {{"RNUM", 2},
                      {"COD", 3},
                      {"ET", 0},
                      {"OZ", false},
                      {"NDOG", s("INV-24")},
                      {"NMPOL", s(supplier.name)},
                      {"TIPD", s("Поставка импортного оборудования")},
                      {"DST", today.addMonths(-1)},
                      {"DED", today.addMonths(-1)},
                      {"SPLAN", 20000.0},
                      {"SPOD", 2000.0},
                      {"SOPL", 2000.0},
                      {"VD", 0},
                      {"VAL", s("1")},
                      {"R1", inn},
                      {"SRUR", 1849000.0},
                      {"R3", s("Курс 92,45")},
                      {"KLT", s("Иванова А.П.")}});
    journalled(1, 3, "-1");
    dbf::Table stages = dbf::Table::open(db, QStringLiteral("edgvr1"));
    // The excluded stage still counts towards the contract's planned total, but nothing is
    // prepared or paid on it.
    const struct {
        const char* name;
        double plan, prepared, paid;
        const char* val;
        bool excluded;
    } stageList[] = {{"Оплата до внедрения системы", 500.0, 500.0, 500.0, "9", false},
                     {"Поставка оборудования", 15000.0, 1500.0, 1500.0, "0", false},
                     {"Пусконаладка (исключена из справки)", 4500.0, 0.0, 0.0, "0", true}};
    // Stages are numbered from 1 because ET 0 belongs to the head row. The order of the list thus
    // matters: the payment below refers to the equipment stage as number 2.
    int number = 0;
    for (const auto& st : stageList)
        appendRow(stages, {{"COD", 3},
                           {"ET", ++number},
                           {"OZ", st.excluded},
                           {"NDOG", s("INV-24")},
                           {"NMPOL", s(supplier.name)},
                           {"TIPD", s(st.name)},
                           {"DST", today.addMonths(-1)},
                           {"SPLAN", st.plan},
                           {"SPOD", st.prepared},
                           {"SOPL", st.paid},
                           {"VD", 0},
                           {"VAL", s(st.val)},
                           {"R1", inn},
                           {"SRUR", st.plan * 92.45},
                           {"KLT", s("Иванова А.П.")}});
    // Payments this month that name them: the equipment stage of the currency contract and the simplified
    // contract's rent.
    const demo::Article& article = demo::expenseArticles[2];
    // In the first three days of a month this falls into the previous one. The archive name is
    // therefore taken from paidOn and not from today, so that the table and the D3 date always
    // match.
    const QDate paidOn = today.addDays(-3);
    const QString paidIn = tables::archiveTableBase(tables::ArchiveKind::Payments, paidOn);
    // The archive must exist before document() opens it.
    tables::ensureArchiveTable(db, tables::archiveTemplate(tables::ArchiveKind::Payments), paidIn);
    // Appends the fields common to both payments first and then sets the caller's own on the same
    // row, so a field named in both would end up with the caller's value.
    const auto document = [&](const QString& table, std::initializer_list<std::pair<const char*, QVariant>> own) {
        dbf::Table t = dbf::Table::open(db, table);
        appendRow(t, {{"NBAL", s(article.tpb)}, {"NMBAL", s(article.name)}, {"FIOZ", s("Казначейство")},
                      {"NMPOL", s(supplier.name)}, {"INNPOL", inn}, {"TBUD", 1}, {"ZFO", s(article.centre)},
                      {"ZR2", s("счет, акт")}, {"D1", paidOn.addDays(-5)}});
        // Returns to the row just appended; no other append to this table may come in between.
        t.last();
        t.edit();
        for (const auto& [field, value] : own)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    };
    // The 1 500 dollars equal what stage 2 shows as paid, 138 675 roubles at 92,45. KDG and EDG
    // name contract 3 and stage 2, and KKDG repeats the pair as text, so all three have to change
    // together.
    document(paidIn, {{"N", s("D-3/1")}, {"KVIT", s("S")}, {"VALZ", s("USD")}, {"SUMZ", 1500.0},
                      {"KURSZ", s("92,4500")}, {"VAL", s("USD")}, {"SUM", 1500.0}, {"KURSO", s("92,4500")},
                      {"KL", s("1")}, {"NP", s("92")}, {"D3", paidOn}, {"D4", paidOn}, {"D5", paidOn.addDays(-2)},
                      {"KDG", 3}, {"EDG", 2}, {"VDG", s("INV-24")}, {"KKDG", s("!3/2")},
                      {"OSN", s("Поставка оборудования по договору INV-24")}});
    // The 30 000 match the amount prepared and paid in the head of contract 2. That contract has
    // no stages, hence the -1 in EDG.
    document(paidIn, {{"N", s("D-2/1")}, {"KVIT", s("S")}, {"VALZ", s("RUR")}, {"SUMZ", 30000.0},
                      {"KURSZ", s("1")}, {"VAL", s("RUR")}, {"SUM", 30000.0}, {"KURSO", s("1")}, {"KL", s("1")},
                      {"NP", s("91")}, {"D3", paidOn}, {"D4", paidOn}, {"D5", paidOn.addDays(-2)}, {"KDG", 2},
                      {"EDG", -1}, {"OSN", s("Аренда спецтехники по договору 15/У")}});

    dbf::Table archive = dbf::Table::open(db, QStringLiteral("dgvra"));
    // Planned, prepared and paid sums are equal, as fits a contract marked as fulfilled. Its head
    // is written straight to the archive table and never passes through dgvr.
    appendRow(archive, {{"RNUM", 2},
                        {"COD", 4},
                        {"ET", 0},
                        {"OZ", true},
                        {"NDOG", s("3-УС")},
                        {"NMPOL", s(supplier.name)},
                        {"TIPD", s("Услуги связи")},
                        {"DST", today.addMonths(-14)},
                        {"DED", today.addMonths(-14)},
                        {"SPLAN", 12000.0},
                        {"SPOD", 12000.0},
                        {"SOPL", 12000.0},
                        {"VD", 0},
                        {"VAL", s("0")},
                        {"R1", inn},
                        {"R4", s("исполнен")},
                        {"KLT", s("Иванова А.П.")}});
    // The archived contract gets two entries: the -1 that every contract here receives, then the
    // additional a, which no other one has.
    journalled(0, 4, "-1");
    journalled(0, 4, "a");
    dbf::Table codes = dbf::Table::open(db, QStringLiteral("acnum"));
    // The counter row must already exist, as it is edited and not appended.
    codes.first();
    codes.edit();
    // The first code after 2, 3 and 4, which were given out above; raise it when another contract
    // is added.
    codes.field("NUM").set(5);
    codes.post();
    dbf::Table list = dbf::Table::open(db, QStringLiteral("acrst"));
    // This edits the register that was in the table before the one appended at the top. Without
    // such an earlier row, first() would hit the new register and overwrite its 3.
    list.first();
    list.edit();
    list.field("F1").set(s("2"));
    list.post();
}

} // namespace

// Writes contracts, registers and investment links; despite the name, the limits come from
// addDemoLimits, which has to be called separately.
void addDemoContractsAndLimits(const QString& db, const QDate& today)
{
    const demo::Counterparty& supplier = demo::counterparties[demo::contractPayee];
    dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr"));
    // The plan of 1 200 000 is the sum of the two stages below, 500 000 and 700 000. Nothing is
    // prepared or paid yet, in the head as in the stages.
    appendRow(heads, {{"RNUM", 1}, {"COD", demo::contractCode}, {"ET", 0}, {"OZ", false}, {"NDOG", s("7-КС")},
                   {"NMPOL", s(supplier.name)}, {"TIPD", s("Поставка силовых трансформаторов")},
                   {"DST", today.addMonths(-2)}, {"DED", today.addMonths(-2)}, {"SPLAN", 1200000.0},
                   {"SPOD", 0.0}, {"SOPL", 0.0}, {"FIOZ", s("Департамент капитального строительства")}, {"VD", 0},
                   {"VAL", s("0")}, {"R1", withInnCheckDigit(s(supplier.innBase))}, {"R2", s("до исп.обязат.")},
                   {"KLT", s("Иванова А.П.")}});
    dbf::Table stages = dbf::Table::open(db, QStringLiteral("edgvr"));
    const std::pair<const char*, double> stageList[] = {{"Поставка первой партии", 500000.0},
                                                        {"Поставка второй партии и шеф-монтаж", 700000.0}};
    // The bound is written out, so a third stage needs a change here as well as in the list.
    for (int i = 0; i < 2; ++i)
        appendRow(stages, {{"COD", demo::contractCode}, {"ET", i + 1}, {"OZ", false}, {"NDOG", s("7-КС")},
                        {"NMPOL", s(supplier.name)}, {"TIPD", s(stageList[i].first)}, {"DST", today.addMonths(-2)},
                        {"SPLAN", stageList[i].second}, {"SPOD", 0.0}, {"SOPL", 0.0}, {"VD", 0}, {"VAL", s("0")},
                        {"R1", withInnCheckDigit(s(supplier.innBase))}, {"KLT", s("Иванова А.П.")}});
    dbf::Table journal = dbf::Table::open(db, QStringLiteral("aclog"));
    appendRow(journal, {{"DT", today.addMonths(-2)}, {"RG", 0}, {"NUM", demo::contractCode}, {"OZ", s("-1")}});
    addDemoRegisters(db, today);

    dbf::Table links = dbf::Table::open(db, QStringLiteral("limin"));
    // Only the request's article, centre and activity and the main article vary by link; the
    // centre, project and activity on the main side are fixed.
    for (const demo::InvestmentLink& k : demo::investmentLinks)
        appendRow(links, {{"S1", s(k.request)},
                          {"Z1", s(k.centre)},
                          {"P1", s("=")},
                          {"V1", s(k.activity)},
                          {"S2", s(k.main)},
                          {"Z2", s("13020000")},
                          {"P2", s("0200000000")},
                          {"V2", s("42")}});
}

// Call this only after the quarter's expense budget holds its booked documents: the consumed
// amounts are read from S1T at this moment and do not follow later bookings.
void addDemoLimits(const QString& db, const QDate& today)
{
    dbf::Table limits = dbf::Table::open(db, QStringLiteral("limit"));
    dbf::Table masks = dbf::Table::open(db, QStringLiteral("limst"));
    for (const demo::Limit& l : demo::limitList) {
        // Only masks of this limit with the sign "-" add to the sum. Each one scans the whole
        // budget by itself, so a leaf covered by two of them would count twice. QByteArray makes
        // the comparison one of text, not of pointers.
        double consumed = 0;
        for (const demo::LimitMask& m : demo::limitMasks)
            if (m.idl == l.idl && QByteArray(m.dk) == "-")
                consumed += preparedContract(db, today, m);
        // The limit is built backwards from the remainder it should show: with 1 200.50 consumed
        // and 800 left, SST becomes 2 000.50 and STEK 800. Rounding to kopecks removes the residue
        // of summing doubles.
        appendRow(limits, {{"IDL", l.idl},
                           {"NML", s(l.name)},
                           {"SST", text::roundHalfAway(consumed + l.left, 2)},
                           {"DTST", quarterStart(today)},
                           {"STEK", l.left}});
    }
    // All masks are stored, including those whose sign kept them out of the sum above.
    for (const demo::LimitMask& m : demo::limitMasks)
        appendRow(masks, {{"IDL", m.idl}, {"DK", s(m.dk)}, {"TPB", s(m.tpb)}, {"ZFO", s(m.zfo)}});
}

} // namespace newdb
