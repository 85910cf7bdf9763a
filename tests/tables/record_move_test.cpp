// Moving and splitting records: one record after a move, after a second mover, and after a move, a batch move or
// a split that stopped half-way and was repeated.
#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "support/crash_points.h"
#include "support/temp_home.h"
#include "tables/record_move.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tables;

namespace {

// Runs moveRecord, moveRecords, splitRecord and copyRecord on real docz and doc tables in a
// temporary home and checks what is left on disk. Requests start in docz with KVIT "П"; a move
// rewrites KVIT, so a row's text shows both where a record lies and whether its changes were
// applied. Failures are injected through the global hook in dbf::detail or by stopping a run at a
// numbered point. The tables are then read again with fresh scans, not through the cursors that
// did the work.
class RecordMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both tables get the same layout, so each field of a request has its counterpart in the
        // target.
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
        // The number itself holds a slash: "2/06/O" is request 2/06 with KVIT "O", and a blank
        // number gives "/O".
        QStringList out;
        dbf::Scan scan(home.path(), table);
        const int n = scan.layout().indexOf(u"N"), k = scan.layout().indexOf(u"KVIT");
        scan.forEach([&](const dbf::RecordView& r) { out << r.string(n) + u'/' + r.string(k); });
        return out;
    }

    // SUMZ of every live record of docz and doc.
    double amounts() const
    {
        // Summing both tables makes the total independent of where a record lies: a lost or
        // doubled request shifts it by 1500.25. A blank amount counts as zero.
        double sum = 0;
        for (const char* table : {"docz", "doc"}) {
            dbf::Scan scan(home.path(), table);
            const int f = scan.layout().indexOf(u"SUMZ");
            scan.forEach([&](const dbf::RecordView& r) { sum += r.number(f).value_or(0); });
        }
        return sum;
    }

    // Opens both tables with the cursor of docz on the request numbered `number`.
    void moveOne(const QString& number, const QString& kvit, const MoveOptions& options = {})
    {
        dbf::Table docz = dbf::Table::open(home.path(), "docz");
        dbf::Table doc = dbf::Table::open(home.path(), "doc");
        // Stops at the first match in file order, so among requests with equal numbers the
        // earliest is moved.
        for (docz.first(); !docz.eof() && docz.field("N").asString() != number; docz.next()) {}
        // A failed ASSERT leaves only this helper; the calling test runs on and is reported as
        // failed.
        ASSERT_FALSE(docz.eof());
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", kvit}}, options), MoveOutcome::Moved);
    }

    testsupport::TempHome home;
};

TEST_F(RecordMove, CopiesEveryFieldThenDeletesTheSource)
{
    // 160 characters, with distinct digits at the tail, so a copy cut short or shifted would not
    // compare equal.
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
    EXPECT_TRUE(QDir(home.file("journal")).isEmpty());
}

TEST_F(RecordMove, SecondMoverFindsTheWorkDone)
{
    addRequest("1/06");
    dbf::Table first = dbf::Table::open(home.path(), "docz");
    dbf::Table second = dbf::Table::open(home.path(), "docz");
    dbf::Table doc = dbf::Table::open(home.path(), "doc");
    // Both cursors stand on the same record before either moves it. The second mover therefore
    // holds a stale position and must notice the deletion instead of appending a second copy.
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
    dbf::Table docz = dbf::Table::open(home.path(), "docz");
    dbf::Table doc = dbf::Table::open(home.path(), "doc");
    docz.first();
    // The disk refuses the deletion mark of the source, the last table write of the move.
    int writes = 0;
    // The counter grows only on table writes, since && skips the increment for other steps.
    // Testing for exactly 3 lets writes 1 and 2 pass and also lets through later ones, such as
    // those that undo the copy.
    dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
        if (s == dbf::detail::IoStep::TableWrite && ++writes == 3)
            throw dbf::Error("диск переполнен");
    };
    EXPECT_THROW(moveRecord(docz, doc, {{"KVIT", "O"}}), dbf::Error);
    // The hook is global and refers to the local counter, so it must be cleared before the test
    // returns. EXPECT_THROW catches whatever is thrown, so this line is reached.
    dbf::detail::ioHook = nullptr;
    EXPECT_EQ(rows("docz"), QStringList{"1/06/П"});
    EXPECT_TRUE(rows("doc").isEmpty());
    EXPECT_TRUE(QDir(home.file("journal")).isEmpty());
    // The source lock was given back: the record moves now.
    docz.first();
    EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
}

// A move, a batch move and a split stopped at each of their writes and syncs: the next copy finds every record
// in exactly one place (the split made whole or not at all), and the repeated step ends with one record each.
TEST_F(RecordMove, StoppedAnywhereEveryRecordIsInOnePlace)
{
    // Each step opens its own tables from the folder, so it can be run again after a stop. The
    // expected lists must be written in sorted order, because the rows are sorted before
    // comparison: "1/06-ч/П" precedes "1/06/П" since '-' sorts before '/'.
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> step;
        QStringList docz, doc;   // after the step
    };
    const auto cursors = [](const QString& folder) {
        return std::pair{dbf::Table::open(folder, "docz"), dbf::Table::open(folder, "doc")};
    };
    const Case cases[] = {
        {"move",
         [&](const QString& f) {
             auto [docz, doc] = cursors(f);
             // Record numbers count from 1 in order of appending, so 2 is request 2/06.
             docz.go(2);
             moveRecord(docz, doc, {{"KVIT", "O"}});
         },
         {"1/06/П", "3/06/П"},
         {"2/06/O"}},
        {"batch move",
         [&](const QString& f) {
             auto [docz, doc] = cursors(f);
             const std::vector<qint64> recs{1, 3};
             moveRecords(docz, recs, doc, [](dbf::Table&) { return FieldChanges{{"KVIT", "B"}}; });
         },
         {"2/06/П"},
         {"1/06/B", "3/06/B"}},
        {"batch move, a record its changes keep",
         [&](const QString& f) {
             auto [docz, doc] = cursors(f);
             const std::vector<qint64> recs{1, 2, 3};
             // The return type is spelled out because the two returns differ in type. An empty
             // optional leaves the record in docz while the rest of the batch moves.
             moveRecords(docz, recs, doc, [](dbf::Table& s) -> std::optional<FieldChanges> {
                 if (s.field("N").asString().trimmed() == u"2/06")
                     return std::nullopt;
                 return FieldChanges{{"KVIT", "B"}};
             });
         },
         {"2/06/П"},
         {"1/06/B", "3/06/B"}},
        {"split",
         [&](const QString& f) {
             dbf::Table docz = dbf::Table::open(f, "docz");
             docz.go(1);
             // The two parts add up to the original, 500.25 + 1000.0 = 1500.25, so the total check
             // holds for a split too.
             splitRecord(docz, {{"N", "1/06-ч"}, {"SUMZ", 500.25}}, {{"SUMZ", 1000.0}});
         },
         {"1/06-ч/П", "1/06/П", "2/06/П", "3/06/П"},
         {}},
    };
    dbf::detail::syncToDisk = false;
    for (const Case& c : cases) {
        int points = 0;
        points = testsupport::forEachCrashPoint(
            [&] {
                // Makes the tables anew, so each stopping point starts from the same three
                // requests.
                SetUp();
                for (const char* n : {"1/06", "2/06", "3/06"})
                    addRequest(n);
            },
            [&] { c.step(home.path()); },
            [&](int k) {
                // Plays the part of the next copy: the journal left by the stopped run is settled
                // before the tables are read.
                dbf::recoverJournals(home.path());
                QStringList docz = rows("docz"), doc = rows("doc");
                docz.sort();
                doc.sort();
                EXPECT_DOUBLE_EQ(amounts(), 3 * 1500.25) << c.what << " point " << k;
                const bool before = docz == QStringList{"1/06/П", "2/06/П", "3/06/П"} && doc.isEmpty();
                // Only two outcomes pass, untouched or complete. A batch that moved 1/06 but not
                // 3/06 fails here even though its total is right.
                EXPECT_TRUE(before || (docz == c.docz && doc == c.doc)) << c.what << " point " << k;
                // Repeated only when the stopped step was undone; after a completed split, for
                // instance, go(1) and another split would add one more part.
                if (before)
                    c.step(home.path());
                docz = rows("docz");
                doc = rows("doc");
                docz.sort();
                doc.sort();
                EXPECT_EQ(docz, c.docz) << c.what << " point " << k;
                EXPECT_EQ(doc, c.doc) << c.what << " point " << k;
                EXPECT_DOUBLE_EQ(amounts(), 3 * 1500.25) << c.what << " point " << k;
                EXPECT_TRUE(QDir(home.file("journal")).isEmpty()) << c.what << " point " << k;
            });
        // Guards against a run with hardly any stopping points, where the checks above would prove
        // little.
        EXPECT_GT(points, 3) << c.what;
    }
    dbf::detail::syncToDisk = true;
}

// Two requests alike in every field are two records: a move of one of them stopped half-way never makes the
// other disappear.
TEST_F(RecordMove, IdenticalRecordsStayTwo)
{
    addRequest("");
    addRequest("");
    // An empty number matches both requests, so the stopped move was working on the first.
    // kStopped confirms that it did not run to its end.
    EXPECT_EQ(testsupport::runStoppedAt(6, [&] { moveOne("", "O"); }), testsupport::kStopped);
    {
        dbf::Table docz = dbf::Table::open(home.path(), "docz");
        dbf::Table doc = dbf::Table::open(home.path(), "doc");
        // The twin the stopped move did not touch goes first, then the interrupted one. Both must
        // report Moved: a leftover copy taken for either record's own would give AlreadyMoved or a
        // wrong row count.
        docz.last();
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
        docz.first();
        EXPECT_EQ(moveRecord(docz, doc, {{"KVIT", "O"}}), MoveOutcome::Moved);
    }
    EXPECT_TRUE(rows("docz").isEmpty());
    EXPECT_EQ(rows("doc"), (QStringList{"/O", "/O"}));
}

TEST_F(RecordMove, CopyWithinOneTableKeepsTheSource)
{
    addRequest("1/06");
    dbf::Table docz = dbf::Table::open(home.path(), "docz");
    docz.first();
    // Source and target are the same table object. The null QVariant blanks the number, while KVIT
    // is not listed and is carried over, hence the new row "/П" after the untouched source.
    copyRecord(docz, docz, {{"N", QVariant()}, {"SUMZ", 0.0}});
    EXPECT_EQ(rows("docz"), (QStringList{"1/06/П", "/П"}));
    EXPECT_EQ(docz.field("NMPOL").asString(), "ООО \"Ромашка\"");
}

} // namespace
