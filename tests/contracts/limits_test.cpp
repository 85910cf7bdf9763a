// Limit consumption by mask rows and the investment-limit check with its composition text.
#include "contracts/limits.h"

#include "support/budget_folder.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"
#include "ui/working_state.h"

#include <gtest/gtest.h>

using testsupport::BudgetFolder;

namespace {

// One booking's article, ЦФО, project and expense type, in the order in which masks are given; the
// tests below vary the masks or the limits around it.
const contracts::LimitKeys kBooking{QStringLiteral("20101010000000000"), QStringLiteral("Z100"),
                                    QStringLiteral("0101100000"), QStringLiteral("05")};

} // namespace

TEST(Limits, MasksMatchFromTheStart)
{
    // A mask is a prefix and all four must match, so a single wrong one, such as 42 against 05,
    // rejects the row.
    struct Case {
        contracts::LimitKeys masks;
        bool matches;
    };
    const Case cases[] = {
        {{}, true},                                         // every mask empty: everything
        {{"2010", "", "", ""}, true},
        {{"2010", "Z1", "0101", "05"}, true},
        {{"2010", "Z1", "0101", "42"}, false},
        {{"0101", "", "", ""}, false},                      // found inside the code, not at its start
        {{"20101010000000000", "Z100", "0101100000", "05"}, true},
        {{"201010100000000001", "", "", ""}, false},        // longer than the code
        {{"  ", " ", "", ""}, true},                        // blanks are empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(contracts::masksMatch(c.masks, kBooking), c.matches) << c.masks.article << "/" << c.masks.zfo;
}

TEST(Limits, ConsumptionByMaskRows)
{
    BudgetFolder f;
    f.add("limit", {{"IDL", 1}, {"NML", "Ремонт"}, {"STEK", 1000}});
    f.add("limit", {{"IDL", 2}, {"NML", "Связь"}, {"STEK", 50}});
    f.add("limit", {{"IDL", 3}, {"NML", "Прочее"}, {"STEK", 10}});
    f.add("limit", {{"IDL", 1}, {"NML", "Второй ряд лимита 1"}, {"STEK", 0}});
    // The direction does not change the sign here: this row and the next both take 100 from limit
    // 1.
    f.add("limst", {{"IDL", 1}, {"DK", "+"}});                                   // empty masks, direction +
    f.add("limst", {{"IDL", 1}, {"DK", "-"}, {"TPB", "201"}, {"VIDDT", "05"}});  // a second mask of limit 1
    f.add("limst", {{"IDL", 2}, {"DK", "-"}, {"TPB", "2010101"}, {"ZFO", "Z1"}});
    f.add("limst", {{"IDL", 3}, {"DK", "-"}, {"TPB", "202"}});                   // not this article
    f.add("limst", {{"IDL", 9}, {"DK", "-"}});                                   // no such limit
    testsupport::TestDialogs dialogs;
    // A negative amount consumes the limit and a positive one returns it. Limit 2 goes from 50 to
    // -50, so the warning names 50,00 as the excess.
    contracts::inlim(f.db, dialogs, kBooking, -100);
    EXPECT_EQ(f.number("limit", 1, "STEK"), 800);   // two mask rows: twice
    EXPECT_EQ(f.number("limit", 2, "STEK"), -50);
    EXPECT_EQ(f.number("limit", 3, "STEK"), 10);
    EXPECT_EQ(f.number("limit", 4, "STEK"), 0);     // only the first row of a limit
    EXPECT_EQ(dialogs.shown(), QStringList{"Внимание ! ЛИМИТ Связь\r\nПревышен на сумму 50,00"});

    dialogs.clearShown();
    // The same mask rows apply in reverse, so limit 1 gets its 100 back twice. Limit 2 is above
    // zero again and no warning appears.
    contracts::inlim(f.db, dialogs, kBooking, 100);   // the reversal gives it back
    EXPECT_EQ(f.number("limit", 1, "STEK"), 1000);
    EXPECT_EQ(f.number("limit", 2, "STEK"), 50);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(Limits, ALimitHeldByAnotherCopyChangesNone)
{
    BudgetFolder f;
    f.add("limit", {{"IDL", 1}, {"NML", "А"}, {"STEK", 100}});
    f.add("limit", {{"IDL", 2}, {"NML", "Б"}, {"STEK", 100}});
    // Without masks both rows match the booking, so the call needs both limits.
    f.add("limst", {{"IDL", 1}});
    f.add("limst", {{"IDL", 2}});
    dbf::Table holder = dbf::Table::open(f.db, "limit");
    holder.go(2);
    // Holds the second limit, not the first: if records were written one by one, limit 1 would
    // already be changed when the call fails.
    holder.edit();
    testsupport::TestDialogs dialogs;
    EXPECT_THROW(contracts::inlim(f.db, dialogs, kBooking, -10), dbf::Error);
    // The hold is released before the amounts are read back; limit 1 still at 100 shows that
    // nothing was written.
    holder.cancel();
    EXPECT_EQ(f.number("limit", 1, "STEK"), 100);
    EXPECT_EQ(f.number("limit", 2, "STEK"), 100);
}

TEST(Limits, InvestmentCheckWithWildcards)
{
    BudgetFolder f;
    const auto row = [&](const char* tpb, const char* zfo, testsupport::RowValues amounts) {
        // The keys go in first and the amounts follow through edit and post on the returned
        // record, so a row lists just the columns that matter to its case.
        const qint64 rec = f.add(BudgetFolder::kQuarter, {{"TPB", tpb}, {"ZFO", zfo}, {"PROEKT", "0101100000"},
                                                          {"VIDDT", "05"}});
        dbf::Table t = dbf::Table::open(f.db, BudgetFolder::kQuarter);
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : amounts)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    };
    row("20101010000000000", "Z200", {{"SO", 999}});   // another ЦФО: not read
    // The first three columns are plan in thousands, 1 + 2 + 3 = 6, and the last two are prepared
    // in roubles, 400 + 100 = 500.
    row("20101010000000000", "Z100", {{"SO", 1}, {"SM1T", 2}, {"SB", 3}, {"S1T", 400}, {"SP1", 100}});
    row("20101020000000000", "Z100", {{"SK3", 5}, {"zid", 1}, {"SP3", 50}});
    // "=" means the booking's own value. This article has no budget row, and it must still be
    // listed, as not found.
    f.add("limin", {{"S1", "20101030000000000"}, {"Z1", "="}, {"P1", "="}, {"V1", "="}, {"S2", "20109"}});
    // The row whose article is the booking's own: it leads to the main article 20109, and its Z2,
    // P2 and V2 fill the heading of the text.
    f.add("limin", {{"S1", "20101010000000000"}, {"Z1", "Z100"}, {"P1", "="}, {"V1", "05"}, {"S2", "20109"},
                    {"Z2", "Z9"}, {"P2", "P9"}, {"V2", "42"}});
    f.add("limin", {{"S1", "20101020000000000"}, {"Z1", "="}, {"P1", "0101100000"}, {"V1", "="}, {"S2", "20109"}});
    // Asks for another ЦФО than the booking's, so this article is missing from the text
    // altogether, unlike the one not found in the budget.
    f.add("limin", {{"S1", "20101040000000000"}, {"Z1", "Z300"}, {"P1", "="}, {"V1", "="}, {"S2", "20109"}});

    // The last argument turns the plan from thousands into roubles; prepared is not multiplied, so
    // the remainder is 12000 - 550 = 11450.
    const contracts::InvestmentLimit found =
        contracts::investmentLimit(f.db, BudgetFolder::kQuarter, kBooking, 1000);
    EXPECT_TRUE(found.found);
    EXPECT_DOUBLE_EQ(found.plan, 12000);     // (1 + 2 + 3) + (5 + 1), thousands
    EXPECT_DOUBLE_EQ(found.prepared, 550);
    const QString nbsp = QStringLiteral("\u00A0");
    // The articles follow the order of the limin rows, and thousands are grouped with a
    // non-breaking blank.
    EXPECT_EQ(found.message,
              "Заявка по инвестиционной статье 20101010000000000/Z100/0101100000/05 :\r\n\r\n"
              "Лимит по осн.инвест.статье 20109/Z9/P9/42 включает значения статей \r\n"
              "20101030000000000 не найдена в бюджете\r\n"
              "20101010000000000 План 6" + nbsp + "000,00\t Подг. 500,00\r\n"
              "20101020000000000 План 6" + nbsp + "000,00\t Подг. 50,00\r\n\r\n"
              "Итого, руб.: План 12" + nbsp + "000,00 Подг. 550,00\r\n\r\nОСТАТОК 11" + nbsp + "450,00");

    contracts::LimitKeys other = kBooking;
    other.viddt = QStringLiteral("42");   // the link of the article asks for 05
    EXPECT_FALSE(contracts::investmentLimit(f.db, BudgetFolder::kQuarter, other, 1000).found);

    // The posting's form: the shared state set, the composition shown when asked.
    ui::WorkingState st;
    st.db_path = f.db;
    // A leftover from an earlier check; the call that finds no limit must reset it to 0.
    st.inv_limit_plan = 5;
    testsupport::TestDialogs dialogs;
    contracts::inlimin(st, dialogs, false, BudgetFolder::kQuarter, other);
    EXPECT_FALSE(st.inv_limit_found);
    EXPECT_EQ(st.inv_limit_plan, 0);
    contracts::inlimin(st, dialogs, true, BudgetFolder::kQuarter, kBooking);
    EXPECT_TRUE(st.inv_limit_found);
    EXPECT_DOUBLE_EQ(st.inv_limit_prepared, 550);
    // One text after two calls: the first, without a limit, showed nothing. It equals the text
    // above, so this form also counts the plan in thousands.
    EXPECT_EQ(dialogs.shown(), QStringList{found.message});
}
