// Posting a loaded statement: the balance and turnover checks, what lands in koracc, arxkacc and the pool, the
// branch checks, a posting stopped at each step and finished by the next one, and two copies posting at once.
#include "../tables/dbf_read.h"
#include "statement_fixture.h"
#include "statement_lines.h"
#include "statements/statement_posting.h"
#include "statements/work_tables.h"
#include "support/crash_points.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::Folder;
using statements::PostingOutcome;
using statements::StatementLine;

namespace {

// The account number is also the name of the table holding the account's loaded lines, which is
// why some checks read column(kAcc, "KL").
const QString kAcc = QStringLiteral("40702810900000000001");

using statementtest::line;

// A test calls reset() for the account, then statement() for the loaded lines, then post(). The
// account's SUM3 is the control balance: the incoming balance of a statement has to equal it, and
// a posting moves it to the outgoing balance. The loaded lines are marked in KL as they are
// posted. These two facts are what stop a statement from being posted a second time.
class StatementPosting : public ::testing::Test, public Folder {
protected:
    void reset(const char* sum3)
    {
        // Making the tables again empties them, so a test can call reset() once per case. The
        // loaded statement is not touched; statement() replaces that.
        for (const auto& [name, layout] : {std::pair{QStringLiteral("koracc"), &tables::accountRecord},
                                           {QStringLiteral("arxkacc"), &tables::accountHistory},
                                           {tables::operationsPoolName, &tables::statementLine}})
            tables::createTable(db, name, *layout);
        // The balance is passed as text because the field holds text, which lets a case use
        // "999,99" or "abc". DT2 and SUM2 get values of their own so that a test can follow them
        // into the history row.
        append(QStringLiteral("koracc"), {{{"ACC", kAcc}, {"NAME", "ПАО БАНК"}, {"VAL", "RUR"}, {"SUM3", sum3},
                                           {"DT2", "08-01-15"}, {"SUM2", "7"}, {"DT", "08-01-31"}}});
    }

    // Takes the incoming and outgoing balance, always dated 08-02-01. It writes the lines afresh,
    // without posting marks, so a test of repeated posting must call it only once.
    void statement(double in, double out, const QList<StatementLine>& lines)
    {
        statements::StatementRead read;
        read.balance = statements::StatementBalance{QStringLiteral("08-02-01"), in, out};
        read.lines = lines;
        statements::writeWorkTables(db, kAcc, read);
    }

    // The outcome tells whether the statement was posted; the reason for a refusal is in dialogs.
    PostingOutcome post() { return statements::postStatement(ws.state, dialogs, kAcc); }

    // Reads the table's file with the test reader, giving each row as an object with its values
    // under the field names.
    QList<QJsonObject> rows(const QString& table) const
    {
        return testsupport::readBackRecords(dbf::Table::resolve(db, table));
    }
    // Looks at the first account row only, and gives an empty string when there is none.
    QString account(const char* field) const { return column(QStringLiteral("koracc"), field).value(0); }
};

// The incoming balance must equal the control balance, and incoming plus receipts less payments
// must equal the outgoing one. The first mismatch refuses at once; the second asks the user.
TEST_F(StatementPosting, BalanceAndTurnoverChecks)
{
    struct Case {
        const char* sum3;
        double in, out;
        QList<StatementLine> lines;
        std::optional<ui::Answer> question;   // the turnover question and its answer
        PostingOutcome outcome;
        QString message;                       // the last message, when refused
    };
    // Together these lines add 20, so 100 becomes 120. An outgoing balance of 120.02 is then 0,02
    // off.
    const QList<StatementLine> two = {line("+", "50,00", "1"), line("-", "30,00", "2")};
    const QString balance = QStringLiteral("Не совпадают вх.остаток выписки с остатком на счете ") + kAcc;
    // The control balance is compared as a number: "1000" and "1000.00" are both accepted, and a
    // decimal comma is understood. In the line with '5O,00' the second character is a letter, so
    // the sum is refused instead of being read as 5 or 0.
    const Case cases[] = {
        {"1000", 1000.00, 1000.00, {}, {}, PostingOutcome::Posted, {}},
        {"1000.00", 1000.00, 1000.00, {}, {}, PostingOutcome::Posted, {}},
        {"999,99", 1000.00, 1000.00, {}, {}, PostingOutcome::Refused, balance},
        {"100", 100.00, 120.00, two, {}, PostingOutcome::Posted, {}},
        {"100", 100.00, 120.02, two, ui::Answer::Yes, PostingOutcome::Refused, {}},
        {"100", 100.00, 120.02, two, ui::Answer::No, PostingOutcome::Posted, {}},
        {"100", 100.00, 120.00, {line("+", "5O,00", "1"), line("-", "30,00", "2")}, {}, PostingOutcome::Refused,
         QStringLiteral("Выписка по счету %1, строка 1 (документ № 1): сумма '5O,00' не является числом. Исправьте "
                        "строку и повторите обработку")
             .arg(kAcc)},
        {"abc", 100.00, 100.00, {}, {}, PostingOutcome::Refused,
         QStringLiteral("Контрольный остаток счета %1 'abc' не является числом").arg(kAcc)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.sum3).toStdString() + " " + std::to_string(c.out));
        reset(c.sum3);
        statement(c.in, c.out, c.lines);
        // The question is whether to cancel, so Yes refuses the statement and No posts it in spite
        // of the difference.
        if (c.question)
            dialogs.expectAsk(QStringLiteral("Обороты по счету не совпадают с итоговой суммой документов выписки  на "
                                             "\n0,02 Отменяем обработку?"),
                              *c.question);
        dialogs.clearShown();
        // Saved after the set-up of the case and compared as bytes, so a refusal may not alter the
        // account row in any field.
        const QByteArray before = records(QStringLiteral("koracc"));
        EXPECT_EQ(post(), c.outcome);
        // Fails if the prepared question was not asked.
        dialogs.verifyDone();
        if (c.outcome == PostingOutcome::Refused) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(dialogs.lastShown(), c.message);
            }
            EXPECT_EQ(records(QStringLiteral("koracc")), before);
            EXPECT_TRUE(rows(QStringLiteral("arxkacc")).isEmpty());
            EXPECT_TRUE(rows(tables::operationsPoolName).isEmpty());
        } else {
            // A posted statement leaves one history row even when it has no lines, and one pool
            // row for each line.
            EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), 1);
            EXPECT_EQ(rows(tables::operationsPoolName).size(), c.lines.size());
        }
    }
}

// The three lines each show something else: an ordinary receipt, a payment whose ground starts
// with an exclamation mark, and a line with both sums empty.
TEST_F(StatementPosting, WhatThePostingWrites)
{
    reset("100");
    StatementLine bang = line("-", "30,00", "2", "!Оплата по счету 5", "--");
    StatementLine empty = line("-", "", "3");
    // Empties the other sum too, so that neither side of the line has an amount.
    empty.KRE.clear();
    // The empty line counts as 0: 100 plus 50 less 30 gives the 120 stated, and no question is
    // asked.
    statement(100.00, 120.00, {line("+", "50,00", "1"), bang, empty});
    EXPECT_EQ(post(), PostingOutcome::Posted);

    const QList<QJsonObject> account = rows(QStringLiteral("koracc"));
    ASSERT_EQ(account.size(), 1);
    // The old balance moves to SUM0, and the new one goes to both SUM1 and SUM3, so the next
    // statement has to start at 120. The turnovers keep two decimals and a comma, while the
    // balances are written without them.
    const std::pair<const char*, const char*> fields[] = {{"DT", "08-02-01"}, {"SUM0", "100"}, {"SUM3", "120"},
                                                          {"SUM1", "120"},    {"OB2", "0"},    {"OB0", "50,00"},
                                                          {"OB1", "30,00"}};
    for (const auto& [field, value] : fields)
        EXPECT_EQ(account[0].value(field).toString(), QString::fromUtf8(value)) << field;

    // The daily statement reads the history row by position: its fifth field is the balance, its third the date.
    const QList<QJsonObject> history = rows(QStringLiteral("arxkacc"));
    ASSERT_EQ(history.size(), 1);
    // The history row repeats the account's new figures, with DT2 and SUM2 carried over as reset()
    // wrote them. The two lists are matched by index, so a field and its value must be added at
    // the same place.
    const QStringList historyFields = {"ACC", "VAL", "DT", "SUM0", "SUM1", "DT2", "SUM2", "OB0", "OB1", "OB2"};
    const QStringList historyValues = {kAcc, "RUR", "08-02-01", "100", "120", "08-01-15", "7", "50,00", "30,00", "0"};
    for (int i = 0; i < historyFields.size(); ++i)
        EXPECT_EQ(history[0].value(historyFields[i]).toString(), historyValues[i]) << historyFields[i];
    EXPECT_EQ(tables::accountHistory.indexOf("DT"), 2);
    EXPECT_EQ(tables::accountHistory.indexOf("SUM1"), 4);

    const QList<QJsonObject> pool = rows(tables::operationsPoolName);
    ASSERT_EQ(pool.size(), 3);
    // The pool rows name the account in ACCOR and have an empty KL. The mark of a posted line
    // belongs in the statement's own table, which is checked below.
    for (const QJsonObject& row : pool) {
        EXPECT_EQ(row.value("ACCOR").toString(), kAcc);
        EXPECT_EQ(row.value("KL").toString(), QString());
    }
    // The exclamation mark is dropped on the way to the pool, and the line's DPP becomes 08-02-01,
    // the same date as the balance.
    EXPECT_EQ(pool[1].value("OSN").toString(), QStringLiteral("Оплата по счету 5"));
    EXPECT_EQ(pool[1].value("DPP").toString(), QStringLiteral("08-02-01"));
    // Empty sums reach the pool as "0", not as empty text.
    EXPECT_EQ(pool[2].value("DEB").toString(), QStringLiteral("0"));
    EXPECT_EQ(pool[2].value("KRE").toString(), QStringLiteral("0"));
    // All three lines are marked, the one without an amount included.
    EXPECT_EQ(column(kAcc, "KL"), QStringList(3, kAcc));

    // Posted once: the same statement again meets the new control balance.
    dialogs.clearShown();
    // The lines are already marked as well, but the message is about the balance, so that check
    // comes before the one on marks.
    EXPECT_EQ(post(), PostingOutcome::Refused);
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Не совпадают вх.остаток выписки с остатком на счете ") + kAcc);
}

// With 100 both before and after, the balance check passes again and cannot recognise the repeat.
// Only the marks on the lines can, so this is the case that would be posted twice without them.
TEST_F(StatementPosting, AStatementWithEqualBalancesIsPostedOnce)
{
    reset("100");
    statement(100.00, 100.00, {line("+", "30,00", "1"), line("-", "30,00", "2")});
    EXPECT_EQ(post(), PostingOutcome::Posted);
    EXPECT_EQ(post(), PostingOutcome::Refused);
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Выписка по счету %1 уже обработана: ее строки отмечены как "
                                                  "проведенные. Повторная обработка отменяется")
                                       .arg(kAcc));
    EXPECT_EQ(rows(tables::operationsPoolName).size(), 2);
    EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), 1);
}

TEST_F(StatementPosting, BranchChecksInOrder)
{
    struct Case {
        StatementLine line;
        const char* message;   // empty: the line passes
    };
    // Takes the line by value and returns the altered copy, so the two base lines stay complete
    // and calls can be nested to give a line two faults.
    const auto with = [](StatementLine l, QString StatementLine::*member, const char* value) {
        l.*member = QString::fromUtf8(value);
        return l;
    };
    const StatementLine in = line("+", "10,00", "1");
    const StatementLine out = line("-", "10,00", "1");
    // Lines with two faults fix the order of the checks: the date comes before the number, the
    // number before the ground, the sum before the sender, the payee's name before the payee's
    // account. A blank ground counts as missing, and a sum of 0,001 counts as no sum because it is
    // less than a kopeck.
    const Case cases[] = {
        {with(with(out, &StatementLine::DATA, ""), &StatementLine::NUM, ""),
         "У документа выписки отсутствует ДАТА проводки.Исправьте вручную и повторите операцию"},
        {with(with(out, &StatementLine::NUM, ""), &StatementLine::OSN, ""),
         "У документа выписки отсутствует НОМЕР.Исправьте вручную и повторите операцию"},
        {with(out, &StatementLine::OSN, " "),
         "У документа выписки отсутствует ОСНОВАНИЕ (назначение п.п.).Исправьте вручную и повторите операцию"},
        {with(out, &StatementLine::dpp, ""),
         "У документа выписки отсутствует ДАТА П.П.Исправьте вручную и повторите операцию"},
        {with(with(in, &StatementLine::KRE, "0,00"), &StatementLine::nmpl, ""),
         "У документа поступления отсутствует СУММА.Исправьте вручную и повторите операцию"},
        {with(in, &StatementLine::nmpl, ""),
         "У документа поступления отсутствует ОТПРАВИТЕЛЬ (наименование контрагента ) .Исправьте вручную и "
         "повторите операцию"},
        {with(in, &StatementLine::R2, ""),
         "У документа поступления отсутствует СЧЕТ ПЛАТЕЛЬЩИКА (р.с. контрагента ) .Исправьте вручную и повторите "
         "операцию"},
        {with(out, &StatementLine::DEB, "0,001"),
         "У расходного документа отсутствует СУММА.Исправьте вручную и повторите операцию"},
        {with(with(out, &StatementLine::POL, ""), &StatementLine::PAC, ""),
         "У расходного документа отсутствует ПОЛУЧАТЕЛЬ (наименование контрагента).Исправьте вручную и повторите "
         "операцию"},
        {with(out, &StatementLine::PAC, ""),
         "У расходного документа отсутствует СЧЕТ ПОЛУЧАТЕЛЯ.Исправьте вручную и повторите операцию"},
        {with(out, &StatementLine::R2, ""), ""},   // a payer account is asked of receipts only
        {in, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statements::branchLineFault(c.line), QString::fromUtf8(c.message)) << c.message;

    // The first failing line stops the branch workstation's posting with nothing written.
    ws.state.user_deps = QStringLiteral("12");
    reset("100");
    // Three payments of 10 bring 100 to 70, so balance and turnover agree and only the line checks
    // can refuse. The second line lacks the account and the third the name; the message must be
    // that of the second. The first line is sound, yet it must not reach the pool.
    statement(100, 70, {out, with(out, &StatementLine::PAC, ""), with(out, &StatementLine::POL, "")});
    EXPECT_EQ(post(), PostingOutcome::Refused);
    EXPECT_EQ(dialogs.lastShown(),
              QStringLiteral("У расходного документа отсутствует СЧЕТ ПОЛУЧАТЕЛЯ.Исправьте вручную и повторите операцию"));
    EXPECT_TRUE(rows(tables::operationsPoolName).isEmpty());
}

// A posting stopped at any of its writes and syncs is there whole or not at all for the next copy; posting again
// then leaves the pool, the history and the account row holding the statement once.
TEST_F(StatementPosting, AStoppedPostingIsWholeOrNotAtAll)
{
    // Global to the process, so it is put back once the rounds are over.
    dbf::detail::syncToDisk = false;
    const int points = testsupport::forEachCrashPoint(
        [&] {
            // Account, pool, history and lines are all rebuilt, so every round starts from 100
            // with unmarked lines. The third line has a zero sum: it adds a row to write without
            // changing the turnover.
            reset("100");
            statement(100.00, 120.00, {line("+", "50,00", "1"), line("-", "30,00", "2"), line("-", "0,00", "3")});
        },
        [&] { post(); },
        [&](int k) {
            SCOPED_TRACE(k);
            // Called by hand because rows() reads the file with the test reader and does not open
            // the table through dbf::Table. Without it the checks could see a half-written state.
            dbf::recoverJournals(db);   // what the next copy does first
            // The number of pool rows tells which way the stop went, and the other tables must
            // agree with it. One or two rows would be a posting cut in half.
            const qsizetype pooled = rows(tables::operationsPoolName).size();
            EXPECT_TRUE(pooled == 0 || pooled == 3);
            EXPECT_EQ(account("SUM3"), pooled == 0 ? QStringLiteral("100") : QStringLiteral("120"));
            EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), pooled == 0 ? 0 : 1);
            // A rolled back posting must go through now, and a finished one must be refused;
            // posting it again would give six pool rows.
            EXPECT_EQ(post(), pooled == 0 ? PostingOutcome::Posted : PostingOutcome::Refused);
            EXPECT_EQ(column(tables::operationsPoolName, "NUM"), (QStringList{"1", "2", "3"}));
            EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), 1);
            EXPECT_EQ(account("SUM3"), QStringLiteral("120"));
            EXPECT_EQ(column(kAcc, "KL"), QStringList(3, kAcc));
            EXPECT_EQ(post(), PostingOutcome::Refused);   // and it stays posted once
            EXPECT_EQ(rows(tables::operationsPoolName).size(), 3);
        });
    dbf::detail::syncToDisk = true;
    EXPECT_GT(points, 10);
}

// Two processes post the same statement at about the same time, and it does not matter which one
// wins. The loser has to be refused because the balance is already 120, not for some other reason.
TEST_F(StatementPosting, TwoCopiesPostingOneStatementPostItOnce)
{
    reset("100");
    statement(100.00, 120.00, {line("+", "50,00", "1"), line("-", "30,00", "2")});
    // Both children wait on this pipe until the parent writes two bytes, one for each. They start
    // close together that way, and not one after the other as they are forked.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            char c = 0;
            (void)!read(start[0], &c, 1);
            const PostingOutcome outcome = post();
            const bool balance = dialogs.lastShown().startsWith(QStringLiteral("Не совпадают вх.остаток"));
            // _exit ends the child without running destructors, so it does not take down the
            // fixture that the parent still uses. The code carries the result back: 10 for posted,
            // 11 for refused on the balance, 12 for anything else.
            _exit(outcome == PostingOutcome::Posted ? 10 : balance ? 11 : 12);
        }
    }
    (void)!write(start[1], "xx", 2);
    QList<int> codes;
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        codes << WEXITSTATUS(status);
    }
    // Sorted because either child may have been the one that posted.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{10, 11}));
    EXPECT_EQ(rows(tables::operationsPoolName).size(), 2);
    EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), 1);
}

// Copy A is in the middle of its posting when copy B posts the same statement: B waits for A's lock, then sees the
// statement posted (its balance no longer matches the account) and writes nothing.
TEST_F(StatementPosting, ASecondCopyPostingWhileTheFirstIsUnderWayWaitsAndFindsItPosted)
{
    reset("100");
    statement(100.00, 120.00, {line("+", "50,00", "1"), line("-", "30,00", "2")});
    // One pipe tells the parent that A has stopped, the other lets A go on. They are made before
    // the forks so that parent and children share them.
    int paused[2], resume[2];
    ASSERT_EQ(pipe(paused), 0);
    ASSERT_EQ(pipe(resume), 0);
    const auto run = [&](bool pause) {
        const pid_t child = fork();
        if (child == 0) {
            // A stops before its fourth table write, the history row: the pool rows and the marks of the two
            // lines are written, the account row is not yet.
            if (pause)
                dbf::detail::ioHook = [&, writes = 0](dbf::detail::IoStep step) mutable {
                    if (step != dbf::detail::IoStep::TableWrite || ++writes != 4)
                        return;
                    char c = 'p';
                    (void)!write(paused[1], &c, 1);
                    (void)!read(resume[0], &c, 1);
                };
            const PostingOutcome outcome = post();
            const bool balance = dialogs.lastShown().startsWith(QStringLiteral("Не совпадают вх.остаток"));
            _exit(outcome == PostingOutcome::Posted ? 10 : balance ? 11 : 12);
        }
        return child;
    };
    const pid_t first = run(true);
    char c = 0;
    // Waits for A's byte, so B is not started until A is really in the middle of its posting.
    ASSERT_EQ(read(paused[0], &c, 1), 1);
    const pid_t second = run(false);
    // B gets to A's lock meanwhile (were it not yet there, it would find the posting ended all the same).
    usleep(300 * 1000);
    (void)!write(resume[1], &c, 1);
    QList<int> codes;
    // The order is fixed here and the codes are not sorted: A, which held the lock, must have
    // posted, and B must have been refused on the balance.
    for (pid_t child : {first, second}) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit code; -1 makes it differ from all the expected
        // ones.
        codes << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    EXPECT_EQ(codes, (QList<int>{10, 11}));
    EXPECT_EQ(rows(tables::operationsPoolName).size(), 2);
    EXPECT_EQ(rows(QStringLiteral("arxkacc")).size(), 1);
    for (int fd : {paused[0], paused[1], resume[0], resume[1]})
        close(fd);
}

} // namespace
