// Budget reports, exports and the article statement without the window: level
// markers, tmpbal amounts, budget.txt, the receipts percents, the special
// workbook's lines, the period group's dates, and the statement's group rows,
// sums and spravka.txt.
#include "budget/article_statement.h"
#include "budget/budget_exports.h"
#include "budget/budget_reports.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

namespace {

// Keys are upper-cased on the way in, so a test may write "t" or "zpd" and the code under test
// finds "T" and "ZPD". A key given twice keeps its last value. Keys go through Latin-1 and must
// stay ASCII, while Cyrillic belongs in the values.
budget::BudgetValues row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    budget::BudgetValues r;
    for (const auto& [k, v] : values)
        r[QString::fromLatin1(k).toUpper()] = v;
    return r;
}

// Splits exported bytes into lines at CRLF. The last line's own CRLF leaves one empty element at
// the end, which is dropped so that size() equals the number of lines written. Blank lines in the
// middle stay and are counted, and empty text gives an empty list.
QStringList listLines(const QByteArray& bytes)
{
    QStringList out = text::decode(bytes).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// A code is one digit and eight two-digit pairs, and the level is the number of "00" pairs at its
// end: 1 01 02 00 00 00 00 00 00 gives 6. The marker is 8 minus that count characters long, so 6
// gives two and 5 gives three.
TEST(BudgetReports, LevelCountAndMarker)
{
    struct Case {
        const char* code;
        int type, count;
        const char* marker;
    };
    // The type picks the marker's character: 0 gives underscores, the total of type 6 gives
    // asterisks. A section has eight empty pairs, so its marker has no characters at all.
    const Case cases[] = {
        {"10000000000000000", 8, 8, ""},         // a section
        {"10101010101010101", 0, 0, "________"}, // the deepest level
        {"10102000000000000", 6, 6, "**"},       // a total in the middle
        {"10102030000000000", 0, 5, "___"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(budget::levelCount(c.code), c.count) << c.code;
        EXPECT_EQ(budget::levelMarker(c.code, c.type), QString::fromLatin1(c.marker)) << c.code;
    }
    // The name is set after the marker with a space on both sides of it. The number before the dot
    // in nstat is the level count 5, not the type, which is 0 here; the department follows the
    // slash.
    const budget::ReportRow r =
        budget::reportRow(row({{"t", 0}, {"TPB", "10102030000000000"}, {"NMB", "Ремонт"}, {"DEP", "7"}}), false);
    EXPECT_EQ(r.nmb, " ___ Ремонт");
    EXPECT_EQ(r.nstat, "5.10102030000000000/7");
}

// Plans (SO, SM1T, SM2Z, zpd) are already in thousands, while payments (S2TR, zid) are in roubles
// and are divided by 1000 and rounded to three places. A new amount has to be put on the right
// side of this split, or it comes out a thousand times off.
TEST(BudgetReports, AmountsInThousandsThroughTheText)
{
    // 1 234 567,89 roubles paid: 1234.568 in tmpbal and budget.txt, 1 235
    // printed.
    const budget::ReportRow r = budget::reportRow(row({{"t", 0},
                                                       {"TPB", "10101000000000000"},
                                                       {"NMB", "Статья"},
                                                       {"SO", 10.0},
                                                       {"SM1T", 100.0},
                                                       {"SM2Z", 20.0},
                                                       {"S2TR", 1234567.89},
                                                       {"zpd", 3.0},
                                                       {"zid", 1500.0}}),
                                                  false);
    EXPECT_DOUBLE_EQ(r.amount("S2TR"), 1234.568);
    EXPECT_DOUBLE_EQ(r.amount("S2"), 1234.568);
    // S is the whole plan with SO in it, 10 + 100 + 20. ST leaves SO out, hence 120.
    EXPECT_DOUBLE_EQ(r.amount("S"), 130.0);
    EXPECT_DOUBLE_EQ(r.amount("ST"), 120.0);
    EXPECT_DOUBLE_EQ(r.amount("zp"), 3.0);
    EXPECT_DOUBLE_EQ(r.amount("zi"), 1.5);
    // The plan is in thousands and the payment in roubles, so a percent is roubles / (plan × 10).
    // Here the quotient is about 949.67 and is rounded to 950.
    EXPECT_DOUBLE_EQ(r.amount("P1"),
                     950); // 1234567.89 / (130 × 10), a whole number
    // The group separator is a no-break space, so an ordinary space in the expected text would not
    // match.
    EXPECT_EQ(text::formatNumber(r.amount("S2TR"), u"#,#"), QString::fromUtf8("1\u00A0235"));

    const QStringList report4 = listLines(budget::budgetText(4, {r}));
    // ASSERT, not EXPECT, because the lines below index into the list and must not run when the
    // list is short.
    ASSERT_EQ(report4.size(), 2);
    EXPECT_TRUE(report4[0].startsWith("N\tУр.\tN статьи\tСтатья\tВсего,в т.ч.\t"));
    EXPECT_TRUE(report4[0].endsWith("Задолж\t"));
    // Numbers are written with a decimal comma and without trailing zeros, so 1234.568 becomes
    // 1234,568 and 130.0 becomes 130. In report 4 the header and the row both end with a tab; the
    // row of report 6 in the next test does not.
    EXPECT_EQ(report4[1], " \t6\t10101000000000000\t __ "
                          "Статья\t130\t10\t100\t20\t1234,568\t0\t1234,568\t0\t950\t3\t3"
                          "\t0\t0\t1,5\t1,5\t0\t0\t");
}

// P1 sets the money received against SB + SM1T, and P sets the offsets received against SB1 +
// SM1Z, both as roubles / (plan × 10). In the third case each plan is 1 + 1 = 2 thousand, so 1000
// roubles give 1000 / 20 = 50.
TEST(BudgetReports, ReceiptsPercentsAndTheLastColumnOfReportSix)
{
    struct Case {
        double sb, sb1, money, offsets, received, offsetsReceived;
        double p1, p;
    };
    // The last case guards the lower limit of the plan. 0.5 + 0.4 = 0.9 thousand against 900
    // roubles would be 100 percent, but a plan below 1 gives 0. The second case shows that an
    // empty plan gives 0 and not a division by zero.
    const Case cases[] = {
        {0, 0, 2, 0, 1500, 0, 75, 0},     // a plan of 2 thousand, 1 500 roubles received
        {0, 0, 0, 0, 1500, 300, 0, 0},    // no plans: 0 both
        {1, 1, 1, 1, 1000, 1000, 50, 50}, // dofinancing plans count too
        {0, 0.5, 0, 0.4, 0, 900, 0, 0},   // an offsets plan below 1 in all: 0
    };
    for (const Case& c : cases) {
        const budget::ReportRow r = budget::reportRow(row({{"t", 0},
                                                           {"TPB", "20101000000000000"},
                                                           {"SB", c.sb},
                                                           {"SB1", c.sb1},
                                                           {"SM1T", c.money},
                                                           {"SM1Z", c.offsets},
                                                           {"S2DR", c.received},
                                                           {"S2ZV", c.offsetsReceived}}),
                                                      true);
        EXPECT_DOUBLE_EQ(r.amount("P1"), c.p1) << c.money << ' ' << c.received;
        EXPECT_DOUBLE_EQ(r.amount("P"), c.p) << c.offsets << ' ' << c.offsetsReceived;
    }
    const budget::ReportRow r = budget::reportRow(
        row({{"t", 8}, {"TPB", "20000000000000000"}, {"NMB", "ДОХОДЫ"}, {"SB", 1.0}, {"SM1T", 2.0}, {"S2DR", 1500.0}}),
        true);
    const QStringList report6 = listLines(budget::budgetText(6, {r}));
    EXPECT_TRUE(report6[0].endsWith(QStringLiteral("Зачеты\t%")));
    // A section has an empty marker, so the two spaces that surround a marker stand together
    // before the name. The percent is 1500 / ((1 + 2) × 10) = 50.
    EXPECT_EQ(report6[1], "8\t20000000000000000\t  "
                          "ДОХОДЫ\t3\t1\t1\t0\t2\t2\t0\t1,5\t1,5\t1,5\t0\t50\t0\t0");
}

// Each amount has its own value, so a column that takes the wrong field or month shows up as a
// wrong number.
TEST(BudgetExports, SpecialLinesAndTheZeroTest)
{
    const budget::BudgetValues expenses = row({{"t", 0},
                                               {"TPB", "10101000000000000"},
                                               {"NMB", "Ремонт"},
                                               {"SO", 5.0},
                                               {"SM1T", 10.0},
                                               {"SM2T", 20.0},
                                               {"SM3T", 30.0},
                                               {"SM1Z", 1.0},
                                               {"SM2Z", 2.0},
                                               {"SM3Z", 3.0},
                                               {"S2DR", 1000.0},
                                               {"S2TV", 2000.0},
                                               {"zpd", 4.0},
                                               {"zit", 500.0}});
    // Skips the first three cells, columns a to c, so index 0 of the result is column d. The loop
    // below relies on this when it names a failing column by adding the index to 'd'.
    const auto numbers = [](const std::vector<sheet::Value>& v) {
        std::vector<double> out;
        for (size_t i = 3; i < v.size(); ++i)
            out.push_back(v[i].number());
        return out;
    };
    // Months only for "1+2": f = SM1T + SM2T, g = SM1T, h = SM2T, i = 0, j = SM1Z
    // + SM2Z.
    const std::vector<double> firstTwo = numbers(budget::specialLine(expenses, false, budget::monthsTaken(3, true)));
    ASSERT_EQ(firstTwo.size(), 16u);
    // Money paid M = 3000 - 2000 by bill; o = M / (plan × 10).
    const std::vector<double> expected{38, 5, 30, 10, 20, 0, 3, 1, 1, 0, 0, 1000.0 / 380, 37, 2, 4, 0.5};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(firstTwo[i], expected[i]) << "column " << char('d' + i);
    // The whole quarter: d is the quarter's total and the percent takes the whole
    // debt plan.
    const std::vector<double> quarter = numbers(budget::specialLine(expenses, false, budget::monthsTaken(3, false)));
    // The same item with the flag false takes all three months: 5 + 60 + 6 = 71. Index 6 is column
    // j, the offsets 1 + 2 + 3, and index 11 is column o, the percent.
    EXPECT_DOUBLE_EQ(quarter[0], 71);
    EXPECT_DOUBLE_EQ(quarter[6], 6);
    EXPECT_DOUBLE_EQ(quarter[11], 1000.0 / 710);

    // Receipts: a plan of 0 gives the percent 0.
    const std::vector<sheet::Value> receipts =
        budget::specialLine(row({{"TPB", "20101000000000000"}, {"S2DR", 5000.0}}), true, budget::MonthsTaken{});
    // A receipts line is one cell shorter than an expenses line with its three leading cells, 15
    // against 19. The indexes below count from column a, since nothing is skipped here.
    ASSERT_EQ(receipts.size(), 15u);
    EXPECT_DOUBLE_EQ(receipts[10].number(), 0); // k
    EXPECT_DOUBLE_EQ(receipts[9].number(), 5);  // j

    // The zero test adds magnitudes: 0.004 and -0.004 stay a row of 0.008, left
    // out; one more 0.002 keeps it.
    const budget::BudgetValues tiny = row({{"SO", 0.004}, {"S2DR", -0.004}, {"SM3T", 0.002}});
    // Item 0 takes the first month, so SM3T does not count and the sum stays at 0.008. Item 4
    // takes the whole quarter and reaches 0.010. A plain signed sum would give 0 in the first case
    // and hide rows whose amounts cancel out.
    EXPECT_TRUE(budget::zeroRow(tiny, false, budget::zeroTestMonths(0)));
    EXPECT_FALSE(budget::zeroRow(tiny, false, budget::zeroTestMonths(4)));
    // With no item chosen the first month's plan is not counted, so a row with 7 thousand in SM1T
    // still passes as a zero row.
    EXPECT_TRUE(budget::zeroRow(row({{"SM1T", 7.0}}), false, budget::zeroTestMonths(-1)));
}

// Items 0 to 2 are single months of the quarter, 3 is the first two months and 4 the whole
// quarter. The month is (quarter - 1) × 3 + item + 1, so quarter 2 with item 1 is May. The end is
// the last day of the last month taken.
TEST(BudgetExports, PeriodGroupDates)
{
    struct Case {
        int quarter, item;
        QDate start, end;
    };
    const Case cases[] = {
        {2, 3, {2026, 4, 1}, {2026, 5, 31}}, // "1+2"
        {2, 0, {2026, 4, 1}, {2026, 4, 30}},    {2, 1, {2026, 5, 1}, {2026, 5, 31}},
        {2, 2, {2026, 6, 1}, {2026, 6, 30}},    {1, 4, {2026, 1, 1}, {2026, 3, 31}},
        {4, -1, {2026, 12, 1}, {2026, 12, 31}}, // no item: the third month
    };
    for (const Case& c : cases) {
        const budget::SelectionPeriod p = budget::periodOfItem(2026, c.quarter, c.item);
        EXPECT_EQ(p.start, c.start) << c.quarter << ' ' << c.item;
        EXPECT_EQ(p.end, c.end) << c.quarter << ' ' << c.item;
    }
}

namespace {

// Makes one payment document: po is the key that decides its group, sz and sp are the amounts that
// end up as prepared and paid, and zz = 1 marks an offset. All documents share one recipient, so
// that captions() tells them from the group rows.
budget::StatementRow doc(const char* po, double sz, double sp, int zz = 0)
{
    return {
        {"PO", QString::fromLatin1(po)}, {"SZ", sz}, {"SP", sp}, {"ZZ", zz}, {"NMPOL", QStringLiteral("Получатель")}};
}

// Reduces the rows to their NMPOL texts in order. A row without that field gives an empty string,
// which is how the blank rows between groups appear in the expected lists.
QStringList captions(const std::vector<budget::StatementRow>& rows)
{
    QStringList out;
    for (const budget::StatementRow& r : rows) {
        const auto it = r.find(QStringLiteral("NMPOL"));
        out << (it == r.end() ? QString() : it->second.toString());
    }
    return out;
}

} // namespace

// Documents are passed in the order of their groups, and the group rows appear where the group
// changes. A blank row stands before each group and before the prepared part of it.
TEST(ArticleStatement, GroupRowsInTheirOrder)
{
    // Only prepared current documents: the key 1 always brings the paid caption.
    EXPECT_EQ(captions(budget::withGroupRows({doc("11...", 10, 0), doc("11...", 20, 0)}, false)),
              (QStringList{"", "ТЕКУЩИЕ", "ФАКТИЧЕСКАЯ оплата - текущие", "", "ПОДГОТОВЛЕНО - текущие", "Получатель",
                           "Получатель"}));
    // Every group: dofinancing paid and prepared, debts paid.
    EXPECT_EQ(captions(budget::withGroupRows(
                  {doc("2020260805", 0, 5), doc("0120260801", 5, 0), doc("0020260802", 0, 1)}, false)),
              (QStringList{"", "ДОФИНАНСИРОВАНИЕ", "ФАКТИЧЕСКАЯ оплата -дофинансирование", "Получатель", "",
                           "ПОДГОТОВЛЕНО -дофинансирование", "Получатель", "", "ЗАДОЛЖЕННОСТЬ",
                           "ФАКТИЧЕСКАЯ оплата - задолженность", "Получатель"}));
    // Receipts: no captions, every receipt under one blank row.
    EXPECT_EQ(captions(budget::withGroupRows({doc("109999", 0, 1), doc("109999", 0, 2)}, true)),
              (QStringList{"", "Получатель", "Получатель"}));
}

// Money paid is 100 + 10 = 110 and money prepared is 70, the document with nothing paid. The plan
// leaves 1000 - 110 - 70 = 820. The offset of 40 is kept out of these figures and set against its
// own plan: 50 - 40 = 10.
TEST(ArticleStatement, MoneyApartFromOffsets)
{
    const std::vector<budget::StatementRow> rows = budget::withGroupRows(
        {doc("1020260803", 100, 100), doc("1020260804", 40, 40, 1), doc("11...", 70, 0), doc("0020260801", 0, 10)},
        false);
    const budget::StatementSums sums = budget::statementSums(rows);
    budget::StatementPlans plans;
    plans.cp = 1000;
    plans.ot = 50;
    // Within this test the local name hides the helper function listLines(), which therefore can't
    // be called below this line.
    const std::vector<budget::SummaryLine> listLines = budget::summaryLines(plans, sums, false);
    ASSERT_EQ(listLines.size(), 8u);
    EXPECT_EQ(listLines[0].caption, "ДЕНЬГИ ");
    EXPECT_DOUBLE_EQ(listLines[0].paid, 110);
    EXPECT_DOUBLE_EQ(listLines[0].prepared, 70);
    EXPECT_DOUBLE_EQ(listLines[0].left, 820);
    EXPECT_DOUBLE_EQ(listLines[2].paid, 100); // "Текущий": the offset is not money
    EXPECT_DOUBLE_EQ(listLines[4].paid, 40);  // "ЗАЧЕТЫ"
    EXPECT_DOUBLE_EQ(listLines[6].plan, 50);
    EXPECT_DOUBLE_EQ(listLines[6].left, 10);

    // The central form folds everything into one total line; 180 is 110 paid plus 70 prepared,
    // again without the offset of 40.
    const std::vector<budget::SummaryLine> central = budget::summaryLines(plans, sums, true);
    ASSERT_EQ(central.size(), 1u);
    EXPECT_EQ(central[0].caption, "Итого");
    EXPECT_DOUBLE_EQ(central[0].both, 180);
}

TEST(ArticleStatement, SpravkaText)
{
    budget::StatementRow d = doc("1020260803", 1234.5, 1234.5);
    d[QStringLiteral("N")] = QStringLiteral("12/26");
    d[QStringLiteral("D5")] = QDate(2026, 8, 3);
    d[QStringLiteral("SUMZ")] = 1234.5;
    const QStringList text = listLines(budget::statementText(budget::withGroupRows({d}, false)));
    // Five lines: the header, a blank row, the group caption, the caption of the paid part and the
    // document. The key starting with 1 and a paid amount put the document under the current
    // payments.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], "N з\tДата з\tДата приема\tПолучатель\tСумма з\tВал "
                       "з\tПримечание\tСумма з RUR\tСумма опл\t"
                       "Вал опл\tСумма опл RUR\tНазначение\tДепартамент\tN "
                       "п.п.\tДата п.п.\tДата опл\t");
    // A blank row still has its 17 tabs, one after each cell. The header names 16 columns; the
    // 17th cell is the closing 0 of the document line below.
    EXPECT_EQ(text[1], QString(17, u'\t'));
    EXPECT_EQ(text[2], "\t\t\tТЕКУЩИЕ" + QString(14, u'\t'));
    // D5 is written as day.month.year in the sixteenth cell, under the payment date. Fields the
    // document lacks stay empty but keep their tabs, so the columns don't shift.
    EXPECT_EQ(text[4], "12/"
                       "26\t\t\tПолучатель\t1234,5\t\t\t1234,5\t\t\t1234,"
                       "5\t\t\t\t\t03.08.2026\t0\t");
}
