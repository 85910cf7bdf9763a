// The department budget-execution report: plan rows and request positions
// collected into tbd, every department's paid requests into docdall, the
// workbook read back, and the report run from the window.
#include "requests_window.h"

#include "planning/budget_report.h"
#include "planning/report_dialog.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "platform/text/numbers.h"
#include "std_string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <sys/wait.h>
#include <unistd.h>

using namespace plantest;
using planning::ReportParams;
using planning::ReportRow;

namespace {

// One planning folder and one local folder for each test. The requests and the budget table are
// the input, and the collection writes its work tables tbd and docdall into `local`. f has to come
// first, because `local` is a path inside its home.
struct ReportFolder {
  PlanFolder f;
  QString local = f.home.file("qel/db");

  ReportFolder() {
    QDir().mkpath(local);
    tables::createTable(f.db, QStringLiteral("b20092"), tables::budgetRow);
    for (const char *leaf : {"A1", "B5"})
      append(f.db, "b20092", {{"t", 0}, {"TPB", leaf}});
    // Unlike A1 and B5, which have t = 0, this row brings no plan row into the report.
    append(f.db, "b20092", {{"t", 9}, {"TPB", "C"}});
    // Only A1 has a plan, 1000 a month, so half a year comes to 6000 and B5 counts as unplanned.
    f.planRow(2, "A1", 1000);
  }

  // A request of department `nd` with one position on `article`.
  void request(const char *nd, int stat, const char *article, double amount,
               Values extra = {}) {
    // Writes a complete request first and lets `extra` overwrite it afterwards. Without `extra`,
    // the single position covers the whole amount at a rate of 1.
    f.request(nd, {{"STAT", stat},
                   {"NUM", QStringLiteral("N%1").arg(++count)},
                   {"NS1", article},
                   {"SUMZ1", amount},
                   {"SUMZ", amount},
                   {"KURSZ", 1.0},
                   {"INN", "7712"},
                   {"OSN", "Оплата"},
                   {"FIOZ", "Деп"},
                   {"NMPOL", "ООО Поставщик"}});
    // The request just added is the last record, so it is reopened there to put in the case's own
    // dates, sums and rate.
    dbf::Table t = dbf::Table::open(f.plan, f.requests(nd));
    t.last();
    t.edit();
    for (const auto &[name, value] : extra)
      t.field(QString::fromLatin1(name)).set(value);
    t.post();
  }

  planning::Collection collect(const ReportParams &p, const char *nd = "2") {
    return planning::collectReport(f.db, f.plan, local, "b20092",
                                   QString::fromLatin1(nd), p);
  }

  // Counted across departments, so N1, N2 and so on name one request each within a folder, in the
  // order of the calls.
  int count = 0;
};

ReportParams params(const char *quarter = "1+2") {
  ReportParams p;
  p.year = 2009;
  p.quarter = QString::fromLatin1(quarter);
  return p;
}

// "TPB SR1 SK1/SK2/SO" of each row, amounts as the report shows them.
QStringList summary(const QList<ReportRow> &rows) {
  QStringList out;
  const auto amount = [](double v) {
    // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0".
    // Twelve significant digits show 400 without decimals and 989.99 in full.
    return QString::number(text::roundHalfAway(v, 2) + 0.0, 'g', 12);
  };
  for (const ReportRow &r : rows)
    out << r.tpb + (r.header ? QStringLiteral(" h ") : QStringLiteral(" p ")) +
               amount(r.sk1) + u'/' + amount(r.sk2) + u'/' + amount(r.so);
  return out;
}

// Each state has its own date and condition. State 5 counts by the quarter of DFIN. States 3 and 4
// count when prepared requests are asked for, by the year of DZ and of DP. State 2 counts when
// approvals are asked for, by the year of DO. State 1 stays out.
TEST(BudgetReportCollection, PlanRowsAndPositions) {
  struct Case {
    const char *name;
    int stat;
    double amount;
    Values extra;
    ReportParams p;
    QStringList positions; // the position rows expected
  };
  ReportParams prepared = params();
  prepared.prepared = true;
  ReportParams approval = params();
  approval.approval = true;
  // For a paid request SO is the sum paid and SK2 what is still open: 1000 with 600 paid gives 400
  // and 600. Amounts are turned into roubles by the rate, so 100 at 30 gives 3000.
  const Case cases[] = {
      {"paid in quarter 2, 600 of 1000",
       5,
       1000,
       {{"SUMO", 600.0}, {"DFIN", QDate(2009, 5, 5)}},
       params(),
       {"A1 p 0/400/600"}},
      {"paid in quarter 3 is outside 1+2",
       5,
       1000,
       {{"SUMO", 600.0}, {"DFIN", QDate(2009, 7, 1)}},
       params(),
       {}},
      {"paid the year before",
       5,
       1000,
       {{"SUMO", 1000.0}, {"DFIN", QDate(2008, 2, 1)}},
       params(),
       {}},
      {"USD at 30 prepared",
       3,
       100,
       {{"KURSZ", 30.0}, {"DZ", QDate(2009, 1, 10)}},
       prepared,
       {"A1 p 0/3000/0"}},
      {"prepared not asked",
       3,
       100,
       {{"DZ", QDate(2009, 1, 10)}},
       params(),
       {}},
      {"accepted, by the year of DP",
       4,
       100,
       {{"DP", QDate(2009, 11, 1)}, {"DZ", QDate(2008, 1, 1)}},
       prepared,
       {"A1 p 0/100/0"}},
      {"accepted without DP",
       4,
       100,
       {{"DZ", QDate(2009, 1, 1)}},
       prepared,
       {}},
      {"for approval in SK1",
       2,
       70,
       {{"DO", QDate(2009, 12, 1)}},
       approval,
       {"A1 p 70/0/0"}},
      {"for approval of another year",
       2,
       70,
       {{"DO", QDate(2010, 1, 1)}},
       approval,
       {}},
      {"new", 1, 70, {}, prepared, {}},
  };
  for (const Case &c : cases) {
    // A fresh folder for each case, so no request of an earlier case can appear among the rows.
    ReportFolder r;
    r.request("2", c.stat, "A1", c.amount, c.extra);
    QStringList rows = summary(r.collect(c.p).rows);
    // Plan rows: A1 unplanned and planned (SP1..SP6), B5 unplanned.
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"A1 h 0/0/0", "A1 h 6000/0/0"}))
        << c.name;
    // The plan rows were checked just above. With them removed, an empty list means that the
    // request was left out.
    rows.removeIf([](const QString &s) { return s.contains(" h "); });
    EXPECT_EQ(rows, c.positions) << c.name;
  }
}

TEST(BudgetReportCollection, FiltersZeroBaseAndTheWorkTable) {
  ReportFolder r;
  r.request("2", 5, "A1", 1000,
            {{"SUMO", 1000.0}, {"DFIN", QDate(2009, 2, 1)}, {"SUMZ2", 0.0}});
  // This article really contains a percent sign, which the filter below has to take as an ordinary
  // character.
  r.request("2", 5, "A%1", 500,
            {{"SUMO", 500.0},
             {"DFIN", QDate(2009, 2, 1)},
             {"INN", "5501"},
             {"NUMPP", "45"},
             {"DPP", QDate(2009, 1, 30)},
             {"SDOG", "д.15"}});
  r.request("2", 5, "A1", 0,
            {{"SUMO", 10.0}, {"DFIN", QDate(2009, 2, 1)}}); // no base
  ReportParams p = params("1");
  // As a wildcard, "A%" would also find A1. Only the article that literally begins with "A%" may
  // match.
  p.articleFilter = QStringLiteral("A%");
  planning::Collection c = r.collect(p);
  EXPECT_EQ(summary(c.rows), QStringList{"A%1 p 0/0/500"});
  // N3 has an amount of 0, so the payment of 10 cannot be shared out over its positions. It is
  // named here although its article A1 does not match the filter, and it gives no row.
  EXPECT_EQ(c.zeroBase, QStringList{"N3"});
  // The filter as typed: a trailing blank is part of it.
  p.articleFilter = QStringLiteral("A ");
  EXPECT_TRUE(r.collect(p).rows.isEmpty());
  p.articleFilter.clear();
  // 7712 begins with 77 and 5501 does not. N3 has the same number as N1, yet only N1 gives a row,
  // since N3 has no base.
  p.innFilter = QStringLiteral("77");
  EXPECT_EQ(summary(r.collect(p).rows), QStringList{"A1 p 0/0/1000"});

  // tbd holds the rows with the Part's fields.
  p.innFilter = QStringLiteral("55");
  // Called for what it writes: the rows also go into tbd, which is then read directly.
  r.collect(p);
  dbf::Table tbd = dbf::Table::open(r.local, "tbd");
  // The runs above wrote to tbd too, so a single record shows that each run starts the table anew.
  ASSERT_EQ(tbd.recordCount(), 1);
  tbd.first();
  // SR2 joins NUMPP and DPP into one text, the number and then the date as day, month and year.
  EXPECT_EQ(str(tbd.field("SR2").asString().trimmed()), "45 30.01.2009");
  EXPECT_EQ(str(tbd.field("SR3").asString().trimmed()), "д.15");
  EXPECT_EQ(str(tbd.field("SR1").asString().trimmed()), "2");
  EXPECT_EQ(str(tbd.field("KLIENT").asString().trimmed()), "ООО Поставщик");
  EXPECT_EQ(tbd.field("DO1").asDate(), QDate(2009, 2, 1));
  EXPECT_EQ(tbd.layout().field(tbd.fieldIndex(u"SO")).type, 'F');
}

// The returned list names the paid requests whose payment differs from the amount by more than 10.
// A difference of exactly 10 is still accepted.
TEST(BudgetReportCollection, AllDepartments) {
  ReportFolder r;
  r.request(
      "2", 5, "A1", 1000,
      {{"SUMO", 990.0}, {"DFIN", QDate(2009, 2, 1)}}); // 10 short: not listed
  r.request("2", 5, "A1", 1000,
            {{"SUMO", 989.99}, {"DFIN", QDate(2009, 2, 1)}}); // 10.01 short
  r.request(
      "101", 5, "B5", 100,
      {{"SUMO", 110.01}, {"DFIN", QDate(2009, 2, 1)}, {"FIOZ", "Сто первый"}});
  // Not paid, so it must be missing from docdall, which ends up with three records out of the four
  // requests.
  r.request("101", 3, "B5", 100, {{"DZ", QDate(2009, 2, 1)}});
  // Not a department table.
  dbf::Table::copy(r.f.plan, tables::departmentRequestTemplate, r.f.plan,
                   "docdpzold");
  append(r.f.plan, "docdpzold",
         {{"STAT", 5}, {"NUM", "X"}, {"SUMZ", 1.0}, {"KURSZ", 1.0}});
  // The sign gives the direction: N2 was paid 10.01 too little and gets a minus, N3 was paid 10.01
  // too much and gets a plus.
  EXPECT_EQ(planning::collectAllDepartments(r.f.plan, r.local),
            (QStringList{"\r-N2", "\r+N3"}));
  dbf::Table all = dbf::Table::open(r.local, "docdall");
  EXPECT_EQ(all.recordCount(), 3);
  EXPECT_LT(all.fieldIndex(u"DP"), all.fieldIndex(u"DO"));
  EXPECT_EQ(all.layout().field(all.fieldIndex(u"STAT")).type, 'F');
  all.last();
  // In docdall SDOG holds the request's FIOZ, so the rows of different departments can be told
  // apart.
  EXPECT_EQ(str(all.field("SDOG").asString().trimmed()), "Сто первый");
  ReportParams p = params("1");
  p.allDepartments = true;
  p.innFilter = QStringLiteral("7");
  // SK2 is the amount less the payment and may be negative: 100 - 110.01 gives -10.01. With a
  // filter set, the plan rows stay out, as in the test above.
  EXPECT_EQ(summary(r.collect(p).rows),
            (QStringList{"A1 p 0/10/990", "A1 p 0/10.01/989.99",
                         "B5 p 0/-10.01/110.01"}));
}

// A second copy appends paid requests to the department's table and marks its
// accepted ones paid while the report runs again and again: every request is
// counted once in each run, and none of those there before the run is missed.
TEST(BudgetReportCollection, WhileAnotherCopyAppendsAndMarks) {
  ReportFolder r;
  constexpr int accepted = 200;
  // These become N1 to N200 in records 1 to 200, and the other process finds them again by those
  // record numbers.
  for (int i = 0; i < accepted; ++i)
    r.request("2", 4, "A1", 100, {{"DP", QDate(2009, 2, 1)}});
  const QString folder = r.f.plan;
  const QString table = r.f.requests("2");
  const pid_t child = fork();
  if (child == 0) {
    int code = 0;
    try {
      dbf::Table t = dbf::Table::open(folder, table);
      for (int i = 0; i < accepted; ++i) {
        t.append();
        t.field("STAT").set(5);
        t.field("NUM").set(QStringLiteral("C%1").arg(i));
        t.field("NS1").set(QStringLiteral("A1"));
        t.field("SUMZ1").set(100.0);
        t.field("SUMZ").set(100.0);
        t.field("SUMO").set(100.0);
        t.field("KURSZ").set(1.0);
        t.field("DFIN").set(QDate(2009, 5, 5));
        t.post();
        // Record numbers start at 1, so i + 1 is one of the accepted requests. The new records go
        // in behind them and do not shift them.
        t.go(i + 1);
        t.edit();
        t.field("STAT").set(5);
        t.field("SUMO").set(100.0);
        // Before this change the request counts as accepted, by DP, and after it as paid in
        // quarter 2. Either way it belongs in the report, so a run at any moment must find all
        // 200.
        t.field("DFIN").set(QDate(2009, 5, 6));
        t.post();
      }
    } catch (const std::exception &e) {
      // A failure noted in the child would not reach the parent's test result, so the reason goes
      // to stderr and the exit code carries the outcome.
      std::fprintf(stderr, "second copy: %s\n", e.what());
      code = 1;
    }
    _exit(code);
  }
  // A failed fork returns -1, and waitpid would take that as "any child", so the loop must not be
  // entered with it.
  ASSERT_GT(child, 0);
  ReportParams p = params();
  // Without this, requests still in state 4 would be left out, and the count of 200 would fail
  // before they are marked.
  p.prepared = true;
  int status = 0;
  int runs = 0;
  for (bool done = false; !done; ++runs) {
    // The child is polled before the collection and not after it, so the last run starts once the
    // child has ended and sees the finished table.
    done = waitpid(child, &status, WNOHANG) == child;
    const planning::Collection c = r.collect(p);
    QSet<QString> seen;
    int original = 0;
    for (const ReportRow &row : c.rows) {
      if (row.header)
        continue;
      EXPECT_FALSE(seen.contains(row.numz)) << str(row.numz) << " twice";
      seen.insert(row.numz);
      // Only the N requests are counted. How many C requests a run sees depends on how far the
      // other process has got.
      original += row.numz.startsWith(u'N');
    }
    EXPECT_EQ(original, accepted) << "run " << runs;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // More than one run means the child was still alive at the first poll, so at least that
  // collection started before the parent saw it finish.
  EXPECT_GT(runs, 1);
}

// The workbook of `rows` read back.
struct Report {
  testsupport::TempHome home;
  QString out = home.file("fact.xlsx");
  sheet::Workbook book;

  // The template has only what the test needs: a label in row 1 and the totals row 7, below which
  // the report writes its rows. The result is opened again from disk, so the checks see what was
  // saved.
  Report(const QList<ReportRow> &rows, const ReportParams &p) {
    const QString templ = home.file("fact_t.xlsx");
    sheet::Workbook t;
    t.sheet(1).set(1, 1, "Создан");
    t.sheet(1).set(7, 1, "Итого");
    t.save(templ);
    planning::writeReport(templ, out, rows, p, QStringLiteral("Деп"),
                          QDateTime(QDate(2009, 3, 15), QTime(9, 5, 7)));
    book = sheet::Workbook::open(out);
  }
  const sheet::Sheet &s() const { return book.sheet(1); }
  // The colour is a number with blue in the high byte and red in the low one: 255 is red, 32768 is
  // green and 16711680 is blue. -1 means that no colour was set.
  int colour(int row, int col) const {
    return s().style(row, col).fontColor.bgr();
  }
};

ReportRow header(const char *tpb, double plan, const char *name = "Статья") {
  ReportRow r;
  r.tpb = QString::fromLatin1(tpb);
  r.nmb = QString::fromUtf8(name);
  r.sk1 = plan;
  r.header = true;
  // A planned header carries a date. A test that needs an unplanned one clears it.
  r.do1 = QDate(1990, 1, 1);
  return r;
}

ReportRow line(const char *tpb, double sk1, double sk2, double so) {
  ReportRow r;
  r.tpb = QString::fromLatin1(tpb);
  r.sk1 = sk1;
  r.sk2 = sk2;
  r.so = so;
  r.numz = QStringLiteral("101/09/1");
  r.do1 = QDate(2009, 2, 3);
  return r;
}

// A1 has a plan of 1000, with 600 paid and 300 prepared, which leaves 100. B2 has a plan of 100,
// with 500 prepared and 100 paid, which leaves -500. The colours and the totals follow from these
// numbers.
TEST(BudgetReportWorkbook, HeadersLinesColoursAndTotals) {
  ReportParams p = params("1+2");
  p.prepared = true;
  p.articleFilter = QStringLiteral(" "); // blank: no line in the title
  const Report r({header("A1", 1000), line("A1", 0, 0, 600),
                  line("A1", 0, 300, 0), header("B2", 100),
                  line("B2", 0, 500, 100), line("B2", 40, 0, 0)},
                 p);
  const sheet::Sheet &s = r.s();
  EXPECT_EQ(str(s.value(1, 2).text()), "15.03.2009 09:05:07");
  EXPECT_EQ(str(s.value(2, 2).text()),
            "Деп\nИсполнение расходной части бюджета за 1+2 квартал 2009 (в "
            "руб.)\nвключая текущие подготовленные "
            "заявки");
  // Row 8 empty, A1 header in 9, its lines 10-11, empty 12, B2 header 13, lines
  // 14-15.
  EXPECT_TRUE(s.value(8, 2).isEmpty());
  EXPECT_EQ(str(s.value(9, 1).text()), ".");
  EXPECT_EQ(str(s.value(9, 7).text()), "СТАТЬЯ");
  // The range takes in the empty row 12 after the article's lines as well as the lines themselves.
  EXPECT_EQ(str(s.formula(9, 5)), "=SUM(E10:E12)");
  EXPECT_EQ(str(s.formula(9, 4)), "=C9-E9-F9");
  // 1000 - 300 - 600 = 100. The remainder is positive and therefore green; the -500 of B2 is red.
  EXPECT_EQ(s.value(9, 4).number(), 100);
  EXPECT_EQ(r.colour(9, 4), 32768);
  EXPECT_TRUE(s.style(9, 2).bold && s.style(9, 7).bold);
  EXPECT_EQ(s.style(9, 2).fontSize, 10);
  EXPECT_EQ(s.rowProps(10).outlineLevel, 1);
  EXPECT_EQ(s.rowProps(11).outlineLevel, 1);
  // The separating row stays outside the group, so folding the lines of A1 leaves a gap before the
  // next header.
  EXPECT_EQ(s.rowProps(12).outlineLevel, 0);
  EXPECT_EQ(r.colour(10, 2), -1);       // paid in full: no colour
  EXPECT_EQ(r.colour(11, 5), 16711680); // prepared: blue
  EXPECT_EQ(s.value(13, 4).number(), -500);
  EXPECT_EQ(r.colour(13, 4), 255);
  EXPECT_EQ(r.colour(14, 2), 255);   // partly paid: red
  EXPECT_EQ(r.colour(15, 3), 32768); // sent for approval: green, out of C7
  EXPECT_EQ(s.date(14, 8), QDate(2009, 2, 3));
  EXPECT_EQ(str(s.value(7, 2).text()), "ИТОГО");
  // The plan total is 1000 + 100. The 40 sent for approval stands in the same column but is not
  // part of it.
  EXPECT_EQ(s.value(7, 3).number(), 1100);
  // 300 + 500 prepared, and in the next column 600 + 100 paid.
  EXPECT_EQ(s.value(7, 5).number(), 800);
  EXPECT_EQ(s.value(7, 6).number(), 700);
  EXPECT_EQ(str(s.formula(7, 4)), "=C7-E7-F7");
}

TEST(BudgetReportWorkbook, ZeroArticlesDroppedWhole) {
  ReportParams p = params("1");
  ReportRow unplanned = header("A0", 0, "НЕ ЗАПЛАНИРОВАНО.");
  // Without a date the header counts as unplanned, which shows as red when it is kept.
  unplanned.do1 = QDate();
  // The four kinds of article: unplanned without lines, no plan but an amount for approval, no
  // plan with zero lines only, and a plan without lines.
  const QList<ReportRow> rows = {
      unplanned,       header("B1", 0),     line("B1", 30, 0, 0),
      header("C1", 0), line("C1", 0, 0, 0), line("C1", 0, 0, 0),
      header("D1", 5)};
  const Report r(rows, p);
  // A0 and C1 are gone with their lines; B1 (an amount for approval only) stays
  // whole.
  EXPECT_EQ(str(r.s().value(9, 2).text()), "B1");
  EXPECT_EQ(str(r.s().value(10, 2).text()), "B1");
  EXPECT_TRUE(r.s().value(11, 2).isEmpty());
  EXPECT_EQ(str(r.s().value(12, 2).text()), "D1");
  // B1 takes rows 9 and 10, row 11 is empty, and D1 in row 12 ends the sheet. The dropped articles
  // leave no gaps.
  EXPECT_EQ(r.s().lastRow(), 12);

  // With zero articles kept, A0 is the first header and moves into row 9.
  p.withoutZeros = false;
  const Report all(rows, p);
  EXPECT_EQ(r.colour(9, 2), -1);
  EXPECT_EQ(all.colour(9, 2), 255); // the unplanned header in red
  EXPECT_EQ(str(all.s().value(9, 7).text()), "НЕ ЗАПЛАНИРОВАНО.");
}

TEST(BudgetReportWorkbook, FilteredLinesWithoutHeaders) {
  ReportParams p = params("2");
  p.articleFilter = QStringLiteral("A");
  p.innFilter = QStringLiteral("77");
  p.prepared = true;
  const Report r({line("A1", 0, 100, 0), line("A2", 0, 0, 50)}, p);
  // Without headers there is no empty row in front, so the lines start directly under the totals,
  // in row 8. They are not grouped and have no sums of their own.
  EXPECT_EQ(str(r.s().value(8, 2).text()), "A1");
  EXPECT_EQ(str(r.s().value(9, 2).text()), "A2");
  EXPECT_EQ(r.s().rowProps(8).outlineLevel, 0);
  EXPECT_TRUE(r.s().formula(8, 5).isEmpty());
  // The totals are filled even though there is no header to add up: 100 prepared and 50 paid.
  EXPECT_EQ(r.s().value(7, 5).number(), 100);
  EXPECT_EQ(r.s().value(7, 6).number(), 50);
  // Each condition adds a line to the title, in a fixed order: article, INN, then the prepared
  // requests.
  EXPECT_TRUE(r.s().value(2, 2).text().endsWith(
      "\nфильтр по статье A\nинн контрагента 77\nвключая текущие "
      "подготовленные заявки"));
}

// Runs the report from the window. Only the table for quarter 1 is made, so choosing quarter 2
// leads to the refusal about a missing table.
class BudgetWindow : public RequestsWindow {
protected:
  BudgetWindow() {
    TW_zi *zi = nullptr;
    ws->create(zi);
    tables::createTable(f.db, QStringLiteral("b20091"), tables::budgetRow);
    append(f.db, "b20091", {{"t", 0}, {"TPB", "A1"}});
    sheet::Workbook t;
    t.sheet(1).set(7, 1, "Итого");
    // The template lies in the planning folder under the same name as the report, which is written
    // to the local folder.
    t.save(f.plan + "/fact.xlsx");
  }

  QString out() const { return files::localFolder() + "/fact.xlsx"; }
};

TEST_F(BudgetWindow, DialogAndItsRefusals) {
  run("DEP2", [&](Tw_mz &w) {
    // The first confirmation has no quarter and must leave the dialog open, since the steps after
    // it go on working in the same dialog.
    dialogs.expectModal("W_zi", [&](ui::Window &d) {
      auto &zi = static_cast<TW_zi &>(d);
      EXPECT_EQ(str(zi.cb1->currentText()), "2009");
      EXPECT_EQ(str(zi.cb1->itemText(0)), "2009");
      zi.Button1->click();
      EXPECT_EQ(str(dialogs.lastShown()), "Укажите ГОД и КВАРТАЛ");
      // A department user never sees every department's requests.
      zi.Label1DblClick();
      EXPECT_TRUE(zi.cba->isHidden());
      zi.cb2->setCurrentText("2");
      zi.Button1->click();
    });
    w.Button19->click();
    EXPECT_EQ(str(dialogs.lastShown()), "Не найдена таблица статей БДДС " +
                                            str(f.db) +
                                            " \\ b20092 Операция отменяется");
    EXPECT_FALSE(QFile::exists(out()));
    // The same run with quarter 1, whose table b20091 exists, gets as far as the workbook.
    dialogs.expectModal("W_zi", [&](ui::Window &d) {
      auto &zi = static_cast<TW_zi &>(d);
      zi.cb2->setCurrentText("1");
      zi.Button1->click();
    });
    w.Button19->click();
    // Asserted, because the next line opens the file.
    ASSERT_TRUE(QFile::exists(out()));
    EXPECT_EQ(str(sheet::Workbook::open(out()).sheet(1).value(9, 2).text()),
              "A1");
    // The previous report still open elsewhere: nothing asked.
    QFile lock(files::localFolder() + "/.~lock.fact.xlsx#");
    lock.open(QIODevice::WriteOnly);
    lock.close();
    // No dialog is queued for this click: the open report has to be noticed before the year and
    // quarter are asked for.
    w.Button19->click();
    EXPECT_TRUE(dialogs.lastShown().startsWith(
        "Ошибка создания файла отчета в формате EXCEL.\n"));
    lock.remove();
  });
}

TEST_F(BudgetWindow, EveryDepartmentForAUserWithoutOne) {
  // With no departments assigned, the user may ask for all of them. The department of the window
  // itself is set directly in the state.
  ws->state.mz_user_deps.clear();
  ws->state.mz_dep_no = "2";
  ws->state.mz_dep_name = "Деп";
  dialogs.expectModal("w_mz", [this](ui::Window &w) {
    // Queued inside the outer handler, so the report dialog is answered while the request window
    // is still open.
    dialogs.expectModal("W_zi", [&](ui::Window &d) {
      auto &zi = static_cast<TW_zi &>(d);
      zi.Label1DblClick();
      EXPECT_FALSE(zi.cba->isHidden());
      zi.cba->setChecked(true);
      zi.cb2->setCurrentText("1");
      zi.Button1->click();
    });
    static_cast<Tw_mz &>(w).Button19->click();
    // Closes the request window; without this its showModal would not return.
    static_cast<Tw_mz &>(w).Button1->click();
  });
  ws->window(u"w_mz")->showModal();
  dialogs.verifyDone();
  // docdall is written only when the requests of every department are collected, so its presence
  // shows that the ticked box reached the report.
  EXPECT_TRUE(dbf::Table::exists(files::localDbFolder(), "docdall"));
}

} // namespace
