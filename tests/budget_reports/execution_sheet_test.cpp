// The execution report's workbook read back by openpyxl: formulas of each
// variant with their values, "н.д.", deviation fills, level colours, comments,
// hidden and grouped columns, row groups, borders, the totals and the one-unit
// report.
#include "execution_fixture.h"
#include "openpyxl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace bqeltest;

namespace {

// The date lies inside the fact period 01.01.2026-31.12.2026 that the tests pass to prepare, so
// payments made on it count in the report.
const QDate kSheetOct(2026, 10, 5);

// One small budget and its payments, seeded afresh for each test. Budget amounts are in thousands
// and payments in single units: the 1000 paid on 10101 is read back as 1 against a plan of 15.
struct SheetReport : ::testing::Test, ReportFolder {
  SheetReport() {
    // The first number is the row type. Types 8, 7 and 1 are totals; type 0 rows are leaves, and
    // the totals are summed from them.
    const std::vector<Values> rows = {
        row(8, "10000000000000000"),
        row(7, "10100000000000000"),
        row(0, "10101000000000000", "1", "", "", "",
            {{"SO", 5.0}, {"SB", 2.0}, {"SM1T", 10.0}}),
        row(0, "10102000000000000", "2"),
        row(0, "10103000000000000", "1", "", "", "", {{"SM1T", 3.0}}),
        row(0, "10104# 5550000000", "1", "", "", "", {{"SM1T", 1.0}}),
        row(7, "10200000000000000"),
        row(0, "10201000000000000", "12", "", "", "", {{"SM1T", 4.0}}),
        row(1, "ИТОГО000000000000"),
    };
    // The tables get the same rows, so row 8 can hold the same article whichever of them a variant
    // reads. FormulasOfEachVariant relies on this when it looks at row 8 in each case.
    for (const char *name : {"b20261", "b20262", "b20263", "b20264", "bp20264"})
      budget(QString::fromLatin1(name), rows);
    // In thousands these sums give the three deviation outcomes: 15 - 1 is positive, 0 - 20
    // negative and 3 - 3 exactly zero.
    paid(kSheetOct, "10101000000000000", "1", 1000);
    paid(kSheetOct, "10102000000000000", "2", 20000);
    paid(kSheetOct, "10103000000000000", "1", 3000);
    paid(kSheetOct, "10201000000000000", "12", 8000);
    paid(kSheetOct, "10201000000000000", "1",
         900); // unit 1 on unit 12's article: not unit 12's money
  }

  // Prepares the report, presses the button and gives the workbook's first sheet. The button must
  // show exactly one file, so a test that calls this again has to clear shownFiles first. A
  // failure is recorded by EXPECT, since ASSERT cannot be used in a function that returns a value,
  // and an empty object comes back.
  QJsonObject run(const QString &months = QStringLiteral("1"),
                  bool receipts = false) {
    prepare(QStringLiteral("20264"), months, QDate(2026, 1, 1),
            QDate(2026, 12, 31), receipts);
    w->Button2Click();
    EXPECT_EQ(shownFiles.size(), 1);
    // EXPECT does not stop the function, and constLast on an empty list is invalid.
    if (shownFiles.isEmpty())
      return {};
    QString error;
    const QJsonArray sheets = openpyxlDump(shownFiles.constLast(), &error);
    EXPECT_FALSE(sheets.isEmpty()) << error.toStdString();
    return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject();
  }
  // A cell that the dump lacks gives an empty object, so looking it up cannot crash a test.
  static QJsonObject cell(const QJsonObject &sheet, const char *a1) {
    return sheet["cells"].toObject()[QString::fromLatin1(a1)].toObject();
  }
  // Going through QVariant turns numeric cells into text as well; QJsonValue::toString would give
  // an empty string for a number.
  static QString text(const QJsonObject &sheet, const char *a1) {
    return cell(sheet, a1)["v"].toVariant().toString();
  }
};

TEST_F(SheetReport, ExpensesQuarterCellsColoursAndGroups) {
  const QJsonObject s = run();
  EXPECT_EQ(s["name"].toString(), QStringLiteral("ДДС"));
  EXPECT_TRUE(text(s, "D2").startsWith(
      QStringLiteral("Бюджет расходов  ДДС за 4 кв. 2026 г. \n план за 1 \n "
                     "факт за 01.01.2026-31.12.2026")))
      << text(s, "D2").toStdString();
  EXPECT_EQ(cell(s, "D2")["fill"].toString(), QStringLiteral("00FFFF"));
  // Rows in key order: the totals 1 and 101, the leaves, 102, the unit 12 leaf
  // and the grand total.
  const std::pair<const char *, const char *> keys[] = {
      {"A6", "1"},
      {"A7", "101"},
      {"A8", "10101000000000000"},
      {"A9", "10102000000000000"},
      {"A10", "10103000000000000"},
      {"A11", " 5550000000"},
      {"A12", "102"},
      {"A13", "10201000000000000"},
      {"A14", "ИТОГО0000000000"}};
  // A total of type n shows the first 17 - 2n characters of its code: type 8 keeps 1, type 7 keeps
  // 3 and type 1 keeps 15, which cuts two zeros off the grand total. A leaf keeps all 17, except
  // that a code with "#" shows just what follows the sign.
  for (const auto &[a1, key] : keys)
    EXPECT_EQ(text(s, a1), QString::fromUtf8(key)) << a1;
  EXPECT_EQ(cell(s, "E8")["f"].toString(), QStringLiteral("=F8+G8+K8"));
  EXPECT_DOUBLE_EQ(cell(s, "E8")["v"].toDouble(), 15);
  EXPECT_EQ(cell(s, "G8")["f"].toString(), QStringLiteral("=H8+I8+J8"));
  EXPECT_EQ(cell(s, "Q8")["f"].toString(), QStringLiteral("=(100*(O8+P8))/E8"));
  EXPECT_NEAR(cell(s, "Q8")["v"].toDouble(), 100.0 / 15, 1e-9);
  EXPECT_EQ(cell(s, "R8")["f"].toString(), QStringLiteral("=E8-O8-P8"));
  // Article 10102 has no plan, so the percentage would divide by zero and the text stands in its
  // place. The deviation is still a number, 0 - 20.
  EXPECT_EQ(text(s, "Q9"), QStringLiteral("н.д."));
  EXPECT_DOUBLE_EQ(cell(s, "R9")["v"].toDouble(), -20);
  EXPECT_EQ(cell(s, "R9")["fill"].toString(), QStringLiteral("FF0000"));
  // A deviation of exactly zero is green, a negative one red, and a positive one, such as 14 in
  // R8, has no fill.
  EXPECT_EQ(cell(s, "R10")["fill"].toString(), QStringLiteral("008000"));
  EXPECT_FALSE(cell(s, "R8").contains(QStringLiteral("fill")));
  EXPECT_EQ(cell(s, "A6")["color"].toString(),
            QStringLiteral("FF0000")); // level 8
  EXPECT_EQ(cell(s, "A7")["color"].toString(),
            QStringLiteral("0000FF")); // level 7
  EXPECT_EQ(cell(s, "A14")["color"].toString(),
            QStringLiteral("808000")); // level 1
  // Totals from the type-0 rows beneath: the grand total takes them all.
  EXPECT_DOUBLE_EQ(cell(s, "O7")["v"].toDouble(), 24);
  EXPECT_DOUBLE_EQ(cell(s, "O12")["v"].toDouble(),
                   8); // unit 1 on unit 12's plain leaf is left out
  // 24 + 8. The 900 paid by unit 1 on unit 12's article is missing here too, not just in the total
  // 102.
  EXPECT_DOUBLE_EQ(cell(s, "O14")["v"].toDouble(), 32);
  EXPECT_EQ(cell(s, "A8")["comment"].toString(), QStringLiteral("Север"));
  // Column A has room only for the part after "#", so the comment keeps the full code.
  EXPECT_EQ(
      cell(s, "D11")["comment"].toString(),
      QStringLiteral("перенесено из др.секции бюджета 10104# 5550000000"));
  // A4 and T15 are opposite corners of the bordered table, which ends one row below the grand
  // total in row 14.
  EXPECT_EQ(cell(s, "A4")["border"].toArray().first().toString(),
            QStringLiteral("thin"));
  EXPECT_EQ(cell(s, "T15")["border"].toArray().first().toString(),
            QStringLiteral("thin"));
  // The indicator columns start at U and appear once a budget row carries such codes, as in
  // ClassifiedRowsShowIndicatorsAndHideColumns.
  EXPECT_FALSE(s["cells"].toObject().contains(QStringLiteral("U4")));
  EXPECT_TRUE(s["hiddenColumns"].toArray().contains(QStringLiteral("B")));
  const QJsonObject columns = s["columnLevels"].toObject();
  // Neighbouring columns alike are kept as one span, named by its first column.
  for (const char *c : {"F", "K"})
    EXPECT_EQ(columns[QString::fromLatin1(c)].toInt(), 1) << c;
  for (const char *c : {"H", "L"})
    EXPECT_EQ(columns[QString::fromLatin1(c)].toInt(), 2) << c;
  const QJsonObject rows = s["rowLevels"].toObject();
  // Outline levels grow with depth: the top total in row 6 has none, the totals under it have 1
  // and the leaves 2.
  EXPECT_EQ(rows["7"].toInt(), 1);
  EXPECT_EQ(rows["8"].toInt(), 2);
  EXPECT_EQ(rows["13"].toInt(), 2);
  EXPECT_FALSE(rows.contains(QStringLiteral("6")));
}

TEST_F(SheetReport, FormulasOfEachVariant) {
  struct Case {
    const char *name;
    bool receipts;
    bool central;
    // "год" selects the annual layout, where plan and fact columns alternate: E adds the plans in
    // G, I, K and M, and F the facts in H, J, L and N.
    const char *months;
    const char *cell;
    const char *formula;
  } cases[] = {
      {"expenses, central", false, true, "1", "E8", "=F8+G8+K8+H8+I8+J8"},
      {"receipts", true, false, "1", "E8", "=F8+G8"},
      {"receipts deviation", true, false, "1", "N8", "=K8+L8-E8"},
      {"receipts percent", true, false, "1", "M8", "=(100*(K8+L8))/E8"},
      {"receipts, central", true, true, "1", "E8", "=F8+G8+H8+I8+J8"},
      {"annual plan", false, false, "год", "E8", "=G8+I8+K8+M8"},
      {"annual fact", false, false, "год", "F8", "=H8+J8+L8+N8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The workstation is shared by the cases, so the mode is set both ways and not only switched
    // on.
    ws->state.dorn_mode = c.central;
    // run expects a single shown file, and the previous case has left one.
    shownFiles.clear();
    const QJsonObject s = run(QString::fromUtf8(c.months), c.receipts);
    EXPECT_EQ(cell(s, c.cell)["f"].toString(), QString::fromLatin1(c.formula));
  }
}

TEST_F(SheetReport, UnitAboveNineAlone) {
  prepare(QStringLiteral("20264"), QStringLiteral("1"), QDate(2026, 1, 1),
          QDate(2026, 12, 31));
  // The list item joins the unit's number and name, while bqel_unit, checked at the end, holds the
  // number alone.
  w->edit1->setCurrentIndex(w->edit1->findText(QStringLiteral("12 Восток")));
  w->Button2Click();
  ASSERT_EQ(shownFiles.size(), 1);
  QString error;
  const QJsonObject s = openpyxlDump(shownFiles[0], &error)[0].toObject();
  EXPECT_EQ(s["name"].toString(), QStringLiteral("12 Восток"));
  const std::pair<const char *, const char *> keys[] = {
      {"A6", "1"},
      {"A7", "102"},
      {"A8", "10201000000000000"},
      {"A9", "ИТОГО0000000000"}};
  for (const auto &[a1, key] : keys)
    EXPECT_EQ(text(s, a1), QString::fromUtf8(key)) << a1;
  // The table closes after the grand total: the 101 branch, which has no row of unit 12, is left
  // out whole.
  EXPECT_TRUE(text(s, "A10").isEmpty());
  EXPECT_DOUBLE_EQ(cell(s, "O6")["v"].toDouble(), 8);
  // Just unit 12's own 8000; unit 1's 900 on the same article stays out.
  EXPECT_DOUBLE_EQ(cell(s, "O9")["v"].toDouble(), 8);
  EXPECT_FALSE(cell(s, "A8").contains(QStringLiteral("comment")));
  EXPECT_EQ(w->bqel_unit, QStringLiteral("12"));
}

TEST_F(SheetReport, ClassifiedRowsShowIndicatorsAndHideColumns) {
  // This replaces the seeded rows of b20264, so the classified leaf stands in row 6, the first row
  // of data, with no totals above it.
  budget(QStringLiteral("b20264"), {row(0, "10101000000000000", "1", "1301",
                                        "P1", "05", {{"SM1T", 1.0}})});
  const QJsonObject s = run();
  EXPECT_EQ(text(s, "U4"), QStringLiteral("ЦФО"));
  EXPECT_EQ(text(s, "V6"), QStringLiteral("P1"));
  EXPECT_EQ(text(s, "W6"), QStringLiteral("05"));
  const QJsonArray hidden = s["hiddenColumns"].toArray();
  for (const char *c : {"K", "L", "P", "S"})
    EXPECT_TRUE(hidden.contains(QString::fromLatin1(c))) << c;
  EXPECT_FALSE(hidden.contains(QStringLiteral("O")));
}

} // namespace
