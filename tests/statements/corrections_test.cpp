// Corrections of archived documents: the change with its postings and refusals, the split amounts and
// identifiers, a stop between the split's two writes, a stale second copy, and the correction files each case
// leaves for the outside systems.
#include "../tables/dbf_read.h"
#include "platform/text/dates.h"
#include "recon_fixture.h"
#include "statements/corrections.h"
#include "support/crash_points.h"
#include "tables/exchange_layouts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::ReconFolder;
using statementtest::Values;
using namespace statements;

namespace {

// The table name closes with two digits of the year and two of the month, so March 2008 gives
// 0803. payment() dates its document 03.03.2008 to agree with that; a test that pays in another
// month needs another table.
const QString kArchive = QStringLiteral("doc0803");

// Googletest builds a new fixture for each test, so tables, counters and budget totals start
// afresh. Tests write a document with payment() or add(), describe it with target(), and hand that
// to changeDocument() or splitDocument(). The description holds the row's values at that moment,
// so target() must be called again after each accepted correction. The documents are only stored,
// never booked, which is why a reversal in these tests drives the old article below zero.
class Corrections : public ReconFolder, public ::testing::Test {
protected:
    Corrections()
    {
        tables::createTable(db, kArchive, tables::paydocRecord);
        tables::createTable(db, QStringLiteral("docp0803"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("etpels"), tables::pelsExchangeRecord);
        // These tables stay empty. They are made in one loop because each needs just a name and a
        // layout.
        const std::pair<const char*, const tables::Layout*> limitTables[] = {
            {"limit", &tables::limits}, {"limst", &tables::limitMasks}, {"limin", &tables::investmentLinks}};
        for (const auto& [name, layout] : limitTables)
            tables::createTable(db, QString::fromLatin1(name), *layout);
        // Article 40101 gets its own budget row because one central case reverses a payment on it;
        // without the row that change would be refused for a missing article. The budget table is
        // named by year and quarter, so b20081 covers March 2008.
        append(QStringLiteral("b20081"), {{{"t", 0}, {"TPB", "40101"}, {"NMB", "Статья 4"}, {"DEP", "1"}}});
        // Each outgoing channel has its own folder below the test's home, so a test can tell by
        // folder which channel received a file.
        ws.state.exchange_dir = home.path() + "/exch";
        ws.state.accounting_dir = home.path() + "/sbx";
        ws.state.out_sbud_dir = home.path() + "/out_sbud";
    }

    // An archived rouble payment of 1000 on article 10101, paid 03.03.2008.
    qint64 payment(Values more = {})
    {
        // All three amounts are 1000 and both rates are 1, so a plain split needs no conversion.
        // The identifier 50 lies below the numbers handed out later, from 101 on, which makes a
        // renewed identifier easy to spot.
        const qint64 rec = add(kArchive, {{"ID", "50"},
                                          {"KVIT", "S"},
                                          {"NP", "7"},
                                          {"SUM", 1000.0},
                                          {"SUMZ", 1000.0},
                                          {"SUM0", 1000.0},
                                          {"VALZ", "RUR"},
                                          {"VAL", "RUR"},
                                          {"KURSZ", "1"},
                                          {"KURSO", "1"},
                                          {"NBAL", "10101"},
                                          {"VAYN", "1"},
                                          {"TBUD", 1},
                                          {"D3", QDate(2008, 3, 3)},
                                          {"NMPOL", "ООО Получатель"}});
        // The overrides are written in a second pass over the stored row, so a field named in both
        // lists ends with the caller's value: payment({{"NBAL", "10199"}}) replaces 10101. Fields
        // left out keep the defaults, so a caller that changes SUM and SUMZ still has SUM0 at
        // 1000.
        dbf::Table t = dbf::Table::open(db, kArchive);
        t.go(rec);
        t.edit();
        for (const auto& [f, v] : more)
            t.field(f).set(v);
        t.post();
        return rec;
    }

    // The snapshot is taken from the row as it stands now, and the correction later compares it
    // with the table. Build the target right before the call, unless a stale one is what the test
    // wants. Receipts must pass false and their own table.
    CorrectionTarget target(qint64 rec, bool paymentDoc = true, const QString& table = kArchive)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return {paymentDoc, db, table, rec, takeSnapshot(t.current(), paymentDoc)};
    }

    // Values come in table order, so the original of a split stands before its copy. The tests
    // compare these doubles exactly, which works because the amounts are whole roubles.
    QList<double> amounts(const QString& table, const char* field) const
    {
        QList<double> out;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next())
            out << t.field(field).asDouble();
        return out;
    }

    // Names are sorted, so they can be matched by index with an expected list. Subfolders are left
    // out, and a folder that does not exist gives an empty list, so "nothing written" needs no
    // special handling.
    QStringList files(const QString& dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    CorrectionHooks hooks;
};

// One accepted and two refused changes share the same budget table. The totals are read only after
// the loop, so a posting left behind by a refused change would show as 2000 or -2000 in place of
// 1000 and -1000.
TEST_F(Corrections, PaymentChangeMovesTheAmountWithinTheMonthOnly)
{
    struct Case {
        QDate date;
        bool done;
    };
    // The last day of March is still accepted and the first of April is not. The third date has
    // the same month number but another year, which shows that the year is compared too.
    const Case cases[] = {{QDate(2008, 3, 31), true}, {QDate(2008, 4, 1), false}, {QDate(2009, 3, 15), false}};
    for (const Case& c : cases) {
        const qint64 rec = payment();
        // The second and third cases expect the same message, so the earlier one must be cleared
        // or it could satisfy the later check.
        dialogs.clearShown();
        const auto done = changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10102"}, {"D3", c.date}}, hooks);
        EXPECT_EQ(done.has_value(), c.done) << text::formatDate(c.date).toStdString();
        if (!c.done) {
            EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kPaymentOtherMonth));
            EXPECT_EQ(text(kArchive, rec, "ID"), "50");
            EXPECT_EQ(text(kArchive, rec, "NBAL"), "10101");
        }
    }
    // The payment of 1000 moves whole: the new article gains it and the old one loses it. The old
    // article started at 0, hence -1000.
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 1000.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), -1000.00);
    // Record 1 is the payment of the accepted case. It took a new identifier, 101 for 50, while
    // the refused ones kept theirs.
    EXPECT_EQ(text(kArchive, 1, "ID"), "101");
    EXPECT_EQ(value(kArchive, 1, "D3").toDate(), QDate(2008, 3, 31));

    // Writing 10101 over 10101 counts as no change, so naming a field is not enough: its value has
    // to differ.
    const qint64 rec = payment();
    EXPECT_FALSE(changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10101"}}, hooks));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kEnterChanges));
}

// The budget has no row for the old article 10199, so 1000 cannot be taken off it, though 10102
// could accept the new posting. Both have to go together: 10102 must end at 0, and the document
// must keep its article and its identifier.
TEST_F(Corrections, ARefusedReversalTakesTheNewPostingBack)
{
    const qint64 rec = payment({{"NBAL", "10199"}});
    EXPECT_FALSE(changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10102"}}, hooks));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kArticleNotFound));
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 0.00);
    EXPECT_EQ(text(kArchive, rec, "NBAL"), "10199");
    EXPECT_EQ(text(kArchive, rec, "ID"), "50");
}

TEST_F(Corrections, TheBranchWorkstationDoesNotReverseTheOldArticle)
{
    // Both settings must be in place before the call. With them the change posts 1000 to the new
    // article and leaves the old one at 0, where the ordinary mode would bring it to -1000.
    ws.state.luma_mode = true;
    ws.state.user_deps = QStringLiteral("14");
    const qint64 rec = payment();
    ASSERT_TRUE(changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10102"}}, hooks));
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 1000.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 0.00);
}

// The amount to split off is given in the paying currency, and the request's share follows from
// the rate. At 31,5 an amount of 1000 gives 31,746, rounded to 31,75; times 31,5 that is 1000,125,
// so the split is refused for an error of 0,125. An amount of 1008 gives exactly 32, leaving 2142
// and 68, which agree at the same rate.
TEST_F(Corrections, SplitOfAPaymentGivesTwoDocumentsOrRefuses)
{
    struct Case {
        const char* what;
        Values doc;
        double amount;
        const char16_t* refusal; // nullptr: accepted
        // The figures ending in 2 belong to the part split off, those ending in 1 to what remains
        // in the original row. For a refusal they are unused and stay 0.
        double sum2, req2, sum1, req1;
    };
    const Case cases[] = {
        {"roubles", {}, 300.0, nullptr, 300.0, 300.0, 700.0, 700.0},
        {"currency, error 0,125",
         {{"VALZ", "USD"}, {"KURSZ", "31,5"}, {"SUMZ", 100.0}, {"SUM", 3150.0}},
         1000.0,
         kSplitRounding,
         0,
         0,
         0,
         0},
        {"currency, exact",
         {{"VALZ", "USD"}, {"KURSZ", "31,5"}, {"SUMZ", 100.0}, {"SUM", 3150.0}},
         1008.0,
         nullptr,
         1008.0,
         32.0,
         2142.0,
         68.0},
        {"the whole amount", {}, 1000.0, kSplitTooLarge, 0, 0, 0, 0},
        {"nothing", {}, 0.0, kSplitNotPositive, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const qint64 rec = payment(c.doc);
        // Counted after payment() has added its row, since documents of earlier cases stay in the
        // table. A refused split must leave this number as it is.
        const qint64 before = dbf::Table::open(db, kArchive).recordCount();
        const auto done = splitDocument(ws.state, dialogs, target(rec), c.amount, hooks);
        SCOPED_TRACE(c.what);
        if (c.refusal) {
            EXPECT_FALSE(done);
            // Only the beginning is compared, because a message may go on with figures of the
            // case, such as the rounding error.
            EXPECT_TRUE(dialogs.lastShown().startsWith(QString::fromUtf16(c.refusal))) << dialogs.lastShown();
            EXPECT_EQ(dbf::Table::open(db, kArchive).recordCount(), before);
            continue;
        }
        ASSERT_TRUE(done);
        // The copy takes the first of two fresh numbers and the original row the second, so the
        // original loses its old identifier as well. Comparing as integers keeps the order right
        // when the number of digits changes.
        EXPECT_LT(done->copyId.toInt(), done->newId.toInt());
        EXPECT_DOUBLE_EQ(value(kArchive, done->copyRecNo, "SUM").toDouble(), c.sum2);
        EXPECT_DOUBLE_EQ(value(kArchive, done->copyRecNo, "SUMZ").toDouble(), c.req2);
        // SUM0 of the copy follows the request amount, not the rouble amount: 32 and not 1008 in
        // the exact currency case.
        EXPECT_DOUBLE_EQ(value(kArchive, done->copyRecNo, "SUM0").toDouble(), c.req2);
        EXPECT_DOUBLE_EQ(value(kArchive, rec, "SUM").toDouble(), c.sum1);
        EXPECT_DOUBLE_EQ(value(kArchive, rec, "SUMZ").toDouble(), c.req1);
        EXPECT_EQ(text(kArchive, rec, "ID"), done->newId);
    }
    // Messages have been gathered over the whole loop, so this also proves that no other case
    // reported that rounding error.
    EXPECT_EQ(dialogs.shown().filter(QStringLiteral("погрешность 0,125")).size(), 1);
}

// A split stopped at any of its writes and syncs is there whole or not at all for the next copy (the identifiers
// taken back with it); splitting again then makes it once.
TEST_F(Corrections, AStoppedSplitIsWholeOrNotAtAll)
{
    // This flag is global to the process, so it is set back at the end; otherwise later tests
    // would run with it off. An ASSERT inside the callbacks leaves only the callback, so the
    // resetting line is still reached.
    dbf::detail::syncToDisk = false;
    // Declared outside because the set-up fills it while the split and the check both use it.
    CorrectionTarget t;
    // The first callback builds the state, the second is the work to be stopped, the third
    // examines what remains after stop k. The set-up has to produce the same state each time, so
    // that every stop meets the same split.
    const int points = testsupport::forEachCrashPoint(
        [&] {
            tables::createTable(db, kArchive, tables::paydocRecord);
            t = target(payment());
            dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
            // The counter goes back to 100 so that each round hands out 101 and 102 again, as the
            // final check expects.
            data.first();
            data.edit();
            data.field("R2").set(QStringLiteral("100"));
            data.post();
        },
        [&] { splitDocument(ws.state, dialogs, t, 400.0, hooks); },
        [&](int k) {
            SCOPED_TRACE(k);
            const QList<double> found = amounts(kArchive, "SUM");   // the next copy rolls back first
            // 600 alone would mean that the original was reduced without its copy, and 1000 with
            // 400 that the copy was added without the reduction.
            EXPECT_TRUE(found == QList<double>({1000}) || found == QList<double>({600, 400}));
            // One row means the split was rolled back. The row then equals the snapshot in t
            // again, so the same target is accepted a second time.
            if (found.size() == 1) {
                ASSERT_TRUE(splitDocument(ws.state, dialogs, t, 400.0, hooks));
            }
            EXPECT_EQ(amounts(kArchive, "SUM"), QList<double>({600, 400}));
            // The original row has 102 and the copy 101 whether or not a second attempt was
            // needed. Had the stopped attempt used up its numbers, the repeat would show higher
            // ones.
            EXPECT_EQ(column(kArchive, "ID"), QStringList({"102", "101"}));
        });
    dbf::detail::syncToDisk = true;
    // Guards against a run that meets hardly any stops and so passes without having checked much.
    EXPECT_GT(points, 10);
}

// The second change touches NP, which the first left alone, and is refused all the same: a stale
// snapshot blocks any correction, not just one of the same field. The split is refused for that
// reason too, and the single row shows that it added no copy.
TEST_F(Corrections, ASecondCopyWorkingOnTheOldValuesIsRefused)
{
    const qint64 rec = payment();
    const CorrectionTarget stale = target(rec);
    ASSERT_TRUE(changeDocument(ws.state, dialogs, stale, {{"NBAL", "10102"}}, hooks));
    EXPECT_FALSE(changeDocument(ws.state, dialogs, stale, {{"NP", "8"}}, hooks));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kChangedElsewhere));
    EXPECT_FALSE(splitDocument(ws.state, dialogs, stale, 10.0, hooks));
    EXPECT_EQ(dbf::Table::open(db, kArchive).recordCount(), 1);
}

// The TIPP mark of the document decides which files a change leaves. Mark 1 gives one exchange
// file, mark 6 with the accounting right gives one in each folder, mark 0 gives none. Mark 5
// without the right gives an exchange file of another kind and moves the mark to 6.
TEST_F(Corrections, CentralCorrectionFilesFollowTheExportMarks)
{
    ws.state.dorn_mode = true;
    struct Case {
        const char* what;
        int tipp;
        bool rightAccounting;
        const char* article;
        QStringList exchange, accounting; // name prefixes of the files written
        int tippAfter;
    };
    const Case cases[] = {
        {"never exported", 0, true, "10101", {}, {}, 0},
        {"budgeting", 1, false, "10101", {"kor_r__"}, {}, 1},
        {"both, with the right", 6, true, "10101", {"kor_r__"}, {"kor_r__"}, 6},
        {"accounting, article 4", 5, false, "40101", {"expsim_r_080303-080303_"}, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are removed so that files of the previous case are not counted. The
        // correction has to create them again when it has something to write.
        QDir(ws.state.exchange_dir).removeRecursively();
        QDir(ws.state.accounting_dir).removeRecursively();
        ws.state.right_send_accounting = c.rightAccounting;
        const qint64 rec = payment({{"TIPP", c.tipp}, {"NBAL", c.article}});
        ASSERT_TRUE(changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10102"}}, hooks));
        EXPECT_EQ(value(kArchive, rec, "TIPP").toInt(), c.tippAfter);
        const QStringList sent = files(ws.state.exchange_dir);
        // Must stop the test on a mismatch, because the loop below indexes the expected prefixes
        // by the number of files found.
        ASSERT_EQ(sent.size(), c.exchange.size());
        for (int i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(sent[i].startsWith(c.exchange[i])) << sent[i];
        // This local name hides the fixture's booked() for the rest of the loop body, so budget
        // totals cannot be read below it.
        const QStringList booked = files(ws.state.accounting_dir);
        ASSERT_EQ(booked.size(), c.accounting.size());
        if (!booked.isEmpty()) {
            QFile f(ws.state.accounting_dir + u'/' + booked.first());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Splitting at the line feed leaves the carriage return on each line, which does not
            // disturb the count of tabs: 32 tabs make 33 columns.
            const QList<QByteArray> lines = f.readAll().split('\n');
            EXPECT_EQ(lines.first().count('\t'), 32);
            EXPECT_EQ(lines.size(), 4); // header, reversal, document, the empty rest after the last CR LF
        }
        // Here the size check above has required one file, so first() has something to return.
        if (c.tipp == 5) {
            QFile f(ws.state.exchange_dir + u'/' + sent.first());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().count("\r\n"), 2); // no reversal line for an article of section 4
        }
    }
}

// dorn_mode is left alone here, so the same change uses other channels: a notice in the "out"
// folder below the exchange folder, and a table for the budget side. The accounting folder stays
// empty even though the right is granted and the mark is 6.
TEST_F(Corrections, OutsideCentralModeTheNoticeAndTheTableAreWrittenOnce)
{
    ws.state.right_send_accounting = true;
    const qint64 rec = payment({{"TIPP", 6}});
    ASSERT_TRUE(changeDocument(ws.state, dialogs, target(rec), {{"NBAL", "10102"}}, hooks));
    EXPECT_EQ(files(ws.state.exchange_dir + "/out").size(), 1);
    // The notice does not count here, since files() does not look into subfolders.
    EXPECT_TRUE(files(ws.state.exchange_dir).isEmpty());
    EXPECT_TRUE(files(ws.state.accounting_dir).isEmpty());
    const QList<QJsonObject> rows = testsupport::readBackRecords(ws.state.out_sbud_dir + "/kor/qel_r0803.dbf");
    // The reversal comes first, with the old article, the old identifier 50 and a negative sum;
    // the corrected document follows under its new identifier 101. The size must be certain before
    // the rows are indexed.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("SUM").toDouble(), -1000.0);
    EXPECT_EQ(rows[0].value("NBAL").toString(), "10101");
    EXPECT_EQ(rows[0].value("ID").toString(), "50");
    EXPECT_EQ(rows[1].value("NBAL").toString(), "10102");
    EXPECT_EQ(rows[1].value("ID").toString(), "101");
    EXPECT_EQ(files(ws.state.out_sbud_dir + "/arh").size(), 1);
}

// Receipts follow the same steps in other tables: the document is in docp0803 and its postings are
// in a separate receipts budget.
TEST_F(Corrections, ReceiptChangeAndSplit)
{
    const qint64 rec = add(QStringLiteral("docp0803"), {{"ID", "70"},
                                                        {"D1", QDate(2008, 3, 5)},
                                                        {"KV", "1"},
                                                        {"SUMZ", 500.0},
                                                        {"VALZ", "RUR"},
                                                        {"KURS", "1"},
                                                        {"NBAL", "10101"},
                                                        {"TO", 0}});
    // The name has to agree with the receipt: year 2008 from its date and quarter 1 from KV. Only
    // two articles are put in, so that 10199 below is missing.
    const QString table = QStringLiteral("bp20081");
    tables::createTable(db, table, tables::budgetRow);
    append(table, {{{"t", 0}, {"TPB", "10101"}}, {{"t", 0}, {"TPB", "10102"}}});

    ASSERT_TRUE(changeDocument(ws.state, dialogs, target(rec, false, "docp0803"), {{"NBAL", "10102"}}, hooks));
    EXPECT_DOUBLE_EQ(booked("bp20081", "10102", "S2DR"), 500.00);
    EXPECT_DOUBLE_EQ(booked("bp20081", "10101", "S2DR"), -500.00);

    // The target is taken anew because the change above altered the row; the earlier one would be
    // refused as stale.
    const auto done = splitDocument(ws.state, dialogs, target(rec, false, "docp0803"), 120.0, hooks);
    ASSERT_TRUE(done);
    // The order of the numbers is the opposite of a payment's: here the original row takes the
    // lower one and the copy the higher.
    EXPECT_GT(done->copyId.toInt(), done->newId.toInt());
    // 500 less 120 leaves 380 in the original row, which stays first, and the copy comes after it.
    EXPECT_EQ(amounts("docp0803", "SUMZ"), QList<double>({380, 120}));
    EXPECT_EQ(text("docp0803", done->copyRecNo, "DOGFIN"), "120");

    EXPECT_FALSE(changeDocument(ws.state, dialogs, target(rec, false, "docp0803"), {{"NBAL", "10199"}}, hooks));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(kReceiptArticleNotSingle));
}

} // namespace
