// Posting of a loaded statement: checks and questions first, then one transaction under the account row's lock: the
// pool rows, the marks of the work lines, the history row and last the account row.
#include "statements/statement_posting.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "statements/work_tables.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace statements {

namespace {

// How long the posting waits for an account row another copy holds: the other copy's posting takes moments.
constexpr int kAccountLockWait = 10000;

// A refusal whose message the posting shows before it stops.
struct PostingRefusal {
    // A plain struct rather than a StatementError: postStatement catches this type alone, so
    // errors of the tables go on to the caller.
    QString message;
};

// A statement amount as a number; an empty amount is 0.
std::optional<double> amountOfText(const QString& text)
{
    // Blank and unreadable are kept apart: "" gives 0, while a text that is no number gives
    // nullopt, which readLoaded and checkedStatement turn into a refusal.
    if (text.trimmed().isEmpty())
        return 0.0;
    return text::parseNumber(text);
}

// One line in three forms: the record number to mark it by, the text that goes to the pool, and
// the numbers the sums are made from.
struct WorkLine {
    qint64 rec = 0;
    StatementLine line;     // empty amounts written as "0", as the posting stores them
    LineAmounts amounts;
};

// A copy in memory of both work tables. The posting reads it twice, and what it writes comes from
// the second reading.
struct LoadedStatement {
    StatementBalance balance;
    QList<WorkLine> lines;
};

// Reads the whole statement before anything is written, so one bad amount in the last line still
// stops the posting with nothing changed. It takes no lock of its own: post calls it, through
// checkedStatement, while the account row is held.
LoadedStatement readLoaded(const QString& db, const QString& account)
{
    const QString linesName = tables::statementLinesName(account);
    const QString balanceName = tables::statementBalanceName(account);
    if (!dbf::Table::exists(db, linesName) || !dbf::Table::exists(db, balanceName))
        throw PostingRefusal{QStringLiteral("По счету %1 нет загруженной выписки. Загрузите выписку или сформируйте ее "
                                     "вручную")
                          .arg(account)};
    LoadedStatement s;
    dbf::Table balance = dbf::Table::open(db, balanceName);
    // The balances come from the first row alone; further rows would not be looked at.
    balance.first();
    if (balance.eof())
        throw PostingRefusal{QStringLiteral("В выписке по счету %1 нет строки остатков").arg(account)};
    s.balance.DATA = balance.field("DATA").asString().trimmed();
    s.balance.SIN = balance.field("SIN").asDouble();
    s.balance.SOUT = balance.field("SOUT").asDouble();
    dbf::Table lines = dbf::Table::open(db, linesName);
    // Counts the lines from 1 for the refusal's text; the record number in w is what the marking
    // uses.
    int n = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        ++n;
        WorkLine w{lines.recNo(), lineFromRecord(lines), {}};
        const auto receipt = amountOfText(w.line.KRE);
        const auto expense = amountOfText(w.line.DEB);
        if (!receipt || !expense)
            throw PostingRefusal{QStringLiteral("Выписка по счету %1, строка %2 (документ № %3): сумма '%4' не является "
                                         "числом. Исправьте строку и повторите обработку")
                              .arg(account)
                              .arg(n)
                              .arg(w.line.NUM.trimmed(), receipt ? w.line.DEB : w.line.KRE)};
        w.amounts = {*receipt, *expense};
        // Done after the numbers are taken. Only blank text changes: "" becomes "0", but "0,00"
        // stays as written. The pool rows and the marked work lines both get this text.
        for (QString* amount : {&w.line.KRE, &w.line.DEB})
            if (amount->trimmed().isEmpty())
                *amount = QStringLiteral("0");
        s.lines.append(w);
    }
    return s;
}

// What the posting writes into the account row, and the history row it appends (arxkacc's first ten fields).
struct AccountUpdate {
    // planOf fills these by position, so their order here must match its list of values.
    QString DT, SUM0, SUM1, SUM3, OB0, OB1, OB2;
};
// Paired by index with the ten values planOf puts into history; a name added or moved here needs
// the same change there.
constexpr const char* kHistoryFields[] = {"ACC", "VAL", "DT", "SUM0", "SUM1", "DT2", "SUM2", "OB0", "OB1", "OB2"};

// Everything a posting writes.
struct PostingPlan {
    QString account;
    AccountUpdate update;
    QStringList history;             // values of kHistoryFields
    QList<qint64> lines;             // the work lines to mark posted (KL = account)
    QList<StatementLine> pool;
};

// The account row of `account`, its record number (0 when there is none).
qint64 findAccount(dbf::Table& accounts, const QString& account)
{
    // The stored number is trimmed but the argument is not, so callers pass it trimmed, as
    // postStatement does. With two rows of one number the first is taken.
    for (accounts.first(); !accounts.eof(); accounts.next())
        if (accounts.field("ACC").asString().trimmed() == account)
            return accounts.recNo();
    // Record numbers of a dBase table start at 1, so 0 cannot be a row.
    return 0;
}

// Fills the row in memory: the caller must already have it in edit, and its post writes it.
void setAccount(dbf::Table& accounts, const AccountUpdate& u)
{
    accounts.field("DT").set(u.DT);
    accounts.field("SUM0").set(u.SUM0);
    // The balance the next statement has to start from: after a posting that ends with 1300,
    // checkedStatement accepts only a statement whose SIN is 1300.
    accounts.field("SUM3").set(u.SUM3);
    accounts.field("SUM1").set(u.SUM1);
    accounts.field("OB2").set(u.OB2);
    accounts.field("OB0").set(u.OB0);
    accounts.field("OB1").set(u.OB1);
}

// The pool rows in one append, so that however many there are they cost one journal sync.
void appendPoolRows(const QString& db, const QList<StatementLine>& rows)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    QByteArray records;
    for (const StatementLine& row : rows) {
        // The table serves here only to lay out a record: a new one is opened, filled and copied
        // as bytes, then cancelled, so no row is written by itself.
        pool.append();
        setRecordFromLine(pool, row);
        // A view and not a copy, so the bytes must be appended to the batch before cancel drops
        // the record.
        const std::string_view bytes = pool.current().bytes();
        records.append(bytes.data(), qsizetype(bytes.size()));
        pool.cancel();
    }
    dbf::appendRecords(pool, records);
}

// Marks the work lines posted: KL the account, empty amounts "0" (as the posting stores them).
void markLines(const QString& db, const PostingPlan& p, const QList<WorkLine>& lines)
{
    // A statement may have balances and no lines; post then still goes on to the history and the
    // account row.
    if (lines.isEmpty())
        return;
    dbf::Table table = dbf::Table::open(db, tables::statementLinesName(p.account));
    // The rewriting hands back only a record number, so the lines are looked up by it. The plan's
    // numbers come from the same lines, so each one is found.
    QHash<qint64, StatementLine> marked;
    for (const WorkLine& w : lines)
        marked.insert(w.rec, w.line);
    dbf::rewriteRecords(table, p.lines, [&](qint64 rec) {
        // This mark is what checkedStatement looks for when the same statement is posted again.
        table.field("KL").set(p.account);
        table.field("KRE").set(marked[rec].KRE);
        table.field("DEB").set(marked[rec].DEB);
    });
}

void appendHistory(const QString& db, const PostingPlan& p)
{
    dbf::Table history = dbf::Table::open(db, QStringLiteral("arxkacc"));
    history.append();
    for (int i = 0; i < p.history.size(); ++i)
        history.field(kHistoryFields[i]).set(p.history[i]);
    history.post();
}

// Needs the cursor on the account's row, with the row held in edit. It runs once before the
// questions and once inside the transaction, and both times refuses by throwing.
LoadedStatement checkedStatement(const ui::WorkingState& st, const QString& account, dbf::Table& accounts)
{
    LoadedStatement s = readLoaded(st.db_path, account);
    const QString sum3 = accounts.field("SUM3").asString().trimmed();
    // An empty control balance counts as 0, so such an account takes only a statement with an
    // incoming balance of 0.
    const auto control = amountOfText(sum3);
    if (!control)
        throw PostingRefusal{QStringLiteral("Контрольный остаток счета %1 '%2' не является числом").arg(account, sum3)};
    // Compared in whole kopecks, so that the inexact fractions of a double do not refuse equal
    // sums: 1000.1 and "1000,10" are both 100010.
    if (text::kopecks(s.balance.SIN) != text::kopecks(*control))
        throw PostingRefusal{QStringLiteral("Не совпадают вх.остаток выписки с остатком на счете ") + account};
    // A repeated posting usually fails the balance check above, since SUM3 has moved to the
    // outgoing balance. When the incoming and outgoing balances are equal that check passes, and
    // the marks are what stops it. One marked line is enough.
    for (const WorkLine& w : s.lines)
        if (w.line.KL.trimmed() == account)
            throw PostingRefusal{QStringLiteral("Выписка по счету %1 уже обработана: ее строки отмечены как проведенные. "
                                         "Повторная обработка отменяется")
                              .arg(account)};
    return s;
}

// Works out in memory all that will be written and changes no table; the account row is only read,
// for the history's values.
PostingPlan planOf(const LoadedStatement& s, const QString& account, dbf::Table& accounts)
{
    PostingPlan p;
    p.account = account;
    double receipts = 0, expenses = 0;
    for (const WorkLine& w : s.lines) {
        // Both amounts of a line are added whatever its DK, while the turnover check in post takes
        // only the amount its sign points to.
        receipts += w.amounts.receipt;
        expenses += w.amounts.expense;
        p.pool << poolRow(w.line, account);
        p.lines << w.rec;
    }
    // By position: DT, SUM0, SUM1, SUM3, OB0, OB1, OB2. With SIN 1000, receipts 500, expenses 200
    // and SOUT 1300, SUM0 is 1000, SUM1 and SUM3 are 1300, OB0 is "500,00" and OB1 "200,00".
    p.update = {s.balance.DATA, text::formatGeneral(s.balance.SIN), text::formatGeneral(s.balance.SOUT),
                text::formatGeneral(s.balance.SOUT), text::formatNumber(receipts, u"0.00"),
                text::formatNumber(expenses, u"0.00"), QStringLiteral("0")};
    const auto field = [&accounts](const char* f) { return accounts.field(f).asString(); };
    const AccountUpdate& u = p.update;
    p.history = {field("ACC"), field("VAL"), u.DT, u.SUM0, u.SUM1, field("DT2"), field("SUM2"), u.OB0, u.OB1, u.OB2};
    return p;
}

PostingOutcome post(const ui::WorkingState& st, ui::Dialogs& dialogs, const QString& account)
{
    const QString& db = st.db_path;
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    const qint64 rec = findAccount(accounts, account);
    if (rec == 0)
        throw PostingRefusal{QStringLiteral("Счет %1 не найден в таблице счетов").arg(account)};

    // Set before the first edit, so that both times the row is locked the wait applies.
    accounts.setLockWait(kAccountLockWait);
    // Checks and questions before the lock is kept, so no copy waits on this user's answer. The checks read the
    // statement under the account row's lock for a moment: a posting of another copy under way ends (or is rolled
    // back) first, so they see it whole.
    const LoadedStatement first = [&] {
        accounts.go(rec);
        accounts.edit();
        // The row is let go on both ways out; otherwise it would stay held while a question stands
        // on the screen.
        try {
            LoadedStatement s = checkedStatement(st, account, accounts);
            accounts.cancel();
            return s;
        } catch (...) {
            accounts.cancel();
            throw;
        }
    }();
    // Starts as the change of the balance and ends at 0 when the lines explain it. From 1000,00 to
    // 1300,00 it is 30000 kopecks; a receipt of 500,00 makes it -20000, an expense of 200,00
    // brings it to 0. Lines with another DK are left out.
    qint64 difference = text::kopecks(first.balance.SOUT) - text::kopecks(first.balance.SIN);
    for (const WorkLine& w : first.lines) {
        if (w.line.DK == u"+")
            difference -= text::kopecks(w.amounts.receipt);
        else if (w.line.DK == u"-")
            difference += text::kopecks(w.amounts.expense);
    }
    // One kopeck either way is let pass. The question asks whether to cancel, so Yes stops the
    // posting and any other answer goes on.
    if (std::llabs(difference) > 1 && dialogs.ask(turnoverQuestion(difference / 100.0)) == ui::Answer::Yes)
        return PostingOutcome::Refused;
    if (!st.user_deps.isEmpty())
        for (const WorkLine& w : first.lines)
            if (const QString fault = branchLineFault(w.line); !fault.isEmpty())
                throw PostingRefusal{fault};

    // Opened only after the last question. A throw from here on leaves without the commit, and the
    // writes are undone.
    dbf::Transaction tx;
    // Another copy may have posted since the row was let go, so it is locked and checked again;
    // the plan is built from this reading and not from the first.
    accounts.go(rec);
    accounts.edit();   // held until the transaction ends
    const LoadedStatement s = checkedStatement(st, account, accounts);   // as it stands under the lock
    const PostingPlan plan = planOf(s, account, accounts);
    appendPoolRows(db, plan.pool);
    markLines(db, plan, s.lines);
    appendHistory(db, plan);
    setAccount(accounts, plan.update);
    accounts.post();
    tx.commit();
    return PostingOutcome::Posted;
}

} // namespace

QString branchLineFault(const StatementLine& line)
{
    struct Rule {
        bool (*failed)(const StatementLine&);
        const char16_t* message;
    };
    // Static, so that the rules can use them without a capture; only a lambda without captures
    // converts to the function pointer in Rule.
    static const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    // An amount that does not read counts as missing too, as does a negative one; "0,01" is the
    // least that passes.
    static const auto below = [](const QString& s) { return amountOfText(s).value_or(0) < 0.01; };
    // The order decides which message is shown when several values are missing. The first four
    // rules hold for every line, the others only for DK "+" or "-".
    static const Rule rules[] = {
        {[](const StatementLine& l) { return blank(l.DATA); },
         u"У документа выписки отсутствует ДАТА проводки.Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return blank(l.NUM); },
         u"У документа выписки отсутствует НОМЕР.Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return blank(l.OSN); },
         u"У документа выписки отсутствует ОСНОВАНИЕ (назначение п.п.).Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return blank(l.dpp); },
         u"У документа выписки отсутствует ДАТА П.П.Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return l.DK == u"+" && below(l.KRE); },
         u"У документа поступления отсутствует СУММА.Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return l.DK == u"+" && blank(l.nmpl); },
         u"У документа поступления отсутствует ОТПРАВИТЕЛЬ (наименование контрагента ) .Исправьте вручную и "
         u"повторите операцию"},
        {[](const StatementLine& l) { return l.DK == u"+" && blank(l.R2); },
         u"У документа поступления отсутствует СЧЕТ ПЛАТЕЛЬЩИКА (р.с. контрагента ) .Исправьте вручную и повторите "
         u"операцию"},
        {[](const StatementLine& l) { return l.DK == u"-" && below(l.DEB); },
         u"У расходного документа отсутствует СУММА.Исправьте вручную и повторите операцию"},
        {[](const StatementLine& l) { return l.DK == u"-" && blank(l.POL); },
         u"У расходного документа отсутствует ПОЛУЧАТЕЛЬ (наименование контрагента).Исправьте вручную и повторите "
         u"операцию"},
        {[](const StatementLine& l) { return l.DK == u"-" && blank(l.PAC); },
         u"У расходного документа отсутствует СЧЕТ ПОЛУЧАТЕЛЯ.Исправьте вручную и повторите операцию"},
    };
    for (const Rule& r : rules)
        if (r.failed(line))
            return QString::fromUtf16(r.message);
    return {};
}

QString turnoverQuestion(double difference)
{
    return QStringLiteral("Обороты по счету не совпадают с итоговой суммой документов выписки  на \n") +
           text::formatNumber(difference, u"0.00") + QStringLiteral(" Отменяем обработку?");
}

StatementLine poolRow(const StatementLine& line, const QString& account)
{
    StatementLine row = line;
    row.ACCOR = account;
    // Only one mark is taken off: "!!abc" becomes "!abc".
    if (row.OSN.startsWith(u'!'))
        row.OSN.remove(0, 1);
    // "--" is what statementDate gives for a blank date.
    if (row.dpp.trimmed() == u"--")
        row.dpp = row.DATA;
    row.KL.clear();
    row.R1.clear();
    row.COR.clear();
    return row;
}

PostingOutcome postStatement(const ui::WorkingState& st, ui::Dialogs& dialogs, const QString& account)
{
    try {
        // Trimmed here once, since the comparisons with stored numbers and the names of the work
        // tables rely on it.
        return post(st, dialogs, account.trimmed());
    } catch (const PostingRefusal& r) {
        dialogs.message(r.message, ui::MessageKind::Warning);
        return PostingOutcome::Refused;
    }
}

} // namespace statements
