// The register of contracts: table names, counters, creation and copy with
// their journal rows, moves between registers and archives, the batch archive
// and the search over every register.
#include "contracts/contract_book.h"
#include "contracts/contract_sums.h"

#include "contracts/contract_lists.h"
#include "platform/dbf/scan.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "support/budget_folder.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::BudgetFolder;

namespace {

// Register 0 and 3 with their archives and stages, the register list and the
// code counter.
struct Registers : BudgetFolder {
    // Registers 1 and 2 are left out on purpose, because the search test depends on the gap. The
    // tests also use dgvr, edgvr and aclog, which are not created here and come with BudgetFolder.
    Registers()
    {
        for (const char* t : {"dgvra", "edgvra", "dgvr3", "edgvr3", "dgvr3a", "edgvr3a"})
            tables::createTable(db, QString::fromLatin1(t), tables::contractRecord);
        tables::createTable(db, QStringLiteral("acrst"), tables::contractRegisters);
        tables::createTable(db, QStringLiteral("acnum"), tables::contractCodes);
        // F1 holds the next registration number of a register, kept as text. Register 0 is record
        // 1 of acrst and register 3 is record 2, which is why the tests read record 2 for register
        // 3.
        add("acrst", {{"NM", 0}, {"NAME", "Основной"}, {"F1", "7"}});
        add("acrst", {{"NM", 3}, {"NAME", "Иванова"}, {"F1", "20"}});
        // The next contract code, one counter shared by all the registers.
        add("acnum", {{"NUM", 100}});
    }
    int count(const char* table) const { return int(dbf::Table::open(db, QString::fromLatin1(table)).recordCount()); }
    // The latest journal row as "RG/NUM/OZ".
    QString lastJournal() const
    {
        // An empty journal gives an empty string; otherwise the last physical record is read, as
        // records count from 1. In the third part -1 stands for a new or copied contract, 0 for a
        // move into a current register and a for a move into an archive.
        dbf::Table j = dbf::Table::open(db, QStringLiteral("aclog"));
        if (j.physicalCount() == 0)
            return {};
        j.go(j.physicalCount());
        return QStringLiteral("%1/%2/%3")
            .arg(j.field("RG").asString(), j.field("NUM").asString(), j.field("OZ").asString());
    }
    // Builds what creation and copying need for a register: the folder, the register's number, its
    // current table and the user, whose name ends up in KLT of the new contract.
    contracts::Creator creator(int reg = 0) const
    {
        return {db, reg, contracts::registerTable(reg, false), QStringLiteral("Петров")};
    }
};

} // namespace

TEST(ContractBook, RegisterTableNames)
{
    struct Case {
        int n;
        bool archive;
        const char* name;
    };
    // Register 0 has no digit in its name, and an archive adds an a at the end whatever the
    // number.
    const Case cases[] = {{0, false, "dgvr"},  {0, true, "dgvra"},    {3, false, "dgvr3"},
                          {3, true, "dgvr3a"}, {10, false, "dgvr10"}, {10, true, "dgvr10a"}};
    for (const Case& c : cases)
        EXPECT_EQ(contracts::registerTable(c.n, c.archive), QString::fromLatin1(c.name));
    // The limit is the text after the slash. Without a slash there is no limit, which is not the
    // same as an empty one.
    EXPECT_EQ(contracts::registerLimit(QStringLiteral("Инвест/12")), QStringLiteral("12"));
    EXPECT_FALSE(contracts::registerLimit(QStringLiteral("Инвест")));
    const QList<contracts::RegisterEntry> regs = {{0, "Петров"}, {1, "Иванова"}, {2, "Петров"}};
    EXPECT_EQ(contracts::userRegister(regs, QStringLiteral("Петров")),
              2); // the later of two
}

TEST(ContractBook, NewContractTakesCodeAndNumberWithItsJournalRow)
{
    Registers f;
    // The code 100 comes from acnum and the registration number 20 from F1 of register 3, which
    // then moves on to 21.
    EXPECT_EQ(contracts::createContract(f.creator(3), true), 100);
    EXPECT_EQ(f.lastJournal(), "3/100/-1");
    EXPECT_EQ(f.number("dgvr3", 1, "RNUM"), 20);
    EXPECT_EQ(f.value("acrst", 2, "F1").toString(), "21");
    EXPECT_EQ(f.value("dgvr3", 1, "KLT").toString(), "Петров");
    EXPECT_EQ(f.value("dgvr3", 1, "DST").toDate(), text::today());
    // With false the contract still uses up a code, here 101, but its RNUM stays blank.
    EXPECT_EQ(contracts::createContract(f.creator(3), false), 101);
    EXPECT_FALSE(f.value("dgvr3", 2, "RNUM").isValid());
}

// Runs real processes against the same files, because the counters have to hold between separate
// copies of the program and not just between threads. With 4 × 25 = 100 contracts, a lost update
// would show as a repeated code or number.
TEST(ContractBook, FourProcessesTakeDistinctCodesAndNumbers)
{
    Registers f;
    constexpr int processes = 4, each = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        // The child must not return into the test runner. It catches its own exceptions and leaves
        // through _exit, which skips destructors, so it does not tear down the fixture that the
        // parent and the other children still use.
        if (pid == 0) {
            int code = 0;
            try {
                for (int i = 0; i < each; ++i)
                    contracts::createContract(f.creator(3), true);
            } catch (const std::exception& e) {
                // The parent sees no more than the exit status, so the reason is printed here.
                std::fprintf(stderr, "child: %s\n", e.what());
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    // All the children have to finish before the tables are counted. WIFEXITED comes first because
    // the exit status means something only after a normal exit.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A set drops repeats, so its size equals the number of contracts only if no value was given
    // out twice.
    std::set<qint64> codes, numbers;
    dbf::Scan heads(f.db, QStringLiteral("dgvr3"));
    const int cod = heads.fieldIndex(u"COD"), rnum = heads.fieldIndex(u"RNUM");
    heads.forEach([&](const dbf::RecordView& r) {
        // A blank value counts as 0 and so shows up as a wrong smallest code.
        codes.insert(qint64(r.number(cod).value_or(0)));
        numbers.insert(qint64(r.number(rnum).value_or(0)));
    });
    EXPECT_EQ(codes.size(), size_t(processes * each));
    // One hundred distinct codes between 100 and 199 leave no room for a gap.
    EXPECT_EQ(*codes.begin(), 100);
    EXPECT_EQ(*codes.rbegin(), 100 + processes * each - 1);
    EXPECT_EQ(numbers.size(), size_t(processes * each));
    // One journal row for every contract, and both counters advanced by exactly 100: the code to
    // 200 and the registration number to 120.
    EXPECT_EQ(f.count("aclog"), processes * each);
    EXPECT_EQ(f.number("acnum", 1, "NUM"), 100 + processes * each);
    EXPECT_EQ(f.value("acrst", 2, "F1").toString(), QString::number(20 + processes * each));
}

// A counter that is not a number must stop the creation before the contract or its journal row is
// written.
TEST(ContractBook, BadCounterWritesNothing)
{
    Registers f;
    {
        // The inner block closes the table again before createContract needs it.
        dbf::Table c = dbf::Table::open(f.db, QStringLiteral("acrst"));
        c.go(1);
        c.edit();
        c.field("F1").set(QStringLiteral("7а"));
        c.post();
    }
    // Caught by hand and not with EXPECT_THROW, because the error also has to name the place:
    // field F1 of record 1, the row of register 0.
    try {
        contracts::createContract(f.creator(0), true);
        FAIL();
    } catch (const dbf::Error& e) {
        EXPECT_EQ(e.field(), "F1");
        EXPECT_EQ(e.record(), 1);
    }
    EXPECT_EQ(f.count("dgvr"), 0);
    EXPECT_EQ(f.count("aclog"), 0);
}

TEST(ContractBook, CopyWithStagesAndJournalHeldElsewhere)
{
    Registers f;
    const qint64 head =
        f.add("dgvr", {{"COD", 5}, {"NDOG", "7-КС"}, {"RNUM", 3}, {"SPOD", 10.0}, {"SOPL", 5.0}, {"KLT", "Иванова"}});
    const qint64 s1 = f.add("edgvr", {{"COD", 5}, {"ET", 1}, {"SPOD", 10.0}});
    const qint64 s2 = f.add("edgvr", {{"COD", 5}, {"ET", 2}});
    {
        // Holding the journal exclusively makes it unavailable to the copy. The copy must then
        // leave no head and no stages behind, since a contract without its journal row is not
        // allowed. The hold ends with the block, so the second attempt can succeed.
        dbf::Table held = dbf::Table::open(f.db, QStringLiteral("aclog"), dbf::OpenMode::Exclusive);
        EXPECT_THROW(contracts::copyContract(f.creator(), head, {s1, s2}, false), dbf::Error);
    }
    EXPECT_EQ(f.count("dgvr"), 1);
    EXPECT_EQ(f.count("edgvr"), 2);
    EXPECT_EQ(f.count("aclog"), 0);

    const qint64 code = contracts::copyContract(f.creator(), head, {s1, s2}, false);
    EXPECT_EQ(f.lastJournal(), QStringLiteral("0/%1/-1").arg(code));
    EXPECT_EQ(f.value("dgvr", 2, "COD").toDouble(), code);
    EXPECT_EQ(f.number("dgvr", 2, "RNUM"), 3); // the number copied
    // Sums do not carry over: the copy starts with SPOD 0 although the source has 10. The stages
    // are treated the same way, and KLT takes the user who made the copy.
    EXPECT_EQ(f.number("dgvr", 2, "SPOD"), 0);
    EXPECT_EQ(f.value("dgvr", 2, "KLT").toString(), "Петров");
    // Two stages of the source plus two copies; record 3 is the first copy and carries the new
    // code.
    EXPECT_EQ(f.count("edgvr"), 4);
    EXPECT_EQ(f.value("edgvr", 3, "COD").toDouble(), code);
    EXPECT_EQ(f.number("edgvr", 3, "SPOD"), 0);
}

TEST(ContractBook, NewStageFollowsTheLastOne)
{
    Registers f;
    const qint64 head = f.add("dgvr", {{"COD", 5}, {"R1", "7701"}, {"NMPOL", "ООО Ток"}});
    f.add("edgvr", {{"COD", 5}, {"ET", 2}});
    f.add("edgvr", {{"COD", 6}, {"ET", 9}});
    // The next number comes from the contract's own stages: the highest ET of contract 5 is 2, so
    // the new one is 3. Counting the stage of contract 6 would give 10.
    EXPECT_EQ(contracts::appendStage(f.db, "dgvr", head, "Петров"), 3);
    // The new stage is the third record of edgvr and takes the counterparty from the head.
    EXPECT_EQ(f.value("edgvr", 3, "NMPOL").toString(), "ООО Ток");
    // A contract without stages starts at 1.
    const qint64 other = f.add("dgvr", {{"COD", 7}});
    EXPECT_EQ(contracts::appendStage(f.db, "dgvr", other, "Петров"), 1);
}

TEST(ContractBook, MovesBetweenRegistersAndArchives)
{
    Registers f;
    const qint64 head = f.add("dgvr", {{"COD", 5}, {"SPOD", 10.0}, {"SOPL", 10.0}});
    f.add("edgvr", {{"COD", 5}, {"ET", 1}});
    // Lies between the two stages of contract 5, so the move has to choose stages by code and
    // cannot take a continuous run of records.
    f.add("edgvr", {{"COD", 6}, {"ET", 1}});
    f.add("edgvr", {{"COD", 5}, {"ET", 2}});

    // The head and its stages go together: one head and two stages arrive in register 3, and the
    // journal records the register that received them.
    EXPECT_EQ(contracts::moveContract(f.db, "dgvr", head, "dgvr3", 3, 0), contracts::MoveResult::Moved);
    EXPECT_EQ(f.lastJournal(), "3/5/0");
    EXPECT_EQ(f.count("dgvr"), 0);
    EXPECT_EQ(f.count("dgvr3"), 1);
    EXPECT_EQ(f.count("edgvr"), 1); // the other contract's stage stays
    EXPECT_EQ(f.count("edgvr3"), 2);

    // The contract is now record 1 of dgvr3. Moving it into the archive of the same register
    // changes the last part of the journal row from 0 to a.
    EXPECT_EQ(contracts::moveContract(f.db, "dgvr3", 1, "dgvr3a", 3, 3), contracts::MoveResult::Moved);
    EXPECT_EQ(f.lastJournal(), "3/5/a");
    EXPECT_EQ(f.count("edgvr3a"), 2);

    // A copy of the code already back in the current table: the restore is
    // refused, nothing written.
    f.add("dgvr3", {{"COD", 5}});
    // The journal length is taken just before the attempt, so the check below sees whether the
    // refused move added a row.
    const int journal = f.count("aclog");
    EXPECT_EQ(contracts::moveContract(f.db, "dgvr3a", 1, "dgvr3", 3, 3), contracts::MoveResult::Duplicate);
    EXPECT_EQ(f.count("aclog"), journal);
    EXPECT_EQ(f.count("dgvr3a"), 1);
}

// A contract is closed when SPOD equals SOPL, the sums are not zero and R4 gives a reason. Three
// of the five contracts each miss one of these conditions.
TEST(ContractBook, BatchArchiveTakesClosedContractsOnly)
{
    Registers f;
    QList<qint64> recs;
    recs << f.add("dgvr", {{"COD", 1}, {"SPOD", 5.0}, {"SOPL", 5.0}, {"R4", "исполнен"}});
    recs << f.add("dgvr", {{"COD", 2}, {"SPOD", 5.0}, {"SOPL", 5.0}, {"R4", "исполнен"}});
    recs << f.add("dgvr", {{"COD", 3}, {"SPOD", 6.0}, {"SOPL", 5.0}, {"R4", "исполнен"}}); // not all paid
    recs << f.add("dgvr", {{"COD", 4}, {"SPOD", 5.0}, {"SOPL", 5.0}, {"R4", "  "}});       // no reason
    recs << f.add("dgvr", {{"COD", 5}, {"SPOD", 0.0}, {"SOPL", 0.0}, {"R4", "исполнен"}}); // nothing paid
    // Takes record numbers. Contracts that do not qualify are passed over and do not stop the
    // batch, so the other three stay in dgvr.
    const contracts::BatchArchive done = contracts::archiveClosed(f.db, 0, recs);
    EXPECT_EQ(done.moved, 2);
    EXPECT_FALSE(done.stoppedByDuplicate);
    EXPECT_EQ(f.count("dgvra"), 2);
    EXPECT_EQ(f.count("dgvr"), 3);
    // The last journal row belongs to contract 2, so the contracts were moved in the order of the
    // list.
    EXPECT_EQ(f.lastJournal(), "0/2/a");
}

TEST(ContractBook, SearchStopsAtTheFirstMissingRegister)
{
    Registers f; // registers 0 and 3: register 1 is missing, so 3 is not searched
    // The quote and the percent sign are part of the number and must be compared as they are.
    // Contract 3, with one more character, must not be found, so the whole number has to match and
    // not just its beginning.
    f.add("dgvr", {{"COD", 1}, {"NDOG", "5'%"}});
    f.add("dgvra", {{"COD", 2}, {"NDOG", "5'%"}, {"VAL", "1"}});
    f.add("dgvr", {{"COD", 3}, {"NDOG", "5'%x"}});
    f.add("dgvr3", {{"COD", 4}, {"NDOG", "5'%"}});
    const auto regs = contracts::readRegisters(f.db);
    const auto found = contracts::searchRegisters(f.db, contracts::SortKey::Number, "5'%", regs, {"RUB", "USD"});
    ASSERT_EQ(found.size(), 2);
    // The current table of a register comes before its archive in the result.
    EXPECT_EQ(found[0].code, 1);
    EXPECT_EQ(found[0].state, "действующий");
    EXPECT_EQ(found[1].code, 2);
    EXPECT_TRUE(found[1].archived);
    // VAL is a position in the currency list counted from zero, so "1" selects USD.
    EXPECT_EQ(found[1].currency, "USD");
    EXPECT_EQ(found[1].registerName, "Основной");
    // Two empty tables close the gap, and the search now goes on to register 3 and finds contract
    // 4. The currency list is shorter this time, so VAL "1" points past its end, and contract 2
    // must still be found.
    tables::createTable(f.db, QStringLiteral("dgvr1"), tables::contractRecord);
    tables::createTable(f.db, QStringLiteral("dgvr2"), tables::contractRecord);
    EXPECT_EQ(contracts::searchRegisters(f.db, contracts::SortKey::Number, "5'%", regs, {"RUB"}).size(), 3);
}

TEST(ContractBook, RegisterFileByteForByte)
{
    Registers f;
    tables::createTable(f.db, QStringLiteral("docz"), tables::paydocRecord);
    tables::createTable(f.db, QStringLiteral("doc"), tables::paydocRecord);
    const qint64 rec = f.add("dgvr", {{"COD", 5},
                                      {"RNUM", 3},
                                      {"NDOG", "7-КС"},
                                      {"DED", QDate(2024, 2, 1)},
                                      {"NMPOL", "ООО \"Ток\""},
                                      {"R1", "7701"},
                                      {"SPLAN", 1500.5},
                                      {"VAL", "1"},
                                      {"OZ", true},
                                      {"KLT", "Петров"}});
    // Payment currencies are collected from both doc and docz. USD occurs in each and must be
    // listed once, which gives "EUR, USD".
    f.add("doc", {{"KDG", 5}, {"VAL", "USD"}});
    f.add("docz", {{"KDG", 5}, {"VAL", "EUR"}});
    f.add("docz", {{"KDG", 5}, {"VAL", "USD"}});
    const QString heading = QStringLiteral("Наименование реестра \tСостояние\tФорма договора\tНомер договора\tДата "
                                           "договора\tКонтагент\tИнн\t"
                                           "Дата начала\tДата окончания\tКуратор\tВал.договора\tВал.оплаты\tСумма "
                                           "План\tСумма подготовлено\t"
                                           "Сумма Оплачено\tПримечание\tПричина закрытия\tДОП\tИсполнитель\tВид "
                                           "работ\tРуб.огр.суммы\tКод\t"
                                           "Рег.номер\t\r\n");
    // The name fills the first column, false gives the state "Текущ", and the list turns VAL "1"
    // into USD. The payment currencies are filled in next, because they are gathered separately
    // for a period.
    contracts::RegisterFile about{QStringLiteral("Основной"), false, {"RUB", "USD"}, {}};
    about.paidIn = contracts::paymentCurrencies(f.db, QDate(2024, 1, 1), QDate(2024, 3, 1));
    const QString path = contracts::writeRegisterFile(f.db, "dgvr", {rec}, about);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as encoded bytes, so the code page, tabs and line ends count as well. OZ gives
    // "Упрощенный", 1500.5 is written with a comma, and sums that are not set leave empty columns
    // instead of zeros. The row ends with a tab before the line break, like the heading.
    EXPECT_EQ(file.readAll(),
              text::encode(heading + QStringLiteral("Основной\tТекущ\tУпрощенный\t7-КС\t01.02.2024\tООО "
                                                    "\"Ток\"\t7701\t\t\t\tUSD\t"
                                                    "EUR, USD\t1500,5\t\t\t\t\t\tПетров\t\t\t5\t3\t\r\n")));
    contracts::writeRegisterFile(f.db, "dgvr", {},
                                 about); // an empty list: the heading alone
    // Closed and opened again to read from the start. The same path now has to hold just the
    // heading, so the second call must replace the file and not append to it.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text::encode(heading));
}
