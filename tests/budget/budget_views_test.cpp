// The budget views' calculated columns, new-row defaults and before-post check, and the structure check.
#include "budget/budget_views.h"
#include "budget/structure_check.h"

#include "support/budget_folder.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"

#include <QHash>
#include <gtest/gtest.h>

using budget::View;

namespace {

// A column missing from the hash reads as 0.0, so a case lists just the columns it needs. The
// scale multiplies plan figures before they are set against other amounts: with 1000 a plan of 28
// counts as 28000.
budget::ViewRow rowOf(const QHash<QString, double>& values, int scale = 1000, bool receipts = false)
{
    // The lambda keeps its own copy of the hash, because a caller may pass a temporary that is
    // gone before the row is read.
    return {[values](const char* f) { return values.value(QString::fromLatin1(f)); }, scale, receipts};
}

// Expected values of named columns: a number, or the text of a percent or difference column.
void expectColumns(View view, const budget::ViewRow& row, const QList<std::pair<const char*, QVariant>>& expected)
{
    for (const auto& [name, value] : expected) {
        const QVariant got = budget::calculatedValue(view, QString::fromLatin1(name), row);
        if (value.typeId() == QMetaType::QString)
            EXPECT_EQ(got.toString(), value.toString()) << name;
        else
            EXPECT_NEAR(got.toDouble(), value.toDouble(), 1e-9) << name;
    }
}

} // namespace

TEST(BudgetViews, ClassicAndItsPicker)
{
    const auto row = rowOf({{"SO", 1},    {"SM1T", 2},  {"SM2T", 3},   {"SM3T", 4},   {"SM1Z", 5},  {"SM2Z", 6},
                            {"SM3Z", 7},  {"S1D", 100}, {"S1T", 2000}, {"S1Z", 300},  {"S2DR", 10}, {"S2DV", 20},
                            {"S2TR", 3000}, {"S2TV", 40}, {"S2ZR", 50}, {"S2ZV", 60}, {"zpd", 1}, {"zpt", 2},
                            {"zpz", 3},  {"zod", 70},  {"zot", 80},   {"zoz", 90},   {"zid", 5},   {"zit", 6},
                            {"ziz", 7},  {"S11", 3100}});
    // s is SO plus st, 1 + 27 = 28, and s2 is 30 + 3040 + 110 = 3180. P1 agrees with 3180 of
    // 28000, 11.36 percent shown as 11, and RZ with s2 plus zi less S11, 3180 + 18 - 3100 = 98.
    expectColumns(View::Classic, row,
                  {{"sm1", 7.0},   {"sm2", 9.0},   {"sm3", 11.0},  {"STT", 9.0},    {"STZ", 18.0},  {"st", 27.0},
                   {"s", 28.0},    {"s1", 2400.0}, {"s2d", 30.0},  {"s2t", 3040.0}, {"s2z", 110.0}, {"s2", 3180.0},
                   {"zp", 6.0},    {"zo", 240.0},  {"zi", 18.0},   {"P1", "11"},    {"RZ", "98,00"}});
    // The stdop columns are cumulative: the SM figures so far times the scale, less S1T. That
    // gives 2000 - 2000 = 0, 5000 - 2000 = 3000 and 9000 - 2000 = 7000; the szdop columns do the
    // same with S1Z.
    expectColumns(View::ClassicPicker, row,
                  {{"sodop", 900.0},   {"stdop1", 0.0},     {"stdop2", 3000.0}, {"stdop3", 7000.0},
                   {"szdop1", 4700.0}, {"szdop2", 10700.0}, {"szdop3", 17700.0}, {"szpd", 930.0},
                   {"szpt", 1920.0},   {"szpz", 2910.0}});
    // With a scale of 1 the result is 2 - 500 = -498; it may go below zero.
    expectColumns(View::ClassicPicker, rowOf({{"SM1T", 2}, {"S1T", 500}}, 1), {{"stdop1", -498.0}});
    // A plan below 1 in absolute value shows 0 in the percent column.
    expectColumns(View::Classic, rowOf({{"SO", 0.5}, {"S2TR", 100}}), {{"P1", "0"}});
    // A column the view does not calculate gives an invalid QVariant, which a caller can tell from
    // a computed 0.
    EXPECT_FALSE(budget::calculatedValue(View::Classic, QStringLiteral("ost"), row).isValid());
}

TEST(BudgetViews, ReceiptsShowTheirPlanSumsWhateverIsStored)
{
    const auto row = rowOf({{"SO", 999}, {"S1T", 999}, {"S1Z", 999}, {"SM1T", 1}, {"SM2T", 2}, {"SM3T", 3},
                            {"SM1Z", 1},  {"SM3Z", 1},   {"SB", 4},     {"SB1", 2},   {"S2DR", 700}, {"S2DV", 300},
                            {"S2ZV", 120}, {"S11", 1000}});
    // The stored 999s are ignored: S1T is 1 + 2 + 3 = 6 and SO is SB + SB1 = 6. p1 agrees with
    // 1000 against (S1T + SB) * 1000 = 10000, and p2 with 120 against (S1Z + SB1) * 1000 = 4000.
    expectColumns(View::Receipts, row,
                  {{"S1T", 6.0}, {"S1Z", 2.0}, {"st", 8.0}, {"SO", 6.0}, {"s", 14.0}, {"sm1", 2.0}, {"sm3", 4.0},
                   {"s2d", 1000.0}, {"s2", 1120.0}, {"p1", "10"}, {"p2", "3"}, {"RZ", "120,00"}});
    // Plans that cancel out give 0, not a division by zero.
    expectColumns(View::Receipts, rowOf({{"SM1T", 5}, {"SB", -5}, {"S2DR", 10}}), {{"p1", "0"}});
}

TEST(BudgetViews, CentralYearAndRemainder)
{
    const auto values = QHash<QString, double>{
        {"SO", 10},  {"SM1T", 1}, {"SM2T", 2},  {"SM3T", 3},  {"SK1", 20},  {"zpd", 1},  {"zpt", 1}, {"zpz", 1},
        {"SK2", 30}, {"zod", 2},  {"SK3", 40},  {"ziz", 3},   {"SB", 5},    {"S1T", 900}, {"SP1", 100},
        {"SP2", 50}, {"SP3", 25}, {"S2TR", 8000}, {"SO1", 20000}, {"SO2", 30000}, {"SO3", 0}, {"S11", 7000}};
    // sg takes in st1, the three skv sums and SB: 16 + 23 + 32 + 43 + 5 = 119. pg sets sgo against
    // it, 58000 of 119000 or 48.7 percent, shown as 49.
    expectColumns(View::Central, rowOf(values),
                  {{"skv1", 23.0}, {"skv2", 32.0}, {"skv3", 43.0}, {"stk1", 6.0}, {"st1", 16.0}, {"sg", 119.0},
                   {"sgp", 1075.0}, {"sgo", 58000.0}, {"pg", "49"}, {"p1", "50"}, {"rz", "1000,00"}});
    // ost is sg times the scale less sgp: 119 * 1000 - 1075 = 117925, or 119 - 1075 = -956 with a
    // scale of 1. The receipts flag selects another calculation, which gives 8000 here.
    expectColumns(View::CentralPicker, rowOf(values), {{"ost", 117925.0}});
    expectColumns(View::CentralPicker, rowOf(values, 1), {{"ost", -956.0}});
    expectColumns(View::CentralPicker, rowOf(values, 1000, true), {{"ost", 8000.0}});
}

TEST(BudgetViews, NewRowDefaultsAndTheClassicCheckBeforePost)
{
    const auto empty = [](const QString&) { return QVariant(); };
    EXPECT_EQ(budget::newRowDefaults(View::Classic, empty).size(), 27);
    const auto receipts = budget::newRowDefaults(View::Receipts, empty);
    EXPECT_EQ(receipts.first(), (std::pair<QString, QVariant>{"DEP", QString()}));
    EXPECT_EQ(receipts.size(), 26);
    const auto withZfo = [](const QString& f) { return f == u"ZFO" ? QVariant("Z1") : QVariant(); };
    const QList<std::pair<QString, QVariant>> central = {
        {"PROEKT", "0"}, {"VIDDT", "0"}, {"DEP", "0"}, {"VAYN", "0"}};
    // ZFO already has a value, so it is not among the defaults; the order of the pairs is compared
    // too.
    EXPECT_EQ(budget::newRowDefaults(View::Central, withZfo), central);
    EXPECT_EQ(budget::newRowDefaults(View::CentralPicker, withZfo), central.mid(0, 2));

    testsupport::TestDialogs dialogs;
    // This code has 16 digits, one short of 17. It is reported, yet the blank amounts are still
    // set to zero; SO holds 5 and is therefore not among the returned pairs.
    const auto shortCode = [](const QString& f) {
        return f == u"TPB" ? QVariant("2010101000000000") : f == u"SO" ? QVariant(5.0) : QVariant();
    };
    const auto values = budget::classicBeforePost(shortCode, dialogs);
    EXPECT_EQ(dialogs.shown(), QStringList{"Код статьи указан неверно: 2010101000000000"});
    EXPECT_EQ(values.size(), 15);   // every blank amount but SO
    EXPECT_EQ(values.first(), (std::pair<QString, QVariant>{"S1D", 0.0}));
    dialogs.clearShown();
    EXPECT_TRUE(budget::classicBeforePost(empty, dialogs).isEmpty());   // no code: told, nothing set
    EXPECT_EQ(dialogs.shown(), QStringList{"Код статьи указан неверно: "});
}

TEST(StructureCheck, FaultsAskedAndTheOrganisationCode)
{
    // A section, a first-level total with a leaf, a total with no child, a leaf without its parent and a row
    // whose level does not fit its code; a type-9 row and an excluded row are not tested.
    const QList<budget::StructureRow> table = {
        {"20000000000000000", 8, ""},   {"20100000000000000", 7, ""},   {"20101000000000000", 0, "01"},
        {"20200000000000000", 7, ""},   {"20301000000000000", 0, "02"}, {"20401010000000000", 6, ""},
        {"29999999999999999", 9, ""},   {"2999", -1, ""},              {"20102000000000000", 0, "A1"},
    };
    testsupport::TestDialogs dialogs;
    // This total has type 7, so the neighbour looked for is one level lower, and the question
    // names the prefix 202 and level 6. A missing parent is named by its full code instead.
    dialogs.expectAsk("статья 20200000000000000 введена неверно - нет соответствующей статьи соседнего уровня 202 6"
                      "\r\n Продолжаем проверку ?",
                      ui::Answer::Yes);
    dialogs.expectAsk("статья 20301000000000000 введена неверно - нет соответствующей статьи соседнего уровня "
                      "20300000000000000 7\r\n Продолжаем проверку ?",
                      ui::Answer::Yes);
    // Type 6 needs six zero pairs at the end, but 2-04-01-01 leaves five. The same row also lacks
    // its parent, so it raises two questions.
    dialogs.expectAsk("статья 20401010000000000 введена неверно - не совпадает уровень и код", ui::Answer::Yes);
    dialogs.expectAsk("статья 20401010000000000 введена неверно - нет соответствующей статьи соседнего уровня "
                      "20400000000000000 7\r\n Продолжаем проверку ?",
                      ui::Answer::Yes);
    // Yes continues the check but does not clear the fault, so the result is false although each
    // question was answered Yes.
    EXPECT_FALSE(budget::checkStructure(table, table, true, dialogs));
    EXPECT_EQ(dialogs.shown().filter("У статьи"),
              (QStringList{"У статьи 20200000000000000 не обнаружена нижестоящая статья (на этой статье при расчете "
                           "всегда будет 0 )",
                           "У статьи 20401010000000000 не обнаружена вышестоящая статья (эта статья не будет "
                           "включена в расчет показателей бюджета)"}));
    EXPECT_EQ(dialogs.lastShown(), "Укажите в бюджете КОД ОРГАНИЗАЦИИ , к которой относится эта статья ");

    // In the central mode organisation codes are not asked for; No ends the check without its closing message.
    testsupport::TestDialogs central;
    central.expectAsk("статья 20200000000000000 введена неверно - нет соответствующей статьи соседнего уровня 202 6"
                      "\r\n Продолжаем проверку ?",
                      ui::Answer::No);
    EXPECT_FALSE(budget::checkStructure(table, table, false, central));
    EXPECT_FALSE(central.shown().contains("Проверка структуры завершена"));

    // Section, total and leaf form a full chain, and the type 9 row needs no parent, so there is
    // nothing to ask and the closing message stands alone.
    const QList<budget::StructureRow> sound = {table[0], table[1], table[2], table[6]};
    testsupport::TestDialogs fine;
    EXPECT_TRUE(budget::checkStructure(sound, sound, true, fine));
    EXPECT_EQ(fine.shown(), QStringList{"Проверка структуры завершена"});
}

TEST(StructureCheck, RowsOfATableInCodeOrder)
{
    // The leaf is added first and must come back second, which shows that the order is by code and
    // not by insertion.
    testsupport::BudgetFolder f;
    f.add(testsupport::BudgetFolder::kQuarter, {{"t", 0}, {"TPB", "20101000000000000"}, {"DEP", "01"}});
    f.add(testsupport::BudgetFolder::kQuarter, {{"t", 7}, {"TPB", "20100000000000000"}});
    const auto rows = budget::structureRows(f.db, testsupport::BudgetFolder::kQuarter);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].code, "20100000000000000");
    EXPECT_EQ(rows[0].type, 7);
    EXPECT_EQ(rows[1].dep, "01");
}
