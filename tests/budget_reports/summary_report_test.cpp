// "Сводный отчет" of the budget window and the turnover statement of w_svo: the workbooks read back with
// openpyxl, the balance recorded in ostbud only after the workbook is saved.
#include "budget/branch_openers.h"
#include "budget_reports/summary_report.h"
#include "budget_reports/tw_svo.h"
#include "archive_fixture.h"
#include "openpyxl.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "tables/budget_balances.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "window_fixture.h"

#include <QDateEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using bqeltest::paidDocument;
using bqeltest::receivedDocument;
using bqeltest::Values;
using budgettest::BudgetRow;

const QDate kSummaryPaid(2026, 8, 3);

// A budget window over a folder that already holds what both reports read: the tables, five
// business units, an opening balance and the two template workbooks. w_svo is created up front, so
// a test can reach its controls through svo before the dialog is shown.
struct SummaryFolder : budgettest::BudgetWindow {
    // The date prefix of the output names follows this clock, not the report period: the turnover
    // test selects up to 31.08.2026 and still gets 150826_справка.xlsx.
    text::ScopedClock clock{QDate(2026, 8, 15)};
    Tw_svo* svo = nullptr;
    // Filled by the showWorkbook callback, so a test can check which workbook was handed over for
    // display, and how many times.
    QStringList shownFiles;

    SummaryFolder()
    {
        // The first element spells out std::pair so that the bare braces after it can take its
        // type. The layouts go in as addresses because one layout serves several tables: etdoc,
        // docz and doc are all built from paydocRecord.
        for (const auto& [name, layout] : {std::pair{"DATA", &tables::settingsRecord},
                                           {"nms", &tables::userRecord},
                                           {"dep", &tables::departments},
                                           {"zplk", &tables::articleRecode},
                                           {"etdoc", &tables::paydocRecord},
                                           {"etdocp", &tables::receiptRecord},
                                           {"docz", &tables::paydocRecord},
                                           {"doc", &tables::paydocRecord},
                                           {"bizp", &tables::businessUnits},
                                           {"ostbud", &tables::budgetBalances}})
            tables::createTable(db, QString::fromLatin1(name), *layout);
        bqeltest::append(db, "DATA", {});
        // Five units give five expense rows, 13 to 17: the summary test finds Филиал 1 in C13,
        // Филиал 5 in C17 and the next section in C18. Another number of units would move the rows
        // below them.
        for (const char* num : {"1", "2", "3", "4", "5"})
            bqeltest::append(db, "bizp", {{"NUM", num}, {"NAME", QStringLiteral("Филиал ") + num}});
        // The opening balance. It appears as 100 in N8 and must remain the sole row of ostbud when
        // a run fails.
        bqeltest::append(db, "ostbud", {{"R1", "Начало"}, {"DT", QDate(2026, 7, 1)}, {"SUMO", 100.0}});
        ws.create(ws.wnd_main);
        ws.state.db_path = db;
        ws.create(svo);
        // Replaces the display of the finished workbook with a record of its path. The callback
        // holds this, so the fixture must outlive its use by the dialog.
        svo->showWorkbook = [this](const QString& path) { shownFiles << path; };

        // Marks cells the report is expected to skip for the second month. If "шаблон" is still
        // there afterwards, the cell was left alone; a zero or a blank would mean that it was
        // overwritten.
        sheet::Workbook summary;
        for (const char* cell : {"H13", "I13", "L13", "M13", "H10"})
            summary.sheet(1).set(QString::fromLatin1(cell), "шаблон");
        summary.save(QDir(db).filePath("bsv.xlsx"));
        // A new workbook starts with one sheet, so two more make three. The statement's receipts
        // are read from the second sheet and its payments from the third.
        sheet::Workbook turnover;
        turnover.addSheet();
        turnover.addSheet();
        turnover.save(QDir(db).filePath("Справка.xlsx"));
    }
    // The body of this destructor runs before the members and the base class are destroyed, so the
    // dialog is hidden while the window fixture still exists.
    ~SummaryFolder() { svo->hide(); }

    // The budget window on the quarter with month choice `item`, "Сводный отчет" pressed and, in w_svo,
    // `inside` done before "Выход".
    void runSummary(int item, const std::function<void()>& inside)
    {
        openWork();
        // The index counts from zero: item 1 is the choice "2", the second month of the quarter.
        w.rb1->setItemIndex(item);
        w.dts1->setDate(QDate(2026, 7, 1));
        w.dtp1->setDate(QDate(2026, 8, 15));
        // Must be queued before the click below, because the modal dialog runs inside that click.
        // Pressing Button2 at the end lets the click return, so code after runSummary sees the
        // finished file.
        dialogs.expectModal("w_svo", [&](ui::Window&) {
            inside();
            svo->Button2->click();
        });
        w.Button36->click();
    }
    // Here sheet is a position in the dumped array and counts from zero, unlike Workbook::sheet,
    // where the first sheet is 1. An unreadable file fails the expectation and yields an empty
    // object, so later lookups give null values and do not index an empty array.
    QJsonObject cells(const QString& file, int sheet = 0) const
    {
        QString error;
        const QJsonArray book = openpyxlDump(QDir(db).filePath("excel/" + file), &error);
        EXPECT_FALSE(book.isEmpty()) << error.toStdString();
        return book.isEmpty() ? QJsonObject() : book[sheet].toObject()["cells"].toObject();
    }
    // Gives the rows in table order as "R1|SUMO", for example "Начало|100". The name is trimmed
    // because a character field may come back padded to its width.
    QStringList balances() const
    {
        QStringList rows;
        dbf::Table t = dbf::Table::open(db, QStringLiteral("ostbud"));
        for (t.first(); !t.eof(); t.next())
            rows << t.field("R1").asString().trimmed() + u'|' + QString::number(t.field("SUMO").asDouble());
        return rows;
    }
};

// A cell missing from the dump gives an invalid QVariant, which isNull() reports. That is how an
// unwritten cell is told from one holding 0.
QVariant valueOf(const QJsonObject& cells, const char* a1)
{
    return cells[QString::fromLatin1(a1)].toObject()["v"].toVariant();
}

// Follows plan rows and documents into the cells of the summary. Document sums appear in
// thousands, so 30000 paid becomes 30 in P13, while plan figures are carried over as they are, so
// SO 100 gives 100 in E13.
TEST(SummaryReport, PlanFactsTotalsAndTheRecordedBalance)
{
    SummaryFolder f;
    // Month figures differ so that a wrong month would show: for choice "2" unit 1 must get SM2T
    // 20 in J13 and SM2Z 2 in K13. The row that begins with 7 carries 999, and E13 must stay 100,
    // so it must not be added to the unit's plan.
    f.write({{0,
              "2-01-01-00-00-00-00-00-00",
              {{"DEP", "1"},
               {"SO", 100.0},
               {"SM1T", 10.0},
               {"SM1Z", 1.0},
               {"SM2T", 20.0},
               {"SM2Z", 2.0},
               {"SM3T", 30.0},
               {"SM3Z", 3.0},
               {"zpd", 5.0}}},
             {0, "2-01-02-00-00-00-00-00-00", {{"DEP", "2"}, {"SO", 50.0}, {"SM2T", 7.0}}},
             {7, "2-01-00-00-00-00-00-00-00", {{"DEP", "1"}, {"SO", 999.0}}},
             {0, "3-01-01-00-00-00-00-00-00", {{"SO", 40.0}, {"SM2T", 4.0}}},
             {0, "4-01-01-00-00-00-00-00-00", {{"SM2T", 6.0}}}});
    // Plan of the receipts, kept in a table of its own. SB gives 500 in E10 and SM2T gives 200 in
    // J10. K10 is expected to be 0 although SM2Z is 8, and U10 holds 9, which equals SM2Z plus
    // SB1.
    f.write({{0,
              "1-01-01-00-00-00-00-00-00",
              {{"SB", 500.0}, {"SM1T", 100.0}, {"SM2T", 200.0}, {"SM3T", 300.0}, {"SM2Z", 8.0}, {"SB1", 1.0}}}},
            "bp20263");
    // The article 2-01-01-00-00-00-00-00-00 of the plan without its dashes, which is the form
    // documents carry. The two have to agree for plan and fact to meet in row 13.
    const char* unitLeaf = "20101000000000000";
    paidDocument(f.db, kSummaryPaid, unitLeaf, "1", 30000);
    paidDocument(f.db, kSummaryPaid, unitLeaf, "1", 5000, {{"KVIT", "V"}}); // a bill: t only
    paidDocument(f.db, kSummaryPaid, unitLeaf, "1", 4000, {{"ZZ", 1}});     // an offset: v
    // TBUD picks the column of a payment: 0 sends these 7000 to O14 and 2 sends the next 2000 to
    // Q14. The payment of 30000, which does not set TBUD, lands in column P.
    paidDocument(f.db, kSummaryPaid, "20102000000000000", "2", 7000, {{"TBUD", 0}});
    paidDocument(f.db, kSummaryPaid, "20102000000000000", "2", 2000, {{"TBUD", 2}});
    paidDocument(f.db, kSummaryPaid, "30101000000000000", "1", 6000);
    paidDocument(f.db, kSummaryPaid, "40101000000000000", "1", 3000, {{"ZZ", 1}}); // counts as money of section 4
    paidDocument(f.db, kSummaryPaid, "40101000000000000", "1", 1000, {{"KVIT", "V"}});
    // One day past the end of the period. If the limit were missed, P13 would show 120 and not 30.
    paidDocument(f.db, QDate(2026, 8, 16), unitLeaf, "1", 90000); // after the period
    // TO separates the receipts of row 10: the plain one gives 80 in P10, TO 1 gives 10 in T10 and
    // TO 2 gives 2 in V10. Of these three, the income total in N24 takes the 80 alone.
    receivedDocument(f.db, kSummaryPaid, "10101000000000000", "1", 80000);
    receivedDocument(f.db, kSummaryPaid, "10101000000000000", "1", 10000, {{"TO", 1}});
    receivedDocument(f.db, kSummaryPaid, "10101000000000000", "1", 2000, {{"TO", 2}});
    receivedDocument(f.db, kSummaryPaid, "30101000000000000", "1", 9000);
    receivedDocument(f.db, kSummaryPaid, "40101000000000000", "1", 1500);

    // The checks inside run while w_svo is open. Button3 and Edit1 are hidden for the summary, and
    // Button1 builds the report.
    f.runSummary(1, [&] { // "2"
        EXPECT_EQ(f.svo->Label1->text(), "Справочник статей бюджета b20263");
        EXPECT_EQ(f.svo->Label2->text(), "период отбора документов 01.07.2026-15.08.2026");
        EXPECT_EQ(f.svo->Label3->text(), "плановые показатели за 2мес");
        EXPECT_TRUE(f.svo->Button3->isHidden());
        EXPECT_TRUE(f.svo->Edit1->isHidden());
        f.svo->Button1->click();
        // Once the workbook is saved, the dialog's data source already stands on the balance row
        // just recorded.
        EXPECT_EQ(f.svo->DataSource1->value(QStringLiteral("R1")).toString().trimmed(), "Расчет 15.08.2026");
    });
    const QJsonObject c = f.cells("150826_bsv.xlsx");
    // The totals leave out bills and offsets, apart from the section 4 payment counted as money.
    // Income is 80 + 9 + 1.5 = 90.5, expenses are 30 + 7 + 2 + 6 + 3 = 48, and the closing balance
    // is 100 + 90.5 - 48 = 142.5. QVariant compares numbers by value, so an int here matches a
    // double from the dump.
    const std::pair<const char*, QVariant> expected[] = {
        {"C8", "Остаток средств на начало периода "},
        {"N8", 100},
        {"C10", "Приход"},
        // Plan of the receipts: only the second month is written.
        {"E10", 500},
        {"H10", "шаблон"},
        {"J10", 200},
        {"K10", 0},
        {"U10", 9},
        {"V10", 2},
        {"P10", 80},
        {"T10", 10},
        {"C13", "Всего расходов по осн.бюджету Филиал 1"},
        {"E13", 100},
        {"H13", "шаблон"},
        {"I13", "шаблон"},
        {"J13", 20},
        {"K13", 2},
        {"L13", "шаблон"},
        {"M13", "шаблон"},
        {"U13", 5},
        {"V13", 4},
        {"O13", 0},
        {"P13", 30},
        {"Q13", 0},
        {"T13", 5},
        {"E14", 50},
        {"O14", 7},
        {"Q14", 2},
        {"C17", "Всего расходов по осн.бюджету Филиал 5"},
        {"C18", "Операции по бюджету сделок "},
        {"P19", 9},
        {"E20", 40},
        {"J20", 4},
        {"P20", 6},
        {"C21", "Внутренние обороты "},
        {"P22", 1.5},
        {"J23", 6},
        {"P23", 3},
        {"T23", 1},
        {"C24", "Всего доходов"},
        {"N24", 90.5},
        {"C25", "Всего расходов"},
        {"N25", 48},
        {"C26", "Остаток"},
        {"N26", 142.5},
    };
    for (const auto& [cell, value] : expected)
        EXPECT_EQ(valueOf(c, cell), value) << cell;
    // Row 23 has no value at all in column O, unlike the unit rows, where O13 is written as 0.
    EXPECT_TRUE(valueOf(c, "O23").isNull());
    // The recorded sum must equal N26, and the opening row must stay as it was.
    EXPECT_EQ(f.balances(), (QStringList{"Начало|100", "Расчет 15.08.2026|142.5"}));
    EXPECT_EQ(f.shownFiles, QStringList{f.db + "/excel/150826_bsv.xlsx"});
    EXPECT_EQ(f.dialogs.lastShown(), "Сводный отчет сформирован в файле EXCEL");
}

// Takes three ways a run can stop: no month chosen, the output file held by another program, and
// no template. Afterwards ostbud must be unchanged and no output file may exist.
TEST(SummaryReport, RefusalsAndAFailedSaveRecordNoBalance)
{
    SummaryFolder f;
    f.write({}, "bp20263");
    f.openWork();
    // With -1 no month is chosen. No w_svo is queued for this click, so the refusal has to come
    // from the budget window before the dialog would open.
    f.w.rb1->setItemIndex(-1);
    f.w.Button36->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Укажите корректные параметры для формирования отчета");

    // The folder has to exist first, or the lock file below could not be created and the ASSERT
    // would end the test.
    QDir().mkpath(f.db + "/excel");
    // LibreOffice marks an open document with a file of this name beside it. The file is closed at
    // once, so its mere presence must be enough to stop the save.
    QFile lock(f.db + "/excel/.~lock.150826_bsv.xlsx#");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    f.runSummary(4, [&] {
        f.dialogs.expectError("Файл " + f.db +
                              "/excel/150826_bsv.xlsx открыт в другой программе. Закройте его и "
                              "повторите");
        f.svo->Button1->click();
    });
    // The lock goes before the template does, so the second run gets past the first refusal and
    // can fail on the missing template alone.
    QFile::remove(lock.fileName());
    QFile::remove(f.db + "/bsv.xlsx");
    f.runSummary(4, [&] {
        f.dialogs.expectError("Не найден шаблон " + f.db + "/bsv.xlsx");
        f.svo->Button1->click();
    });
    EXPECT_EQ(f.balances(), QStringList{"Начало|100"});
    EXPECT_FALSE(QFileInfo::exists(f.db + "/excel/150826_bsv.xlsx"));
}

TEST(SummaryReport, MonthChoice)
{
    // The three flags are the months of the quarter in order. The last text names no month and
    // selects all three.
    const struct {
        const char* item;
        std::array<bool, 3> months;
    } cases[] = {{"1", {true, false, false}},  {"2", {false, true, false}},   {"3", {false, false, true}},
                 {"1+2", {true, true, false}}, {"1+2+3", {true, true, true}}, {"с даты_ ", {true, true, true}}};
    for (const auto& c : cases)
        EXPECT_EQ(budget_reports::summaryMonths(QString::fromUtf8(c.item)), c.months) << c.item;
}

TEST(TurnoverStatement, GroupsByArticleSignAndForm)
{
    SummaryFolder f;
    // openSummaryReport receives the period only as label text. The editors dp1 and dp2 on this
    // window hold the same period as real dates; they belong to the window, which deletes them.
    ui::Window& requests = f.window("wnd_z");
    auto* dp1 = new QDateEdit(QDate(2026, 8, 1), &requests);
    dp1->setObjectName("dp1");
    auto* dp2 = new QDateEdit(QDate(2026, 8, 31), &requests);
    dp2->setObjectName("dp2");
    // The short article code is the first three characters of the article.
    receivedDocument(f.db, kSummaryPaid, "10101000000000000", "1", 1000, {{"TO", 1}});
    receivedDocument(f.db, kSummaryPaid, "10501000000000000", "1", 300);
    // 40401 and 40402 share the short code 404, so the two payments must merge into one row of
    // 2000 + 500 = 2500.
    paidDocument(f.db, kSummaryPaid, "40401000000000000", "1", 2000);
    paidDocument(f.db, kSummaryPaid, "40402000000000000", "1", 500);
    paidDocument(f.db, kSummaryPaid, "40201000000000000", "1", 700.5);
    f.ws.state.budget_table = QStringLiteral("b20263");

    f.dialogs.expectModal("w_svo", [&](ui::Window&) {
        EXPECT_EQ(f.svo->Label1->text(), "отчет по оборотамb20263");
        EXPECT_EQ(f.svo->Label2->text(), "период отбора документов 01.08.2026-31.08.2026");
        EXPECT_TRUE(f.svo->Button1->isHidden());
        f.svo->Button3->click();
        // Five documents make four groups: 101 and 105 among the receipts, 404 and 402 among the
        // payments.
        EXPECT_EQ(f.svo->DataSource1->rowCount(), 4);
        f.svo->Button2->click();
    });
    // The flag true selects the turnover statement: Button1 is hidden and Button3 does the work,
    // the reverse of the summary.
    budget::openSummaryReport(f.ws, true, "отчет по оборотамb20263", "период отбора документов 01.08.2026-31.08.2026",
                              QString());
    // Leaving the dialog must also close its data source.
    EXPECT_FALSE(f.svo->DataSource1->active());
    const QJsonObject receipts = f.cells("150826_справка.xlsx", 1), payments = f.cells("150826_справка.xlsx", 2);
    EXPECT_EQ(valueOf(receipts, "A3"), "101");
    // This statement shows sums in full, not in thousands: a receipt of 1000 stays 1000. TO 1 puts
    // it in column C, while the receipt without TO goes to column E.
    EXPECT_EQ(valueOf(receipts, "C3"), 1000);
    EXPECT_EQ(valueOf(receipts, "A4"), "105");
    EXPECT_EQ(valueOf(receipts, "E4"), 300);
    // Groups in the order the collection first meets them.
    EXPECT_EQ(valueOf(payments, "A3"), "404");
    EXPECT_EQ(valueOf(payments, "E3"), 2500);
    EXPECT_EQ(valueOf(payments, "A4"), "402");
    // Article 402 lands in column B although its document differs from the 404 ones only in
    // article and sum, so the article also decides the column.
    EXPECT_EQ(valueOf(payments, "B4"), 700.5);
    // The total covers the payments alone, 2000 + 500 + 700.5 = 3200.5, without the 1300 of
    // receipts. The thousands are separated by a no-break space, so an ordinary space would not
    // match.
    EXPECT_EQ(f.dialogs.lastShown(), "Сводный отчет сформирован в файле EXCEL (" + f.db +
                                         "/excel/150826_справка.xlsx).Найдено документов на общую сумму \n3" +
                                         QChar(0xA0) + "200,50");
}

} // namespace
