// Reference books, the own account, the year's dictionaries and the demo user of the demo folder.
#include "demo.h"

#include "demo_data.h"
#include "installation.h"
#include "paper_files.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/names.h"
#include "tables/password.h"
#include "utf8.h"

#include <QDir>
#include <QVariant>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace newdb {

namespace {

void appendRows(const QString& folder, const QString& table, std::initializer_list<RowValues> rows)
{
    dbf::Table t = dbf::Table::open(folder, table);
    for (const RowValues& row : rows)
        appendRow(t, row);
}

void addUnitsAndDepartments(const QString& db)
{
    dbf::Table units = dbf::Table::open(db, QStringLiteral("bizp"));
    for (const demo::Unit& u : demo::units) {
        units.append();
        units.field("NUM").set(s(u.num));
        units.field("NAME").set(s(u.name));
        units.post();
    }
    dbf::Table deps = dbf::Table::open(db, QStringLiteral("dep"));
    for (const demo::Department& d : demo::departmentList) {
        deps.append();
        deps.field("ND").set(s(d.nd));
        deps.field("DEP").set(s(d.name));
        deps.field("R1").set(s(d.unit));
        deps.post();
    }
}

void addCurrencies(const QString& db, const QDate& today)
{
    appendRows(db, QStringLiteral("VAL"), {
        {{"VAL", s("RUR")}, {"NVAL", s("Российский рубль")}, {"R3", s("1")}, {"ID", 0}},
        {{"VAL", s("USD")}, {"NVAL", s("Доллар США")}, {"R3", s("92,4500")}, {"ID", 1}},
        {{"VAL", s("EUR")}, {"NVAL", s("Евро")}, {"R3", s("100,1200")}, {"ID", 2}},
        {{"VAL", s("GBP")}, {"NVAL", s("Фунт стерлингов")}, {"R3", s("116,8300")}, {"ID", 3}},
        {{"VAL", s("CNY")}, {"NVAL", s("Китайский юань")}, {"R3", ""}, {"ID", 0}},
    });
    // The daily rates of the last days, entered currency by currency as a user keeps them; new rows start as
    // "yy-mm-dd", and the demo follows that form.
    struct Rate { const char* code; double first; double step; };
    constexpr Rate rates[] = {{"840", 91.85, 0.15}, {"978", 99.40, 0.18}, {"826", 116.10, 0.18}};
    dbf::Table t = dbf::Table::open(db, QStringLiteral("valdn"));
    for (const Rate& r : rates) {
        for (int back = 4; back >= 0; --back) {
            t.append();
            t.field("DATA").set(text::formatDate(today.addDays(-back), u"yy-mm-dd"));
            t.field("VAL").set(s(r.code));
            t.field("R3").set(text::formatNumber(r.first + r.step * (4 - back), u"0.0000"));
            t.post();
        }
    }
}

// Banks of the directory besides those the demo's documents use.
constexpr demo::Bank otherBanks[] = {
    {"043601444", "АО \"ВОЛЖСКИЙ БАНК\"", "САМАРА", "30101810400000000444"},
    {"046577555", "ООО \"УРАЛЬСКИЙ ПРОМБАНК\"", "ЕКАТЕРИНБУРГ", "30101810500000000555"},
    {"044525000", "ГУ БАНКА РОССИИ ПО ЦФО", "МОСКВА", ""},   // no correspondent account
};

// The directory as refreshed yesterday, and a bank list that renames the second bank, drops the third (its
// counterparty gets marked by the carry-over) and brings a new one, so a refresh shows every count.
void addBanks(const QString& db, const QDate& today)
{
    appendRows(db, QStringLiteral("TNP"), {{{"VKEY", s("1")}, {"TNP", s("1")}, {"FULLNAME", s("ГОРОД")}, {"SHORTNAME", s("Г")}}});
    dbf::Table t = dbf::Table::open(db, QStringLiteral("BNKSEEK"));
    const auto directoryBank = [&](const demo::Bank& b) {
        t.append();
        t.field("NEWNUM").set(s(b.bic));
        t.field("NAMEP").set(s(b.name));
        t.field("NNP").set(s(b.place));
        t.field("TNP").set(s("1"));
        t.field("KSNP").set(s(b.corrAccount));
        t.field("VKEYDEL").set(text::formatDate(today.addDays(-1), u"yymmdd"));
        t.post();
    };
    for (const demo::Bank& b : demo::banks)
        directoryBank(b);
    for (const demo::Bank& b : otherBanks)
        directoryBank(b);

    const QString listFolder = QDir(db).filePath(QStringLiteral("bank"));
    QDir().mkpath(listFolder);
    tables::createTable(listFolder, QStringLiteral("BANKRU"), tables::bankList);
    dbf::Table list = dbf::Table::open(listFolder, QStringLiteral("BANKRU"));
    const auto listed = [&](const demo::Bank& b, const QString& name) {
        list.append();
        list.field("BIC").set(s(b.bic));
        list.field("NAME").set(name);
        list.field("PLACE").set(s(b.place));
        list.field("PLACETYPE").set(1);
        list.field("CORRACCOUN").set(s(b.corrAccount));
        list.field("PHONE").set(s("(800) 100-00-") + s(b.bic).right(2));
        list.post();
    };
    listed(demo::banks[0], s(demo::banks[0].name));
    listed(demo::banks[1], s("ПАО \"ЮЖНЫЙ КРЕДИТ-ЦЕНТР\""));
    for (const demo::Bank& b : otherBanks)
        listed(b, s(b.name));
    listed({"045004999", "", "НОВОСИБИРСК", "30101810900000000999"}, s("ПАО \"НОВЫЙ БАНК\""));

    appendRows(db, QStringLiteral("bc"), {{{"BIC", s(demo::banks[1].bic)}, {"NMS", s("ЮЖНЫЙ КРЕДИТ")},
                                           {"COMM", s("подтверждать каждый платеж")}}});
}

// The full bank name as the bank book writes it into documents: name, kind of place, place.
QString fullBankName(const demo::Bank& b) { return s(b.name) + s(" Г.") + s(b.place); }

void addCounterparties(const QString& db, const QDate& today)
{
    dbf::Table t = dbf::Table::open(db, QStringLiteral("kl"));
    for (const demo::Counterparty& c : demo::counterparties) {
        const demo::Bank& b = demo::banks[c.bank];
        t.append();
        t.field("COMMENT").set(s(c.comment));
        t.field("INNPOL").set(withInnCheckDigit(s(c.innBase)));
        t.field("NMPOL").set(s(c.name));
        t.field("ACCPOL").set(withAccountKey(s(b.bic), s(c.account)));
        t.field("BNKPOL").set(fullBankName(b));
        t.field("BICBPOL").set(s(b.bic));
        t.field("KABP").set(s(b.corrAccount));
        t.field("N").set(s("0"));
        t.field("R2").set(s(c.kpp));
        t.field("R1").set(text::formatDate(today));
        t.post();
    }
}

void addOwnAccount(const QString& db)
{
    const demo::Bank& b = demo::banks[0];
    dbf::Table t = dbf::Table::open(db, QStringLiteral("koracc"));
    t.append();
    t.field("TP").set(s("3"));
    t.field("NAME").set(fullBankName(b));
    t.field("ACC").set(ownAccount());
    t.field("VAL").set(s("RUR"));
    t.field("SUM3").set(s("1250000,00")); // a month ago; the history of statements brings it up to date
    t.field("N").set(99);
    t.field("R4").set(1);
    t.field("BIC").set(s(b.bic));
    t.field("KC").set(s(b.corrAccount));
    t.field("INN").set(withInnCheckDigit(s(demo::companyInnBase)));
    t.field("NMPL").set(s(demo::companyName));
    t.field("KPPP").set(s(demo::companyKpp));
    t.field("VIP").set(s("укажите путь к файлу выписки"));
    t.post();
}

void addDictionaries(const QString& db, int year)
{
    const QString folder = QDir(db).filePath(tables::dictionaryFolderName(year));
    dbf::Table centres = dbf::Table::open(folder, tables::centresDictionary);
    for (const demo::Code& c : demo::centres) {
        centres.append();
        centres.field("ZFO").set(s(c.code));
        centres.field("ZFON").set(s(c.name));
        centres.post();
    }
    dbf::Table projects = dbf::Table::open(folder, tables::projectsDictionary);
    for (const demo::Code& p : demo::projectList) {
        projects.append();
        projects.field("PROEKT").set(s(p.code));
        projects.field("PROEKTN").set(s(p.name));
        projects.post();
    }
    dbf::Table kinds = dbf::Table::open(folder, tables::activityKindsDictionary);
    for (const demo::Activity& a : demo::activities) {
        kinds.append();
        kinds.field("VIDDT").set(double(a.code));
        kinds.field("VIDDTN").set(s(a.name));
        kinds.post();
    }
}

// The demo user works in the central company mode: every right but the regional-branch and the
// engineering-subsidiary modes, which would change how the budget reads.
void addDemoUser(const QString& db)
{
    Rights rights = allRights();
    rights[31 - 1] = false;
    rights[35 - 1] = false;
    dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
    appendUser(users, QString::fromLatin1(demoLogin), s("Иванова А.П."), demoPasswordHash(), rights);
    // The demo user may move bills between stages by hand in the bill register.
    users.last();
    users.edit();
    users.field("VKS").set(QStringLiteral("4"));
    users.post();
    // The second user works outside the central mode, where the main window offers the first bill register; as a
    // treasury user (no order-status or plan-input right) the main window keeps the bills page for them.
    rights[21 - 1] = false;
    rights[37 - 1] = false;
    rights[38 - 1] = false;
    appendUser(users, QString::fromLatin1(branchDemoLogin), s("Сидоров П.К."), demoPasswordHash(), rights);
    users.last();
    users.edit();
    users.field("VKS").set(QStringLiteral("4"));
    users.post();
    // The third user works in the regional-branch mode.
    Rights region = allRights();
    region[35 - 1] = false;
    appendUser(users, QString::fromLatin1(regionDemoLogin), s("Петрова Е.В."), demoPasswordHash(), region);
    // The fourth user runs the branch workstation: the engineering-subsidiary mode with a department.
    Rights branch = allRights();
    branch[31 - 1] = false;
    appendUser(users, QString::fromLatin1(workstationDemoLogin), s("Кузнецова О.И."), demoPasswordHash(), branch);
    users.last();
    users.edit();
    users.field("DEPS").set(QStringLiteral("14"));
    users.post();
    // The fifth works at the engineering subsidiary's head office: its mode, with no department of a branch.
    appendUser(users, QString::fromLatin1(subsidiaryDemoLogin), s("Морозова Н.А."), demoPasswordHash(), branch);
}

// Value of an account character for the key check: its digit, or 0 for anything else.
int keyValue(QChar c)
{
    return c >= QLatin1Char('1') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

int keySum(const QString& bic, const QString& account)
{
    static constexpr int weights[] = {7, 1, 3};
    const QString digits = bic.right(3) + account;
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += keyValue(digits[i]) * weights[i % 3] % 10;
    return sum;
}

} // namespace

const QByteArray& demoPasswordHash()
{
    static const QByteArray hash = tables::hashPassword(QString::fromLatin1(demoPassword));
    return hash;
}

void appendRow(dbf::Table& table, RowValues values)
{
    table.append();
    for (const auto& [field, value] : values)
        table.field(field).set(value);
    table.post();
}

dbf::Table openArchive(const QString& db, tables::ArchiveKind kind, const QDate& date)
{
    const QString name = tables::archiveTableBase(kind, date);
    tables::ensureArchiveTable(db, tables::archiveTemplate(kind), name);
    return dbf::Table::open(db, name);
}

QString withAccountKey(const QString& bic, const QString& account)
{
    QString result = account;
    for (int key = 0; key <= 9; ++key) {
        result[8] = QChar(u'0' + key);
        if (keySum(bic, result) % 10 == 0)
            break;
    }
    return result;
}

QDate quarterStart(const QDate& today)
{
    return QDate(today.year(), 3 * (tables::quarterOfMonth(today.month()) - 1) + 1, 1);
}

QDate daysBackInQuarter(const QDate& today, int days)
{
    return std::max(today.addDays(-days), quarterStart(today));
}

QString ownAccount()
{
    return withAccountKey(s(demo::banks[0].bic), s(demo::companyAccount));
}

QString dollarAccount()
{
    return withAccountKey(s(demo::banks[1].bic), s(demo::dollarAccount));
}

QString withInnCheckDigit(const QString& nineDigits)
{
    static constexpr int weights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += nineDigits[i].digitValue() * weights[i];
    return nineDigits + QChar(u'0' + sum % 11 % 10);
}

void addDemoData(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    addUnitsAndDepartments(db);
    addCurrencies(db, today);
    addBanks(db, today);
    addCounterparties(db, today);
    addOwnAccount(db);
    addDictionaries(db, today.year());
    addDemoUser(db);
    demo::addBudgetsAndRequests(db, today);
    addDemoOrders(db, today);
    addDemoTaxRegisters(db, today);
    addDemoContractsAndLimits(db, today);
    addDemoAgencyContracts(db, today);
    addDemoEntryBooks(db, today);
    addDemoBills(db, today);
    addDemoPapers(db, today);
    writeDemoCashDeskTexts(db);
    addDemoCashDesk(db, today);
    addDemoExchange(folder, today);
    addDemoReceipts(folder, today);
    addDemoDeposits(db, today);
    addDemoReports(db, today);
    addDemoPlanning(folder, today);
    addDemoBudgetPlans(folder, today);
    addDemoExecutionReport(db, today);
    addDemoParts(folder, today);
    addDemoDailyRegister(db, today);
    addDemoVirsFile(db);
    addDemoCorrections(folder, today);
    addDemoBudgetLoad(folder, today);
    addDemoSchedule(folder, today);
    addDemoPlanInput(folder, today);
    addDemoBankClient(folder, today);
    addDemoBranch(folder, today);
    addDemoInstructions(db);
    bookDemoDocuments(db, today);
    addDemoLimits(db, today);
    addDemoStatements(folder, today);
    moveIdentifierCounter(db);
}

} // namespace newdb
