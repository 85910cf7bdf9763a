// Reconciliation of expenses without its window: the shared rules as tables, automatic and manual reconciliation
// against the real budget posting, expenses recorded from lines, and the replacement of an article.
#include "platform/text/clock.h"
#include "recon_fixture.h"

#include <gtest/gtest.h>

using statementtest::kOwnAccount;
using statementtest::ReconFolder;

// Pure functions are checked here without any table or window.
TEST(ReconciliationRules, NumbersAmountsDatesAndQuarters)
{
    struct Numbers {
        const char *np, *num;
        bool lastThree, matches;
    };
    // With lastThree set only the final three digits count, so 1234 and 000234 both become 234 and
    // match; without it 234 is not 1234. Leading zeros are ignored in either mode (12 and 012, 5
    // and 005). A number that is not made of digits, or is empty, matches nothing, not even
    // itself.
    const Numbers numbers[] = {
        {"1234", "000234", false, false}, {"1234", "000234", true, true}, {"1234", "1234", false, true},
        {"1234", "01234", true, true},    {"12", "012", false, true},     {"5", "1005", true, true},
        {"Б/Н", "Б/Н", true, false},      {"", "", false, false},         {"1234", "1235", true, false},
    };
    for (const Numbers& n : numbers)
        EXPECT_EQ(statements::numbersMatch(QString::fromUtf8(n.np), QString::fromUtf8(n.num), n.lastThree), n.matches)
            << n.np << " " << n.num << " " << n.lastThree;
    // Amounts are equal when they agree to the kopeck: 500.004 is still 50000 kopecks, while
    // 500.01 is 50001.
    EXPECT_TRUE(statements::sameKopecks(500.00, 500.004));
    EXPECT_FALSE(statements::sameKopecks(500.00, 500.01));

    EXPECT_EQ(statements::lineDate(QStringLiteral("08-03-15")), QDate(2008, 3, 15));
    // A date that does not exist, like one with empty parts, gives no value instead of a shifted
    // or default date.
    EXPECT_FALSE(statements::lineDate(QStringLiteral("08-02-30")));
    EXPECT_FALSE(statements::lineDate(QStringLiteral("--")));
    // Each row holds the month, the quarter's digit and the month's place within that quarter:
    // August is the second month of the third quarter.
    const std::tuple<int, const char*, int> quarters[] = {{1, "1", 1}, {3, "1", 3}, {8, "3", 2}, {12, "4", 3}};
    for (const auto& [month, digit, within] : quarters) {
        EXPECT_EQ(statements::quarterOfMonth(month)->digit, QString::fromLatin1(digit));
        EXPECT_EQ(statements::quarterOfMonth(month)->month, within);
    }
    EXPECT_FALSE(statements::quarterOfMonth(13));
    // The table name joins "b", the full year and the quarter's digit: August 2009 gives b2009 and
    // 3.
    EXPECT_EQ(statements::expenseQuarterTable(QDate(2009, 8, 15)), QStringLiteral("b20093"));
}

TEST(ReconciliationRules, BookedAmountByCurrencies)
{
    struct Case {
        const char *valz, *val, *tpopl, *kursz;
        double sum, sum0, sumz;
        std::optional<statements::BookedAmount> booked;
    };
    // With equal currencies the amount is SUM (100, not the 90 of SUMZ). For a foreign VAL that
    // differs from VALZ, "Ф" takes SUM0 and the other types take SUMZ, both without their sign:
    // -3150 becomes 3150. A foreign order paid in roubles is divided by the rate and rounded:
    // 3131.27 / 31.2346 gives 100.25. The rate may have a comma or a point; an empty or zero rate
    // gives no amount, even for roubles against roubles.
    const Case cases[] = {
        {"USD", "USD", "", "31,5", 100, 0, 90, statements::BookedAmount{100, 31.5}},
        {"RUR", "USD", "Ф", "1", 100, -3150, 3000, statements::BookedAmount{3150, 1}},
        {"RUR", "USD", "П", "1", 100, -3150, 3000, statements::BookedAmount{3000, 1}},
        {"USD", "RUR", "", "31.2346", 3131.27, 0, 0, statements::BookedAmount{100.25, 31.2346}},
        {"USD", "EUR", "Ф", "31", 80, -120, 100, statements::BookedAmount{120, 31}},
        {"USD", "EUR", "", "31", 80, -120, -100, statements::BookedAmount{100, 31}},
        {"USD", "RUR", "", "", 3131.27, 0, 0, std::nullopt},
        {"RUR", "RUR", "", "0", 10, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = statements::bookedAmount({QString::fromUtf8(c.valz), QString::fromUtf8(c.val),
                                                   QString::fromUtf8(c.tpopl), QString::fromUtf8(c.kursz), c.sum,
                                                   c.sum0, c.sumz});
        // Stopping here on a mismatch keeps the comparisons below from reading an expected amount
        // that is absent.
        ASSERT_EQ(got.has_value(), c.booked.has_value()) << c.valz << c.val << c.tpopl;
        if (got) {
            EXPECT_DOUBLE_EQ(got->amount, c.booked->amount) << c.valz << c.val << c.tpopl;
            EXPECT_DOUBLE_EQ(got->rate, c.booked->rate) << c.valz << c.val << c.tpopl;
        }
    }
}

TEST(ReconciliationRules, Marks)
{
    const QDateTime at(QDate(2008, 3, 15), QTime(9, 5, 7));
    // The mark is the account's last five digits, then day, hour, minute and second run together
    // (15 09 05 07), then A for automatic or 2 for manual. It carries neither month nor year.
    EXPECT_EQ(statements::automaticMark(kOwnAccount, at), QStringLiteral("00001 15090507 A"));
    EXPECT_EQ(statements::manualMark(kOwnAccount, at), QStringLiteral("00001 15090507 2"));
    // A document recorded straight from a line gets another form, with a full date and no account,
    // so the two kinds can be told apart.
    EXPECT_EQ(statements::recordedMark(at), QStringLiteral("1 15.03.2008 09:05"));
}

namespace {

class Reconciliation : public ::testing::Test, public ReconFolder {
protected:
    // The clock stands still at 20 March 2008, 10:11:12, so the marks are predictable: "20101112"
    // in the stamps below. The lines are dated 15 or 16 March, which shows whether a date came
    // from the line or from the clock.
    text::ScopedClock clock{QDateTime(QDate(2008, 3, 20), QTime(10, 11, 12))};
};

TEST_F(Reconciliation, AutomaticTakesLinesPairwiseInRecordOrder)
{
    const qint64 first = order("1234", 500.00);
    // This order has the right number and sum but already carries a mark, so it must not use up
    // the line meant for the next order.
    const qint64 stamped = order("1234", 500.00, {{"KL", "earlier"}});
    const qint64 second = order("1234", 500.00);
    // Two lines fit number 1234 with this sum, and the orders before this one take them, so it
    // stays open.
    const qint64 third = order("1234", 500.00);
    const qint64 other = order("77", 80.00);
    // The article exists in no quarter table. If the run tried to post this head, the posting
    // would refuse and stop it, so its stamp shows that no posting was attempted.
    const qint64 head = order("55", 1000.00, {{"N", "9/08-C"}, {"NBAL", "нет такой"}});
    const qint64 l1 = expense("000234", "500,00");
    // The number fits but the sum is one kopeck off, so the line must stay in the pool.
    const qint64 wrongSum = expense("1234", "500,01");
    // The later date makes the two fitting lines distinguishable: the D3 of an order tells which
    // line it took.
    const qint64 l2 = expense("1234", "500,00", "08-03-16");
    const qint64 receipt = add(tables::operationsPoolName, {{"DK", "+"}, {"NUM", "77"}, {"DEB", "80,00"}});
    const qint64 classified = add(tables::operationsPoolName, {{"DK", "V"}, {"NUM", "77"}, {"DEB", "80,00"}});
    const qint64 headLine = expense("55", "1000,00");

    const statements::AutoOutcome out = statements::reconcileAutomatically(reconciler(), true);
    EXPECT_FALSE(out.stopped);
    // The count of six includes the order that was stamped beforehand. The three reconciled are
    // the first, the second and the consolidated head.
    EXPECT_EQ(out.summary(), QStringLiteral("ПРОВЕРЕНО 6 ЗАЯВОК. СКВИТОВАНО 3"));
    EXPECT_EQ(text("doc", first, "KL"), QStringLiteral("00001 20101112 A"));
    // D3 takes the date of the bank's line, not the day of the reconciliation.
    EXPECT_EQ(value("doc", first, "D3").toDate(), QDate(2008, 3, 15));
    EXPECT_EQ(text("doc", stamped, "KL"), QStringLiteral("earlier"));
    EXPECT_EQ(value("doc", second, "D3").toDate(), QDate(2008, 3, 16));
    EXPECT_TRUE(text("doc", third, "KL").isEmpty());
    EXPECT_TRUE(text("doc", other, "KL").isEmpty());   // receipts and classified receipts are no expenses
    EXPECT_FALSE(text("doc", head, "KL").isEmpty());   // a consolidated head is stamped without a posting
    for (const qint64 l : {l1, l2, headLine})
        EXPECT_TRUE(deleted(tables::operationsPoolName, l));
    for (const qint64 l : {wrongSum, receipt, classified})
        EXPECT_FALSE(deleted(tables::operationsPoolName, l));
    // Two orders of 500.00 were posted. The order stamped earlier and the one left open add
    // nothing.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 1000.00);

    // Without the last three digits the number 000234 is another number.
    const qint64 fourth = order("1234", 500.00);
    expense("000234", "500,00");
    // The third order is still open too, so with the last three digits compared this line would
    // have been taken.
    EXPECT_EQ(statements::reconcileAutomatically(reconciler(), false).reconciled, 0);
    EXPECT_TRUE(text("doc", fourth, "KL").isEmpty());
}

// Orders are handled one after another, and the first refusal ends the run. What was reconciled
// before it stays, and what follows is not looked at.
TEST_F(Reconciliation, ARefusedPostingStopsTheRun)
{
    const qint64 good = order("1", 100.00);
    // Article 99999 is in no quarter table, so number and sum match the line but the posting
    // fails.
    const qint64 bad = order("2", 200.00, {{"NBAL", "99999"}});
    const qint64 later = order("3", 300.00);
    expense("1", "100,00");
    const qint64 badLine = expense("2", "200,00");
    expense("3", "300,00");
    const statements::AutoOutcome out = statements::reconcileAutomatically(reconciler(), false);
    EXPECT_TRUE(out.stopped);
    // The text comes from the budget posting, reached through the reconciler's callback.
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Статья 99999 в бюджете b20081 не найдена . Данные не изменились. "
                                                  "Операция отменяется"));
    EXPECT_FALSE(text("doc", good, "KL").isEmpty());
    // Neither the order's mark nor the line's deletion may happen without a successful posting;
    // otherwise the payment would vanish from the pool without being booked.
    EXPECT_TRUE(text("doc", bad, "KL").isEmpty());
    EXPECT_TRUE(text("doc", later, "KL").isEmpty());
    EXPECT_FALSE(deleted(tables::operationsPoolName, badLine));
    // The first order's 100.00 is not taken back when the run stops.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 100.00);
}

TEST_F(Reconciliation, ManualRefusals)
{
    const qint64 doc = order("1234", 500.00);
    // Whatever text stands in KL counts as a mark; its form is not examined.
    const qint64 done = order("1234", 500.00, {{"KL", "x"}});
    const qint64 line = expense("000234", "500,00");
    const qint64 other = expense("1234", "500,01");
    struct Case {
        qint64 doc, line;
        bool lastThree;
        const char* message;
    };
    // Each case fails for one reason. The first pair fits in number and sum, but the document is
    // already marked. The second compares whole numbers, 1234 against 234. The third agrees in the
    // last three digits but differs by a kopeck, and its message names the digits compared.
    const Case cases[] = {
        {done, line, true, "Сквитовать нельзя - документ уже сквитован"},
        {doc, line, false, "Сквитовать нельзя - не совпадает номер или сумма "},
        {doc, other, true, "Сквитовать нельзя - не совпадает номер 234 или сумма "},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(statements::reconcileManually(reconciler(), c.doc, c.line, c.lastThree));
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.message));
    }
    // The pair refused in the second case goes through once only the last three digits are
    // compared, so the refusals left both records usable.
    EXPECT_TRUE(statements::reconcileManually(reconciler(), doc, line, true));
    EXPECT_EQ(text("doc", doc, "KL"), QStringLiteral("00001 20101112 2"));
    EXPECT_TRUE(deleted(tables::operationsPoolName, line));
    // Exactly one posting of 500.00 shows that the refused attempts booked nothing.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 500.00);
}

TEST_F(Reconciliation, RegionalLineKeepsWhatTheDocumentsDidNotPay)
{
    // In this mode one bank line may pay several documents: the numbers need not agree, and the
    // clerk's answer to a question decides instead.
    ws.state.vayn_mode = true;
    ws.state.budget_scale = 1;
    const qint64 a = order("11", 400.00, {{"D4", QDate(2008, 3, 14)}});
    const qint64 b = order("12", 600.00);
    const qint64 big = order("13", 1200.00);
    const qint64 line = expense("500", "1000,00");
    // The question must be queued before the call because it is asked inside it. Its wording is
    // compared too, including the D4 date of the order.
    dialogs.expectAsk(QStringLiteral("Квитуем?\n№ п.п. 500 дата выписки 08-03-15 сумма 1000,00\nзаявка 11 дата п.п. "
                                     "08-03-14 сумма 400"),
                      ui::Answer::Yes);
    EXPECT_TRUE(statements::reconcileManually(reconciler(), a, line, false));
    // The line keeps the unpaid rest, 1000 - 400 = 600, in DEB, and COR holds the sum already
    // taken. The line stays in the pool until the rest is used up.
    EXPECT_EQ(text(tables::operationsPoolName, line, "DEB"), QStringLiteral("600,00"));
    EXPECT_EQ(text(tables::operationsPoolName, line, "COR"), QStringLiteral("400"));
    // The document takes over the bank's payment number in place of its own 11.
    EXPECT_EQ(text("doc", a, "NP"), QStringLiteral("500"));
    EXPECT_FALSE(deleted(tables::operationsPoolName, line));

    // The question already shows the reduced 600,00. Since this order has no D4, two blanks stand
    // where the date would be.
    dialogs.expectAsk(QStringLiteral("Квитуем?\n№ п.п. 500 дата выписки 08-03-15 сумма 600,00\nзаявка 13 дата п.п.  "
                                     "сумма 1200"),
                      ui::Answer::Yes);
    // The clerk's consent does not lift the limit: 1200 is more than the 600 left, so nothing is
    // reconciled.
    EXPECT_FALSE(statements::reconcileManually(reconciler(), big, line, false));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Сквитовать нельзя - сумма заявки больше суммы п.п. в выписке"));

    dialogs.expectAsk(QStringLiteral("Квитуем?\n№ п.п. 500 дата выписки 08-03-15 сумма 600,00\nзаявка 12 дата п.п.  "
                                     "сумма 600"),
                      ui::Answer::Yes);
    EXPECT_TRUE(statements::reconcileManually(reconciler(), b, line, false));
    // The second order takes exactly the remaining 600, so nothing is left and the line is
    // deleted. The bookings of 400 and 600 make 1000.
    EXPECT_TRUE(deleted(tables::operationsPoolName, line));
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 1000.00);
}

TEST_F(Reconciliation, ExpenseRecordedFromALine)
{
    const qint64 line = expense("321", "1500,00");
    // These are the choices a clerk makes; sum, dates, number and payee come from the pool line.
    statements::ExpenseDocument d;
    d.quarter = QStringLiteral("1");
    d.article = QStringLiteral("10102");
    d.articleName = QStringLiteral("Статья");
    d.currency = QStringLiteral("RUR");
    d.rate = QStringLiteral("1");
    d.dep = QStringLiteral("12");
    d.vayn = QStringLiteral("1");
    ASSERT_TRUE(statements::recordExpense(reconciler(), line, d));
    EXPECT_TRUE(deleted(tables::operationsPoolName, line));
    // No order preceded this expense, so the posting fills S1T as well as S2TR.
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S1T"), 1500.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 1500.00);
    const QStringList kvit = column(QStringLiteral("doc"), "KVIT");
    ASSERT_EQ(kvit.size(), 1);
    // D3 and D1 come from the line's date, while KL comes from the fixed clock. Several names
    // differ between the two tables: NAZN goes to BNKPL, OSN to GROUND, PKS to KABP and PBIC to
    // BICBPOL. FIOKV is the workstation's user.
    const std::pair<const char*, const char*> fields[] = {
        {"KVIT", "S"}, {"N", "НЕТ"}, {"R1", "!"}, {"NP", "321"}, {"D3", "15.03.2008"}, {"D1", "15.03.2008"},
        {"KL", "1 20.03.2008 10:11"}, {"ACCPL", "40702810900000000001"}, {"SUM", "1500"}, {"KV", "1"},
        {"NBAL", "10102"}, {"BNKPL", "ПАО БАНК"}, {"GROUND", "Оплата по счету 5"}, {"FIOKV", "Иванова А.П."},
        {"NMPOL", "ООО Получатель"}, {"KABP", "30101810000000000001"}, {"BICBPOL", "044525001"}, {"DEP", "12"},
        {"NMPL", ""}, {"R2", ""}};
    for (const auto& [field, value] : fields)
        EXPECT_EQ(column(QStringLiteral("doc"), field).value(0), QString::fromUtf8(value)) << field;

    // A refused posting creates nothing and leaves the line.
    const qint64 second = expense("322", "10,00");
    // Only the article differs from the successful call, so the refusal can come from nothing
    // else.
    d.article = QStringLiteral("99999");
    EXPECT_FALSE(statements::recordExpense(reconciler(), second, d));
    EXPECT_FALSE(deleted(tables::operationsPoolName, second));
    EXPECT_EQ(column(QStringLiteral("doc"), "KVIT").size(), 1);
}

TEST_F(Reconciliation, ReplacingTheArticleOfAReconciledDocument)
{
    // D3 decides the quarter table: March 2008 leads to b20081.
    const qint64 doc = order("1", 250.00, {{"KL", "x"}, {"R1", "!"}, {"D3", QDate(2008, 3, 15)}});
    add(QStringLiteral("b20081"), {{"t", 0}, {"TPB", "10103"}, {"DEP", "2"}});   // another business unit's row
    {
        // order() writes only the document, so its earlier booking is entered here by hand. The
        // first row is article 10101, and the inner block closes the table before the code under
        // test opens it.
        dbf::Table b = dbf::Table::open(db, QStringLiteral("b20081"));
        b.first();
        b.edit();
        b.field("S1T").set(250.0);
        b.field("S2TR").set(250.0);
        b.post();
    }
    statements::ArticleChoice refused{QStringLiteral("10103"), QStringLiteral("Новая"), QStringLiteral("1"),
                                      QStringLiteral("7"), {}, {}, {}, {}, 1, false};
    // Article 10103 exists, but only for unit 2, while the choice names unit 1. The document must
    // then keep its old article.
    EXPECT_FALSE(statements::replaceArticle(reconciler(), doc, refused));
    EXPECT_EQ(text("doc", doc, "NBAL"), QStringLiteral("10101"));
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 250.00);   // the old fact is booked again

    statements::ArticleChoice c = refused;
    c.article = QStringLiteral("10102");
    // With bills set, the new posting goes to S2TV instead of S2TR, and the document's KVIT
    // becomes V.
    c.bills = true;
    EXPECT_TRUE(statements::replaceArticle(reconciler(), doc, c));
    EXPECT_EQ(text("doc", doc, "NBAL"), QStringLiteral("10102"));
    EXPECT_EQ(text("doc", doc, "KVIT"), QStringLiteral("V"));
    EXPECT_EQ(text("doc", doc, "DEP"), QStringLiteral("7"));
    // The 250.00 is taken off both columns of the old article, so the replacement moves the
    // expense and does not count it twice.
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 0.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S1T"), 0.00);
    EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TV"), 250.00);
}

} // namespace
