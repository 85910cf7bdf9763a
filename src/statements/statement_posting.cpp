// Posting of a loaded statement: checks and questions first, then under the account row's lock a note of what is
// to be written, the pool rows, the marks of the work lines, the history row and last the account row.
#include "statements/statement_posting.h"

#include "platform/dbf/record_batch.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "statements/work_tables.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>
#include <optional>

namespace statements {

namespace detail {
std::function<void(PostingStep, int)> postingHook;
}

namespace {

void reach(PostingStep step, int index = 0)
{
    if (detail::postingHook)
        detail::postingHook(step, index);
}

// How long the posting waits for an account row another copy holds: the other copy's posting takes moments.
constexpr int kAccountLockWait = 10000;

// A refusal whose message the posting shows before it stops.
struct Refusal {
    QString message;
};

qint64 kopecks(double value) { return std::llround(text::roundHalfAway(value, 2) * 100); }

// A statement amount as a number; an empty amount is 0.
std::optional<double> amountOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return text::parseNumber(text);
}

struct WorkLine {
    qint64 rec = 0;
    StatementLine line;     // empty amounts written as "0", as the posting stores them
    LineAmounts amounts;
};

struct LoadedStatement {
    StatementBalance balance;
    QList<WorkLine> lines;
};

LoadedStatement readLoaded(const QString& db, const QString& account)
{
    const QString linesName = tables::statementLinesName(account);
    const QString balanceName = tables::statementBalanceName(account);
    if (!dbf::Table::exists(db, linesName) || !dbf::Table::exists(db, balanceName))
        throw Refusal{QStringLiteral("По счету %1 нет загруженной выписки. Загрузите выписку или сформируйте ее "
                                     "вручную")
                          .arg(account)};
    LoadedStatement s;
    dbf::Table balance = dbf::Table::open(db, balanceName);
    balance.first();
    if (balance.eof())
        throw Refusal{QStringLiteral("В выписке по счету %1 нет строки остатков").arg(account)};
    s.balance.DATA = balance.field("DATA").asString().trimmed();
    s.balance.SIN = balance.field("SIN").asDouble();
    s.balance.SOUT = balance.field("SOUT").asDouble();
    dbf::Table lines = dbf::Table::open(db, linesName);
    int n = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        ++n;
        WorkLine w{lines.recNo(), lineFromRecord(lines), {}};
        const auto receipt = amountOf(w.line.KRE);
        const auto expense = amountOf(w.line.DEB);
        if (!receipt || !expense)
            throw Refusal{QStringLiteral("Выписка по счету %1, строка %2 (документ № %3): сумма '%4' не является "
                                         "числом. Исправьте строку и повторите обработку")
                              .arg(account)
                              .arg(n)
                              .arg(w.line.NUM.trimmed(), receipt ? w.line.DEB : w.line.KRE)};
        w.amounts = {*receipt, *expense};
        for (QString* amount : {&w.line.KRE, &w.line.DEB})
            if (amount->trimmed().isEmpty())
                *amount = QStringLiteral("0");
        s.lines.append(w);
    }
    return s;
}

// What the posting writes into the account row, and the history row it appends (arxkacc's first ten fields).
struct AccountUpdate {
    QString DT, SUM0, SUM1, SUM3, OB0, OB1, OB2;
};
constexpr const char* kHistoryFields[] = {"ACC", "VAL", "DT", "SUM0", "SUM1", "DT2", "SUM2", "OB0", "OB1", "OB2"};

// Everything a posting writes, kept in the note so that a stopped posting can be finished.
struct PostingPlan {
    QString account;
    QString date;
    AccountUpdate update;
    QStringList history;             // values of kHistoryFields
    qint64 historyBefore = 0;        // records of arxkacc before the posting
    QList<WorkLine> lines;           // the work lines to mark posted (KL = account)
    QList<StatementLine> pool;
};

QString notePath(const QString& db, const QString& account)
{
    return QDir(db).filePath(QStringLiteral("postings/") + account + QStringLiteral(".json"));
}

QJsonObject lineJson(const StatementLine& line)
{
    QJsonObject o;
    for (const LineMember& m : lineMembers())
        if (!(line.*m.member).isEmpty())
            o.insert(QString::fromLatin1(m.field), line.*m.member);
    return o;
}

StatementLine lineOfJson(const QJsonObject& o)
{
    StatementLine line;
    for (const LineMember& m : lineMembers())
        line.*m.member = o.value(QString::fromLatin1(m.field)).toString();
    return line;
}

void writeNote(const QString& path, const PostingPlan& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("account"), p.account);
    o.insert(QStringLiteral("date"), p.date);
    const AccountUpdate& u = p.update;
    o.insert(QStringLiteral("update"), QJsonArray{u.DT, u.SUM0, u.SUM1, u.SUM3, u.OB0, u.OB1, u.OB2});
    o.insert(QStringLiteral("history"), QJsonArray::fromStringList(p.history));
    o.insert(QStringLiteral("historyBefore"), p.historyBefore);
    QJsonArray lines, pool;
    for (const WorkLine& w : p.lines)
        lines.append(QJsonObject{{QStringLiteral("rec"), w.rec}, {QStringLiteral("line"), lineJson(w.line)}});
    for (const StatementLine& row : p.pool)
        pool.append(lineJson(row));
    o.insert(QStringLiteral("lines"), lines);
    o.insert(QStringLiteral("pool"), pool);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    const QByteArray text = QJsonDocument(o).toJson();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        throw dbf::Error(QStringLiteral("Не удалось записать отметку обработки выписки"), path);
}

std::optional<PostingPlan> readNote(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonArray u = o.value(QStringLiteral("update")).toArray();
    if (o.isEmpty() || u.size() != 7)
        throw dbf::Error(QStringLiteral("Отметка обработки выписки повреждена"), path);
    PostingPlan p;
    p.account = o.value(QStringLiteral("account")).toString();
    p.date = o.value(QStringLiteral("date")).toString();
    p.update = {u[0].toString(), u[1].toString(), u[2].toString(), u[3].toString(),
                u[4].toString(), u[5].toString(), u[6].toString()};
    for (const QJsonValue& v : o.value(QStringLiteral("history")).toArray())
        p.history << v.toString();
    p.historyBefore = o.value(QStringLiteral("historyBefore")).toInteger();
    for (const QJsonValue& v : o.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject l = v.toObject();
        p.lines.append({l.value(QStringLiteral("rec")).toInteger(), lineOfJson(l.value(QStringLiteral("line")).toObject()),
                        {}});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("pool")).toArray())
        p.pool.append(lineOfJson(v.toObject()));
    return p;
}

// The account row of `account`, its record number (0 when there is none).
qint64 findAccount(dbf::Table& accounts, const QString& account)
{
    for (accounts.first(); !accounts.eof(); accounts.next())
        if (accounts.field("ACC").asString().trimmed() == account)
            return accounts.recNo();
    return 0;
}

bool accountCarries(dbf::Table& accounts, const AccountUpdate& u)
{
    const auto is = [&accounts](const char* f, const QString& v) { return accounts.field(f).asString().trimmed() == v; };
    return is("DT", u.DT) && is("SUM0", u.SUM0) && is("SUM1", u.SUM1) && is("SUM3", u.SUM3) && is("OB0", u.OB0) &&
           is("OB1", u.OB1) && is("OB2", u.OB2);
}

void setAccount(dbf::Table& accounts, const AccountUpdate& u)
{
    accounts.field("DT").set(u.DT);
    accounts.field("SUM0").set(u.SUM0);
    accounts.field("SUM3").set(u.SUM3);
    accounts.field("SUM1").set(u.SUM1);
    accounts.field("OB2").set(u.OB2);
    accounts.field("OB0").set(u.OB0);
    accounts.field("OB1").set(u.OB1);
}

// The pool rows of the plan that are not in the pool yet (a stopped posting wrote the first ones). A pool row
// taken by reconciliation since is still there, marked deleted, so it is found too.
QList<StatementLine> missingPoolRows(dbf::Table& pool, const PostingPlan& p)
{
    QList<StatementLine> missing = p.pool;
    pool.refresh();
    const int accor = pool.fieldIndex(u"ACCOR");
    for (qint64 r = 1; r <= pool.physicalCount() && !missing.isEmpty(); ++r) {
        pool.go(r);
        if (pool.field(accor).asString().trimmed() != p.account)
            continue;
        const qsizetype i = missing.indexOf(lineFromRecord(pool));
        if (i >= 0)
            missing.removeAt(i);
    }
    return missing;
}

void appendPoolRows(const QString& db, const QList<StatementLine>& rows)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    for (int i = 0; i < rows.size(); ++i) {
        pool.append();
        setRecordFromLine(pool, rows[i]);
        pool.post();
        reach(PostingStep::PoolRow, i);
    }
    pool.sync();
}

// Marks the plan's work lines posted: KL the account, empty amounts "0". Only lines still as the plan read them
// are marked, so a statement loaded since a stopped posting is left alone.
void markLines(const QString& db, const PostingPlan& p)
{
    const QString name = tables::statementLinesName(p.account);
    if (!dbf::Table::exists(db, name) || p.lines.isEmpty())
        return;
    dbf::Table lines = dbf::Table::open(db, name);
    QList<qint64> recs;
    QHash<qint64, StatementLine> expected;
    for (const WorkLine& w : p.lines) {
        if (w.rec > lines.physicalCount())
            continue;
        lines.go(w.rec);
        StatementLine now = lineFromRecord(lines);
        const bool marked = now.KL.trimmed() == p.account;
        now.KL.clear();
        for (QString* amount : {&now.KRE, &now.DEB})
            if (amount->trimmed().isEmpty())
                *amount = QStringLiteral("0");
        StatementLine want = w.line;
        want.KL.clear();
        if (!lines.isDeleted() && !marked && now == want) {
            recs << w.rec;
            expected.insert(w.rec, w.line);
        }
    }
    if (recs.isEmpty())
        return;
    dbf::RecordBatch::rewrite(lines, recs, [&](qint64 rec) {
        lines.field("KL").set(p.account);
        lines.field("KRE").set(expected[rec].KRE);
        lines.field("DEB").set(expected[rec].DEB);
    });
}

void appendHistory(const QString& db, const PostingPlan& p)
{
    dbf::Table history = dbf::Table::open(db, QStringLiteral("arxkacc"));
    for (qint64 r = p.historyBefore + 1; r <= history.physicalCount(); ++r) {
        history.go(r);
        if (history.field("ACC").asString().trimmed() == p.account && history.field("DT").asString().trimmed() == p.date)
            return;   // written by the posting that was stopped
    }
    history.append();
    for (int i = 0; i < p.history.size(); ++i)
        history.field(kHistoryFields[i]).set(p.history[i]);
    history.post();
}

// Writes what the plan holds, each step only where it is not done yet, the account row last; then the note goes.
void carryOut(const QString& db, const PostingPlan& p, dbf::Table& lockedAccount, bool resumed)
{
    if (resumed) {
        dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
        appendPoolRows(db, missingPoolRows(pool, p));
    } else {
        appendPoolRows(db, p.pool);
    }
    reach(PostingStep::PoolWritten);
    markLines(db, p);
    reach(PostingStep::LinesMarked);
    appendHistory(db, p);
    reach(PostingStep::HistoryWritten);
    setAccount(lockedAccount, p.update);
    lockedAccount.post();
    reach(PostingStep::AccountWritten);
    QFile::remove(notePath(db, p.account));
}

LoadedStatement checkedStatement(const ui::WorkingState& st, const QString& account, dbf::Table& accounts)
{
    LoadedStatement s = readLoaded(st.db_path, account);
    const QString sum3 = accounts.field("SUM3").asString().trimmed();
    const auto control = amountOf(sum3);
    if (!control)
        throw Refusal{QStringLiteral("Контрольный остаток счета %1 '%2' не является числом").arg(account, sum3)};
    if (kopecks(s.balance.SIN) != kopecks(*control))
        throw Refusal{QStringLiteral("Не совпадают вх.остаток выписки с остатком на счете ") + account};
    for (const WorkLine& w : s.lines)
        if (w.line.KL.trimmed() == account)
            throw Refusal{QStringLiteral("Выписка по счету %1 уже обработана: ее строки отмечены как проведенные. "
                                         "Повторная обработка отменяется")
                              .arg(account)};
    return s;
}

PostingPlan planOf(const LoadedStatement& s, const QString& account, dbf::Table& accounts, qint64 historyBefore)
{
    PostingPlan p;
    p.account = account;
    p.date = s.balance.DATA;
    double receipts = 0, expenses = 0;
    for (const WorkLine& w : s.lines) {
        receipts += w.amounts.receipt;
        expenses += w.amounts.expense;
        p.pool << poolRow(w.line, account);
        WorkLine marked = w;
        marked.line.KL = account;
        p.lines << marked;
    }
    p.update = {s.balance.DATA, text::formatGeneral(s.balance.SIN), text::formatGeneral(s.balance.SOUT),
                text::formatGeneral(s.balance.SOUT), text::formatNumber(receipts, u"0.00"),
                text::formatNumber(expenses, u"0.00"), QStringLiteral("0")};
    const auto field = [&accounts](const char* f) { return accounts.field(f).asString(); };
    const AccountUpdate& u = p.update;
    p.history = {field("ACC"), field("VAL"), u.DT, u.SUM0, u.SUM1, field("DT2"), field("SUM2"), u.OB0, u.OB1, u.OB2};
    p.historyBefore = historyBefore;
    return p;
}

// Under the account row's lock: finishes the posting of the account that was stopped half way, if any (true,
// after its message). A note whose posting wrote the account row already is only removed.
bool finishStopped(const QString& db, ui::Dialogs& dialogs, const QString& account, dbf::Table& lockedAccount)
{
    const auto stopped = readNote(notePath(db, account));
    if (!stopped)
        return false;
    if (accountCarries(lockedAccount, stopped->update)) {
        QFile::remove(notePath(db, account));
        return false;
    }
    carryOut(db, *stopped, lockedAccount, true);
    dialogs.message(QStringLiteral("Обработка выписки по счету %1 за %2, остановленная ранее, завершена. Строки этой "
                                   "выписки переданы в модули КВИТОВКА и ПОСТУПЛЕНИЯ")
                        .arg(account, stopped->date),
                    ui::MessageKind::Warning);
    return true;
}

PostingOutcome post(const ui::WorkingState& st, ui::Dialogs& dialogs, const QString& account)
{
    const QString& db = st.db_path;
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    const qint64 rec = findAccount(accounts, account);
    if (rec == 0)
        throw Refusal{QStringLiteral("Счет %1 не найден в таблице счетов").arg(account)};

    accounts.setLockWait(kAccountLockWait);
    if (QFile::exists(notePath(db, account))) {
        accounts.go(rec);
        accounts.edit();
        if (finishStopped(db, dialogs, account, accounts))
            return PostingOutcome::Finished;
        accounts.cancel();
    }

    // Checks and questions before any lock, so no copy waits on this user's answer.
    accounts.go(rec);
    const LoadedStatement first = checkedStatement(st, account, accounts);
    qint64 difference = kopecks(first.balance.SOUT) - kopecks(first.balance.SIN);
    for (const WorkLine& w : first.lines) {
        if (w.line.DK == u"+")
            difference -= kopecks(w.amounts.receipt);
        else if (w.line.DK == u"-")
            difference += kopecks(w.amounts.expense);
    }
    if (std::llabs(difference) > 1 && dialogs.ask(turnoverQuestion(difference / 100.0)) == ui::Answer::Yes)
        return PostingOutcome::Refused;
    if (!st.user_deps.isEmpty())
        for (const WorkLine& w : first.lines)
            if (const QString fault = branchLineFault(w.line); !fault.isEmpty())
                throw Refusal{fault};

    accounts.go(rec);
    accounts.edit();   // held until the account row is written
    if (finishStopped(db, dialogs, account, accounts))
        return PostingOutcome::Finished;
    const LoadedStatement s = checkedStatement(st, account, accounts);   // as it stands under the lock
    const qint64 historyBefore = dbf::Table::open(db, QStringLiteral("arxkacc")).physicalCount();
    const PostingPlan plan = planOf(s, account, accounts, historyBefore);
    writeNote(notePath(db, account), plan);
    reach(PostingStep::NoteWritten);
    carryOut(db, plan, accounts, false);
    return PostingOutcome::Posted;
}

} // namespace

QString branchLineFault(const StatementLine& line)
{
    struct Rule {
        bool (*failed)(const StatementLine&);
        const char16_t* message;
    };
    static const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    static const auto below = [](const QString& s) { return amountOf(s).value_or(0) < 0.01; };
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
    if (row.OSN.startsWith(u'!'))
        row.OSN.remove(0, 1);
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
        return post(st, dialogs, account.trimmed());
    } catch (const Refusal& r) {
        dialogs.message(r.message, ui::MessageKind::Warning);
        return PostingOutcome::Refused;
    }
}

} // namespace statements
