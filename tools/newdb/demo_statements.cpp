// Bank statements of the demo folder: the accounts' history of earlier statements, made from the demo's own
// documents, and one statement of today for every account with a reader: the own account's in the 1C text (the
// sent order paid, one receipt) and one account for each further format, each named by its settings and starting
// from the account's balance.
#include "demo.h"
#include "demo_data.h"
#include "demo_statement_files.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace newdb {

namespace {

QString money(double v)
{
    return text::formatNumber(v, u"0.00");
}

double number(dbf::Table& t, const char* field)
{
    return text::parseNumber(t.field(field).asString()).value_or(0);
}

// Accounts whose banks send their statements in the further formats: account (without its key), bank, format
// code and the balance a month ago.
struct StatementAccount {
    const char* account;
    int bank;
    int code;
    double opening;
};
constexpr StatementAccount statementAccounts[] = {
    {"40702810000000002002", 1, 15, 1000000.00}, {"40702810000000006006", 0, 88, 750000.00},
    {"40702810000000007007", 0, 90, 420000.00},  {"40702810000000008008", 1, 95, 300000.00},
    {"40702810000000009009", 1, 98, 640000.00},  {"40702810000000001010", 2, 80, 210000.00},
    {"40702810000000001111", 2, 81, 95000.00},
};

// Today's operations of each further format: an expense to one counterparty, a receipt from another, and in the
// positional text a bank fee without a number.
struct TodayPlan {
    int code;
    const char* expenseNumber;
    double expense;
    int payee;
    const char* expensePurpose;
    const char* receiptNumber;
    double receipt;
    int payer;
    const char* receiptPurpose;
    double fee = 0;
};
constexpr TodayPlan plans[] = {
    {15, "231", 250000.00, 1, "Оплата по договору подряда 12/П", "232", 75300.50, 3, "Возврат неиспользованного аванса",
     1500.00},
    {88, "881", 48200.00, 2, "Оплата услуг связи по счету 88", "882", 96000.00, 0,
     "Оплата за передачу электроэнергии по договору 12-Э"},
    {90, "901", 12750.40, 0, "Оплата за электроэнергию собственных нужд", "902", 31000.00, 3,
     "Возмещение затрат по договору 7-А"},
    {91, "911", 18400.00, 2, "Оплата сопровождения программ по счету 911", "912", 42000.00, 1,
     "Оплата за технологическое присоединение по договору 3-ТП"},
    {92, "921", 6300.00, 3, "Оплата кабельной продукции по счету 921", "922", 15500.00, 0,
     "Возврат излишне уплаченного аванса"},
    {95, "951", 22000.00, 1, "Оплата трансформаторного масла по счету 951", "952", 54300.25, 2,
     "Оплата за передачу электроэнергии по договору 95-Э"},
    {98, "981", 33150.00, 3, "Оплата работ по ремонту кабельной линии", "982", 128000.00, 0,
     "Оплата за передачу электроэнергии по договору 98-Э"},
    {80, "801", 9900.00, 2, "Оплата лицензий по счету 801", "802", 27600.00, 1, "Оплата по договору аренды 80-А"},
    {81, "811", 4150.00, 0, "Оплата поверки счетчиков по договору 81", "812", 11200.00, 3,
     "Возмещение расходов по договору 81-В"},
};

// The file of each format, relative to the working folder (NVIP keeps 50 characters of a path): 1C texts named
// by the account's VIP, the others by the settings row.
QString statementFile(int code)
{
    switch (code) {
    case 98:
        return QStringLiteral("vipiski/vipiska_98.dbf");
    case 80:
    case 81:
        return QStringLiteral("vipiski/%1").arg(code);
    default:
        return QStringLiteral("vipiski/vipiska_%1.txt").arg(code);
    }
}

bool readsVip(int code)
{
    return code == 99 || code == 88 || code == 90;
}

void addStatementAccounts(const QString& db)
{
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    for (const StatementAccount& a : statementAccounts) {
        const demo::Bank& bank = demo::banks[a.bank];
        appendRow(accounts, {{"TP", s("0")},
                             {"NAME", s(bank.name) + s(" Г.") + s(bank.place)},
                             {"ACC", withAccountKey(s(bank.bic), s(a.account))},
                             {"VAL", s("RUR")},
                             {"SUM3", money(a.opening)},
                             {"N", a.code},
                             {"R4", 0},
                             {"BIC", s(bank.bic)},
                             {"KC", s(bank.corrAccount)},
                             {"INN", withInnCheckDigit(s(demo::companyInnBase))},
                             {"NMPL", s(demo::companyName)},
                             {"KPPP", s(demo::companyKpp)}});
    }
}

// --- the history of earlier statements ---

// Receipts and expenses of one account on one day.
struct Turnover {
    double in = 0, out = 0;
};
using DailyTurnovers = std::map<QString, std::map<QDate, Turnover>>; // account -> day -> turnover

// What the demo's documents say the banks reported from `from` (exclusive) to `to` (inclusive): archived payments
// by their payment date, receipts taken in (archived or in work) by their receipt date, and the lines still waiting
// in the operations pool. Each operation stands in one of these places only.
DailyTurnovers turnoversOf(const QString& db, const QDate& from, const QDate& to)
{
    DailyTurnovers t;
    const auto inWindow = [&](const QDate& d) { return d.isValid() && d > from && d <= to; };
    const auto scan = [&](const QString& table, const char* account, const char* date, const char* amount,
                          bool receipt) {
        if (!dbf::Table::exists(db, table))
            return;
        dbf::Table rows = dbf::Table::open(db, table);
        for (rows.first(); !rows.eof(); rows.next()) {
            const QDate d = rows.field(date).asDate();
            if (!inWindow(d))
                continue;
            Turnover& day = t[rows.field(account).asString().trimmed()][d];
            (receipt ? day.in : day.out) += rows.field(amount).asDouble();
        }
    };
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        scan(tables::paymentArchiveName(month), "ACCPL", "D3", "SUM", false);
        scan(tables::receiptArchiveName(month), "ACCPOL", "D1", "SUMZ", true);
    }
    scan(QStringLiteral("docp"), "ACCPOL", "D1", "SUMZ", true);
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    for (pool.first(); !pool.eof(); pool.next()) {
        const QDate d = text::parseDate(pool.field("DATA").asString(), u"yy-mm-dd");
        if (!inWindow(d))
            continue;
        Turnover& day = t[pool.field("ACCOR").asString().trimmed()][d];
        if (pool.field("DK").asString() == u"+")
            day.in += number(pool, "KRE");
        else
            day.out += number(pool, "DEB");
    }
    return t;
}

// Every account's statements of the last month into arxkacc, from the balance its SUM3 holds a month ago, and
// the account's state after the last of them; the statements posted today already included, so that today's
// statement file continues from them.
void writeAccountHistory(const QString& db, const QDate& today)
{
    const QDate from = today.addDays(-30);
    const DailyTurnovers turnovers = turnoversOf(db, from, today);
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    dbf::Table history = dbf::Table::open(db, QStringLiteral("arxkacc"));
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const QString acc = accounts.field("ACC").asString().trimmed();
        double balance = number(accounts, "SUM3");
        std::map<QDate, Turnover> days{{from, {}}};
        if (const auto it = turnovers.find(acc); it != turnovers.end())
            days.insert(it->second.begin(), it->second.end());
        Turnover last;
        double incoming = balance;
        for (const auto& [day, turnover] : days) {
            incoming = balance;
            balance = text::roundHalfAway(balance + turnover.in - turnover.out, 2);
            last = turnover;
            appendRow(history, {{"ACC", acc},
                                {"VAL", accounts.field("VAL").asString()},
                                {"DT", text::formatDate(day, u"yy-mm-dd")},
                                {"SUM0", money(incoming)},
                                {"SUM1", money(balance)},
                                {"OB0", money(turnover.in)},
                                {"OB1", money(turnover.out)},
                                {"OB2", s("0")}});
        }
        accounts.edit();
        accounts.field("DT").set(text::formatDate(days.rbegin()->first, u"yy-mm-dd"));
        accounts.field("SUM0").set(money(incoming));
        accounts.field("SUM1").set(money(balance));
        accounts.field("OB0").set(money(last.in));
        accounts.field("OB1").set(money(last.out));
        accounts.field("OB2").set(s("0"));
        accounts.field("SUM3").set(money(balance));
        accounts.post();
    }
}

// --- today's statements ---

BankOperation withCounterparty(BankOperation op, int index)
{
    const demo::Counterparty& c = demo::counterparties[index];
    const demo::Bank& b = demo::banks[c.bank];
    op.inn = withInnCheckDigit(s(c.innBase));
    op.kpp = s(c.kpp);
    op.name = s(c.name);
    op.account = withAccountKey(s(b.bic), s(c.account));
    op.bic = s(b.bic);
    op.corrAccount = s(b.corrAccount);
    op.bank = s(b.name) + s(" Г.") + s(b.place);
    return op;
}

DayStatement statementOf(dbf::Table& account, const QDate& today)
{
    DayStatement st;
    st.account = account.field("ACC").asString().trimmed();
    st.holderInn = account.field("INN").asString();
    st.holderName = account.field("NMPL").asString();
    st.holderKpp = account.field("KPPP").asString();
    st.bic = account.field("BIC").asString();
    st.bank = account.field("NAME").asString();
    st.day = today;
    st.incoming = number(account, "SUM3");
    return st;
}

// The own account's statement: the orders sent to the bank paid, and a receipt from a counterparty. The members of
// a consolidated payment are no orders of their own: the bank pays their head's.
DayStatement ownStatement(const QString& db, dbf::Table& account, const QDate& today)
{
    DayStatement st = statementOf(account, today);
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    for (doc.first(); !doc.eof(); doc.next()) {
        if (doc.field("KVIT").asString() != u"S" || doc.field("ACCPL").asString().trimmed() != st.account ||
            doc.field("KBK").asString().trimmed() == u"SVV")
            continue;
        BankOperation paid;
        paid.number = doc.field("NP").asString().trimmed();
        paid.amount = doc.field("SUM").asDouble();
        paid.documentDate = doc.field("D4").asDate();
        paid.purpose = doc.field("GROUND").asString();
        paid.inn = doc.field("INNPOL").asString();
        paid.kpp = doc.field("KPPL").asString();
        paid.name = doc.field("NMPOL").asString();
        paid.account = doc.field("ACCPOL").asString();
        paid.bic = doc.field("BICBPOL").asString();
        paid.corrAccount = doc.field("KABP").asString();
        paid.bank = doc.field("BNKPOL").asString();
        st.operations << paid;
    }
    st.operations << withCounterparty({true, s("318"), 150000.00, today,
                                       s("Оплата за технологическое присоединение "
                                         "по договору 45-ТП")},
                                      3);
    return st;
}

DayStatement plannedStatement(dbf::Table& account, const TodayPlan& p, const QDate& today)
{
    DayStatement st = statementOf(account, today);
    st.operations << withCounterparty({false, s(p.expenseNumber), p.expense, today.addDays(-1), s(p.expensePurpose)},
                                      p.payee)
                  << withCounterparty({true, s(p.receiptNumber), p.receipt, today.addDays(-1), s(p.receiptPurpose)},
                                      p.payer);
    if (p.fee > 0) {
        BankOperation fee{false, QString(), p.fee, today, s("Комиссия банка за ведение счета")};
        fee.name = st.bank;
        fee.bic = st.bic;
        st.operations << fee;
    }
    return st;
}

// The settings row of a format read from the file named there.
void addSettingsRow(dbf::Table& settings, int code, const QString& path, const PositionalLayout* positions)
{
    settings.append();
    settings.field("N").set(code);
    settings.field("PATH").set(path);
    if (positions) {
        const PositionalLayout& l = *positions;
        const std::pair<const char*, int> values[] = {
            {"X0", l.incomingLine},
            {"Y0", l.balanceColumn},
            {"X1", 0},
            {"Y1", l.balanceColumn},
            {"D0", l.debit},
            {"K0", l.credit},
            {"KOM", l.number},
            {"DT", 1},
            {"LD", 8},
            {"LN", l.purpose},
            {"STR", 1},
            {"B", l.header},
            {"E", l.dropped},
        };
        for (const auto& [field, value] : values)
            settings.field(field).set(value);
    }
    settings.post();
}

void writeStatement(const QDir& work, dbf::Table& account, dbf::Table& settings, const DayStatement& st,
                    const DayStatement& own)
{
    const int code = account.field("N").asInt();
    const QString file = statementFile(code);
    const QString path = work.filePath(file);
    const PositionalLayout positions;
    switch (code) {
    case 99:
        writeStatementText(path, statement1cKeys(st));
        break;
    case 88:
        writeStatementText(path, statement1cKeys(st, &own));
        break;
    case 90:
        writeStatementText(path, statement1cLines(st));
        break;
    case 91:
    case 95:
        writeStatementText(path, statement1cOld(st));
        break;
    case 92:
        writeStatementText(path, statementImpex(st));
        break;
    case 98:
        writeStatmntTable(path, st);
        break;
    case 80:
    case 81:
        writeStatmentTable(path, st);
        break;
    default:
        writeStatementText(path, statementPositional(st, positions), true);
        break;
    }
    if (readsVip(code)) {
        account.edit();
        account.field("VIP").set(path);
        account.post();
    } else {
        addSettingsRow(settings, code, file, code == 15 ? &positions : nullptr);
    }
}

} // namespace

DayStatement ownAccountStatement(const QString& db, const QDate& today)
{
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    for (accounts.first(); !accounts.eof(); accounts.next())
        if (accounts.field("ACC").asString().trimmed() == ownAccount())
            return ownStatement(db, accounts, today);
    throw dbf::Error(QStringLiteral("нет собственного счета %1").arg(ownAccount()), QStringLiteral("koracc"));
}

void addDemoStatements(const QString& folder, const QDate& today)
{
    const QDir work(QFileInfo(folder).absoluteFilePath());
    const QString db = work.filePath(QStringLiteral("db"));
    work.mkpath(QStringLiteral("vipiski"));
    addStatementAccounts(db);
    writeAccountHistory(db, today);

    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    dbf::Table settings = dbf::Table::open(db, QStringLiteral("NVIP"));
    const DayStatement own = ownAccountStatement(db, today);
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const int code = accounts.field("N").asInt();
        if (code == 99) {
            writeStatement(work, accounts, settings, own, own);
            continue;
        }
        for (const TodayPlan& p : plans)
            if (p.code == code)
                writeStatement(work, accounts, settings, plannedStatement(accounts, p, today), own);
    }
}

} // namespace newdb
