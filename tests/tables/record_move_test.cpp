// Moving a record between tables: one record after a move, after a second mover, and after a move that
// stopped half-way and was repeated.
#include "platform/dbf/scan.h"
#include "tables/record_move.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tables;

namespace {

class RecordMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables::createTable(home.path(), "docz", tables::paydocRecord);
        tables::createTable(home.path(), "doc", tables::paydocRecord);
    }

    void addRequest(const QString& number, const QString& payee = "ООО \"Ромашка\"")
    {
        dbf::Table t = dbf::Table::open(home.path(), "docz");
        t.append();
        t.field("Z").set("1");
        t.field("N").set(number);
        t.field("KVIT").set("П");
        t.field("SUMZ").set(1500.25);
        t.field("NMPOL").set(payee);
        t.field("D1").set(QDate(2006, 3, 14));
        t.post();
    }

    // "N/KVIT" of every live record, in file order.
    QStringList rows(const QString& table) const
    {
        QStringList out;
        dbf::Scan scan(home.path(), table);
        const int n = scan.layout().indexOf(u"N"), k = scan.layout().indexOf(u"KVIT");
        scan.forEach([&](const dbf::RecordView& r) { out << r.string(n) + u'/' + r.string(k); });
        return out;
    }

    // Opens both tables with the cursor of docz on the request numbered `number`.
    void moveOne(const QString& number, const QString& kvit, const MoveOptions& options = {})
    {
        dbf::Table docz = dbf::Table::open(home.path(), "docz");
        dbf::Table doc = dbf::Table::open(home.path(), "doc");
        for (docz.first(); !docz.eof() && docz.field("N").asString() != number; docz.next()) {}
        ASSERT_FALSE(docz.eof());
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", kvit}}, options), MoveOutcome::Moved);
    }

    testsupport::TempHome home;
};

} // namespace

TEST_F(RecordMove, CopiesEveryFieldThenDeletesTheSource)
{
    const QString longPayee = QString(150, u'я') + "0123456789";
    addRequest("1/06");
    addRequest("2/06", longPayee);
    moveOne("2/06", "O");
    EXPECT_EQ(rows("docz"), QStringList{"1/06/П"});
    EXPECT_EQ(rows("doc"), QStringList{"2/06/O"});
    dbf::Table doc = dbf::Table::open(home.path(), "doc");
    doc.first();
    EXPECT_EQ(doc.field("NMPOL").asString(), longPayee);
    EXPECT_DOUBLE_EQ(doc.field("SUMZ").asDouble(), 1500.25);
    EXPECT_EQ(doc.field("D1").asDate(), QDate(2006, 3, 14));
    EXPECT_FALSE(QDir(home.file("moves")).exists() && !QDir(home.file("moves")).isEmpty());
}

TEST_F(RecordMove, SecondMoverFindsTheWorkDone)
{
    addRequest("1/06");
    dbf::Table first = dbf::Table::open(home.path(), "docz");
    dbf::Table second = dbf::Table::open(home.path(), "docz");
    dbf::Table doc = dbf::Table::open(home.path(), "doc");
    first.first();
    second.first();
    EXPECT_EQ(moveRecord(first, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
    EXPECT_EQ(moveRecord(second, doc, {{"KVIT", "O"}}), MoveOutcome::AlreadyMoved);
    EXPECT_EQ(rows("doc"), QStringList{"1/06/O"});
    EXPECT_TRUE(rows("docz").isEmpty());
}

TEST_F(RecordMove, FailureBeforeTheSourceIsDeletedLeavesTheTablesAsTheyWere)
{
    addRequest("1/06");
    MoveOptions failing;
    failing.afterTargetSynced = [] { throw dbf::Error("диск переполнен"); };
    dbf::Table docz = dbf::Table::open(home.path(), "docz");
    dbf::Table doc = dbf::Table::open(home.path(), "doc");
    docz.first();
    EXPECT_THROW(moveRecord(docz, doc, {{"KVIT", "O"}}, failing), dbf::Error);
    EXPECT_EQ(rows("docz"), QStringList{"1/06/П"});
    EXPECT_TRUE(rows("doc").isEmpty());
    // The source lock was given back: the record moves now.
    docz.first();
    EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
}

// The program stops (as a crash or a power cut would) after the target record was synced and before the source
// record is deleted: the record is found in the target (and still in the source), and the repeated
// move, with the same or with other changes, ends with exactly one record.
TEST_F(RecordMove, InterruptedMoveRepeatedEndsWithOneRecord)
{
    struct Case { const char* repeatWith; };
    for (const Case c : {Case{"O"}, Case{"B"}}) {
        SetUp();
        addRequest("1/06");
        addRequest("2/06");
        MoveOptions stop;
        stop.afterTargetSynced = [] { std::_Exit(0); };
        EXPECT_EXIT(moveOne("2/06", "O", stop), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(rows("docz"), (QStringList{"1/06/П", "2/06/П"}));
        EXPECT_EQ(rows("doc"), QStringList{"2/06/O"});

        moveOne("2/06", c.repeatWith);
        EXPECT_EQ(rows("docz"), QStringList{"1/06/П"});
        EXPECT_EQ(rows("doc"), QStringList{"2/06/" + QString::fromLatin1(c.repeatWith)}) << c.repeatWith;
    }
}

// A payment stopped half-way and the request then deleted instead: the half-written payment goes.
TEST_F(RecordMove, InterruptedMoveThenAnotherTarget)
{
    tables::createTable(home.path(), "docdel", tables::paydocRecord);
    addRequest("1/06");
    MoveOptions stop;
    stop.afterTargetSynced = [] { std::_Exit(0); };
    EXPECT_EXIT(moveOne("1/06", "O", stop), ::testing::ExitedWithCode(0), "");
    dbf::Table docz = dbf::Table::open(home.path(), "docz");
    dbf::Table docdel = dbf::Table::open(home.path(), "docdel");
    docz.first();
    EXPECT_EQ(moveRecord(docz, docdel, {{"R1", "--Петрова"}}), MoveOutcome::Moved);
    EXPECT_TRUE(rows("docz").isEmpty());
    EXPECT_TRUE(rows("doc").isEmpty());
    EXPECT_EQ(rows("docdel"), QStringList{"1/06/П"});
}

// Two requests alike in every field are two records: the note of an interrupted move of one of them never
// makes the other disappear.
TEST_F(RecordMove, IdenticalRecordsStayTwo)
{
    addRequest("");
    addRequest("");
    MoveOptions stop;
    stop.afterTargetSynced = [] { std::_Exit(0); };
    EXPECT_EXIT(moveOne("", "O", stop), ::testing::ExitedWithCode(0), "");
    // The second twin moves on its own; then the first one's move is repeated.
    {
        dbf::Table docz = dbf::Table::open(home.path(), "docz");
        dbf::Table doc = dbf::Table::open(home.path(), "doc");
        docz.last();
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
        docz.first();
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
    }
    EXPECT_TRUE(rows("docz").isEmpty());
    EXPECT_EQ(rows("doc"), (QStringList{"/O", "/O"}));
}

// The start-up pass over the notes an interrupted move left: it finishes the move where the target record is
// there, and otherwise leaves the source as it is; only a move under way elsewhere keeps its note.
TEST_F(RecordMove, FinishMovesSortsOutEveryNote)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> meanwhile;
        MoveNotesOutcome outcome;
        QStringList docz, doc;
    };
    const auto removeLast = [](const QString& folder, const char* table) {
        dbf::Table t = dbf::Table::open(folder, table);
        t.last();
        t.remove();
    };
    const Case cases[] = {
        {"target written", [](const QString&) {}, {1, 0, 0}, {"1/06/П"}, {"2/06/O"}},
        {"source deleted since", [&](const QString& f) { removeLast(f, "docz"); }, {0, 1, 0}, {"1/06/П"},
         {"2/06/O"}},
        {"target record gone", [&](const QString& f) { removeLast(f, "doc"); }, {0, 1, 0},
         {"1/06/П", "2/06/П"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        addRequest("1/06");
        addRequest("2/06");
        MoveOptions stop;
        stop.afterTargetSynced = [] { std::_Exit(0); };
        EXPECT_EXIT(moveOne("2/06", "O", stop), ::testing::ExitedWithCode(0), "");
        EXPECT_TRUE(hasMoveNotes(home.path(), "DOCZ"));
        EXPECT_TRUE(hasMoveNotes(home.path(), "doc"));   // the note's count of target records must hold
        c.meanwhile(home.path());

        const MoveNotesOutcome done = finishMoves(home.path(), "docz");
        EXPECT_EQ(std::tie(done.finished, done.cleared, done.left),
                  std::tie(c.outcome.finished, c.outcome.cleared, c.outcome.left));
        EXPECT_EQ(rows("docz"), c.docz);
        EXPECT_EQ(rows("doc"), c.doc);
        EXPECT_FALSE(hasMoveNotes(home.path(), "docz"));
        EXPECT_FALSE(hasMoveNotes(home.path(), "doc"));
    }
}

TEST_F(RecordMove, FinishMovesLeavesAMoveUnderWayElsewhere)
{
    addRequest("1/06");
    MoveOptions stop;
    stop.afterTargetSynced = [] { std::_Exit(0); };
    EXPECT_EXIT(moveOne("1/06", "O", stop), ::testing::ExitedWithCode(0), "");
    dbf::Table mover = dbf::Table::open(home.path(), "docz");
    mover.first();
    mover.edit();   // the record's lock, as a move in another copy holds it

    const MoveNotesOutcome done = finishMoves(home.path(), "docz");
    EXPECT_EQ(done.left, 1);
    EXPECT_TRUE(hasMoveNotes(home.path(), "docz"));
    EXPECT_EQ(rows("docz"), QStringList{"1/06/П"});
    mover.cancel();
    EXPECT_EQ(finishMoves(home.path(), "docz").finished, 1);
    EXPECT_TRUE(rows("docz").isEmpty());
    EXPECT_FALSE(hasMoveNotes(home.path(), "docz"));
}

TEST_F(RecordMove, CopyWithinOneTableKeepsTheSource)
{
    addRequest("1/06");
    dbf::Table docz = dbf::Table::open(home.path(), "docz");
    docz.first();
    copyRecord(docz, docz, {{"N", QVariant()}, {"SUMZ", 0.0}});
    EXPECT_EQ(rows("docz"), (QStringList{"1/06/П", "/П"}));
    EXPECT_EQ(docz.field("NMPOL").asString(), "ООО \"Ромашка\"");
}
