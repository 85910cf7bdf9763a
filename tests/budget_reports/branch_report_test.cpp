// The branch budget reports: article levels, the plan taken by the boxes, the
// totals along the tree, and the two variants run through the window (refusals,
// the parameter text, spread columns, the sheet, account masks and projects).
#include "budget/twnd_bud.h"
#include "budget_reports/branch_report.h"
#include "budget_reports/tw_vaynb.h"
#include "execution_fixture.h"
#include "ui/radio_group.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bqeltest;
using namespace budget_reports;

namespace {

// A code is one digit and eight pairs, and its level is the number of pairs before the closing
// "00" pairs. The cut goes by pairs, not by single zeros: 12345678910000000 splits into 1 23 45 67
// 89 10 00 00 00, so the pair "10" still counts and the level is 5.
TEST(BranchReport, CodeLevels)
{
    const std::pair<const char*, int> cases[] = {
        {"10101010101010101", 8}, {"12345678912345600", 7}, {"12345678912340000", 6}, {"12345678910000000", 5},
        {"12345678000000000", 4}, {"12345600000000000", 3}, {"12340000000000000", 2}, {"12000000000000000", 1},
        {"10000000000000000", 0}, {"00000000000000000", 0},
    };
    for (const auto& [code, level] : cases)
        EXPECT_EQ(codeLevel(QString::fromLatin1(code)), level) << code;
}

// Builds a leaf (type 0) with just the amounts given, keyed by the Amount enumerators; the unit is
// "1" unless the caller passes another.
WorkRow leaf(const char* tpb, std::initializer_list<std::pair<Amount, double>> a, const char* dep = "1")
{
    WorkRow r;
    r.t = 0;
    r.TPB = QString::fromLatin1(tpb);
    r.DEP = QString::fromLatin1(dep);
    for (const auto& [k, v] : a)
        r.a[k] = v;
    return r;
}

// The amounts are chosen so that a sum shows which columns went into it: units, tens and tenths
// don't overlap. The tiny SM1T, SM2T and SM3T leave no trace in the expected figures.
TEST(BranchReport, PlanByTheBoxesScaledAndRounded)
{
    const WorkRow row = leaf("10101000000000000", {{SB, 1},
                                                   {SK1, 2},
                                                   {zpd, 0.1},
                                                   {zpt, 0.2},
                                                   {zpz, 0.3},
                                                   {SK2, 50},
                                                   {SO, 10},
                                                   {SM1T, 0.0001},
                                                   {SM2T, 0.0004},
                                                   {SM3T, 0.00006}});
    struct Case {
        const char* name;
        bool debt, q1, q2;
        int own, scale;
        double plan;
    };
    // Quarter 1 seen from quarter 2 gives SB 1 + SK1 2 + zpd, zpt and zpz 0.6 = 3.6; in quarter 1
    // itself SO 10 joins, making 13.6. Quarter 2 in quarter 2 is SK2 50 + SO 10 = 60. The debt box
    // alone takes SB without the zp amounts, so in thousands it is 1 * 1000.
    const Case cases[] = {
        // The own quarter's box adds the quarter's plan to its debt columns.
        {"debt and quarter 1 in quarter 1", true, true, false, 1, 1, 13.6},
        {"debt and quarter 1 in quarter 2", true, true, false, 2, 1, 3.6},
        {"quarter 2 in quarter 2", false, false, true, 2, 1, 60},
        {"thousands", true, false, false, 3, 1000, 1000},
    };
    for (const Case& c : cases) {
        BranchParams p;
        p.plan = true;
        p.debt = c.debt;
        p.quarters[0] = c.q1;
        p.quarters[1] = c.q2;
        p.ownQuarter = c.own;
        p.scale = c.scale;
        BranchResult out;
        addBranchPlan({row}, p, out);
        // Stops here if the row is missing, since the next line reads rows[0].
        ASSERT_EQ(out.rows.size(), 1u);
        EXPECT_DOUBLE_EQ(out.rows[0].sp, c.plan) << c.name;
    }
    BranchParams p;
    p.plan = true;
    p.quarters[0] = true;
    p.ownQuarter = 2;
    p.scale = 1000;
    BranchResult out;
    // Pins scaling before rounding: 1.2345 * 1000 = 1234.5, while rounding to two decimals first
    // would give 1230. Only SK1 is filled, and it counts through quarter 1's box seen from quarter
    // 2.
    addBranchPlan({leaf("1", {{SK1, 1.2345}})}, p, out);
    EXPECT_DOUBLE_EQ(out.rows[0].sp, 1234.5);
}

TEST(BranchReport, TotalsAlongTheTree)
{
    const auto row = [](int t, const char* tpb, double sp = 0, double so = 0) {
        BranchRow r;
        r.t = t;
        r.tpb = QString::fromLatin1(tpb);
        r.sp = sp;
        r.so = so;
        return r;
    };
    // The type-7 total has the prefix "101", so it takes 1 + 10 = 11 of plan and 2 + 20 = 22 of
    // fact; the 100 under 10201 lies outside it.
    std::vector<BranchRow> rows = {row(7, "10100000000000000"), row(0, "10101000000000000", 1, 2),
                                   row(0, "10102000000000000", 10, 20), row(0, "10201000000000000", 100),
                                   // A total whose zeros put it on another level than its type keeps 0.
                                   row(6, "10200000000000000")};
    // The level and the spread columns are filled by hand here and have to be in place before the
    // totals are summed. The spread vectors get one entry in every row, so that they have the same
    // length.
    for (BranchRow& r : rows) {
        r.t_st = codeLevel(r.tpb);
        r.spreadPlan.assign(1, 0);
        r.spreadFact.assign(1, 0);
    }
    // A total is well formed when its level by the zeros equals 8 minus its type. The last row
    // fails this: type 6 asks for level 2, but 102 followed by zeros is level 1.
    ASSERT_EQ(rows[0].t_st, 1); // 8 - 7
    sumBranchTotals(rows);
    EXPECT_DOUBLE_EQ(rows[0].sp, 11);
    EXPECT_DOUBLE_EQ(rows[0].so, 22);
    EXPECT_DOUBLE_EQ(rows[4].sp, 0);
    // Shortens the code of a total to its significant digits, 1 + 2 * level, here 3, and leaves
    // the leaf's 17 digits alone. It comes after the summing, which works on the full codes.
    cutTotalCodes(rows);
    EXPECT_EQ(rows[0].tpb, QStringLiteral("101"));
    EXPECT_EQ(rows[1].tpb, QStringLiteral("10101000000000000"));
}

// "%" stands for a run of characters, "_" for exactly one, so "4" fails "4_". The mask has to
// cover the whole text from its first character, so "00001" fails "40%" although it holds digits
// of the mask. A quote in the mask is an ordinary character.
TEST(BranchReport, LikeMasks)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"40702810900000000001", "40%", true},
        {"00001", "40%", false},
        {"45", "4_", true},
        {"4", "4_", false},
        {"40'1", "40'%", true},
        {"401", "%1", true},
    };
    for (const auto& [text, mask, match] : cases)
        EXPECT_EQ(likeMatch(QString::fromLatin1(text), QString::fromLatin1(mask)), match) << text << " " << mask;
}

// The window over a quarter's budget tables of the branch (scale 1), with the
// budget window's lists.
struct BranchWindow : ::testing::Test, ReportFolder {
    Twnd_bud* bud = nullptr;
    Tw_vaynb* v = nullptr;

    // The lists of the budget window have to be filled before a test shows the report window,
    // which copies its choices from them. The empty item in ed10 and the reversed order in ed12
    // are deliberate: ListsFromTheBudgetWindow checks the cut at the first and the sorting of the
    // second.
    BranchWindow()
    {
        ws->state.budget_scale = 1;
        ws->state.budget_table = QStringLiteral("b20263");
        bud = &ws->create(ws->wnd_bud);
        bud->ed10->addItems({QStringLiteral("1301/Казначейство"), QString(), QStringLiteral("9999/после пустого")});
        bud->ed12->addItems({QStringLiteral("2/Юг"), QStringLiteral("1/Север")});
        bud->ed11->addItems({QStringLiteral("05/Основная"), QStringLiteral("42/Инвест")});
        bud->ed9->addItems({QStringLiteral("2000000001/Агент"), QStringLiteral("1000000001/Стройка")});
        bud->dts1->setDate(QDate(2026, 7, 1));
        bud->dtp1->setDate(QDate(2026, 9, 30));
        budget(QStringLiteral("bp20263"),
               {row(0, "20101000000000000", "1", "1301", "1000000001", "05", {{"SO", 5.0}})});
        // Three leaves under 101 with plans of 100, 200 and 7, a sum of 307. The 7 has no unit, so
        // in a spread by units it needs a column of its own. The type 9 row lies outside the
        // totals.
        budget(QStringLiteral("b20263"), {row(7, "10100000000000000"),
                                          row(0, "10101000000000000", "1", "1301", "1000000001", "05", {{"SO", 100.0}}),
                                          row(0, "10102000000000000", "2", "1301", "2000000001", "42", {{"SO", 200.0}}),
                                          row(0, "10103000000000000", "", "1301", "1000000001", "05", {{"SO", 7.0}}),
                                          row(9, "10900000000000000")});
        const Values own = {{"ZFO", "1301"}, {"PROEKT", "1000000001"}, {"VIDDT", "05"}};
        paid(QDate(2026, 8, 3), "10101000000000000", "1", 40, own);
        // Same article as the payment before it, but unit 2, for which that article has no plan
        // row. The leaf of unit 1 must therefore show 40 and not 1040.
        paid(QDate(2026, 8, 4), "10101000000000000", "2", 1000, own); // other unit
        // The reports write into a numbered sheet of a template workbook, so under each of these
        // names there has to be a book with enough sheets; 15 covers sheets 2 and 3 that the tests
        // read.
        for (const char* name : {"vaynsvod", "zaz", "bisp", "otbor", "invest", "agent", "account", "otbor_pr"}) {
            sheet::Workbook book;
            while (book.sheetCount() < 15)
                book.addSheet();
            book.save(QDir(db).filePath(QString::fromLatin1(name) + QStringLiteral(".xlsx")));
        }
        v = &ws->create(v);
        // Collects the path of a finished workbook instead of opening it, so the tests can count
        // the reports and read them back.
        v->showWorkbook = [this](const QString& path) { shownFiles << path; };
    }

    // FormShow reads the property to choose between the budget variant and the one by projects and
    // accounts, so it has to be set first.
    void show(bool projects)
    {
        v->setProperty("vaynb_by_projects", projects ? 1 : 0);
        v->FormShow();
    }

    // The parameter text that the question shows and the sheet repeats. It includes the template
    // named in e1, so call it after the window has been shown and e1 is filled. Other variants are
    // made by replacing a part of it.
    QString expectedText(const char* units) const
    {
        return QStringLiteral("ОТЧЕТ по БЮДЖЕТУ с параметрами  \r\nЦФО * все *\r\n"
                              "МВЗ ") +
               QString::fromUtf8(units) +
               QStringLiteral("\r\nВид дт. * все *\r\nПроект * все *\r\n\r\n"
                              "Плановые данные за  3 кв\r\nФакт за период "
                              "01.07.2026 - 30.09.2026\r\nВыходные данные в виде "
                              "ВЕСЬ БЮДЖЕТ \r\nШАБЛОН файла выгрузки ") +
               v->e1->text() + QStringLiteral(" на Лист3");
    }

    // The chosen budget report of all analytics, МВЗ spread, plan of quarter 3
    // and facts.
    void prepareSpreadByUnits()
    {
        // Showing the window comes first, because it fills the lists that the indexes below refer
        // to. In those lists 0 is the empty choice, 1 is "* все *" and 2 is "~по столбцам~". ccb2
        // isn't set here: rg1 item 0 puts it by columns.
        show(false);
        v->rg1->setItemIndex(0); // "сводный": МВЗ by columns
        for (QComboBox* list : {v->ccb1, v->ccb3, v->ccb4})
            list->setCurrentIndex(1);
        // cb10 asks for the plan and cb11 for the facts. The plan also needs a period: cb1 is the
        // debt and cb4 the third quarter, and the debt alone is refused.
        v->cb10->setChecked(true);
        v->cb11->setChecked(true);
        v->cb1->setChecked(false);
        v->cb4->setChecked(true);
        v->cb100->setCurrentIndex(1);
    }

    std::map<QString, std::map<QString, QVariant>> ttt() const
    {
        // The window's data source is on the result table, so it is closed before the same table
        // is opened here.
        v->DataSource1->close();
        std::map<QString, std::map<QString, QVariant>> rows;
        dbf::Table t = dbf::Table::open(files::localDbFolder(), QStringLiteral("ttt"));
        for (t.first(); !t.eof(); t.next()) {
            // Rows are keyed by the trimmed code, because a total's code is cut short ("101") in a
            // field wide enough for 17 digits. Two rows with one code would fall together, the
            // later one overwriting the earlier.
            auto& r = rows[t.field("tpb").asString().trimmed()];
            for (int i = 0; i < t.layout().fieldCount(); ++i)
                r[t.layout().field(i).name.toLower()] = t.field(i).value();
        }
        return rows;
    }
};

TEST_F(BranchWindow, ListsFromTheBudgetWindow)
{
    show(false);
    // The three fixed choices and "1301/Казначейство" make 4; "9999/после пустого" stands after
    // the empty item and doesn't get in.
    EXPECT_EQ(v->ccb1->count(), 4);                             // up to the first empty item
    EXPECT_EQ(v->ccb2->itemText(3), QStringLiteral("1/Север")); // sorted
    show(true);
    EXPECT_EQ(v->ccb3->count(), 1);
    EXPECT_EQ(v->ccb4->itemText(1), QStringLiteral("~агентские 2*~"));
    EXPECT_EQ(v->cbt->count(), 2);
}

TEST_F(BranchWindow, Refusals)
{
    const QString excel = QStringLiteral("Перед формированием данного отчета закройте программу EXCEL, если она "
                                         "запущена на Вашем компьютере !");
    const QString refused = QStringLiteral("указаны не все параметры отчета");
    prepareSpreadByUnits();
    v->ccb1->setCurrentIndex(0);
    v->Button1Click(); // an analytic left empty
    // The list is compared whole, so this also pins that a missing analytic is refused before any
    // question is asked.
    EXPECT_EQ(dialogs.shown(), (QStringList{excel, refused}));

    prepareSpreadByUnits();
    v->cb4->setChecked(false);
    v->cb1->setChecked(true); // the debt alone
    v->Button1Click();
    EXPECT_EQ(dialogs.lastShown(), refused);

    prepareSpreadByUnits();
    // This refusal comes later than the other two: the question with both lists by columns is
    // asked first, and the limit of one spread is told after the answer Yes.
    v->ccb4->setCurrentIndex(2); // two analytics by columns
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ") +
                          expectedText("~по столбцам~")
                              .replace(QStringLiteral("Проект * все *"), QStringLiteral("Проект ~по столбцам~")),
                      ui::Answer::Yes);
    v->Button1Click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("только один параметр может быть указан ~по столбцам~"));
    EXPECT_TRUE(shownFiles.isEmpty());
}

// Runs the whole report and checks it twice: the amounts in the work table ttt, then the cells of
// the workbook filled from it.
TEST_F(BranchWindow, BudgetReportSpreadByUnits)
{
    prepareSpreadByUnits();
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ") + expectedText("~по столбцам~"), ui::Answer::Yes);
    v->Button1Click();
    // Must stop the test on failure, since shownFiles[0] is read below.
    ASSERT_EQ(shownFiles.size(), 1);
    EXPECT_TRUE(v->m1->toPlainText().endsWith(QStringLiteral("сек.Отчет сформирован !")));
    // The memo opens with the elapsed seconds, written with a decimal comma, so this holds for a
    // run shorter than one second.
    EXPECT_TRUE(v->m1->toPlainText().startsWith(QStringLiteral("0,")));

    const auto rows = ttt();
    // Columns sp_1/so_1 for "1/Север", sp_2/so_2 for "1"... in the list's order.
    const auto& a = rows.at(QStringLiteral("10101000000000000"));
    EXPECT_DOUBLE_EQ(a.at("sp").toDouble(), 100);
    EXPECT_DOUBLE_EQ(a.at("so").toDouble(), 40);
    EXPECT_DOUBLE_EQ(a.at("sp_1").toDouble(), 100); // "1/Север" sorts first
    EXPECT_DOUBLE_EQ(a.at("so_1").toDouble(), 40);
    // "sp_" without a number takes the plan of rows that have no unit.
    EXPECT_DOUBLE_EQ(rows.at(QStringLiteral("10103000000000000")).at("sp_").toDouble(), 7);
    const auto& total = rows.at(QStringLiteral("101"));
    // 100 of unit 1, 200 of unit 2 and 7 without a unit. The spread columns go up the tree like
    // the main ones, so sp_1, sp_2 and sp_ of a total add up to its sp.
    EXPECT_DOUBLE_EQ(total.at("sp").toDouble(), 307);
    EXPECT_DOUBLE_EQ(total.at("sp_2").toDouble(), 200);
    EXPECT_DOUBLE_EQ(total.at("sp_").toDouble(), 7);
    EXPECT_TRUE(rows.count(QStringLiteral("10900000000000000"))); // type 9 whole

    const sheet::Workbook book = sheet::Workbook::open(shownFiles[0]);
    const sheet::Sheet& s = book.sheet(3);
    // The cell keeps the line breaks without their carriage returns.
    EXPECT_EQ(s.value(1, 2).text(), expectedText("~по столбцам~").remove(u'\r'));
    // The spread starts at column 13 with a plan and fact pair for each unit: 13 and 14 for
    // "1/Север", 15 and 16 for "2/Юг".
    EXPECT_EQ(s.value(2, 13).text(), QStringLiteral("План 1/Север"));
    EXPECT_EQ(s.value(2, 16).text(), QStringLiteral("Факт 2/Юг"));
    EXPECT_EQ(s.value(6, 2).text(), QStringLiteral("Лист _2")); // bp's leaf
    // The number after the underscore is the level of the code: 1 for 101, 2 for the leaf 20101 in
    // the row above.
    EXPECT_EQ(s.value(7, 2).text(), QStringLiteral("Узел _1"));
    EXPECT_EQ(s.value(7, 3).text(), QStringLiteral("101"));
    EXPECT_EQ(s.value(7, 11).text(), QStringLiteral("7")); // K as text
    EXPECT_EQ(s.value(8, 9).number(), 100);
}

TEST_F(BranchWindow, NoSpreadNodesOnlyAndTenCharacterProjects)
{
    prepareSpreadByUnits();
    // Moves the units from "~по столбцам~" to "* все *", which leaves no list spread.
    v->ccb2->setCurrentIndex(1);
    v->rg2->setItemIndex(1); // только узлы
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ") +
                          expectedText("* все *").replace(QStringLiteral("ВЕСЬ БЮДЖЕТ"), QStringLiteral("ТОЛЬКО УЗЛЫ")),
                      ui::Answer::Yes);
    v->Button1Click();
    ASSERT_EQ(shownFiles.size(), 1);
    const sheet::Workbook book = sheet::Workbook::open(shownFiles[0]);
    const sheet::Sheet& s = book.sheet(3);
    EXPECT_EQ(s.lastColumn(), 12); // nothing after L
    // With nodes only, the receipts leaf that took row 6 in the full report is gone and the total
    // 101 moves up into its place.
    EXPECT_EQ(s.value(6, 2).text(), QStringLiteral("Узел _1"));
    EXPECT_TRUE(s.value(8, 2).isEmpty()); // type 9 is the last node

    // Projects of ten characters spread: one pair of fields each.
    prepareSpreadByUnits();
    // Only one list may be by columns, so the units go back to "* все *" before the projects are
    // spread.
    v->ccb2->setCurrentIndex(1);
    v->ccb4->setCurrentIndex(2);
    // Back to the whole budget after the nodes-only run, as the text of the next question
    // requires.
    v->rg2->setItemIndex(0);
    dialogs.expectAsk(
        QStringLiteral("ФОРМИРУЕМ ") +
            expectedText("* все *").replace(QStringLiteral("Проект * все *"), QStringLiteral("Проект ~по столбцам~")),
        ui::Answer::Yes);
    v->Button1Click();
    const auto rows = ttt();
    // Project 1000000001 has the leaves with 100 and 7, project 2000000001 the one with 200.
    EXPECT_DOUBLE_EQ(rows.at(QStringLiteral("101")).at("sp_1").toDouble(), 107);
    EXPECT_DOUBLE_EQ(rows.at(QStringLiteral("101")).at("sp_2").toDouble(), 200);
}

TEST_F(BranchWindow, ProjectAndAccountReports)
{
    // Two payments on one agency project that differ in account and kind: 300 on account 00001
    // without a kind, 5 on account 45001 of kind 42. The fixture's own payments are on the other
    // project and give no account.
    paid(QDate(2026, 8, 5), "10102000000000000", "2", 300,
         {{"ZFO", "1301"}, {"PROEKT", "2000000001"}, {"VIDDT", ""}, {"ACCPL", "00001"}});
    paid(QDate(2026, 8, 6), "10102000000000000", "2", 5,
         {{"PROEKT", "2000000001"}, {"VIDDT", "42"}, {"ACCPL", "45001"}});
    show(true);
    v->rg01->setItemIndex(2); // обороты по счетам
    EXPECT_TRUE(v->Panel10->isVisibleTo(v));
    v->cb11->setChecked(true);
    // Built after show(true), because it takes the template name from e1. No plan line is
    // expected, as only the facts are ticked.
    const QString accountsText = QStringLiteral("ОТЧЕТ по СЧЕТАМ с параметрами  \r\nЦФО * все *\r\nМВЗ * "
                                                "все *\r\nВид дт. ~по столбцам~\r\nПроект * все *\r\n\r\n"
                                                "Факт за период 01.07.2026 - 30.09.2026\r\n\r\nШАБЛОН "
                                                "файла выгрузки ") +
                                 v->e1->text() + QStringLiteral(" на Лист2");
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ") + accountsText, ui::Answer::Yes);
    v->Button5Click();
    ASSERT_EQ(shownFiles.size(), 1);
    {
        // Column 4 holds the row's total, 5 the payments without a kind, 6 kind 05 and 7 kind 42.
        // Account 00001 falls under "00%" and 45001 under the third mask, while "40%" keeps its
        // row with 0.
        const sheet::Workbook book = sheet::Workbook::open(shownFiles[0]);
        const sheet::Sheet& s = book.sheet(2);
        EXPECT_EQ(s.value(2, 6).text(), QStringLiteral("Факт 05/Основная"));
        // Payments without an account go nowhere: three rows of the masks.
        EXPECT_EQ(s.value(6, 2).text(), QStringLiteral("40%"));
        EXPECT_EQ(s.value(6, 4).number(), 0);
        EXPECT_EQ(s.value(7, 2).text(), QStringLiteral("00%"));
        EXPECT_EQ(s.value(7, 5).number(), 300); // no kind: E
        EXPECT_EQ(s.value(8, 4).number(), 5);
        EXPECT_EQ(s.value(8, 7).number(), 5);
    }

    // Agency projects only, rows of total 0 left out.
    show(true);
    // Shown anew for the report by projects. cb20 leaves out rows with a zero total, which the
    // question text confirms.
    v->rg01->setItemIndex(1);
    v->cb11->setChecked(true);
    v->cb20->setChecked(true);
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ОТЧЕТ по ПРОЕКТАМ с параметрами  \r\nЦФО * все "
                                     "*\r\nМВЗ * все *\r\nВид дт. ~по столбцам~\r\nПроект "
                                     "~агентские 2*~\r\n\r\nФакт за период 01.07.2026 - "
                                     "30.09.2026\r\n Выходные данные Без '0' сумм\r\n\r\nШАБЛОН "
                                     "файла выгрузки ") +
                          v->e1->text() + QStringLiteral(" на Лист2"),
                      ui::Answer::Yes);
    v->Button5Click();
    ASSERT_EQ(shownFiles.size(), 2);
    const sheet::Workbook book = sheet::Workbook::open(shownFiles[1]);
    const sheet::Sheet& s = book.sheet(2);
    EXPECT_EQ(s.value(6, 2).text(), QStringLiteral("2000000001"));
    // 300 + 5, both on the project that starts with 2; the fixture's 40 and 1000 belong to
    // 1000000001 and stay out. No other agency project has payments, so the next row is empty.
    EXPECT_EQ(s.value(6, 4).number(), 305);
    EXPECT_TRUE(s.value(7, 2).isEmpty());
}

TEST_F(BranchWindow, WorkbookWithoutTheSheet)
{
    // Replaces the fixture's 15-sheet template with a new workbook that has no sheet 3. This is
    // noticed only after the question has been answered, and it ends in a message, with no
    // workbook shown.
    sheet::Workbook().save(QDir(db).filePath(QStringLiteral("vaynsvod.xlsx")));
    prepareSpreadByUnits();
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ ") + expectedText("~по столбцам~"), ui::Answer::Yes);
    v->Button1Click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("В книге ") + v->e1->text() + QStringLiteral(" нет листа 3"));
    EXPECT_TRUE(shownFiles.isEmpty());
}

} // namespace
