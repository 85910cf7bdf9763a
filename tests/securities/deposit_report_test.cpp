// The deposit deals report read back by openpyxl: the list with its stage words and totals, the filter and the
// title, where the summaries start after the list or without it, an empty selection, a missing template, and
// the dialog's refusal, cancel and hidden filter display.
#include "deposit_fixture.h"

#include "openpyxl.h"
#include "platform/message_error.h"
#include "platform/text/clock.h"
#include "securities/deposit_report.h"
#include "support/message_of.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using deposittest::d;

namespace {

// Spelled as in typebnk.txt, where this bank is the first line and so item 0 of the dialog's bank
// list. The double quotes in the name also show that the filter leaves them as they are.
const char* depositAlpha = "Банк \"Альфа\"";
const char* depositBeta = "Банк Бета";

class DepositReport : public deposittest::DepositFolder {
protected:
    // Stages 0, 2 and 3, the second on basis 366 for 10 days.
    void addThreeDeals()
    {
        // The sums make the totals easy to trace: SUM1 gives 4 000 000, shown as 4000 because the
        // report counts it in thousands; SUM2 gives 31164.38 + 4781.42 + 2500 = 38445.80; SUM3
        // gives 4781.42 + 2400 = 7181.42. KG takes each of 1, 2 and 0, which the report prints as
        // 365, 366 and 360 days. The third deal has no KD, and the first no SUM3.
        addDeals({{{"S", 0}, {"T", "депозит"}, {"BNK", depositBeta}, {"SUM1", 1000000.0}, {"VAL", "RUR"}, {"K", 1.0},
                   {"KG", 1}, {"ST", 12.5}, {"KD", 91}, {"DT1", d("01.03.2024")}, {"DT2", d("31.05.2024")},
                   {"SUM2", 31164.38}, {"NP1", "11"}, {"DP1", d("01.03.2024")}, {"COM", "вклад 1"}},
                  {{"S", 2}, {"T", "расч.сч."}, {"BNK", depositAlpha}, {"SUM1", 2500000.0}, {"KG", 2}, {"ST", 7.0},
                   {"KD", 10}, {"DT1", d("10.03.2024")}, {"DT2", d("20.03.2024")}, {"SUM2", 4781.42},
                   {"SUM3", 4781.42}},
                  {{"S", 3}, {"T", "депозит"}, {"BNK", depositAlpha}, {"SUM1", 500000.0}, {"KG", 0}, {"ST", 6.0},
                   {"DT1", d("01.02.2024")}, {"SUM2", 2500.0}, {"SUM3", 2400.0}}});
    }

    // Builds the report with a fixed time, so that B1 can be compared exactly, and returns the
    // cells of the first sheet by address. If the file can't be read back, the failure is recorded
    // and an empty object returned, so the caller's checks fail without indexing an empty array.
    QJsonObject build(const securities::DepositReportChoice& choice)
    {
        securities::DepositReportRun run;
        run.dbPath = db;
        run.localFolder = home.file("qel");
        run.workFolder = home.file("qel/db");
        QDir().mkpath(run.workFolder);
        run.now = QDateTime(d("16.03.2024"), QTime(9, 5, 7));
        run.choice = choice;
        const QString path = securities::buildDepositReport(run);
        EXPECT_EQ(path, home.file("qel/depozit_1.xlsx"));
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error;
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject()["cells"].toObject();
    }

    // A cell absent from the dump gives an empty string, so an expected "" holds for a missing
    // cell as well as for an empty one.
    static QString value(const QJsonObject& cells, const QString& cell)
    {
        return cells[cell].toObject()["v"].toVariant().toString();
    }
    static void expectCells(const QJsonObject& cells,
                            std::initializer_list<std::pair<const char*, const char*>> expected)
    {
        for (const auto& [cell, v] : expected)
            EXPECT_EQ(value(cells, QString::fromLatin1(cell)), QString::fromUtf8(v)) << cell;
    }
    // True only with a thin line on all four sides; an absent cell counts as not bordered.
    static bool bordered(const QJsonObject& cells, const QString& cell)
    {
        return cells[cell].toObject()["border"].toArray() == QJsonArray{"thin", "thin", "thin", "thin"};
    }
};

TEST_F(DepositReport, ListWithStageWordsAndTotals)
{
    addThreeDeals();
    // Left at its defaults, the choice lists deals of every stage with no filter and no summaries.
    securities::DepositReportChoice all;
    const QJsonObject cells = build(all);
    // The deals take rows 4 to 6 under the headings in row 3, and the totals follow directly in
    // row 7. An order's number and date share one cell, split by a line break, as in O4.
    expectCells(cells, {
        {"B1", "16.03.24 09:05:07"}, {"E1", "Отчет по сделкам \n"},
        {"B4", "1"}, {"C4", "депозит"}, {"D4", depositBeta}, {"E4", "1000"}, {"F4", "RUR"}, {"G4", "1"}, {"H4", "365"},
        {"I4", "12.5"}, {"J4", "91"}, {"K4", "01.03.2024"}, {"L4", "31.05.2024"}, {"M4", "31164.38"}, {"N4", ""},
        {"O4", "11\n01.03.2024"}, {"P4", ""}, {"R4", "вклад 1"}, {"S4", "новая"},
        {"B5", "2"}, {"H5", "366"}, {"J5", "10"}, {"S5", "заверш."},
        {"H6", "360"}, {"S6", "закрыта"},
        {"E7", "4000"}, {"M7", "38445.8"}, {"N7", "7181.42"}, {"B8", ""},
    });
    // The totals must be live formulas over exactly the deal rows, for example =SUM(E4:E6), not
    // just numbers that happen to be right.
    for (const char* c : {"E7", "M7", "N7"})
        EXPECT_EQ(cells[QLatin1String(c)].toObject()["f"].toString(), QStringLiteral("=SUM(%1:%2)")
                      .arg(QLatin1Char(c[0]) + QStringLiteral("4"), QLatin1Char(c[0]) + QStringLiteral("6")));
    for (const char* c : {"B3", "S3", "B6", "S6", "J5"})
        EXPECT_TRUE(bordered(cells, QLatin1String(c))) << c;
    EXPECT_FALSE(bordered(cells, "E7"));
}

TEST_F(DepositReport, FilterAndTitleFromTheChoices)
{
    addThreeDeals();
    // Two deals at stage 1, of which only the first starts within March. Its bank name holds
    // single quotes, which the filter has to double.
    addDeals({{{"S", 1}, {"T", "депозит"}, {"BNK", "Банк 'Омега'"}, {"SUM1", 300000.0}, {"DT1", d("05.03.2024")}},
              {{"S", 1}, {"T", "депозит"}, {"BNK", depositBeta}, {"DT1", d("05.04.2024")}}});
    securities::DepositReportChoice c;
    c.stage = 1;
    c.types = QStringList{"депозит", "расч.сч."};
    c.period = 1;
    c.from = d("01.03.2024");
    c.to = d("31.03.2024");
    // Each choice made adds one bracketed condition, joined by "and"; several values of one choice
    // are joined by "or" inside it. Without banks chosen there is no bank condition at all.
    EXPECT_EQ(securities::depositReportFilter(c), "(s='1') and ((t='депозит')or(t='расч.сч.')) and "
                                                  "( (dt1>='01.03.2024')and(dt1<='31.03.2024'))");
    EXPECT_EQ(securities::depositReportTitle(c), "Отчет по сделкам \nСостояние действующая Тип депозит,расч.сч."
                                                 "- дата начала c 01.03.2024 по 31.03.2024");
    c.banks = QStringList{"Банк 'Омега'"};
    EXPECT_EQ(securities::depositReportFilter(c), "(s='1') and ((t='депозит')or(t='расч.сч.')) and "
                                                  "((bnk='Банк ''Омега''')) and "
                                                  "( (dt1>='01.03.2024')and(dt1<='31.03.2024'))");
    // Only the March deal passes: the three others are at other stages, and the April one fails on
    // both bank and date. Its 300 000 stands as 300 in row 4 and again as the total in row 5. The
    // title shows the bank name with its quotes as typed, not doubled.
    const QJsonObject cells = build(c);
    expectCells(cells, {{"D4", "Банк 'Омега'"}, {"E4", "300"}, {"B5", ""}, {"E5", "300"},
                        {"E1", "Отчет по сделкам \nСостояние действующая Тип депозит,расч.сч. Банк Банк 'Омега'"
                               "- дата начала c 01.03.2024 по 31.03.2024"}});
}

TEST_F(DepositReport, SummariesFollowTheRowCounter)
{
    addThreeDeals();
    securities::DepositReportChoice banksOnly;
    // With the list switched off row 4 stays empty, and the first summary title stands in row 6.
    // Alpha has two deals, 2 500 000 + 500 000, shown as 3000, and Beta one, so the total is in
    // row 9.
    banksOnly.deals = false;
    banksOnly.byBank = true;
    QJsonObject cells = build(banksOnly);
    expectCells(cells, {{"B4", ""}, {"B6", "Итого по банкам"}, {"B7", "2"}, {"D7", depositAlpha}, {"E7", "3000"},
                        {"M7", "7281.42"}, {"N7", "7181.42"}, {"B8", "1"}, {"D8", depositBeta}, {"E9", "4000"}});
    EXPECT_EQ(cells["E9"].toObject()["f"].toString(), "=SUM(E7:E8)");
    EXPECT_TRUE(bordered(cells, "N8"));
    EXPECT_FALSE(bordered(cells, "B9"));

    securities::DepositReportChoice both;
    // The list stays on by default, so its total in row 7 pushes the first title to row 9. Each
    // further title also stands two rows below the previous total: 12 leads to 14 and 17 to 19.
    // The last summary has three rows, since only three pairs of type and bank occur among the
    // deals.
    both.byBank = both.byType = both.byTypeAndBank = true;
    cells = build(both);
    expectCells(cells, {{"E7", "4000"}, {"B9", "Итого по банкам"}, {"D10", depositAlpha}, {"D11", depositBeta}, {"E12", "4000"},
                        {"B14", "Итого по типам сделок"}, {"C15", "депозит"}, {"B15", "2"}, {"C16", "расч.сч."},
                        {"M17", "38445.8"}, {"B19", "Итого по типам сделок и банкам"}, {"C20", "депозит"},
                        {"D20", depositAlpha}, {"D21", depositBeta}, {"C22", "расч.сч."}, {"E23", "4000"}});
    EXPECT_EQ(cells["E23"].toObject()["f"].toString(), "=SUM(E20:E22)");
}

TEST_F(DepositReport, EmptySelectionWritesTheTitlesAlone)
{
    addThreeDeals();
    securities::DepositReportChoice none;
    // None of the three deals is at stage 1. Neither the list nor the summaries then write rows or
    // a total, so the titles stand three rows apart, in rows 6, 9 and 12, and only the heading row
    // keeps its borders.
    none.stage = 1;
    none.byBank = none.byType = none.byTypeAndBank = true;
    const QJsonObject cells = build(none);
    expectCells(cells, {{"E1", "Отчет по сделкам \nСостояние действующая"}, {"B4", ""}, {"E4", ""},
                        {"B6", "Итого по банкам"}, {"B7", ""}, {"E7", ""}, {"B9", "Итого по типам сделок"},
                        {"B12", "Итого по типам сделок и банкам"}, {"B13", ""}});
    EXPECT_TRUE(bordered(cells, "B3"));
    EXPECT_TRUE(bordered(cells, "S3"));
    EXPECT_FALSE(bordered(cells, "B4"));
}

TEST_F(DepositReport, MissingTemplateWritesNothing)
{
    addThreeDeals();
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("depozit.xlsx")));
    securities::DepositReportRun run;
    run.dbPath = db;
    run.localFolder = home.file("qel");
    run.workFolder = home.file("qel/db");
    // Only the start of the message is compared. The failure has to come before anything is saved,
    // so the report file must not exist afterwards.
    const QString failure =
        testsupport::messageOf<platform::MessageError>([&] { securities::buildDepositReport(run); });
    EXPECT_TRUE(failure.startsWith("Не найден шаблон ")) << failure;
    EXPECT_FALSE(QFile::exists(home.file("qel/depozit_1.xlsx")));
}

TEST_F(DepositReport, DialogAsksForAKindAndKeepsItsChoices)
{
    addThreeDeals();
    QDir().mkpath(home.file("qel/db"));
    Tw_f_d& w = open();
    Tw_f_do& dialog = *ws.w_f_do;
    EXPECT_EQ(dialog.rg1->itemIndex(), 4);
    EXPECT_EQ(dialog.dtp1->date(), text::today().addDays(-30));
    // The counts come from the list files of the fixture: three deal types and two banks.
    EXPECT_EQ(dialog.clb2->count(), 3);
    EXPECT_EQ(dialog.clb3->count(), 2);

    // The handler must be registered before the click, because it runs while the dialog is open
    // inside Button8Click(). Cancelling must leave the list of shown workbooks empty.
    dialogs.expectModal("w_f_do", [](ui::Window& window) { static_cast<Tw_f_do&>(window).Button2Click(); });
    w.Button8Click();
    EXPECT_TRUE(shownWorkbooks.isEmpty());

    // Unticking cb1 leaves no kind of report chosen. The refusal must keep the dialog open, seen
    // as a modal result of None, so the user can correct the choice and confirm again within the
    // same call.
    dialogs.expectModal("w_f_do", [this](ui::Window& window) {
        auto& dlg = static_cast<Tw_f_do&>(window);
        dlg.cb1->setChecked(false);
        dlg.Button1Click();
        EXPECT_EQ(dialogs.lastShown(), "Не указан вид отчета");
        EXPECT_EQ(dlg.modalResult(), ui::ModalResult::None);
        dlg.cb2->setChecked(true);
        dlg.clb3->item(0)->setCheckState(Qt::Checked);
        dlg.Button1Click();
    });
    QTest::mouseDClick(w.Panel1, Qt::LeftButton);   // the filter is shown first
    w.Button8Click();
    // With all stages and no type or period chosen, the bank is the only condition in the filter.
    EXPECT_EQ(dialogs.lastShown(), "((bnk='Банк \"Альфа\"'))");
    // One workbook in all: the cancelled attempt added none.
    ASSERT_EQ(shownWorkbooks.size(), 1);
    EXPECT_FALSE(dialog.cb1->isChecked());   // kept for the next report
    EXPECT_EQ(dialog.choice().banks, QStringList{depositAlpha});
}

} // namespace
