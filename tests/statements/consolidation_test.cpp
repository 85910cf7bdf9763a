// Consolidated payments and the archive of reconciled documents, and two copies reconciling and archiving the
// same documents at once.
#include "../tables/dbf_read.h"
#include "platform/text/clock.h"
#include "recon_fixture.h"
#include "statements/consolidation.h"

#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::ReconFolder;
using statementtest::Values;

namespace {

// Runs consolidate, reconcileAutomatically and archiveReconciled against tables in a folder of its
// own and reads the result back from doc, the budget table b20081 and the archive doc0803. Tests
// store documents through order, head or member, keep the returned record number, call the code
// under test, then check fields by that number. Refusals are judged by the last dialog text
// together with unchanged table bytes. The archive run depends on consolidation: a head not yet
// spread blocks it unless the call may spread it first. The last test repeats reconciling and
// archiving in two processes over one folder.
class Consolidation : public ::testing::Test, public ReconFolder {
protected:
    // Holds the time at 20 March 2008 for the whole test. The payment dates used below are in
    // March 2008 too, which matches the archive name doc0803.
    text::ScopedClock clock{QDateTime(QDate(2008, 3, 20), QTime(10, 11, 12))};

    // A reconciled head of 1000.00 paid for members of 600.00 and 350.00 and its own 50.00 (SUM0).
    qint64 head(double ownPart)
    {
        // N ends in -C, and KL and D3 are filled, so the head counts as a reconciled consolidated
        // payment. With an ownPart of 50.00, 600.00 + 350.00 + 50.00 gives the full 1000.00; any
        // other part makes the sums disagree.
        return order("700", 1000.00, {{"N", "5/08-C"}, {"SUM0", ownPart}, {"KL", "00001 15090000 2"},
                                      {"D3", QDate(2008, 3, 15)}, {"R1", "Петрова"}, {"NBAL", "10102"}});
    }
    qint64 member(double sum, Values more = {})
    {
        // OKATO repeats the head's N, 5/08-C, which ties the member to its head; the member's own
        // number is 3/08-S.
        const qint64 rec = order("", sum, {{"KBK", "SVV"}, {"OKATO", "5/08-C"}, {"N", "3/08-S"}});
        // The extra fields go in through a second edit of the same record, after order has stored
        // it, so a value given here replaces the one set there.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : more)
            t.field(field).set(value);
        t.post();
        return rec;
    }
};

TEST_F(Consolidation, HeadSpreadOverItsMembers)
{
    const qint64 h = head(50.00);
    const qint64 a = member(600.00);
    const qint64 b = member(350.00, {{"KURSZ", "0,9"}});
    ASSERT_TRUE(statements::consolidate(reconciler(), h));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Процедура сведения п.п. по заявке завершена."));
    // The number's last letter turns from C to c once the head is spread, and SUM falls from
    // 1000.00 to the head's own 50.00, since the other 950.00 is now carried by the members.
    EXPECT_EQ(text("doc", h, "N"), QStringLiteral("5/08-c"));
    EXPECT_DOUBLE_EQ(value("doc", h, "SUMZ").toDouble(), 50.00);
    EXPECT_DOUBLE_EQ(value("doc", h, "SUM").toDouble(), 50.00);
    for (const qint64 m : {a, b}) {
        EXPECT_EQ(text("doc", m, "NP"), QStringLiteral("700"));
        EXPECT_EQ(text("doc", m, "KL"), QStringLiteral("00001 15090000 2"));
        EXPECT_EQ(value("doc", m, "D3").toDate(), QDate(2008, 3, 15));
        // The member takes the head's R1 with СВ put in front, while NP, KL and D3 are copied as
        // they are.
        EXPECT_EQ(text("doc", m, "R1"), QStringLiteral("СВ Петрова"));
        EXPECT_EQ(text("doc", m, "KURSO"), QStringLiteral("1"));
        EXPECT_EQ(text("doc", m, "KURSZ"), QStringLiteral("1"));
    }
    // The member requested at 0,9 and paid at the head's 1 books the difference of 35.00 as prepared.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S1T"), 35.00);
    // The members' 600.00 + 350.00 land on article 10101 and the head's remaining 50.00 on its own
    // article 10102, so the two together still make the 1000.00 paid.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 950.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 50.00);
}

TEST_F(Consolidation, RefusalsLeaveHeadMembersAndBudgetAsTheyWere)
{
    // 40.00 + 600.00 + 350.00 makes 990.00 against a payment of 1000.00, the two figures the
    // refusal text must quote.
    const qint64 h = head(40.00);
    member(600.00);
    const qint64 bad = member(350.00);
    // The whole table is compared as bytes, so a change to any record, not just to the head, would
    // show.
    const QByteArray before = records(QStringLiteral("doc"));
    EXPECT_FALSE(statements::consolidate(reconciler(), h));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("ОШИБКА - Сумма сводных заявок не равна сумме общего п.п.(990 не "
                                                  "равно 1000) Устраните причину вручную. Операция отменяется.Сброс в "
                                                  "Архив запрещен"));
    EXPECT_EQ(records(QStringLiteral("doc")), before);

    // The sums agree, but the second member's article is missing: the postings made are booked back.
    {
        // The inner block ends the table handle's life before the bytes are taken and consolidate
        // opens the data again.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        t.go(h);
        t.edit();
        t.field("SUM0").set(50.0);
        t.post();
        t.go(bad);
        t.edit();
        t.field("NBAL").set(QStringLiteral("99999"));
        t.post();
    }
    const QByteArray ready = records(QStringLiteral("doc"));
    EXPECT_FALSE(statements::consolidate(reconciler(), h));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Сводная заявка обработана неверно"));
    EXPECT_EQ(records(QStringLiteral("doc")), ready);
    // Both articles must be back at zero: neither the valid 600.00 member nor the head's 50.00 may
    // stay booked when a later member fails.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 0.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 0.00);

    // A -C number without KL is refused as not yet reconciled; the next record has KL but no -C
    // number given, and is refused as not consolidated.
    EXPECT_FALSE(statements::consolidate(reconciler(), order("2", 1.0, {{"N", "8/08-C"}})));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Это сводное п.п. еще НЕ СКВИТОВАНО. Операция отменяется"));
    EXPECT_FALSE(statements::consolidate(reconciler(), order("3", 1.0, {{"KL", "x"}})));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Это не сводное п.п. Операция отменяется"));
}

TEST_F(Consolidation, ArchiveMovesReconciledDocumentsWithNewIdentifiers)
{
    const Values reconciled = {{"KL", "x"}, {"D3", QDate(2008, 3, 15)}};
    const qint64 a = order("1", 100.00, reconciled);
    const qint64 bill = order("2", 200.00, {{"KL", "x"}, {"D3", QDate(2008, 3, 16)}, {"KVIT", "V"},
                                            {"D4", QDate(2008, 3, 10)}, {"FPROG", "7"}});
    // The empty FIOZ keeps this reconciled document out of the archive here, while central mode,
    // in the next test, lets such a document through.
    const qint64 noCustomer = order("3", 300.00, {{"KL", "x"}, {"D3", QDate(2008, 3, 15)}, {"FIOZ", ""}});
    const qint64 unreconciled = order("4", 400.00);
    const qint64 h = head(50.00);
    member(600.00, reconciled);
    member(350.00, reconciled);

    // A consolidated head stops the run until it is spread.
    statements::ArchiveOutcome out = statements::archiveReconciled(reconciler(), false);
    // The stop names the blocking head by record number and comes before anything moves: the
    // archive table does not even exist yet.
    EXPECT_EQ(out.head, h);
    EXPECT_EQ(out.archived, 0);
    EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("Обнаружено П.П , оплаченное СВОДНОЙ ЗАЯВКОЙ. Для сброса в "
                                                              "архив сначала выберите заявку с номером 5/08-C(п.п. 700)")));
    EXPECT_TRUE(dbf::Table::exists(db, QStringLiteral("doc")));
    EXPECT_FALSE(dbf::Table::exists(db, QStringLiteral("doc0803")));

    // "Сводные": the head is spread first, then everything reconciled moves.
    out = statements::archiveReconciled(reconciler(), true);
    // Seven documents were stored; the one without a customer and the unreconciled one stay, so
    // the two plain ones, the head and its two members make 5.
    EXPECT_EQ(out.archived, 5);
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("В архив передано 5 документов"));
    EXPECT_FALSE(deleted("doc", noCustomer));
    EXPECT_FALSE(deleted("doc", unreconciled));
    // Moved records stay in doc marked as deleted, so the record numbers kept above still lead to
    // them.
    for (const qint64 rec : {a, bill, h})
        EXPECT_TRUE(deleted("doc", rec));

    const QList<QJsonObject> archived = testsupport::readBackRecords(dbf::Table::resolve(db, QStringLiteral("doc0803")));
    ASSERT_EQ(archived.size(), 5);
    EXPECT_EQ(testsupport::readBackFields(db).value(QStringLiteral("doc0803")),
              testsupport::expectedFields(tables::paydocRecord));
    QStringList ids;
    for (const QJsonObject& row : archived)
        ids << row.value("ID").toString();
    // Each archived document gets the next identifier in turn, and R2 of the data table ends at
    // 105, the last one given out.
    EXPECT_EQ(ids, (QStringList{"101", "102", "103", "104", "105"}));
    EXPECT_EQ(archived[0].value("NP").toString(), QStringLiteral("1"));
    EXPECT_EQ(archived[0].value("NMPOL").toString(), QStringLiteral("ООО Получатель"));
    // The first document was given no D4 here and is archived with its payment date D3, while the
    // second keeps its own 2008-03-10 and its FPROG of 7.
    EXPECT_EQ(archived[0].value("D4").toString(), QStringLiteral("2008-03-15"));
    EXPECT_EQ(archived[0].value("SNDS").toDouble(), 0.0);
    EXPECT_EQ(archived[0].value("FPROG").toString(), QStringLiteral("1"));
    EXPECT_EQ(archived[1].value("BNKPL").toString(), QStringLiteral("КАССА"));
    EXPECT_EQ(archived[1].value("D4").toString(), QStringLiteral("2008-03-10"));
    EXPECT_EQ(archived[1].value("FPROG").toString(), QStringLiteral("7"));
    EXPECT_EQ(column(QStringLiteral("data"), "R2"), QStringList{QStringLiteral("105")});
}

TEST_F(Consolidation, CentralModeArchivesWithoutCustomerTakingTheCentre)
{
    // In this mode an empty FIOZ does not hold the document back; the archived row takes its ZFO,
    // 1301, instead.
    ws.state.dorn_mode = true;
    order("3", 300.00, {{"KL", "x"}, {"D3", QDate(2008, 3, 15)}, {"FIOZ", ""}, {"ZFO", "1301"}});
    EXPECT_EQ(statements::archiveReconciled(reconciler(), false).archived, 1);
    EXPECT_EQ(column(QStringLiteral("doc0803"), "FIOZ"), QStringList{QStringLiteral("1301")});
}

// Two copies reconcile and archive the same documents at once: each fact is booked once, each line taken once,
// each document archived once with identifiers of its own.
TEST_F(Consolidation, TwoCopiesReconcilingAndArchivingTheSameDocuments)
{
    constexpr int kDocuments = 30;
    for (int i = 1; i <= kDocuments; ++i) {
        const QByteArray np = QByteArray::number(i);
        // Document i is for 10·i and gets an expense line with the same number and amount, written
        // with a comma: the third pair is 30.0 and "30,00". Each pair can therefore be reconciled
        // with no one choosing.
        order(np.constData(), 10.0 * i);
        expense(np.constData(), QByteArray::number(10 * i).append(",00").constData());
    }
    // The pipe is a starting gate: both children block in read until the parent writes two bytes,
    // one for each, so neither gets a head start from being forked first.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            char c = 0;
            (void)!read(start[0], &c, 1);
            statements::reconcileAutomatically(reconciler(), false);
            statements::archiveReconciled(reconciler(), false);
            // Leaves without running destructors or the rest of the test program, which the child
            // would otherwise go through with its copy of the fixture while the parent still needs
            // the folder.
            _exit(0);
        }
    }
    (void)!write(start[1], "xx", 2);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const QList<QJsonObject> archived = testsupport::readBackRecords(dbf::Table::resolve(db, QStringLiteral("doc0803")));
    QSet<QString> numbers, ids;
    for (const QJsonObject& row : archived) {
        numbers << row.value("NP").toString();
        ids << row.value("ID").toString();
    }
    // Thirty rows with thirty distinct NP values mean that no document was lost or archived twice;
    // thirty distinct ID values mean the copies never handed out the same identifier.
    EXPECT_EQ(archived.size(), kDocuments);
    EXPECT_EQ(numbers.size(), kDocuments);
    EXPECT_EQ(ids.size(), kDocuments);
    EXPECT_TRUE(testsupport::readBackRecords(dbf::Table::resolve(db, QStringLiteral("doc"))).isEmpty());
    EXPECT_TRUE(testsupport::readBackRecords(dbf::Table::resolve(db, tables::operationsPoolName)).isEmpty());
    // The sums run 10 + 20 + ... + 300, that is 10 · 30 · 31 / 2 = 4650. A document booked by both
    // copies would push the total above this.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 10.0 * kDocuments * (kDocuments + 1) / 2);
}

} // namespace
