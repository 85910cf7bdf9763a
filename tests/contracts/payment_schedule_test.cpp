// The payment schedule's routines: week codes and their dates, the week of a request, the refusals of the books,
// the three-month entry by week and centre, and the calculation of actual amounts from the period collection.
#include "contracts/payment_schedule.h"
#include "stand_in_collection.h"

#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using contracts::WeekCode;

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Weeks 1 to 3 take days 1-7, 8-14 and 15-21, and week 4 takes the rest of the month, so its
// length varies: 2011044 has 9 days and 2011014 has 10. After week 4 the code moves to week 1 of
// the next month, and from December to the next year.
TEST(WeekCodes, NextWeekAndDates)
{
    struct Case {
        const char* code;
        const char* next;
        QDate first;
        QDate last;
    };
    const Case cases[] = {
        {"2011013", "2011014", d(2011, 1, 15), d(2011, 1, 21)},
        {"2011014", "2011021", d(2011, 1, 22), d(2011, 1, 31)},
        {"2011083", "2011084", d(2011, 8, 15), d(2011, 8, 21)},
        {"2011094", "2011101", d(2011, 9, 22), d(2011, 9, 30)},
        {"2011124", "2012011", d(2011, 12, 22), d(2011, 12, 31)},
        {"2012024", "2012031", d(2012, 2, 22), d(2012, 2, 29)},   // leap year
        {"2011024", "2011031", d(2011, 2, 22), d(2011, 2, 28)},
        {"2011044", "2011051", d(2011, 4, 22), d(2011, 4, 30)},
        {"2024021", "2024022", d(2024, 2, 1), d(2024, 2, 7)},
        {"2024032", "2024033", d(2024, 3, 8), d(2024, 3, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto w = contracts::parseWeekCode(QString::fromLatin1(c.code));
        ASSERT_TRUE(w);
        EXPECT_EQ(contracts::nextpn(QString::fromLatin1(c.code)), QString::fromLatin1(c.next));
        EXPECT_EQ(w->firstDay(), c.first);
        EXPECT_EQ(w->lastDay(), c.last);
        // Both ends of the week must lead back to its code; a bound that is one day out would land
        // in the neighbouring week.
        EXPECT_EQ(contracts::weekOf(c.first), *w);
        EXPECT_EQ(contracts::weekOf(c.last), *w);
    }
    // 2011010 and 2011015 have the right length and a valid month 01, so they fail on the week
    // digit alone, 0 and 5.
    for (const char* bad : {"", "201101", "20110111", "2011005", "2011135", "2011010", "2011015", "2011-01-1", "abcdefg"}) {
        SCOPED_TRACE(bad);
        // A bad code is reported in two ways: parseWeekCode gives an empty result while nextpn
        // throws, so typed text has to be checked before it reaches nextpn.
        EXPECT_FALSE(contracts::parseWeekCode(QString::fromLatin1(bad)));
        EXPECT_THROW(contracts::nextpn(QString::fromLatin1(bad)), std::invalid_argument);
    }
}

struct Schedule : ::testing::Test {
    testsupport::TempHome home;
    // home must stay declared above db: members are initialised in the order of declaration, and
    // this initialiser calls home.
    const QString db = home.file(QStringLiteral("db"));

    Schedule()
    {
        QDir().mkpath(db);
        tables::createTable(db, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
    }

    // Steps with nextpn, so a run can cross month and year ends: four weeks from 2024031 end at
    // 2024034, and a fifth would be 2024041.
    void addWeeks(const QString& from, int count) const
    {
        QString code = from;
        for (int i = 0; i < count; ++i, code = contracts::nextpn(code))
            contracts::appendPeriod(db, code);
    }

    // Writes straight to the table without asking scheduleRowRefusal, so a test can set up two
    // rows of one week and centre. The record number returned is the one value() takes.
    qint64 addRow(const char* week, const char* kod, double sp = 0, const char* zfo = "") const
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.append();
        t.field("PN").set(week);
        t.field("KOD").set(kod);
        t.field("ZFO").set(zfo);
        t.field("SP").set(sp);
        t.post();
        return t.recNo();
    }

    // Takes the whole table file, so a comparison also catches changes in fields and rows that a
    // test does not read by name.
    QByteArray bytes(const QString& table) const
    {
        QFile f(dbf::Table::resolve(db, table));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Opens the table anew on each call to read what a routine has posted. An invalid QVariant
    // stands for a field left empty.
    QVariant value(qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.go(rec);
        return t.field(field).value();
    }
};

TEST_F(Schedule, WeekOfARequestNeedsFourPeriodsOfTheMonth)
{
    addWeeks(QStringLiteral("2024031"), 4);
    struct Case {
        QDate date;
        const char* week;
    };
    // The dates sit on the edges of the weeks: 7 March is still week 1, 8 March is already week 2,
    // and 22 and 31 March both belong to week 4.
    for (const Case& c : {Case{d(2024, 3, 1), "2024031"}, Case{d(2024, 3, 7), "2024031"}, Case{d(2024, 3, 8), "2024032"},
                          Case{d(2024, 3, 20), "2024033"}, Case{d(2024, 3, 22), "2024034"},
                          Case{d(2024, 3, 31), "2024034"}}) {
        SCOPED_TRACE(c.week);
        EXPECT_EQ(contracts::weekOfRequest(db, c.date), QString::fromLatin1(c.week));
    }
    addWeeks(QStringLiteral("2024041"), 3);   // three rows in April, five in May
    addWeeks(QStringLiteral("2024051"), 4);
    // appendPeriod takes the repeated 2024054 without complaint; a caller that wants unique codes
    // asks periodRefusal first.
    contracts::appendPeriod(db, QStringLiteral("2024054"));
    EXPECT_FALSE(contracts::weekOfRequest(db, d(2024, 4, 10)));
    EXPECT_FALSE(contracts::weekOfRequest(db, d(2024, 5, 10)));
    // June has no periods at all and gives the same empty result as a month with too few or too
    // many.
    EXPECT_FALSE(contracts::weekOfRequest(db, d(2024, 6, 10)));
}

TEST_F(Schedule, BooksRefuseMalformedAndRepeatedCodes)
{
    addWeeks(QStringLiteral("2024031"), 1);
    addRow("2024031", "1302");
    // An empty string means the code may be added; other results are the text for the user.
    EXPECT_EQ(contracts::periodRefusal(db, QStringLiteral("2024032")), QString());
    EXPECT_EQ(contracts::periodRefusal(db, QStringLiteral("2024031")),
              QStringLiteral("Неделя 2024031 уже есть в справочнике"));
    // The pair of week and centre must be unique, so another centre in the same week passes.
    EXPECT_EQ(contracts::scheduleRowRefusal(db, QStringLiteral("2024031"), QStringLiteral("1303")), QString());
    EXPECT_EQ(contracts::scheduleRowRefusal(db, QStringLiteral("2024031"), QStringLiteral("1302")),
              QStringLiteral("В графике платежей уже есть строка периода 2024031 ЦФО 1302"));
    const QString malformed =
        QStringLiteral("Неверный код недели 'ГГГГММН': укажите год, месяц и неделю месяца (1-4) в виде ГГГГММН");
    EXPECT_EQ(contracts::periodRefusal(db, QStringLiteral("ГГГГММН")), malformed);
    EXPECT_EQ(contracts::scheduleRowRefusal(db, QStringLiteral("ГГГГММН"), QStringLiteral("1302")), malformed);
    // The message goes on to quote the rejected code, which differs here, so only its first 18
    // characters are compared.
    EXPECT_EQ(contracts::periodRefusal(db, QStringLiteral("2024035")).left(18), malformed.left(18));
}

// Saving the same plan twice (and with a centre text that differs from the row's) keeps one row per week and
// centre; an empty value keeps the plan; a new week gets its origin mark.
TEST_F(Schedule, ThreeMonthEntryWritesByWeekAndCentre)
{
    // The stored text differs from the item passed below, so the row can be matched only by its
    // code 1302.
    const qint64 old = addRow("2024031", "1302", 5, "1302 старое название");
    const QString item = QStringLiteral("1302 Капитальное строительство");
    // The first round adds the row of 2024032; the second has to find that row and write to it
    // again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(contracts::putPlannedAmount(db, item, true, QStringLiteral("2024031"), QStringLiteral("120"), false),
                  QString());
        // The last argument picks the field: true writes SPP, false writes SP. The decimal comma
        // is accepted, so 7,5 is stored as 7.5.
        EXPECT_EQ(contracts::putPlannedAmount(db, item, true, QStringLiteral("2024032"), QStringLiteral("7,5"), true),
                  QString());
        // Blank text is not taken as zero: it succeeds, writes nothing and adds no row, which the
        // check on 2024033 below relies on.
        EXPECT_EQ(contracts::putPlannedAmount(db, item, true, QStringLiteral("2024033"), QStringLiteral("  "), false),
                  QString());
    }
    EXPECT_EQ(contracts::scheduleRows(db, QStringLiteral("2024031"), QStringLiteral("1302")).size(), 1);
    EXPECT_DOUBLE_EQ(value(old, "SP").toDouble(), 120);
    const auto added = contracts::scheduleRows(db, QStringLiteral("2024032"), QStringLiteral("1302"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_DOUBLE_EQ(value(added.first().recNo, "SPP").toDouble(), 7.5);
    EXPECT_EQ(value(added.first().recNo, "R3").toString(), " пд. 2024032");
    EXPECT_EQ(value(added.first().recNo, "ZFO").toString(), item);
    EXPECT_TRUE(contracts::scheduleRows(db, QStringLiteral("2024033"), QStringLiteral("1302")).isEmpty());
    EXPECT_EQ(contracts::plannedAmount(db, QStringLiteral("2024031"), QStringLiteral("1302"), false), "120");
    // A week without a row gives no value rather than a zero, so a caller can tell the two apart.
    EXPECT_FALSE(contracts::plannedAmount(db, QStringLiteral("2024033"), QStringLiteral("1302"), false));

    const QByteArray before = bytes(contracts::kScheduleTable);
    // The number is checked before a row is added: 2024034 has no row yet, and the unchanged bytes
    // show that none was left behind.
    EXPECT_EQ(contracts::putPlannedAmount(db, item, true, QStringLiteral("2024034"), QStringLiteral("12a"), false),
              QStringLiteral("Неделя 2024034: '12a' не является числом. План недели не записан"));
    EXPECT_EQ(bytes(contracts::kScheduleTable), before);
}

struct Calculation : Schedule {
    StandInCollection collection;

    // Called when the calculation names a row it is to add, after it read the rows (another copy at work then).
    std::function<void(const QString& centre)> naming;

    // Fixes today at 2 April 2024, which the calculation stamps into R1 as 02-04-2024. Weeks, rows
    // and documents must be in place before the call.
    contracts::CalculationResult run(const char* from, const char* to, bool receipts = false)
    {
        contracts::Calculation c;
        c.from = QString::fromLatin1(from);
        c.to = QString::fromLatin1(to);
        c.receipts = receipts;
        c.today = d(2024, 4, 2);
        c.collect = [this, receipts](const QDate& first, const QDate& last) {
            // Kind 5 asks for receipts and 4 for expenses. The request comes before folder() is
            // returned, because it is what writes the table the calculation then reads there.
            collection.getdoc(receipts ? 5 : 4, first, last, true);
            return collection.folder();
        };
        c.rowName = [this](const QString& centre) {
            // An empty std::function throws when called, and most tests set no hook.
            if (naming)
                naming(centre);
            return centre + u' ' + (centre == u"1303" ? QStringLiteral("Ремонты") : QString());
        };
        return contracts::calculateActuals(db, c);
    }

    // Amounts go in as roubles, while the schedule holds thousands. The side is "-" for an expense
    // and "+" for a receipt.
    void paid(const char* zfo, QDate date, double roubles, const char* side = "-")
    {
        collection.rows.append({{"ZFO", zfo}, {"D3", date}, {"sumrur", roubles}, {"pr", side}});
    }
};

TEST_F(Calculation, SumsTheCollectionByWeekAndCentre)
{
    addWeeks(QStringLiteral("2024031"), 4);
    const qint64 kept = addRow("2024031", "1302", 100);
    const qint64 cleared = addRow("2024032", "1302", 100);
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.go(cleared);
        t.edit();
        // An old amount is needed here: without it, an empty SO at the end would not show that the
        // calculation clears weeks without documents.
        t.field("SO").set(99.0);
        t.post();
    }
    paid("1302", d(2024, 3, 1), 1000);
    paid("1302", d(2024, 3, 7), 2500);
    paid("1303", d(2024, 3, 31), 4000);
    paid("1302", d(2024, 3, 5), 777, "+");      // a receipt: not an expense
    paid("1302", d(2024, 4, 1), 5000);          // after the range
    const contracts::CalculationResult r = run("2024031", "2024034");
    EXPECT_EQ(r.refusal, QString());
    EXPECT_EQ(r.weeks, 4);
    EXPECT_EQ(collection.asked, "getdoc 4 01.03.2024 31.03.2024 1");
    // 1000 + 2500 = 3500 roubles, stored as 3.5; the receipt of 777 would have made it 4.277.
    EXPECT_DOUBLE_EQ(value(kept, "SO").toDouble(), 3.5);
    EXPECT_EQ(value(kept, "R1").toString(), "02-04-2024");
    EXPECT_FALSE(value(cleared, "SO").isValid());   // no documents that week: left empty
    // 31 March falls in week 4, where centre 1303 had no row, so one is added with its text from
    // rowName and its own mark in R3.
    const auto added = contracts::scheduleRows(db, QStringLiteral("2024034"), QStringLiteral("1303"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_DOUBLE_EQ(value(added.first().recNo, "SO").toDouble(), 4);
    EXPECT_EQ(value(added.first().recNo, "ZFO").toString(), "1303 Ремонты");
    EXPECT_EQ(value(added.first().recNo, "R3").toString(), " р.");
}

// A row another copy adds after the calculation read the rows is the one written: the week and centre keep one row.
TEST_F(Calculation, ARowAnotherCopyAddedMeanwhileIsWrittenNotAddedAgain)
{
    addWeeks(QStringLiteral("2024031"), 4);
    paid("1303", d(2024, 3, 31), 4000);
    qint64 theirs = 0;
    // The hook adds the row after the calculation has looked for it, so the week and centre must
    // be looked up again just before writing.
    naming = [&](const QString& centre) { theirs = addRow("2024034", centre.toLatin1().constData(), 7); };
    EXPECT_EQ(run("2024031", "2024034").refusal, QString());
    const auto rows = contracts::scheduleRows(db, QStringLiteral("2024034"), QStringLiteral("1303"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().recNo, theirs);
    EXPECT_DOUBLE_EQ(value(theirs, "SO").toDouble(), 4);
}

// The range is checked whole before anything is cleared: a missing week, a week twice in the book or two rows of
// one week and centre with documents leave the schedule untouched.
TEST_F(Calculation, RefusalsChangeNothing)
{
    addWeeks(QStringLiteral("2024031"), 3);
    const qint64 row = addRow("2024031", "1302", 100);
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.go(row);
        t.edit();
        // Gives the row an amount to lose, so that clearing before the checks are done would
        // change the bytes.
        t.field("SO").set(42.0);
        t.post();
    }
    paid("1302", d(2024, 3, 1), 1000);
    const QByteArray before = bytes(contracts::kScheduleTable);
    // The text ends in a space: a gap inside the range adds the missing code after it, while a
    // missing first or last week adds nothing.
    const QString missing =
        QStringLiteral("Расчет прерван : В таблице периодов не найдены или несколько параметров периода ");
    EXPECT_EQ(run("2024031", "2024034").refusal, missing);
    EXPECT_EQ(bytes(contracts::kScheduleTable), before);
    EXPECT_EQ(run("2024024", "2024032").refusal, missing);
    // Now both ends of the range exist and only 2024034 between them is missing.
    addWeeks(QStringLiteral("2024041"), 1);
    EXPECT_EQ(run("2024031", "2024041").refusal, missing + "2024034");   // a gap inside the range
    EXPECT_EQ(bytes(contracts::kScheduleTable), before);
    // The book is checked before the collection is asked, so a refused range costs no request.
    EXPECT_TRUE(collection.asked.isEmpty());

    // Completes the range, so the next refusal can come only from the doubled row. Added after
    // 2024041, it also shows that the book need not be in week order.
    addWeeks(QStringLiteral("2024034"), 1);
    addRow("2024031", "1302");
    const QByteArray twice = bytes(contracts::kScheduleTable);
    EXPECT_EQ(run("2024031", "2024034").refusal,
              QStringLiteral("Расчет прерван : В таблице показателей несколько значений(строк) для ЦФО \n1302 периода "
                             "2024031"));
    EXPECT_EQ(bytes(contracts::kScheduleTable), twice);
}

TEST_F(Calculation, SixtyWeeksAtMost)
{
    // Four weeks a month make 64 weeks from 2024011 to 2025044, so the book covers the whole range
    // asked for below.
    addWeeks(QStringLiteral("2024011"), 64);
    paid("1302", d(2025, 3, 20), 1000);   // week 59 of the range
    paid("1302", d(2025, 3, 25), 2000);   // week 60
    paid("1302", d(2025, 4, 2), 3000);    // week 61: past the first sixty
    const contracts::CalculationResult r = run("2024011", "2025042");
    // Too long a range is not a refusal: the first sixty weeks, 15 months up to 2025034, are
    // calculated and written, and the flag reports that the rest was left out.
    EXPECT_TRUE(r.tooLong);
    EXPECT_EQ(r.weeks, 60);
    EXPECT_EQ(r.refusal, QString());
    EXPECT_EQ(contracts::scheduleRows(db, QStringLiteral("2025033"), QStringLiteral("1302")).size(), 1);
    EXPECT_EQ(contracts::scheduleRows(db, QStringLiteral("2025034"), QStringLiteral("1302")).size(), 1);
    EXPECT_TRUE(contracts::scheduleRows(db, QStringLiteral("2025041"), QStringLiteral("1302")).isEmpty());
}

} // namespace
