// The execution report's work table through the window: plan months, the facts
// of money, bills and offsets, the business-unit condition around the first
// classified leaf, the zero rule, the annual report's quarters, the department
// filter and the refusals.
#include "execution_fixture.h"
#include "ui/radio_group.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

using namespace bqeltest;

namespace {

const QDate Oct(2026, 10, 5);
const QString kPeriodMessage = QStringLiteral(
    "Укажите параметры отчета - бюджет доходов или расходов , год");

struct QuarterReport : ::testing::Test, ReportFolder {
  QuarterReport() {
    budget(
        QStringLiteral("b20264"),
        {row(8, "10000000000000000"), row(7, "10100000000000000"),
         row(0, "10101000000000000", "1", "", "", "",
             {{"SM1T", 10.0}, {"SM2T", 20.0}, {"SM3T", 30.0}, {"SM3Z", 5.0}}),
         row(0, "10102000000000000", "2", "1301", "P1", "05", {{"SM1T", 1.0}}),
         row(0, "10103000000000000", "1", "", "", "", {{"SM1T", 1.0}}),
         row(0, "10104000000000000", "1")});
    paid(Oct, "10101000000000000", "1", 1000);
    paid(Oct, "10101000000000000", "2",
         2000); // another unit: not this plain leaf's money
    paid(Oct, "10101000000000000", "1", 3000, {{"KVIT", "V"}});
    paid(Oct, "10101000000000000", "1", 4000, {{"KVIT", "Z"}, {"ZZ", 1}});
    paid(Oct, "10102000000000000", "9", 5000,
         {{"ZFO", "1301"}, {"PROEKT", "P1"}, {"VIDDT", "05"}});
    paid(Oct, "10102000000000000", "2", 6000,
         {{"ZFO", "1302"}, {"PROEKT", "P1"}, {"VIDDT", "05"}});
    paid(Oct, "10103000000000000", "2",
         7000); // after the first classified leaf: any unit
    paid(Oct, "10104000000000000", "1", 0.5); // below 0.001 thousand
  }
};

TEST_F(QuarterReport, FactsPlanMonthsAndZeroRule) {
  prepare(QStringLiteral("20264"), QStringLiteral("1+2"), QDate(2026, 10, 1),
          QDate(2026, 12, 31));
  dialogs.setNoViewer(true);
  w->Button2Click();
  const QString leaf = QStringLiteral("10101000000000000");
  EXPECT_DOUBLE_EQ(amount(leaf, "SM1T"), 10);
  EXPECT_DOUBLE_EQ(amount(leaf, "SM2T"), 20);
  EXPECT_DOUBLE_EQ(amount(leaf, "SM3T"), 0);
  EXPECT_DOUBLE_EQ(amount(leaf, "SM3Z"), 0);
  EXPECT_DOUBLE_EQ(amount(leaf, "S2DR"), 1);
  EXPECT_DOUBLE_EQ(amount(leaf, "S2DV"), 3);
  EXPECT_DOUBLE_EQ(amount(leaf, "ZIT"), 4);
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10102000000000000"), "S2DR"), 5);
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10103000000000000"), "S2DR"), 7);
  const auto rows = work();
  EXPECT_EQ(rows.count(QStringLiteral("10104000000000000")), 0u);
  EXPECT_EQ(rows.count(QStringLiteral("1")), 1u);
  EXPECT_EQ(rows.count(QStringLiteral("101")), 1u);
  EXPECT_TRUE(w->bqel_classified);
  ASSERT_EQ(shownFiles.size(), 1);
  EXPECT_TRUE(shownFiles[0].endsWith(QStringLiteral("/qel/141226_zbqel.xlsx")));
  // Without a program to show the workbook, where it is is said once.
  EXPECT_EQ(dialogs.shown().filter(shownFiles[0]),
            QStringList{QStringLiteral("Отчет сформирован в файле ") + shownFiles[0]});
}

// The bar moves as the report goes, through the collection of the archives and
// the rows of the sheet, and is back at 0 at the end.
TEST_F(QuarterReport, BarMovesThroughTheCollectionAndTheRows)
{
    prepare(QStringLiteral("20264"), QStringLiteral("1+2"), QDate(2026, 10, 1), QDate(2026, 12, 31));
    QList<std::pair<int, int>> shown; // value, maximum
    QObject::connect(w->pb1, &QProgressBar::valueChanged, [&](int v) { shown.append({v, w->pb1->maximum()}); });
    w->Button2Click();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().first, 0);
    QSet<std::pair<int, int>> between;
    for (const auto& s : shown)
        if (s.first > 0 && s.first < s.second)
            between.insert(s);
    EXPECT_GE(between.size(), 3) << "the bar jumped instead of moving";
}

TEST_F(QuarterReport, FullQuarterKeepsMonthThreeAndZerosStayWithoutTheBox) {
  prepare(QStringLiteral("20264"), QStringLiteral("1+2+3"), QDate(2026, 10, 1),
          QDate(2026, 12, 31));
  w->cb1->setChecked(false);
  w->Button2Click();
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10101000000000000"), "SM3T"), 30);
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10104000000000000"), "S2DR"), 0.0005);
}

TEST_F(QuarterReport, FactPeriodBackwardsGivesNoFacts) {
  prepare(QStringLiteral("20264"), QStringLiteral("1"), QDate(2026, 12, 31),
          QDate(2026, 10, 1));
  w->cb1->setChecked(false);
  w->Button2Click();
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10101000000000000"), "S2DR"), 0);
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10103000000000000"), "S2DR"), 0);
}

TEST_F(QuarterReport, DepartmentChosenThenCleared) {
  paid(Oct, "10103000000000000", "1", 11000, {{"DOGFIN", "7"}});
  prepare(QStringLiteral("20264"), QStringLiteral("1"), QDate(2026, 10, 1),
          QDate(2026, 12, 31));
  w->cbdep->setCurrentIndex(
      w->cbdep->findText(QStringLiteral("Служба линий = 7")));
  EXPECT_EQ(ws->state.bqel_dep_no, 7);
  EXPECT_EQ(ws->state.bqel_dep_name, QStringLiteral("Служба линий"));
  w->Button2Click();
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10103000000000000"), "S2DR"), 11);
  w->cbdepDblClick();
  EXPECT_EQ(ws->state.bqel_dep_no, -1);
  w->Button2Click();
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10103000000000000"), "S2DR"), 18);
}

TEST_F(QuarterReport, RefusalsLeaveThePreviousWorkTable) {
  prepare(QStringLiteral("20264"), QStringLiteral("1"), QDate(2026, 10, 1),
          QDate(2026, 12, 31));
  w->Button2Click();
  const auto before = work();
  shownFiles.clear();
  // The period names files: only five digits with a quarter 1 to 4 pass.
  for (const char *period :
       {"", "2026", "20265", "20260", "2026a", "202641", "2026'"}) {
    SCOPED_TRACE(period);
    w->edit2->setEditText(QString::fromLatin1(period));
    w->Button2Click();
    EXPECT_EQ(dialogs.lastShown(), kPeriodMessage);
  }
  w->edit2->setEditText(QStringLiteral("20264"));
  w->edit3->setCurrentIndex(-1);
  w->Button2Click();
  EXPECT_EQ(dialogs.lastShown(),
            QStringLiteral("Укажите параметры отчета - плановый месяц"));
  w->edit3->setCurrentIndex(0);
  w->edit2->setEditText(QStringLiteral("20263"));
  w->Button2Click();
  EXPECT_EQ(dialogs.lastShown(),
            QStringLiteral(
                "Ошибка подготовки данных для отчета. Повторите операцию"));
  EXPECT_EQ(work(), before);
  EXPECT_TRUE(shownFiles.isEmpty());
}

TEST_F(QuarterReport, UnitChoiceSwitchesTheReportKind) {
  prepare(QStringLiteral("20264"), QStringLiteral("1"), QDate(2026, 10, 1),
          QDate(2026, 12, 31));
  w->edit1->setCurrentIndex(w->edit1->findText(QStringLiteral("12 Восток")));
  EXPECT_EQ(w->rg1->itemIndex(), 2);
  w->edit1DblClick();
  EXPECT_EQ(w->rg1->itemIndex(), 0);
  w->rg1->setItemIndex(2);
  w->Button2Click();
  EXPECT_EQ(dialogs.lastShown(),
            QStringLiteral("Укажите требуемую бизнес-единицу"));
}

// "Исполнение БДДС" opens the report on the first quarter of this year; the
// list offers the quarters of every year the folder has a budget for, of either
// kind.
TEST_F(QuarterReport, PeriodListHoldsTheQuartersOfTheFolderBudgetYears)
{
    budget(QStringLiteral("bp20243"), {});
    QStringList periods;
    QString period;
    dialogs.expectModal(QStringLiteral("w_bqel"), [&](ui::Window&) {
        for (int i = 0; i < w->edit2->count(); ++i)
            periods << w->edit2->itemText(i);
        period = w->edit2->currentText();
        w->Button1->click();
    });
    ws->wnd_main->Button42Click();
    EXPECT_EQ(periods, (QStringList{"20241", "20242", "20243", "20244", "20261", "20262", "20263", "20264"}));
    EXPECT_EQ(period, QStringLiteral("20261"));
}

struct AnnualReport : ::testing::Test, ReportFolder {
  AnnualReport() {
    const auto leaf = [](const char *tpb, Values amounts) {
      return row(0, tpb, "1", "", "", "", amounts);
    };
    budget(QStringLiteral("b20262"),
           {row(8, "10000000000000000"),
            leaf("10101000000000000", {{"SM1T", 10.0}, {"SM2Z", 5.0}}),
            leaf("10102000000000000", {{"SM1T", -3.0}}),
            leaf("10106000000000000", {}), leaf("10106000000000000", {})});
    budget(QStringLiteral("b20261"),
           {row(8, "10000000000000000"),
            leaf("10101000000000000", {{"SM1T", 7.0}}),
            leaf("10105000000000000", {{"SM3T", 2.0}}),
            leaf("10106000000000000", {{"SM1T", 9.0}})});
    budget(QStringLiteral("b20263"),
           {leaf("10101000000000000", {{"SM1T", 100.0}})});
    for (const auto &[on, sum] : {std::pair{QDate(2026, 2, 3), 1000.0},
                                  {QDate(2026, 5, 3), 2000.0},
                                  {QDate(2026, 8, 3), 3000.0},
                                  {QDate(2026, 11, 3), 4000.0}})
      paid(on, "10101000000000000", "1", sum);
  }
};

TEST_F(AnnualReport, QuartersFromTheLastDownAndFactsOfTheYear) {
  prepare(QStringLiteral("20262"), QStringLiteral("год"), QDate(2026, 1, 1),
          QDate(2026, 12, 31));
  w->cb1->setChecked(false);
  w->Button2Click();
  const QString a = QStringLiteral("10101000000000000");
  EXPECT_DOUBLE_EQ(amount(a, "SO"), 7);
  EXPECT_DOUBLE_EQ(amount(a, "SM1T"), 15);
  EXPECT_DOUBLE_EQ(amount(a, "SM2T"), 0);
  EXPECT_DOUBLE_EQ(amount(a, "SM3T"), 0);
  EXPECT_DOUBLE_EQ(amount(a, "S2DR"), 1);
  EXPECT_DOUBLE_EQ(amount(a, "SM1Z"), 2);
  EXPECT_DOUBLE_EQ(amount(a, "SM2Z"), 3);
  EXPECT_DOUBLE_EQ(amount(a, "SM3Z"), 4);
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10102000000000000"), "SM1T"),
                   0); // a plan below 0 is not taken
  EXPECT_DOUBLE_EQ(amount(QStringLiteral("10105000000000000"), "SO"), 2);
  EXPECT_TRUE(w->bqel_annual);
  EXPECT_EQ(w->Memo1->toPlainText().split(u'\n'),
            (QStringList{QStringLiteral("2 b20262 добавлено 5 втч др кв 0"),
                         QStringLiteral("- несколько статей 10106000000000000"),
                         QStringLiteral("1 b20261 добавлено 6 втч др кв 1")}));
}

TEST_F(AnnualReport, DocumentAfterTheYearIsReportedAsAFactError) {
  paid(QDate(2027, 1, 10), "10101000000000000", "1", 5000);
  prepare(QStringLiteral("20262"), QStringLiteral("год"), QDate(2026, 1, 1),
          QDate(2027, 1, 31));
  w->Button2Click();
  const QString error =
      QStringLiteral("Ошибка определения факта по статье 10101000000000000");
  EXPECT_TRUE(dialogs.shown().contains(error));
  EXPECT_TRUE(w->Memo1->toPlainText().contains(error));
  EXPECT_EQ(shownFiles.size(), 1);
}

TEST_F(AnnualReport, MissingQuarterIsNamed) {
  prepare(QStringLiteral("20264"), QStringLiteral("год"), QDate(2026, 1, 1),
          QDate(2026, 12, 31));
  w->Button2Click();
  EXPECT_TRUE(
      dialogs.shown().contains(QStringLiteral("Не найден бюджет b20264")));
  EXPECT_EQ(
      dialogs.lastShown(),
      QStringLiteral(
          "Ошибка подготовки данных для ГОДОВОГО отчета. Повторите операцию"));
  EXPECT_TRUE(shownFiles.isEmpty());
}

} // namespace
