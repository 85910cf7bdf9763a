// The budget posting: the columns each mode books, remainders and overruns (answers checked again under the locks),
// contracts and stages, limits, the refusals with nothing written, all-or-nothing writes and several copies posting to
// one article at once.
#include "budget/posting.h"

#include "platform/dbf/transaction.h"
#include "support/budget_folder.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"
#include "ui/working_state.h"

#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using budget::PostingKind;
using testsupport::BudgetFolder;

namespace {

// The quarter table is b20241: the messages and snapshot() spell that name out, so they have to
// change along with it.
const QString kTable = BudgetFolder::kQuarter;
const QString kPostingArticle = QStringLiteral("20101010000000000");
const QString kCrLf = QStringLiteral("\r\n");

// One posting set-up with its own folder, dialogs and state, made anew for each case so that no
// sums carry over from the one before.
struct Bench {
    BudgetFolder f;
    testsupport::TestDialogs dialogs;
    ui::WorkingState st;

    explicit Bench(bool central = false)
    {
        // The central flag changes both how the article row is found and which columns are booked,
        // so it is fixed before the first posting.
        st.db_path = f.db;
        st.dorn_mode = central;
    }

    // The posting's article row: classification of both modes, plus the given amounts.
    qint64 article(testsupport::RowValues amounts, const QString& code = kPostingArticle) const
    {
        // Adds the row with its keys, then writes the amounts in a separate edit. Calling it twice
        // with one code gives two matching rows, which the refusal cases use on purpose. The
        // record number returned is what the tests read the sums back by.
        const qint64 rec = f.add(kTable, {{"t", 0}, {"TPB", code}, {"DEP", "01"}, {"ZFO", "Z1"},
                                          {"PROEKT", "P1"}, {"VIDDT", "05"}});
        dbf::Table t = dbf::Table::open(f.db, kTable);
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : amounts)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
        return rec;
    }

    static budget::Posting posting(double amount = 100, PostingKind kind = PostingKind::Prepared)
    {
        // What is not named here keeps the defaults of Posting: without further settings a
        // prepared posting in the ordinary mode lands in S1T, at rate 1 and with no contract.
        return {.table = kTable, .article = kPostingArticle, .zfo = "Z1", .proekt = "P1", .viddt = "05",
                .businessUnit = "01", .kind = kind, .amount = amount};
    }

    bool post(const budget::Posting& p) { return budget::addbddg(st, dialogs, p); }

    // Every table's records, to see that a refusal wrote nothing.
    QList<QByteArray> snapshot() const
    {
        // Covers the four tables a posting writes to: budget, contracts, stages and limits. Lists
        // that are just read, such as aclog and limst, are left out.
        QList<QByteArray> all;
        for (const char* t : {"b20241", "dgvr", "edgvr", "limit"})
            all << f.records(QString::fromLatin1(t));
        return all;
    }

    // A contract with code 7 in register 0 and its stage 1.
    void contract(testsupport::RowValues head = {{"SPLAN", 1000}, {"SPOD", 0}},
                  testsupport::RowValues stage = {{"SPLAN", 500}, {"SPOD", 0}}) const
    {
        // Code and stage number are set on adding, the sums afterwards. Calling it again gives a
        // second contract and a second stage with the same numbers; in a fresh folder the first of
        // each is record 1.
        const qint64 h = f.add(QStringLiteral("dgvr"), {{"COD", 7}, {"ET", 0}});
        const qint64 s = f.add(QStringLiteral("edgvr"), {{"COD", 7}, {"ET", 1}});
        for (const auto& [table, rec, values] : {std::tuple{"dgvr", h, head}, std::tuple{"edgvr", s, stage}}) {
            dbf::Table t = dbf::Table::open(f.db, QString::fromLatin1(table));
            t.go(rec);
            t.edit();
            for (const auto& [field, value] : values)
                t.field(QString::fromLatin1(field)).set(value);
            t.post();
        }
    }
};

// The amount columns of a budget row.
QMap<QString, double> amounts(const BudgetFolder& f, qint64 rec)
{
    // Walks the layout and not a list of names, so a column added to the budget row is watched
    // without a change here.
    QMap<QString, double> m;
    dbf::Table t = dbf::Table::open(f.db, kTable);
    t.go(rec);
    for (const tables::Field& field : tables::budgetRow.fields)
        if (field.kind == tables::Kind::Float) {
            // The name is built from pointer and length, so it does not depend on a terminating
            // zero.
            const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
            m[name] = t.field(name).asDouble();
        }
    return m;
}

// The columns that moved between two readings, each with how much.
QMap<QString, double> changed(const QMap<QString, double>& before, const QMap<QString, double>& after)
{
    // The comparison is exact on purpose: an untouched column reads back as the same number, and a
    // drift of any size should show up.
    QMap<QString, double> d;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (it.value() != before.value(it.key()))
            d[it.key()] = it.value() - before.value(it.key());
    return d;
}

// Plans are in thousands, so each column allows a million roubles. Postings of 100 then stay far
// from an overrun whatever funds or month they use, and no dialog gets in the way.
const testsupport::RowValues kAmplePlan = {{"SO", 1000},  {"SM1T", 1000}, {"SM2T", 1000}, {"SM3T", 1000},
                                           {"SM1Z", 1000}, {"SM2Z", 1000}, {"SM3Z", 1000}, {"zpd", 1000},
                                           {"zpt", 1000},  {"zpz", 1000}};

} // namespace

TEST(Posting, BooksTheColumnsOfItsModeFundsOffsetBillsAndKind)
{
    // Empty `columns` means the posting succeeds and moves nothing in the row.
    struct Case {
        bool central;
        int funds, offset, bills;
        PostingKind kind;
        QStringList columns;
    };
    // The pattern in the ordinary mode: funds 0, 1, 2 pick the letter D, T, Z; prepared goes to S1
    // plus the letter, paid to S2 plus the letter with R, or V for bills. An offset uses the zo
    // and zi columns instead. Funds 1, bills 1, Both therefore gives S1T and S2TV.
    const Case cases[] = {
        {false, 1, 0, 0, PostingKind::Prepared, {"S1T"}},
        {false, 1, 0, 0, PostingKind::Paid, {"S2TR"}},
        {false, 1, 0, 1, PostingKind::Paid, {"S2TV"}},
        {false, 1, 0, 1, PostingKind::Both, {"S1T", "S2TV"}},
        {false, 0, 0, 0, PostingKind::Both, {"S1D", "S2DR"}},
        {false, 0, 0, 1, PostingKind::Paid, {"S2DV"}},
        {false, 2, 0, 0, PostingKind::Prepared, {"S1Z"}},
        {false, 2, 0, 1, PostingKind::Both, {"S1Z", "S2ZV"}},
        {false, 0, 1, 0, PostingKind::Prepared, {"zod"}},
        {false, 1, 1, 1, PostingKind::Paid, {"zit"}},       // an offset is never a bill payment
        {false, 2, 1, 0, PostingKind::Both, {"zoz", "ziz"}},
        {false, 7, 0, 0, PostingKind::Paid, {}},             // another kind of funds books nothing into the row
        {true, 1, 0, 0, PostingKind::Prepared, {"S1T"}},
        {true, 2, 1, 1, PostingKind::Paid, {"S2TR"}},        // the central reading ignores funds, offset and bills
        {true, 0, 0, 0, PostingKind::Both, {"S1T", "S2TR"}},
    };
    for (const Case& c : cases) {
        Bench b(c.central);
        const qint64 rec = b.article(kAmplePlan);
        const auto before = amounts(b.f, rec);
        budget::Posting p = Bench::posting(100, c.kind);
        p.funds = c.funds;
        p.offset = c.offset;
        p.bills = c.bills;
        EXPECT_TRUE(b.post(p));
        QMap<QString, double> expected;
        // Both does not split the amount: each of its two columns gets the full 100.
        for (const QString& column : c.columns)
            expected[column] = 100;
        // Comparing the whole map checks two things at once, that the named columns moved by 100
        // and that no other column moved.
        EXPECT_EQ(changed(before, amounts(b.f, rec)), expected)
            << c.central << " funds " << c.funds << " offset " << c.offset << " bills " << c.bills;
        EXPECT_TRUE(b.dialogs.shown().isEmpty()) << b.dialogs.shown().join(u'|');
    }
}

TEST(Posting, RoublesAreTheAmountToKopecksTimesTheRateToFourDecimals)
{
    // The amount is rounded to kopecks before the rate is applied, and a half goes up: 100.005
    // becomes 100.01.
    EXPECT_DOUBLE_EQ(budget::roubles(100.005, 1), 100.01);
    EXPECT_DOUBLE_EQ(budget::roubles(10, 92.12345), 921.24);    // 10 x 92,1235 = 921,235
    // The order of rounding matters: multiplied unrounded, 1.115 x 3.33335 is about 3.7167 and
    // would give 3.72.
    EXPECT_DOUBLE_EQ(budget::roubles(1.115, 3.33335), 3.73);    // 1,12 x 3,3334 = 3,733408
    // Halves move away from zero on both sides, so a reversal takes back exactly what its booking
    // added.
    EXPECT_DOUBLE_EQ(budget::roubles(-10, 92.12345), -921.24);

    // The same rule seen through a posting: the row stores the roubles, not the 10 of the foreign
    // currency.
    Bench b;
    const qint64 rec = b.article(kAmplePlan);
    budget::Posting p = Bench::posting(10);
    p.rate = 92.12345;
    EXPECT_TRUE(b.post(p));
    EXPECT_DOUBLE_EQ(b.f.number(kTable, rec, "S1T"), 921.24);
}

// The remainder shows in the overrun message and in post_overrun: each case overruns by far.
TEST(Posting, RemainderByModeFundsAndMonth)
{
    // The numbers are picked so that a remainder shows which columns went into it. Month 1 is SM1T
    // 1 thousand less S1T 500 = 500; month 2 adds SM2T, 3000 - 500 = 2500; month 3 adds SM3T, 7000
    // - 500 = 6500.
    const testsupport::RowValues row = {
        {"SO", 8},      {"SM1T", 1},   {"SM2T", 2},    {"SM3T", 4},   {"SM1Z", 10},  {"SM2Z", 20},
        {"SM3Z", 40},   {"S1D", 100},  {"S1T", 500},   {"S1Z", 1000}, {"S2TR", 100}, {"S2TV", 50},
        {"S2ZR", 300},  {"S2ZV", 200}, {"S2DR", 10},   {"S2DV", 5},   {"zpd", 3},    {"zpt", 6},
        {"zpz", 9},     {"zod", 30},   {"zot", 60},    {"zoz", 90},   {"SK1", 7},    {"SP1", 70},
        {"SB", 2}};
    // `counter` goes into ar_copy_counter: at 0 the prepared sums are taken off the plan, at the 3
    // and 5 used here the paid ones. `scale` is how many roubles one unit of the plan is worth.
    struct Case {
        const char* what;
        bool central;
        int funds, offset, month, counter, scale;
        const char* remainder;
        const char* overrun;
    };
    // Months 4 and 5 repeat 1 and 2, and 6 means the whole quarter. With corrections the paid S2TR
    // 100 and S2TV 50 replace S1T: 1000 - 150 = 850. Additional financing takes SO whatever the
    // month: 8000 - 100 = 7900. Offsets use their own pair, 6000 - 60 = 5940. At scale 1 the plan
    // is a single rouble: 1 - 500 = -499.
    const Case cases[] = {
        {"current, month 1", false, 1, 0, 1, 0, 1000, "500,00", "-299,500"},
        {"current, month 2", false, 1, 0, 2, 0, 1000, "2500,00", "-297,500"},
        {"current, month 3", false, 1, 0, 3, 0, 1000, "6500,00", "-293,500"},
        {"current, month 4", false, 1, 0, 4, 0, 1000, "500,00", "-299,500"},
        {"current, month 5", false, 1, 0, 5, 0, 1000, "2500,00", "-297,500"},
        {"current, whole quarter", false, 1, 0, 6, 0, 1000, "6500,00", "-293,500"},
        {"current, corrections count paid", false, 1, 0, 1, 3, 1000, "850,00", "-299,150"},
        {"debt, month 3", false, 2, 0, 3, 0, 1000, "69000,00", "-231,000"},
        {"debt, corrections count paid", false, 2, 0, 2, 5, 1000, "29500,00", "-270,500"},
        {"additional financing", false, 0, 0, 3, 0, 1000, "7900,00", "-292,100"},
        {"additional financing, corrections", false, 0, 0, 1, 3, 1000, "7985,00", "-292,015"},
        {"offset, current", false, 1, 1, 1, 0, 1000, "5940,00", "-294,060"},
        {"offset, debt", false, 2, 1, 1, 0, 1000, "8910,00", "-291,090"},
        {"offset, additional financing", false, 0, 1, 1, 0, 1000, "2970,00", "-297,030"},
        {"another kind of funds", false, 7, 0, 1, 0, 1000, "0,00", "-300,000"},
        {"plan in roubles", false, 1, 0, 1, 0, 1, "-499,00", "-300,499"},
        {"central: the year's plan", true, 1, 0, 1, 0, 1000, "221430,00", "-78,570"},
    };
    for (const Case& c : cases) {
        Bench b(c.central);
        b.st.ar_copy_counter = c.counter;
        b.st.budget_scale = c.scale;
        b.article(row);
        // Larger than each remainder in the table, the central 221430 included, so the message
        // appears in every case. The posting is not interactive, so it is told and still booked.
        budget::Posting p = Bench::posting(300000);
        p.funds = c.funds;
        p.offset = c.offset;
        p.month = c.month;
        EXPECT_TRUE(b.post(p)) << c.what;
        // The message mixes units: the overrun is in thousands with three decimals, the remainder
        // and the amount in roubles with two. For month 1, 500 - 300000 = -299500 roubles is shown
        // as -299,500.
        const QString expected = QStringLiteral("ПЕРЕРАСХОД  ") + QString::fromLatin1(c.overrun)
            + QStringLiteral("тыс.руб. по статье бюджета ") + kPostingArticle + kCrLf + QStringLiteral("Остаток,руб ")
            + QString::fromLatin1(c.remainder) + kCrLf + QStringLiteral("Cумма заявки,руб 300000,00");
        EXPECT_EQ(b.dialogs.shown(), QStringList{expected}) << c.what;
        // post_overrun holds the same figure in thousands as a number, with its sign, so the comma
        // of the text becomes a point before the comparison.
        EXPECT_NEAR(b.st.post_overrun, QString::fromLatin1(c.overrun).replace(u',', u'.').toDouble(), 1e-9)
            << c.what;
    }
}

TEST(Posting, CentralRemainderOfALinkedInvestmentArticleIsItsGroupsPlanLessPrepared)
{
    Bench b(true);
    // The two articles share one group, so their figures are pooled: plans of 100 and 50 thousand
    // give 150000 roubles, and the prepared 500 and 1000, already in roubles, give 1500.
    b.article({{"SO", 100}, {"S1T", 500}});
    b.article({{"SK1", 50}, {"SP2", 1000}}, QStringLiteral("20101020000000000"));
    // The links name the group M in S2. A key column may hold "=" in place of a value: each of the
    // two rows has it in other columns, and both must still be matched with their article.
    b.f.add(QStringLiteral("limin"), {{"S1", kPostingArticle}, {"Z1", "="}, {"P1", "P1"}, {"V1", "="}, {"S2", "M"}});
    b.f.add(QStringLiteral("limin"),
            {{"S1", "20101020000000000"}, {"Z1", "Z1"}, {"P1", "="}, {"V1", "05"}, {"S2", "M"}});
    EXPECT_TRUE(b.post(Bench::posting(200000)));
    EXPECT_TRUE(b.st.inv_limit_found);
    EXPECT_DOUBLE_EQ(b.st.inv_limit_plan, 150000);
    EXPECT_DOUBLE_EQ(b.st.inv_limit_prepared, 1500);
    ASSERT_EQ(b.dialogs.shown().size(), 1);
    EXPECT_TRUE(b.dialogs.shown().at(0).contains(QStringLiteral("Остаток,руб 148500,00")));
    // 150000 - 1500 = 148500 remain; less the 200000 posted that is -51500 roubles, or -51.5
    // thousand.
    EXPECT_NEAR(b.st.post_overrun, -51.5, 1e-9);
}

TEST(Posting, OverrunQuestionAnsweredOrSilenced)
{
    // The plan is one thousand and nothing is booked yet, so 1000 - 1050 = -50 roubles, written as
    // -0,050 thousand.
    const QString overrun = QStringLiteral("ПЕРЕРАСХОД  -0,050тыс.руб. по статье бюджета ") + kPostingArticle + kCrLf
        + QStringLiteral("Остаток,руб 1000,00") + kCrLf + QStringLiteral("Cумма заявки,руб 1050,00");
    struct Case {
        const char* what;
        double amount;
        bool interactive, simpleControl;
        // With no answer given no question is scripted, and the overrun is then either told or
        // silenced.
        std::optional<ui::Answer> answer;   // the question asked and its answer
        QStringList told;
        bool booked;
    };
    // Only a No from the user stops the posting. When nobody can be asked, or the simple control
    // is on, the overrun is booked all the same.
    const Case cases[] = {
        {"Yes books", 1050, true, false, ui::Answer::Yes, {}, true},
        {"No refuses", 1050, true, false, ui::Answer::No, {}, false},
        {"not interactive: told", 1050, false, false, std::nullopt, {overrun}, true},
        {"F7 silences", 1050, true, true, std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        Bench b;
        b.st.right_simple_control = c.simpleControl;
        const qint64 rec = b.article({{"SM1T", 1}});
        if (c.answer)
            b.dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ") + overrun, *c.answer);
        budget::Posting p = Bench::posting(c.amount);
        p.interactive = c.interactive;
        EXPECT_EQ(b.post(p), c.booked) << c.what;
        EXPECT_EQ(b.f.number(kTable, rec, "S1T"), c.booked ? 1050 : 0) << c.what;
        QStringList shown = b.dialogs.shown();
        // The dialogs record the question among the messages shown, so it is taken off before
        // comparing what was told.
        if (c.answer)
            shown.removeFirst();
        EXPECT_EQ(shown, c.told) << c.what;
        // The overrun is left in the state in each case, even when the posting was refused or its
        // message silenced, so a caller can read it afterwards.
        EXPECT_NEAR(b.st.post_overrun, -0.05, 1e-9) << c.what;
    }
}

// Scripted dialogs during whose questions another copy writes.
struct WritesWhileAsked : testsupport::TestDialogs {
    // Left empty it does nothing, and the object behaves like plain TestDialogs.
    std::function<void()> meanwhile;
    ui::Answer ask(const QString& question, ui::AskButtons buttons) override
    {
        // Runs before the answer is handed back, which puts the write after the posting's first
        // reading of the rows and before it locks them.
        if (meanwhile)
            meanwhile();
        return TestDialogs::ask(question, buttons);
    }
};

// The overrun questions come before the rows are locked: under the locks the posting reads them again, and a row
// another copy booked into while its question was open refuses the posting, for the answer was about other sums.
TEST(Posting, AnOverrunAnsweredIsCheckedAgainUnderTheLocks)
{
    const QString overrun = QStringLiteral("ПЕРЕРАСХОД  -0,050тыс.руб. по статье бюджета ") + kPostingArticle + kCrLf
        + QStringLiteral("Остаток,руб 1000,00") + kCrLf + QStringLiteral("Cумма заявки,руб 1050,00");
    // Contract overruns are in the contract's own units without decimals, not in thousands: 1000 -
    // 1050 = -50.
    const QString contractOverrun = QStringLiteral("ПЕРЕРАСХОД  -50 по договору с кодом 7") + kCrLf
        + QStringLiteral("Остаток 1000") + kCrLf + QStringLiteral("Cумма заявки 1050");
    struct Case {
        const char* what;
        testsupport::RowValues plan;
        const char* stage; // "-1": the contract's sum is not checked
        const char* table; // written meanwhile: SPOD of the contract, S1T of the article
        QString question, refusal;
    };
    // Each case makes exactly one question appear. For the article, stage "-1" keeps the
    // contract's sums unchecked; for the contract, the ample plan keeps the article from
    // overrunning, and the empty stage has the contract itself checked.
    const Case cases[] = {
        {"article", {{"SM1T", 1}}, "-1", "b20241", overrun,
         QStringLiteral("Статья ") + kPostingArticle + QStringLiteral(" в бюджете b20241 изменена другим "
                                                                      "пользователем. Данные не изменились. "
                                                                      "Операция отменяется")},
        {"contract", kAmplePlan, "", "dgvr", contractOverrun,
         QStringLiteral("Договор с кодом 7 изменен другим пользователем. Данные не изменились. Операция отменяется")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        const qint64 rec = b.article(c.plan);
        b.contract();
        const auto untouched = b.snapshot();
        WritesWhileAsked dialogs;
        dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ") + c.question, ui::Answer::Yes);
        dialogs.meanwhile = [&] {
            dbf::Table t = dbf::Table::open(b.f.db, QString::fromLatin1(c.table));
            // The article is found by the record number article() returned; the contract is the
            // first one added, so it is record 1.
            t.go(QString::fromLatin1(c.table) == kTable ? rec : 1);
            t.edit();
            const char* column = QString::fromLatin1(c.table) == kTable ? "S1T" : "SPOD";
            // Ten is enough: the refusal depends on the sum having changed since the question, not
            // on how much is left.
            t.field(column).set(t.field(column).asDouble() + 10);
            t.post();
        };
        budget::Posting p = Bench::posting(1050);
        p.interactive = true;
        p.contract = QStringLiteral("7");
        p.stage = QString::fromLatin1(c.stage);
        // Called directly and not through Bench::post(), which would use the bench's own dialogs
        // without the write in between.
        EXPECT_FALSE(budget::addbddg(b.st, dialogs, p));
        EXPECT_EQ(dialogs.lastShown(), c.refusal);
        // Only the other copy's write is there.
        dialogs.meanwhile = {};
        EXPECT_NE(b.snapshot(), untouched);
        // The one difference from the earlier snapshot is the other copy's 10, in the table this
        // case writes; the posting's 1050 is in neither.
        EXPECT_DOUBLE_EQ(b.f.number(kTable, rec, "S1T"), QString::fromLatin1(c.table) == kTable ? 10 : 0);
        EXPECT_DOUBLE_EQ(b.f.number(QStringLiteral("dgvr"), 1, "SPOD"), QString::fromLatin1(c.table) == kTable ? 0 : 10);
    }
}

TEST(Posting, AReversalOnAnOverrunArticleIsToldNotAskedAndPaidOnlyIsNotChecked)
{
    Bench b;
    // Already overrun before the posting: 1000 planned less 2000 prepared leaves -1000. Taking
    // back 100 improves that to -900, so there is nothing to ask permission for, and the message
    // alone is shown although the posting is interactive.
    const qint64 rec = b.article({{"SM1T", 1}, {"S1T", 2000}});
    budget::Posting reversal = Bench::posting(-100);
    reversal.interactive = true;
    EXPECT_TRUE(b.post(reversal));
    EXPECT_EQ(b.dialogs.shown(), QStringList{QStringLiteral("ПЕРЕРАСХОД  -0,900тыс.руб. по статье бюджета ") + kPostingArticle
                                             + kCrLf + QStringLiteral("Остаток,руб -1000,00") + kCrLf
                                             + QStringLiteral("Cумма заявки,руб -100,00")});
    EXPECT_DOUBLE_EQ(b.f.number(kTable, rec, "S1T"), 1900);

    b.dialogs.clearShown();
    // Set to a leftover value to show that a posting which skips the check still resets it to 0
    // and does not leave the figure of the one before.
    b.st.post_overrun = -5;
    budget::Posting paid = Bench::posting(5000, PostingKind::Paid);
    paid.interactive = true;
    EXPECT_TRUE(b.post(paid));
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
    EXPECT_EQ(b.st.post_overrun, 0);
    // 5000 is well over the remainder, yet a payment is not measured against the plan; that was
    // done when the sum was prepared.
    EXPECT_DOUBLE_EQ(b.f.number(kTable, rec, "S2TR"), 5000);
}

TEST(Posting, ContractAndStageSumsAndTheirOverruns)
{
    // The stage has 500 - 450 = 50 left and the contract 1000 - 900 = 100. A posting of 100
    // therefore overruns the stage but fits the contract exactly, and an exact fit is no overrun.
    // At 200 the contract overruns as well.
    const QString stageOverrun = QStringLiteral("ПЕРЕРАСХОД  -50 по этапу 1 договора c кодом 7") + kCrLf
        + QStringLiteral("Остаток 50") + kCrLf + QStringLiteral("Cумма заявки 100");
    const QString contractOverrun = QStringLiteral("ПЕРЕРАСХОД  -100 по договору с кодом 7") + kCrLf
        + QStringLiteral("Остаток 100") + kCrLf + QStringLiteral("Cумма заявки 200");
    // The four sums are the final ones: SPOD grows with what is prepared, SOPL with what is paid.
    // They start from SPOD 900 and 450 with nothing paid.
    struct Case {
        const char* what;
        QString stage;
        double amount;
        PostingKind kind;
        bool simpleControl;
        double headSpod, headSopl, stageSpod, stageSopl;
        QStringList told;
    };
    // The postings are not interactive, so an overrun is told and the sums are raised anyway.
    // Without a stage, or with "-1", the stage row keeps its 450; the two differ in that "-1" also
    // switches off the contract's check.
    const Case cases[] = {
        {"prepared", "1", 100, PostingKind::Prepared, false, 1000, 0, 550, 0, {stageOverrun}},
        {"paid: no checks", "1", 100, PostingKind::Paid, false, 900, 100, 450, 100, {}},
        {"both", "1", 100, PostingKind::Both, false, 1000, 100, 550, 100, {stageOverrun}},
        {"F7 silences the stage", "1", 100, PostingKind::Prepared, true, 1000, 0, 550, 0, {}},
        {"the contract's overrun is not silenced", "1", 200, PostingKind::Prepared, true, 1100, 0, 650, 0,
         {contractOverrun}},
        {"stage -1: sums raised, nothing checked", "-1", 200, PostingKind::Prepared, false, 1100, 0, 450, 0, {}},
        {"no stage: the contract is checked", "", 200, PostingKind::Prepared, false, 1100, 0, 450, 0,
         {contractOverrun}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.st.right_simple_control = c.simpleControl;
        b.article(kAmplePlan);
        b.contract({{"SPLAN", 1000}, {"SPOD", 900}}, {{"SPLAN", 500}, {"SPOD", 450}});
        budget::Posting p = Bench::posting(c.amount, c.kind);
        p.contract = QStringLiteral("7");
        p.stage = c.stage;
        EXPECT_TRUE(b.post(p)) << c.what;
        EXPECT_EQ(b.f.number("dgvr", 1, "SPOD"), c.headSpod) << c.what;
        EXPECT_EQ(b.f.number("dgvr", 1, "SOPL"), c.headSopl) << c.what;
        EXPECT_EQ(b.f.number("edgvr", 1, "SPOD"), c.stageSpod) << c.what;
        EXPECT_EQ(b.f.number("edgvr", 1, "SOPL"), c.stageSopl) << c.what;
        EXPECT_EQ(b.dialogs.shown(), c.told) << c.what;
    }
}

TEST(Posting, ContractOfAnotherRegisterAndItsRoubleCeiling)
{
    Bench b;
    b.article(kAmplePlan);
    // Registers other than 0 carry their number in the table names, and the folder needs both the
    // contract and the stage table before rows can be added.
    for (const char* t : {"dgvr3", "edgvr3"})
        tables::createTable(b.f.db, QString::fromLatin1(t), tables::contractRecord);
    // The log has contract 7 twice: in register 0 it is marked "-1", archived, and in register 3
    // it is live. The archived entry must neither refuse the posting nor keep it from finding the
    // other.
    b.f.add(QStringLiteral("aclog"), {{"NUM", 7}, {"RG", 0}, {"OZ", "-1"}});
    b.f.add(QStringLiteral("aclog"), {{"NUM", 7}, {"RG", 3}, {"OZ", "0"}});
    // The contract has a foreign currency and a rouble ceiling in SRUR. That brings the notice
    // below, which is information alone: the sums are booked.
    b.f.add(QStringLiteral("dgvr3"), {{"COD", 7}, {"SPLAN", 1000}, {"VAL", "1"}, {"SRUR", 90000}});
    b.f.add(QStringLiteral("edgvr3"), {{"COD", 7}, {"ET", 2}, {"SPLAN", 1000}});
    budget::Posting p = Bench::posting(100);
    p.contract = QStringLiteral("7");
    p.stage = QStringLiteral("2");
    EXPECT_TRUE(b.post(p));
    EXPECT_EQ(b.f.number("dgvr3", 1, "SPOD"), 100);
    EXPECT_EQ(b.f.number("edgvr3", 1, "SPOD"), 100);
    EXPECT_EQ(b.dialogs.shown(),
              QStringList{QStringLiteral("Внимание ! Этот договор содержит ограничение по сумме рублевого покрытия.\n"
                                         "При оплате заявки или изменении курса возможно превышение рублевого "
                                         "ограничения суммы договора.\r\nОтчетом СПРАВКА по договору (в модуле Учет "
                                         "Договоров) Вы можете получить подробную информацию")});
}

// Each case breaks one or two of the conditions for a posting. The row, contract and limit tables
// must come out the same, and the messages must be exactly those listed, in that order.
TEST(Posting, RefusalsWriteNothing)
{
    const QString nothing = QStringLiteral(". Данные не изменились. Операция отменяется");
    struct Case {
        const char* what;
        // Optional: the loop has already added one valid article row, so a case without it needs
        // nothing more.
        std::function<void(Bench&)> setUp;
        QString article, contract, stage;
        QStringList told;
    };
    const auto contract7 = [](Bench& b) { b.contract(); };
    // A row added by setUp comes on top of the one from the loop, which makes "two articles" two.
    // When both article and contract fail, both are told, the article first. The star in "2010*"
    // must not act as a wildcard that finds 2010'1.
    const Case cases[] = {
        {"no article", {}, "20101020000000000", "", "",
         {QStringLiteral("Статья 20101020000000000 в бюджете b20241 не найдена ") + nothing}},
        {"two articles", [](Bench& b) { b.article(kAmplePlan); }, kPostingArticle, "", "",
         {QStringLiteral("Обнаружено 2 cтатей ") + kPostingArticle + QStringLiteral(" в бюджете b20241") + nothing}},
        {"contract archived",
         [](Bench& b) {
             b.contract();
             // The first entry archives contract 7. The one for number 8 belongs to another
             // contract, and the later entry for 7 with the mark "a" must not bring it back to
             // life.
             b.f.add(QStringLiteral("aclog"), {{"NUM", 7}, {"RG", 0}, {"OZ", "-1"}});
             b.f.add(QStringLiteral("aclog"), {{"NUM", 8}, {"RG", 0}, {"OZ", "-1"}});
             b.f.add(QStringLiteral("aclog"), {{"NUM", 7}, {"RG", 0}, {"OZ", "a"}});
         },
         kPostingArticle, "7", "1", {QStringLiteral("Операция отменяется.Договор с кодом 7 уже в архиве ")}},
        {"contract missing", contract7, kPostingArticle, "8", "",
         {QStringLiteral("Договор с кодом 8 не найден") + nothing}},
        {"stage missing", contract7, kPostingArticle, "7", "3",
         {QStringLiteral("Этап 3 договора с кодом 7 не найден") + nothing}},
        {"contract code that is not a number", contract7, kPostingArticle, "7'", "",
         {QStringLiteral("Договор с кодом 7' не найден") + nothing}},
        {"every failure told", [](Bench& b) { b.article(kAmplePlan); }, kPostingArticle, "9", "",
         {QStringLiteral("Обнаружено 2 cтатей ") + kPostingArticle + QStringLiteral(" в бюджете b20241") + nothing,
          QStringLiteral("Договор с кодом 9 не найден") + nothing}},
        {"two contracts", [](Bench& b) { b.contract(); b.contract(); }, kPostingArticle, "7", "-1",
         {QStringLiteral("Обнаружено 2 договоров с кодом 7") + nothing}},
        {"two stages", [](Bench& b) { b.contract(); b.f.add("edgvr", {{"COD", 7}, {"ET", 1}}); }, kPostingArticle, "7", "1",
         {QStringLiteral("Обнаружено 2 этапов с номером 1 договора с кодом 7") + nothing}},
        {"a quote and a star are characters", [](Bench& b) { b.article(kAmplePlan, "2010'1"); }, "2010*", "", "",
         {QStringLiteral("Статья 2010* в бюджете b20241 не найдена ") + nothing}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.article(kAmplePlan);
        if (c.setUp)
            c.setUp(b);
        const auto before = b.snapshot();
        // A marker value: should the posting get as far as the remainder checks, it would be
        // overwritten.
        b.st.post_overrun = 7;
        budget::Posting p = Bench::posting(100);
        p.article = c.article;
        p.contract = c.contract;
        p.stage = c.stage;
        EXPECT_FALSE(b.post(p)) << c.what;
        EXPECT_EQ(b.dialogs.shown(), c.told) << c.what;
        EXPECT_EQ(b.snapshot(), before) << c.what;
        EXPECT_EQ(b.st.post_overrun, 7) << c.what;   // refused before the checks: kept
    }
}

TEST(Posting, ACodeWithAQuoteIsFoundAsItIs)
{
    Bench b;
    // The counterpart of the last refusal case: a quote and a star that are really part of the
    // stored code must match themselves, so the code may not be cut short or escaped on the way to
    // the comparison.
    const qint64 rec = b.article(kAmplePlan, QStringLiteral("2010'1*"));
    budget::Posting p = Bench::posting(100);
    p.article = QStringLiteral("2010'1*");
    EXPECT_TRUE(b.post(p));
    EXPECT_EQ(b.f.number(kTable, rec, "S1T"), 100);
}

TEST(Posting, ATableThatCannotBeOpenedOrLockedWritesNothing)
{
    // Table failures are reported by database, budget or contracts, and end in "Повторите
    // операцию", because trying again may help here.
    const QString budgetAccess =
        QStringLiteral("Ошибка доступа к базе данных бюджета . Данные не изменились. Повторите операцию");
    {
        Bench b;
        budget::Posting p = Bench::posting(100);
        // No such quarter exists in the folder; the failure to open must come back as false with a
        // message, not as an exception.
        p.table = QStringLiteral("b20993");
        EXPECT_FALSE(b.post(p));
        EXPECT_EQ(b.dialogs.shown(), QStringList{budgetAccess});
    }
    {
        Bench b;
        b.f.add(QStringLiteral("aclog"), {{"NUM", 7}, {"RG", 4}, {"OZ", "-1"}});   // dgvr4 does not exist
        b.article(kAmplePlan);
        budget::Posting p = Bench::posting(100);
        p.contract = QStringLiteral("7");
        EXPECT_FALSE(b.post(p));
        EXPECT_EQ(b.dialogs.shown(),
                  QStringList{"Ошибка доступа к базе данных договоров . Данные не изменились. Повторите операцию"});
    }
    {
        // The budget row held by another copy past the wait: the contract, locked first, is let go unchanged.
        Bench b;
        const qint64 rec = b.article(kAmplePlan);
        b.contract();
        const auto before = b.snapshot();
        dbf::Table holder = dbf::Table::open(b.f.db, kTable);
        holder.go(rec);
        // edit() holds the record lock from here to cancel(), so the posting waits its time for
        // the row and then gives up.
        holder.edit();
        budget::Posting p = Bench::posting(100);
        p.contract = QStringLiteral("7");
        p.stage = QStringLiteral("1");
        EXPECT_FALSE(b.post(p));
        // Let go without writing, so the snapshot compared below can differ through the posting
        // alone.
        holder.cancel();
        EXPECT_EQ(b.dialogs.shown(), QStringList{budgetAccess});
        EXPECT_EQ(b.snapshot(), before);
        dbf::Table contract = dbf::Table::open(b.f.db, QStringLiteral("dgvr"));
        // With no waiting, an edit of a row still locked would fail at once; that it succeeds
        // shows the refused posting released the contract.
        contract.setLockWait(0);
        contract.first();
        EXPECT_NO_THROW(contract.edit());
    }
}

TEST(Posting, AFailureAtTheLastWriteLeavesEveryRowAsItWas)
{
    // The central mode is needed here because the posting then also writes a limit, the fourth and
    // last row in line.
    Bench b(true);
    b.article(kAmplePlan);
    b.contract();
    b.f.add(QStringLiteral("limit"), {{"IDL", 1}, {"NML", "Капремонт"}, {"STEK", 1000}});
    // The article prefix 201 covers the posting's 20101010000000000, which is what brings the
    // limit into play.
    b.f.add(QStringLiteral("limst"), {{"IDL", 1}, {"DK", "-"}, {"TPB", "201"}});
    const auto before = b.snapshot();
    // Contract, stage, budget row, limit (each its record and its header's date): the limit's record fails.
    int writes = 0;
    dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
        // Steps of other kinds are not counted. Four tables with two writes each make eight, and
        // the seventh is the limit's record: contract, stage and budget row are already written by
        // then and have to be put back.
        if (s == dbf::detail::IoStep::TableWrite && ++writes == 7)
            throw dbf::Error(QStringLiteral("Не удалось записать в таблицу"));
    };
    budget::Posting p = Bench::posting(100);
    p.contract = QStringLiteral("7");
    p.stage = QStringLiteral("1");
    const bool booked = b.post(p);
    // The hook is shared by the whole process, so it is removed before the checks read the tables
    // and before other tests run.
    dbf::detail::ioHook = nullptr;
    EXPECT_FALSE(booked);
    EXPECT_EQ(b.dialogs.shown(),
              QStringList{"Ошибка доступа к базе данных бюджета . Данные не изменились. Повторите операцию"});
    EXPECT_EQ(b.snapshot(), before);
}

TEST(Posting, CentralPreparedBookingsConsumeTheLimits)
{
    Bench b(true);
    const qint64 rec = b.article(kAmplePlan);
    // 150 left on the limit: the first prepared 100 leaves 50, the second takes it to -50. The
    // posting is still made, and the message names the excess, 50,00.
    b.f.add(QStringLiteral("limit"), {{"IDL", 1}, {"NML", "Капремонт"}, {"STEK", 150}});
    // The limit applies through the beginning of the article code and the activity, both of which
    // the posting matches. Fields not given here do not narrow it.
    b.f.add(QStringLiteral("limst"), {{"IDL", 1}, {"DK", "-"}, {"TPB", "2010"}, {"VIDDT", "05"}});
    EXPECT_TRUE(b.post(Bench::posting(100)));
    EXPECT_EQ(b.f.number("limit", 1, "STEK"), 50);
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
    EXPECT_TRUE(b.post(Bench::posting(100, PostingKind::Paid)));   // paid: limits untouched
    EXPECT_EQ(b.f.number("limit", 1, "STEK"), 50);
    EXPECT_TRUE(b.post(Bench::posting(100, PostingKind::Both)));
    EXPECT_EQ(b.f.number("limit", 1, "STEK"), -50);
    EXPECT_EQ(b.dialogs.shown(), QStringList{QStringLiteral("Внимание ! ЛИМИТ Капремонт\r\nПревышен на сумму 50,00")});
    EXPECT_EQ(b.f.number(kTable, rec, "S1T"), 200);
    // The payment of 100 and the posting of both kinds make 200 here; S1T reaches 200 by the first
    // and the third posting.
    EXPECT_EQ(b.f.number(kTable, rec, "S2TR"), 200);
}

// Separate processes, not threads, because the copies of the program meet through file locks. A
// lost update, one copy writing back a sum read before another's booking, would leave the totals
// short.
TEST(Posting, FourCopiesPostingToOneArticleAddUpExactly)
{
    Bench b;
    const qint64 rec = b.article(kAmplePlan);
    // Plans big enough that no overrun message appears: the four copies together post 101 of each
    // kind.
    b.contract({{"SPLAN", 1e9}}, {{"SPLAN", 1e9}});
    constexpr int copies = 4, postings = 25;
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
        const pid_t pid = ::fork();
        // The child must end through _exit(): a normal return would run the rest of the tests in
        // it and destroy the bench, and with it the folder the others still use.
        if (pid == 0) {
            ui::ScriptedDialogs quiet([](const QString&) {});
            ui::WorkingState st = b.st;
            int failed = 0;
            for (int n = 0; n < postings; ++n) {
                budget::Posting p = Bench::posting(1.01, PostingKind::Both);
                p.contract = QStringLiteral("7");
                p.stage = QStringLiteral("1");
                // A row held by another copy past the lock wait refuses with "Повторите операцию", and the user
                // repeats: on a loaded machine that happens, and a refused posting writes nothing.
                bool booked = false;
                // Repeats up to 20 times and stops at the first success, so a posting is booked at
                // most once. Retrying is correct only because a refusal leaves nothing written.
                for (int attempt = 0; attempt < 20 && !booked; ++attempt)
                    booked = budget::addbddg(st, quiet, p);
                // The number of postings that never got through becomes the exit code, and 0 is
                // what the parent expects.
                failed += booked ? 0 : 1;
            }
            ::_exit(failed);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WIFEXITED comes first, since the exit code means nothing for a child ended by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const double total = 1.01 * copies * postings;
    // Repeated adding of 1.01 leaves tiny binary errors, which the tolerance takes in, while a
    // single missing or doubled posting would be off by 1.01.
    EXPECT_NEAR(b.f.number(kTable, rec, "S1T"), total, 1e-6);
    EXPECT_NEAR(b.f.number(kTable, rec, "S2TR"), total, 1e-6);
    EXPECT_NEAR(b.f.number("dgvr", 1, "SPOD"), total, 1e-6);
    EXPECT_NEAR(b.f.number("edgvr", 1, "SOPL"), total, 1e-6);
}

TEST(ArticleCreation, NewRowOrRefusal)
{
    Bench b(true);
    // The 10 and its rate are booked as prepared and paid at once, both as 10 x 92.1235 rounded to
    // 921.24, the same rule as for postings.
    const budget::NewArticle row{kTable, "2", kPostingArticle, "Z1", "P1", "05", 10, 92.12345};
    EXPECT_TRUE(budget::createst(b.f.db, b.dialogs, row));
    EXPECT_EQ(b.f.value(kTable, 1, "TPB").toString(), kPostingArticle);
    EXPECT_EQ(b.f.value(kTable, 1, "KV").toString(), QStringLiteral("2"));
    EXPECT_EQ(b.f.value(kTable, 1, "DEP").toString(), QStringLiteral("0"));
    EXPECT_EQ(b.f.value(kTable, 1, "VAYN").toString(), QStringLiteral("0"));
    EXPECT_EQ(b.f.number(kTable, 1, "t"), 0);
    EXPECT_DOUBLE_EQ(b.f.number(kTable, 1, "S1T"), 921.24);
    EXPECT_DOUBLE_EQ(b.f.number(kTable, 1, "S2TR"), 921.24);
    // The same article with the same classification is already there, so the second call refuses
    // and leaves the table as it is.
    EXPECT_FALSE(budget::createst(b.f.db, b.dialogs, row));
    EXPECT_EQ(b.dialogs.shown(),
              QStringList{QStringLiteral("Операция отменяется: В таблице бюджета найдено несколько статей ")});
}

// Looking for the article and adding it must be one step between processes; otherwise both copies
// could find nothing and each append its row.
TEST(ArticleCreation, TwoCopiesCreatingOneArticleEndWithOneRow)
{
    Bench b(true);
    const budget::NewArticle row{kTable, "2", kPostingArticle, "Z1", "P1", "05", 10, 1};
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ui::ScriptedDialogs quiet([](const QString&) {});
            int created = 0;
            try {
                // The exit code carries the result to the parent: 1 for created, 0 for refused, 2
                // for an exception, which the check below treats as a failure.
                created = budget::createst(b.f.db, quiet, row) ? 1 : 0;
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(created);
        }
        children.push_back(pid);
    }
    int created = 0;
    for (pid_t pid : children) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2);
        created += WEXITSTATUS(status);
    }
    // Which of the two wins is left open; the codes just have to add up to one, and the table has
    // to agree.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(dbf::Table::open(b.f.db, kTable).recordCount(), 1);
}

TEST(ClassificationRule, RestrictedUsersOnly)
{
    struct Case {
        bool restricted;
        const char* viddt;
        const char* proekt;
        bool ok;
        QStringList told;
    };
    // For a restricted user activity 05 goes with the projects 0101 and 0102 but not 0200,
    // activity 42 accepts 0300 but not 0101, and 01 is refused as an activity whatever the
    // project. The last case repeats the refused pair 01 and 0101 without the restriction, and it
    // passes silently.
    const Case cases[] = {
        {true, "05", "0101100000", true, {}},
        {true, "05", "0102000000", true, {}},
        {true, "05", "0200000000", false, {"Неверный проект 0200000000 для 05 вида деятельности"}},
        {true, "42", "0101100000", false, {"Неверный проект 0101100000 для 42 вида деятельности"}},
        {true, "42", "0300000000", true, {}},
        {true, "01", "0101100000", false, {"Неверный вид деятельности 01"}},
        {false, "01", "0101100000", true, {}},
    };
    for (const Case& c : cases) {
        testsupport::TestDialogs dialogs;
        ui::WorkingState st;
        st.right_budget_restrict = c.restricted;
        // A refusal must come with its one message and an acceptance with none, so the answer and
        // the dialogs are checked together.
        EXPECT_EQ(budget::budluma(st, dialogs, QString::fromLatin1(c.viddt), QString::fromLatin1(c.proekt)), c.ok)
            << c.viddt << " " << c.proekt;
        EXPECT_EQ(dialogs.shown(), c.told) << c.viddt << " " << c.proekt;
    }
}
