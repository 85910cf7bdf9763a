// Reports, exports, planned requests and the article statement through the
// budget window (scripted dialogs): the previewed PDFs by pdftotext, budget.txt
// and spravka.txt, the workbooks read back by openpyxl.
#include "../platform/report/pdf_tools.h"
#include "../platform/sheet/openpyxl.h"
#include "budget/budget_reports.h"
#include "budget/tw_pb.h"
#include "document_fixture.h"
#include "platform/report/render.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "tables/names.h"
#include "tables/work_table.h"
#include "ui/radio_group.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;
using budgettest::Values;

namespace {

// Adds to the window fixture the folders for the local tables and the planned requests, a fixed
// clock, and readers for what a report leaves behind. Both paths are built from home, which the
// base class has set up before these members are initialised.
struct Reports : BudgetWindow {
    QString work = home.file("qel/db");
    QString plan = home.file("plan");

    // The folders go into the state here, before a test calls openWork(), so that the window opens
    // with them in place.
    Reports()
    {
        ws.state.local_db_dir = work;
        ws.state.inplan_dir = plan;
        QDir().mkpath(plan);
        // The date decides the names and periods the tests expect: exported workbooks begin with
        // 200826, and the third quarter of 2026 is the one on screen.
        text::setClock(QDateTime(QDate(2026, 8, 20), QTime(10, 30)));
    }
    // The clock is shared by the whole test program. Passing a null time keeps the fixed August
    // date from staying in force for tests that run afterwards.
    ~Reports()
    {
        text::setClock(QDateTime());
    }

    // A file that can't be opened reads as empty text, so a report that wrote nothing fails on the
    // line counts of the test and not here.
    QString textFile(const QString& path) const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return text::decode(f.readAll());
    }

    // Writes the last previewed document to a PDF and returns its text page by page. With no
    // preview the list is empty, so the checks for contained text fail without a null pointer
    // being followed. Callers join the pages, as a phrase may stand on any of them.
    QStringList preview(const QString& name)
    {
        const report::Document* doc = dialogs.lastPreview();
        if (!doc)
            return {};
        const QString pdf = home.file(name + ".pdf");
        report::writePdf(*doc, pdf);
        return reporttest::pdfPages(pdf);
    }

    // The exports fill a copy of a template, so a test has to put one in the folder before it
    // presses the button. The text in A2 is a mark: finding it in the result shows that the
    // template was used and its row 2 left alone.
    void makeTemplate(const QString& folder, const QString& name)
    {
        sheet::Workbook book;
        book.sheet(1).set(2, 1, QStringLiteral("шаблон"));
        book.save(QDir(folder).filePath(name));
    }

    // Returns the cells of the first sheet, keyed by address such as "C5". If the workbook can't
    // be read, the failure is recorded with the reader's message and an empty object comes back,
    // so the test goes on and its other checks fail by themselves.
    QJsonObject cells(const QString& path)
    {
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error.toStdString();
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject().value("cells").toObject();
    }
};

QString cell(const QJsonObject& cells, const char* a1)
{
    return cells.value(QString::fromLatin1(a1)).toObject().value("v").toVariant().toString();
}

} // namespace

// Follows report 1 to both its outputs: budget.txt beside the tables and the previewed page.
TEST(BudgetReportsWindow, ReportOnePrintsTheShownRowsButTypeNine)
{
    Reports f;
    f.openWork();
    f.w.Button4->click();
    f.dialogs.verifyDone();
    const QStringList lines = f.textFile(QDir(f.db).filePath("budget.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(),
              7); // the header and six rows: the type 9 row is left out
    EXPECT_TRUE(lines[0].startsWith("Ур.\tN статьи\tСтатья\tВСЕГО\t"));
    EXPECT_TRUE(lines[1].startsWith("8\t10000000000000000\t  РАСХОДЫ\t"));
    // The total 110 is 10 carried over plus 100 of money. The level 6 and the two underscores both
    // come from the six empty pairs at the end of the code.
    EXPECT_TRUE(lines[3].startsWith("6\t10101000000000000\t __ Ремонт подстанций\t110\t10\t100\t100\t0\t"));
    // The count above could still hold if a wrong row had been dropped, so the name of the type 9
    // row is looked for as well.
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains("Вне расчета"));

    const QString page = f.preview("report1").join('\n');
    EXPECT_TRUE(page.contains("Отчет о произведенных платежах ЖУВ \"ЦЭЛ России\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("в 3 квартале 2026 г.")) << page.toStdString();
    EXPECT_TRUE(page.contains("Исполнитель Тестов Т.Т.")) << page.toStdString();
    // The printed form joins level, code and department into one cell, as nstat does.
    EXPECT_TRUE(page.contains("6.10101000000000000/1")) << page.toStdString();
}

// The box for leaving out zero rows takes effect in this report once a department is typed. The
// first press proves that it does nothing alone, the second that it then narrows both the file and
// the view.
TEST(BudgetReportsWindow, WithoutZeroRowsOnlyWithADepartmentCode)
{
    Reports f;
    // Given before the window opens, as the button pressed next changes amounts in the table.
    f.ws.state.right_edit_budget = true;
    f.openWork();
    // The sum of the amounts in the query is blank when one of them is: "Погрешность" puts 0 into empty amounts
    // first, as the users do.
    f.w.Button20->click();
    f.w.noZerosBox->setChecked(true);
    f.w.Button9->click(); // no code: every row, no notice
    EXPECT_TRUE(f.dialogs.shown().isEmpty());
    // Each line ends with CRLF, so seven of them are the header and the same six rows as without
    // the box.
    EXPECT_EQ(f.textFile(QDir(f.db).filePath("budget.txt")).count("\r\n"), 7);

    f.w.Edit7->setText("1");
    // Setting the text from code doesn't apply the filter, so its handler is called by hand before
    // the report is run.
    f.w.rg1Click(); // the level filter reads the department typed
    f.w.Button9->click();
    EXPECT_EQ(f.dialogs.lastShown(), budget::kZeroRowsNotice);
    // Of the unit "1" only its leaf has amounts; the totals with none leave the
    // view and stay out.
    const QStringList lines = f.textFile(QDir(f.db).filePath("budget.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].contains("10101000000000000"));
    EXPECT_EQ(f.listed().size(), 1); // the view stays narrowed
}

// Button7 prints report 6 for receipts. The table is written before the window opens on the
// receipts side, and the codes typed with dashes come out without them.
TEST(BudgetReportsWindow, ReceiptsButtonsRunReportsFiveAndSix)
{
    Reports f;
    f.write({{8, "2-00-00-00-00-00-00-00-00", {{"NMB", "ДОХОДЫ"}}},
             {0, "2-01-01-00-00-00-00-00-00", {{"NMB", "Услуги"}, {"SM1T", 2.0}, {"S2DR", 1500.0}, {"DEP", "1"}}}},
            "bp20263");
    f.openWork(true);
    f.w.Button7->click();
    const QStringList lines = f.textFile(QDir(f.db).filePath("budget.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("Зачеты\t%"));
    // The percent is 1500 roubles / (2 thousand × 10) = 75. The received amount is shown in
    // thousands as 1,5.
    EXPECT_EQ(lines[2], "6\t20101000000000000\t __ "
                        "Услуги\t2\t0\t0\t0\t2\t2\t0\t1,5\t1,5\t1,5\t0\t75\t0\t0");
    EXPECT_TRUE(f.preview("report6").join('\n').contains("Отчет о поступивших платежах"));
}

// The view goes into the sheet from row 3 on, below the headings in row 1 and the template's own
// row 2. The article 1-01-01 is the third row of the view and so lands in row 5.
TEST(BudgetExportsWindow, ViewIntoTheWorkbook)
{
    Reports f;
    f.makeTemplate(f.db, "bud.xlsx");
    f.openWork();
    // Answers are queued before the click, because the question is asked and answered while
    // click() is still running. verifyDone() then shows that the queued question really came up.
    f.dialogs.expectAsk("Выгружаем бюджет в виде EXCEL-файла ?", ui::Answer::Yes);
    f.w.Button17->click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.lastShown(), "Выгрузка завершена");
    const QJsonObject c = f.cells(QDir(f.db).filePath("excel/200826Rbudget.xlsx"));
    EXPECT_EQ(cell(c, "C1"), "Код");
    EXPECT_EQ(cell(c, "A2"), "шаблон"); // row 2 as the template has it
    EXPECT_EQ(cell(c, "C5"), "10101000000000000");
    EXPECT_EQ(cell(c, "D5"), "Ремонт подстанций");
    EXPECT_EQ(c.value("F5").toObject().value("v").toDouble(), 110.0); // a number
    EXPECT_TRUE(c.value("AH1").isUndefined());                        // P is hidden: its column stays empty
    EXPECT_TRUE(c.value("AH5").isUndefined());
    EXPECT_EQ(cell(c, "AI1"), "%");
    EXPECT_EQ(c.value("AI5").toObject().value("v").toString(),
              "0"); // the percent as text
}

// Item 3 is "1+2", which brings a second question about using the plans of those months alone. The
// two answers are queued in the order in which the questions come.
TEST(BudgetExportsWindow, SpecialWorkbookMonthsOnly)
{
    Reports f;
    f.makeTemplate(f.db, "budqel.xlsx");
    f.openWork();
    f.w.rb1->setItemIndex(3);
    f.dialogs.expectAsk("Выгружаем бюджет в виде EXCEL-файла спец.формата?", ui::Answer::Yes);
    f.dialogs.expectAsk("Применяем плановые данные бюджета только ЗА 1+2 мес.ВЫ УВЕРЕНЫ? ", ui::Answer::Yes);
    // Here the box works without a department code, unlike in the printed report above.
    f.w.noZerosBox->setChecked(true);
    f.w.Button33->click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.lastShown(), "Отчет по бюджету ЖУВ сформирован");
    const QJsonObject c = f.cells(QDir(f.db).filePath("excel/200826R_QEL.xlsx"));
    // Only the three leaves have amounts: lines 7 to 9 without gaps.
    EXPECT_EQ(cell(c, "A7"), "10101000000000000");
    EXPECT_EQ(cell(c, "A9"), "10201000000000000");
    EXPECT_TRUE(c.value("A10").isUndefined());
    EXPECT_EQ(c.value("D7").toObject().value("v").toDouble(), 110.0);
    EXPECT_EQ(c.value("G7").toObject().value("v").toDouble(), 100.0);
    EXPECT_EQ(c.value("I7").toObject().value("v").toDouble(), 0.0);
}

// Runs the same button three times: cancelled, with a month that has no table, and with a good
// range. The first two must leave no workbook, so that the file read at the end comes from the
// third.
TEST(BudgetExportsWindow, PlannedRequestsOfAnArticle)
{
    Reports f;
    f.makeTemplate(f.plan, "planz.xlsx");
    // Each month has a table of its own in the plan folder, named by year and month. July and
    // August get one here, and September is left without on purpose.
    const auto entries = [&](int month, std::vector<Values> rows) {
        budgettest::appendRows(f.plan, tables::planEntriesName(2026, month), tables::planEntries, rows);
    };
    // All entries share one article, the one the cursor is moved to below. They differ in
    // department, month, sum and R1, and the row with R1 "0" is the one that must not be counted.
    const auto entry = [](const char* dep, const char* mon, double sum, const char* r1) {
        return Values{{"DEP", dep},   {"MON", mon}, {"NBAL", "10102000000000000"},
                      {"SUMMA", sum}, {"R1", r1},   {"KOMM", "Ремонт \"кровли\""}};
    };
    // Entered out of order, department 8 before 7, so that the order in the workbook shows sorting
    // and not the order of entry.
    entries(7, {entry("8", "7", 5.0, "1"), entry("7", "7", 1.0, "0"), entry("7", "7", 2.0, "1")});
    entries(8, {entry("7", "8", 3.0, "1")});
    f.openWork();
    f.w.Qve1->moveTo(3); // 1-01-02, business unit "2": the financial entries
    // Builds a handler that fills in the dialog. Months count from 1 and combo indexes from 0,
    // hence the minus 1. Button1 confirms and Button2 cancels. The inner lambda captures by value,
    // because it runs after range() has returned and its parameters are gone.
    const auto range = [](int first, int last, bool ok) {
        return [=](ui::Window& w) {
            auto& d = static_cast<TW_pb&>(w);
            d.cb1->setCurrentIndex(first - 1);
            d.cb2->setCurrentIndex(last - 1);
            (ok ? d.Button1 : d.Button2)->click();
        };
    };
    // A reversed range keeps the dialog open; the user then cancels.
    f.dialogs.expectModal("W_pb", [&](ui::Window& w) {
        // The confirm click comes back with the dialog still open, so the notice can be checked
        // here and the same window then cancelled. Without the second click the dialog would have
        // no end.
        range(8, 7, true)(w);
        EXPECT_EQ(f.dialogs.lastShown(), "Диапазон указан неверно");
        static_cast<TW_pb&>(w).Button2->click();
    });
    f.w.Button45->click();
    EXPECT_FALSE(QFile::exists(f.home.file("qel/planz.xlsx")));

    // September has no table: the message, no workbook.
    f.dialogs.expectModal("W_pb", range(7, 9, true));
    f.w.Button45->click();
    // July and August do have tables, but one missing month in the range is enough to stop the
    // whole export.
    EXPECT_EQ(f.dialogs.lastShown(), "ОШИБКА : за период нет БД плановых заявок");
    EXPECT_FALSE(QFile::exists(f.home.file("qel/planz.xlsx")));

    f.dialogs.expectModal("W_pb", range(7, 8, true));
    f.w.Button45->click();
    f.dialogs.verifyDone();
    const QJsonObject c = f.cells(f.home.file("qel/planz.xlsx"));
    EXPECT_EQ(cell(c, "B2"), "Плановые заявки подразделений по статье бюджета "
                             "10102000000000000 Оплата подрядчикам");
    EXPECT_EQ(cell(c, "B3"), "за период 2026 год, 7 - 8 месяцы по ОПЕРАЦИОННОЙ ДЕЯТЕЛЬНОСТИ");
    // Rows 5 and 6 are department 7 for July and August, and row 7 is department 8.
    EXPECT_EQ(cell(c, "B5"), "Служба подстанций"); // by department, then month
    EXPECT_EQ(cell(c, "C6"), "8");
    EXPECT_EQ(cell(c, "B7"), "Служба линий");
    EXPECT_EQ(cell(c, "E7"), "Ремонт \"кровли\"");
    EXPECT_EQ(cell(c, "B8"), "ИТОГО НА СУММУ");
    // 2 + 3 of department 7 and 5 of department 8 make 10. The entry of 1 with R1 "0" would make
    // it 11.
    EXPECT_EQ(c.value("D8").toObject().value("v").toDouble(), 10.0);
    EXPECT_EQ(cell(c, "B10"), "в том числе");
    // The two department totals are 5 each, and together they must come back to the grand total in
    // D8.
    EXPECT_EQ(c.value("D12").toObject().value("v").toDouble() + c.value("D13").toObject().value("v").toDouble(), 10.0);
    // The frame is checked at the table's heading row and at the last total, so a frame that stops
    // short of the totals is noticed.
    EXPECT_EQ(c.value("B4").toObject().value("border").toArray().at(0).toString(), "thin");
    EXPECT_EQ(c.value("D13").toObject().value("border").toArray().at(0).toString(), "thin");
}

TEST(ArticleStatementWindow, OnlyPreparedCurrentDocuments)
{
    Reports f;
    // The statement reads all three document tables, so they are created even though two of them
    // stay empty.
    for (const char* t : {"docz", "doc", "etdoc"})
        tables::createTable(f.db, QString::fromLatin1(t), tables::paydocRecord);
    // The two documents differ in VAYN. The article belongs to unit "1", so the one of 5 roubles
    // with "2" has to stay out, which the line count below confirms.
    budgettest::appendRows(f.db, "docz", tables::paydocRecord,
                           {{{"NBAL", "10101000000000000"},
                             {"VAYN", "1"},
                             {"TBUD", 1},
                             {"SUMZ", 700.0},
                             {"KVIT", "А"},
                             {"D5", QDate(2026, 8, 5)},
                             {"N", "15/26"},
                             {"NMPOL", "ООО Подряд"}},
                            {{"NBAL", "10101000000000000"},
                             {"VAYN", "2"},
                             {"TBUD", 1},
                             {"SUMZ", 5.0},
                             {"KVIT", "А"},
                             {"D5", QDate(2026, 8, 5)}}});
    f.openWork();
    f.w.Qve1->moveTo(2);
    // Item 1 is the second month of the quarter, August, which gives the question its "2 месяц"
    // and the end date 31.08.2026.
    f.w.rb1->setItemIndex(1);
    f.dialogs.expectAsk("ФОРМИРУЕМ Справку по статье 10101000000000000 ЗА b20263 "
                        "квартал . Выбор заявок за 2 месяц "
                        "по - 31.08.2026 .ВЫ УВЕРЕНЫ?",
                        ui::Answer::Yes);
    f.w.Button21->click();
    f.dialogs.verifyDone();
    const QStringList lines = f.textFile(QDir(f.db).filePath("spravka.txt")).split("\r\n", Qt::SkipEmptyParts);
    // The header, five group rows and one document. The blank group rows are made of tabs and are
    // not empty strings, so skipping empty parts does not remove them.
    ASSERT_EQ(lines.size(), 7);
    QStringList captions;
    for (qsizetype i = 1; i < lines.size(); ++i)
        captions << lines[i].section('\t', 3, 3);
    EXPECT_EQ(captions,
              (QStringList{"", "ТЕКУЩИЕ", "ФАКТИЧЕСКАЯ оплата - текущие", "", "ПОДГОТОВЛЕНО - текущие", "ООО Подряд"}));
    const QString page = f.preview("statement").join('\n');
    EXPECT_TRUE(page.contains("Справка о платежах")) << page.toStdString();
    EXPECT_TRUE(page.contains("Статья бюджета - 10101000000000000 Ремонт подстанций")) << page.toStdString();
    EXPECT_TRUE(page.contains("Филиал Север. Период")) << page.toStdString();
    EXPECT_TRUE(page.contains("2 месяц по -31.08.2026")) << page.toStdString();
    EXPECT_TRUE(page.contains("700,00")) << page.toStdString();
}

// The statement is built through the work table tmpdoc. When another copy of the program holds
// that table, the run must stop with the busy message and leave neither a preview nor a file from
// earlier data.
TEST(ArticleStatementWindow, AFailedRebuildPrintsNothing)
{
    Reports f;
    for (const char* t : {"docz", "doc", "etdoc"})
        tables::createTable(f.db, QString::fromLatin1(t), tables::paydocRecord);
    f.openWork();
    // Item 4 is the whole quarter, so the end date in the question is 30.09.2026.
    f.w.rb1->setItemIndex(4);
    const QString ask = "ФОРМИРУЕМ Справку по статье 10000000000000000 ЗА b20263 "
                        "квартал . Выбор заявок за 1+2+3 "
                        "месяц по - 30.09.2026 .ВЫ УВЕРЕНЫ?";
    f.dialogs.expectAsk(ask, ui::Answer::Yes);
    f.w.Button21->click();
    // The first run shows that the same click does give a preview when the table is free, so the
    // missing one later is due to the held table.
    ASSERT_NE(f.dialogs.lastPreview(), nullptr);
    // Both results of the first run are removed; otherwise the checks at the end would find them
    // and fail.
    f.dialogs.clearPreviews();
    QFile::remove(QDir(f.db).filePath("spravka.txt"));
    {
        // Holds tmpdoc until the closing brace, so the table is in use for exactly the one click.
        // The question still comes first and the error follows the answer.
        budgettest::OtherCopy holder(f.work, "tmpdoc");
        f.dialogs.expectAsk(ask, ui::Answer::Yes);
        f.dialogs.expectError(tables::kWorkTableBusyText);
        f.w.Button21->click();
        f.dialogs.verifyDone();
    }
    EXPECT_EQ(f.dialogs.lastPreview(), nullptr);
    EXPECT_FALSE(QFile::exists(QDir(f.db).filePath("spravka.txt")));
}
