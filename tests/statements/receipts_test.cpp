// Receipts: intake of the pool's incoming lines, the rouble equivalent, the default article and its reversal by
// mode, archiving into the months' archives, the backward search and the hidden filter.
#include "../tables/dbf_read.h"
#include "recon_fixture.h"
#include "platform/text/clock.h"
#include "statements/receipts.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::ReconFolder;
using statementtest::Values;

namespace {

// The helpers are const because they change tables in the db folder, not members of the fixture.
class Receipts : public ::testing::Test, public ReconFolder {
protected:
    // Puts a complete incoming line into the pool, then overwrites the fields a test names, so
    // each case states only what differs. DATA is year, month, day: 09-08-05 is 5 August 2009.
    // Returns the record number, by which tests check whether intake deleted the line.
    qint64 line(Values values) const
    {
        const qint64 rec = add(tables::operationsPoolName, {{"DK", "+"}, {"NUM", "15"}, {"KRE", "1000,50"},
                                                            {"DATA", "09-08-05"}, {"ACCOR", statementtest::kOwnAccount},
                                                            {"OSN", "Оплата по договору 7"}, {"NAZN", "ПАО БАНК"},
                                                            {"R2", "40702810000000000222"}, {"nmpl", "ООО Абонент"}});
        dbf::Table t = dbf::Table::open(db, tables::operationsPoolName);
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
        return rec;
    }

    // A receipt of docp on 5 August 2009 (quarter 3).
    qint64 receipt(Values values) const
    {
        // D1 decides where the receipt goes later: the budget table bp20093 for its quarter and
        // the archive docp0908 for its month. NBAL is left empty, which means not yet classified.
        const qint64 rec = add(QStringLiteral("docp"), {{"D1", QDate(2009, 8, 5)}, {"D2", QDate(2009, 8, 4)},
                                                        {"NP", "15"}, {"SUMZ", 100.25}, {"VALZ", "RUR"},
                                                        {"KURS", "1"}, {"KV", "3"}, {"NMPL", "ООО Абонент"},
                                                        {"TB", 1}, {"TO", 0}});
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docp"));
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
        return rec;
    }

    // The two tables are joined by IDL, and the mask in limst is the article itself. Tests that
    // skip this call run without limit tables.
    void limit(const char* article, double remainder)
    {
        tables::createTable(db, QStringLiteral("limit"), tables::limits);
        tables::createTable(db, QStringLiteral("limst"), tables::limitMasks);
        append(QStringLiteral("limit"), {{{"IDL", 1}, {"NML", "Лимит"}, {"STEK", remainder}}});
        append(QStringLiteral("limst"), {{{"IDL", 1}, {"TPB", article}}});
    }

    // Reads record 1, the one limit() wrote, so limit() has to run first.
    double limitRemainder() const { return value(QStringLiteral("limit"), 1, "STEK").toDouble(); }
};

TEST_F(Receipts, RoubleEquivalentRoundsEachStep)
{
    // The amount is rounded to two places, the rate to four, then the product to two: 100.25 *
    // 31.2346 = 3131.26865, giving 3131.27. The second call tells the steps apart: with no early
    // rounding it would give 3131.39, and with only the amount rounded 3131.26. The rate may have
    // a point or a comma.
    EXPECT_DOUBLE_EQ(*statements::receiptRoubles(100.25, QStringLiteral("31.2346")), 3131.27);
    EXPECT_DOUBLE_EQ(*statements::receiptRoubles(100.254, QStringLiteral("31,23456")), 3131.27);
    // A null amount, an empty rate or a rate that is not a number gives no value instead of zero.
    EXPECT_FALSE(statements::receiptRoubles(QVariant(), QStringLiteral("1")));
    EXPECT_FALSE(statements::receiptRoubles(10.0, QString()));
    EXPECT_FALSE(statements::receiptRoubles(10.0, QStringLiteral("курс")));
}

TEST_F(Receipts, IntakeTurnsEachLineIntoOneReceipt)
{
    struct Case {
        const char* name;
        Values line;
        Values expected;
    };
    // KV follows D1, not D2: the January line with a December order is quarter 1. An order date
    // may be year first or typed as day.month.year, and without one D2 takes the date of the line.
    // The two foreign accounts differ only in 840 against 978, and that decides VALZ; their KURS
    // stays null until a rate is entered. KPP is cut after five characters into NOMDOC and NOMDOG.
    // R1 of the pool is not carried over, although docp has a field of that name.
    const Case cases[] = {
        {"sender split at ~",
         {{"nmpl", "~7701000022 ООО \"Энергосбыт\"  "}},
         {{"INNPL", "7701000022"}, {"NMPL", "ООО \"Энергосбыт\""}, {"VALZ", "RUR"}, {"KURS", "1"}}},
        {"order date of the year before",
         {{"DATA", "09-01-05"}, {"dpp", "08-12-30"}},
         {{"D1", QDate(2009, 1, 5)}, {"D2", QDate(2008, 12, 30)}, {"KV", "1"}}},
        {"order date as typed", {{"dpp", "03.08.2009"}}, {{"D2", QDate(2009, 8, 3)}, {"KV", "3"}}},
        {"no order date", {{"DATA", "09-11-02"}}, {{"D2", QDate(2009, 11, 2)}, {"KV", "4"}}},
        {"dollar account",
         {{"ACCOR", "40702840900000000001"}, {"KPP", "770101001"}},
         {{"VALZ", "USD"}, {"KURS", QVariant()}, {"NOMDOC", "77010"}, {"NOMDOG", "1001"}}},
        {"euro account", {{"ACCOR", "40702978900000000001"}}, {{"VALZ", "EUR"}, {"KURS", QVariant()}}},
        {"whole name, pool fields by name",
         {{"R1", "ПОЛН"}},
         {{"NMPL", "ООО Абонент"}, {"INNPL", QVariant()}, {"R1", QVariant()}, {"NP", "15"}, {"SUMZ", 1000.5},
          {"GROUND", "Оплата по договору 7"}, {"BNKPOL", "ПАО БАНК"}, {"ACCPL", "40702810000000000222"},
          {"ACCPOL", statementtest::kOwnAccount}, {"TB", 1}, {"TO", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Intake deletes the lines it has taken, so each pass finds just its own line and adds
        // exactly one receipt.
        const qint64 pool = line(c.line);
        const statements::IntakeResult r = statements::takeInReceipts(db);
        EXPECT_EQ(r.added, 1);
        EXPECT_TRUE(r.refused.isEmpty());
        EXPECT_TRUE(deleted(tables::operationsPoolName, pool));
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docp"));
        // Receipts of earlier cases stay in docp; the new one is the last record.
        t.last();
        for (const auto& [field, expected] : c.expected) {
            SCOPED_TRACE(field);
            const QVariant got = t.field(field).value();
            // Text is trimmed before comparing because character fields may come back padded. An
            // invalid expected value means the field must be null, not empty text or zero.
            if (expected.typeId() == QMetaType::QString)
                EXPECT_EQ(got.toString().trimmed(), expected.toString());
            else if (!expected.isValid())
                EXPECT_FALSE(got.isValid()) << got;
            else
                EXPECT_EQ(got, expected);
        }
    }
}

TEST_F(Receipts, IntakeLeavesUnreadableLinesAndExpensesInThePool)
{
    // With nothing added to the pool yet, intake reports zero and does not throw.
    EXPECT_EQ(statements::takeInReceipts(db).added, 0);
    const qint64 expenseLine = expense("9", "50,00");
    // One bad line must not stop the others: the good line added last is still taken in. An amount
    // in words and a month 13 are refused in pool order, while the expense is passed over without
    // being reported.
    const qint64 badAmount = line({{"KRE", "сто"}, {"NUM", "31"}});
    const qint64 badDate = line({{"DATA", "09-13-45"}, {"NUM", "32"}});
    const qint64 good = line({});
    const statements::IntakeResult r = statements::takeInReceipts(db);
    EXPECT_EQ(r.added, 1);
    // Stops here on a wrong count, since the checks below index both messages.
    ASSERT_EQ(r.refused.size(), 2);
    EXPECT_TRUE(r.refused[0].contains(u"N 31")) << r.refused[0];
    EXPECT_TRUE(r.refused[1].contains(u"N 32")) << r.refused[1];
    for (qint64 rec : {expenseLine, badAmount, badDate})
        EXPECT_FALSE(deleted(tables::operationsPoolName, rec));
    EXPECT_TRUE(deleted(tables::operationsPoolName, good));
    EXPECT_EQ(statements::intakeMessage(0), QStringLiteral("Добавлено 0 поступлений"));
}

TEST_F(Receipts, DefaultArticleAndReversalBookTheColumnOfTheMode)
{
    struct Case {
        const char* name;
        bool central;
        int form;
        const char* column;
        double limitAfter;   // -1: no limits
    };
    // TO selects the column: 0 is S2DR, 1 is S2DV, 2 is S2ZV. Central mode overrides it, so the
    // last case has TO 1 but books S2TR. A receipt raises the remainder of the limit: 5000 +
    // 100.25 = 5100.25.
    const Case cases[] = {
        {"money", false, 0, "S2DR", -1},
        {"bills", false, 1, "S2DV", -1},
        {"offsets", false, 2, "S2ZV", -1},
        {"central mode, limit consumed", true, 1, "S2TR", 5100.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.state.dorn_mode = c.central;
        // The limit tables stay in the folder once created, so the case with limits has to come
        // last.
        if (c.limitAfter >= 0)
            limit("10102", 5000);
        // VAYN is filled beforehand so that the reversal can be seen to clear it.
        const qint64 rec = receipt({{"TO", c.form}, {"VAYN", "1"}});
        // Values are given by position: the first ends in NBAL and the third in FIOZ, so a change
        // in the order of the struct's members must be repeated here.
        const statements::ReceiptClass cls{"10102", "Статья", "Отдел", c.central ? "" : "", "", "", "", "1"};
        ASSERT_TRUE(statements::classifyByDefault(ws.state, dialogs, rec, cls));
        EXPECT_DOUBLE_EQ(booked("bp20093", "10102", c.column), 100.25);
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "NBAL"), QStringLiteral("10102"));
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "FIOZ"), QStringLiteral("Отдел"));
        if (c.limitAfter >= 0) {
            EXPECT_DOUBLE_EQ(limitRemainder(), c.limitAfter);
        }

        // A classified receipt is not classified again.
        EXPECT_FALSE(statements::classifyByDefault(ws.state, dialogs, rec, cls));
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kNoDefault));

        // The reversal gets no article from the caller; it works from the one stored in NBAL. It
        // must undo both the booked amount and the limit, and then empty NBAL.
        ASSERT_TRUE(statements::takeOutOfBudget(ws.state, dialogs, rec));
        EXPECT_DOUBLE_EQ(booked("bp20093", "10102", c.column), 0);
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "NBAL"), QString());
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "VAYN"), QString());
        if (c.limitAfter >= 0) {
            EXPECT_DOUBLE_EQ(limitRemainder(), 5000);
        }
    }
}

TEST_F(Receipts, DefaultArticleRefusals)
{
    // A dollar receipt without a rate meets two refusals in turn. An empty class is reported
    // first, and the missing rate only once an article is given.
    const qint64 rec = receipt({{"VALZ", "USD"}, {"KURS", QVariant()}});
    EXPECT_FALSE(statements::classifyByDefault(ws.state, dialogs, rec, {}));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kNoDefault));
    statements::ReceiptClass cls;
    cls.article = QStringLiteral("10102");
    EXPECT_FALSE(statements::classifyByDefault(ws.state, dialogs, rec, cls));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kRateFirst));
    const qint64 rouble = receipt({});
    // Article 10199 is not in the budget, so the message names it. The reversal of the same
    // receipt has an empty NBAL, which leaves a double space where the article would stand.
    // Neither refusal writes to the receipt.
    cls.article = QStringLiteral("10199");
    EXPECT_FALSE(statements::classifyByDefault(ws.state, dialogs, rouble, cls));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Не найдена статья 10199 Операция отменяется"));
    EXPECT_FALSE(statements::takeOutOfBudget(ws.state, dialogs, rouble));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Не найдена статья  Операция отменяется"));
    EXPECT_EQ(text(QStringLiteral("docp"), rouble, "NBAL"), QString());
}

TEST_F(Receipts, ArchivingMovesClassifiedReceiptsIntoTheirMonths)
{
    ws.state.dorn_mode = true;
    // This receipt has a ZFO but no FIOZ, and the September one the reverse, to show which of them
    // reaches FIOZ in the archive.
    const qint64 august = receipt({{"NBAL", "10102"}, {"ZFO", "1301"}, {"VALZ", "USD"}, {"KURS", "31.2346"}});
    const qint64 unclassified = receipt({});
    const qint64 september = receipt({{"NBAL", "10101"}, {"D1", QDate(2009, 9, 1)}, {"FIOZ", "Отдел"},
                                      {"SUMZ", 1234.5}});
    // An article alone is not enough: without a sender name the receipt stays in docp.
    const qint64 noSender = receipt({{"NBAL", "10101"}, {"NMPL", QVariant()}});
    EXPECT_EQ(statements::archiveReceipts(ws.state), 2);
    EXPECT_TRUE(deleted(QStringLiteral("docp"), august));
    EXPECT_TRUE(deleted(QStringLiteral("docp"), september));
    EXPECT_FALSE(deleted(QStringLiteral("docp"), unclassified));
    EXPECT_FALSE(deleted(QStringLiteral("docp"), noSender));

    const QList<QJsonObject> aug = testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("docp0908.dbf")));
    const QList<QJsonObject> sep = testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("docp0909.dbf")));
    ASSERT_EQ(aug.size(), 1);
    ASSERT_EQ(sep.size(), 1);
    // IDs run in one sequence across the months' archives, 101 in August and 102 in September; the
    // last one given is kept in R2 of data.
    EXPECT_EQ(aug[0].value("ID").toString().trimmed(), QStringLiteral("101"));
    // DOGFIN is the rouble equivalent as text: 100.25 at 31.2346 gives 3131,27. It has a decimal
    // comma and no padding zeros, so 1234.5 becomes 1234,5.
    EXPECT_EQ(aug[0].value("DOGFIN").toString().trimmed(), QStringLiteral("3131,27"));
    EXPECT_EQ(aug[0].value("FIOZ").toString().trimmed(), QStringLiteral("1301"));   // the ЦФО, central mode
    EXPECT_EQ(aug[0].value("NBAL").toString().trimmed(), QStringLiteral("10102"));
    EXPECT_EQ(sep[0].value("ID").toString().trimmed(), QStringLiteral("102"));
    EXPECT_EQ(sep[0].value("DOGFIN").toString().trimmed(), QStringLiteral("1234,5"));
    EXPECT_EQ(sep[0].value("FIOZ").toString().trimmed(), QStringLiteral("Отдел"));
    EXPECT_EQ(testsupport::readBackFields(db).value(QStringLiteral("docp0908")),
              testsupport::expectedFields(tables::receiptRecord));
    EXPECT_EQ(text(QStringLiteral("data"), 1, "R2"), QStringLiteral("102"));

    // Outside the central mode a receipt needs its business unit and department too.
    ws.state.dorn_mode = false;
    EXPECT_EQ(statements::archiveReceipts(ws.state), 0);
}

TEST_F(Receipts, TwoCopiesTakingInAndArchivingAtOnceWriteEachReceiptOnce)
{
    // All lines keep the default date, so every receipt belongs in the single archive docp0908.
    // The NUM values 0 to 39 make a lost or doubled line visible.
    for (int i = 0; i < 40; ++i)
        line({{"NUM", QString::number(i)}});
    // Opens its tables itself, after the fork, so the two processes do not share file handles.
    const auto work = [&] {
        statements::takeInReceipts(db);
        // Classify whatever is there and archive it.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docp"));
        for (t.first(); !t.eof(); t.next()) {
            // The other process may hold the record or have changed it; the error is swallowed and
            // the loop goes on, leaving that receipt to a later pass.
            try {
                t.edit();
                t.field("NBAL").set(QStringLiteral("10101"));
                t.post();
            } catch (const dbf::Error&) {
                t.cancel();
            }
        }
        // These receipts have no business unit or department, so they can be archived only in
        // central mode. Each process sets its own copy of the state.
        ws.state.dorn_mode = true;
        statements::archiveReceipts(ws.state);
    };
    const pid_t child = fork();
    if (child == 0) {
        // The child must leave through _exit on both paths: returning would run the rest of the
        // test and the fixture's cleanup a second time. An exception is reported to the parent as
        // status 1.
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    work();
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status means something only after a normal exit, so a child killed by a signal
    // fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    work();   // what the other copy left locked is done now

    const QList<QJsonObject> rows = testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("docp0908.dbf")));
    QSet<QString> numbers, ids;
    for (const QJsonObject& r : rows) {
        numbers.insert(r.value("NP").toString().trimmed());
        ids.insert(r.value("ID").toString().trimmed());
    }
    // Forty rows with forty different numbers mean nothing was lost or written twice; forty IDs
    // mean the two processes did not draw the same one. An empty docp shows that nothing was left
    // behind.
    EXPECT_EQ(rows.size(), 40);
    EXPECT_EQ(numbers.size(), 40);
    EXPECT_EQ(ids.size(), 40);
    EXPECT_EQ(column(QStringLiteral("docp"), "NP"), QStringList());
}

TEST_F(Receipts, SearchGoesBackwardsThroughTheColumn)
{
    for (const double sum : {512.40, 77.0, 1120.0, 30.0})
        receipt({{"SUMZ", sum}});
    dbf::Table t = dbf::Table::open(db, QStringLiteral("docp"));
    ui::DataSource view;
    view.open(std::make_unique<ui::TableCursor>(t));
    // Rows count from 0 and the search looks for a part of the text. From row 3, 30 does not
    // contain 12 but 1120 does, giving 2; from row 1 it passes 77 and finds 512.4 in row 0. A
    // start of -1 finds nothing. The last search returns its own starting row, so that row is
    // included, and letter case is ignored.
    EXPECT_EQ(statements::findBackward(view, QStringLiteral("SUMZ"), 3, QStringLiteral("12")), 2);
    EXPECT_EQ(statements::findBackward(view, QStringLiteral("SUMZ"), 1, QStringLiteral("12")), 0);
    EXPECT_EQ(statements::findBackward(view, QStringLiteral("SUMZ"), -1, QStringLiteral("12")), -1);
    EXPECT_EQ(statements::findBackward(view, QStringLiteral("NMPL"), 3, QStringLiteral("АБОН")), 3);
    view.close();
}

TEST_F(Receipts, HiddenFilterQuotesWhatWasTyped)
{
    // Typed values are trimmed, and empty ones add no condition and no stray "and".
    EXPECT_EQ(statements::hiddenFilter({}, QStringLiteral(" П1 "), {}, {}, QStringLiteral("101")),
              QStringLiteral("(proekt='П1') and (nbal='101')"));
    // A quote inside a typed value is doubled so that it does not end the literal. The first
    // argument is a ready condition and goes in unchanged, its own quotes included.
    EXPECT_EQ(statements::hiddenFilter(QStringLiteral("(d1>='01.08.2009')"), {}, QStringLiteral("0'1"), {}, {}),
              QStringLiteral("(d1>='01.08.2009') and (viddt='0''1')"));
    EXPECT_EQ(statements::hiddenFilter(QStringLiteral("(a=1)"), {}, {}, {}, {}), QStringLiteral("(a=1)"));
}

} // namespace
