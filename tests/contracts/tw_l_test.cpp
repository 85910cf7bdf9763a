// The limits window: the mask rows of a limit, the limit statement and the project statement with their
// workbooks, over a period collection written by a stand-in for the budget's.
#include "contracts/period_collection_link.h"
#include "contracts/tw_l.h"
#include "stand_in_collection.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "support/budget_folder.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <gtest/gtest.h>

namespace {

QDate dateFrom(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }

struct LimitsWindow : ::testing::Test {
    testsupport::BudgetFolder f;
    // Today for the window: it closes the default period and gives the workbooks their prefix,
    // 200324 for 20.03.2024.
    text::ScopedClock clock{dateFrom("20.03.2024")};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{f.home.path(), dialogs};
    StandInCollection collection;
    QStringList shown;
    Tw_l* w = nullptr;

    LimitsWindow()
    {
        sheet::Workbook().save(QDir(f.db).filePath(QStringLiteral("limit.xlsx")));
        ws.state.db_path = f.db;
        // Five days before the clock's day, so the checks for 20.03.2024 also show that the period
        // doesn't end on this date.
        ws.state.work_date = QStringLiteral("15.03.2024");
        w = &ws.create(ws.w_l);
        // Takes the place of showing the workbook: the path is only noted, and the test compares
        // the list.
        w->showWorkbook = [this](const QString& path) { shown << path; };
    }
    // The window is hidden while the collection and the list it reports to still exist; both are
    // destroyed before the workstation.
    ~LimitsWindow() override { w->hide(); }

    // Reads record 1, so the limit under test has to be the first one added.
    QVariant limit(const char* field) const { return f.value(QStringLiteral("limit"), 1, field); }
    sheet::Workbook workbook(const char* name) const
    {
        return sheet::Workbook::open(QDir(files::localFolder()).filePath(QString::fromLatin1(name)));
    }
};

// setPeriodCollection is what enables both report buttons, which is why the statement tests call
// it first.
TEST_F(LimitsWindow, ReportButtonsWaitForThePeriodCollection)
{
    EXPECT_FALSE(w->Button1->isEnabled());
    EXPECT_FALSE(w->Button2->isEnabled());
    w->setPeriodCollection(&collection);
    EXPECT_TRUE(w->Button1->isEnabled());
    EXPECT_TRUE(w->Button2->isEnabled());
}

TEST_F(LimitsWindow, MaskRowsOfThisLimitOrAll)
{
    f.add("limit", {{"IDL", 1}, {"NML", "Ремонт"}});
    f.add("limit", {{"IDL", 2}, {"NML", "Связь"}});
    f.add("limst", {{"IDL", 1}, {"DK", "-"}, {"TPB", "201"}});
    f.add("limst", {{"IDL", 2}, {"DK", "+"}, {"TPB", "101"}});
    w->show();
    EXPECT_EQ(w->dtp2->date(), dateFrom("20.03.2024"));
    // 30 days before the clock's day: 10 to reach 29 February, since 2024 is a leap year, and 20
    // in March.
    EXPECT_EQ(w->dtp1->date(), dateFrom("19.02.2024"));
    EXPECT_EQ(w->tsl->rowCount(), 2);
    // Rows count from 0, so this is the limit with IDL 2, whose one mask row has TPB 101.
    w->Tl->moveTo(1);
    w->Button3Click();   // "Этот лимит"
    ASSERT_EQ(w->tsl->rowCount(), 1);
    EXPECT_EQ(w->tsl->value(QStringLiteral("TPB")).toString(), QStringLiteral("101"));
    // A new mask row counts expenses of the current limit.
    w->DBNavigator2->press(ui::Navigator::Insert);
    // The insert fills DK and IDL before anything is typed; IDL comes from the current limit,
    // which is 2 after the move above.
    EXPECT_EQ(w->tsl->value(QStringLiteral("DK")).toString(), QStringLiteral("-"));
    EXPECT_EQ(w->tsl->value(QStringLiteral("IDL")).toInt(), 2);
    w->tsl->setValue(QStringLiteral("TPB"), QStringLiteral("3"));
    w->tsl->post();
    w->Button4Click();   // "Все настройки"
    EXPECT_EQ(w->tsl->rowCount(), 3);
    // Hidden, the window holds none of its tables.
    w->hide();
    for (const char* table : {"limit", "limst", "limin"})
        EXPECT_NO_THROW(dbf::Table::open(f.db, QString::fromLatin1(table), dbf::OpenMode::Exclusive)) << table;
}

TEST_F(LimitsWindow, LimitStatementCountsTheMaskRowsAndWritesItsWorkbook)
{
    w->setPeriodCollection(&collection);
    // SST is the starting remainder that R2 may include. STEK is set to show below that the
    // calculation leaves it at 5.
    f.add("limit", {{"IDL", 1}, {"NML", "Ремонт"}, {"SST", 1000}, {"STEK", 5}});
    f.add("limst", {{"IDL", 1}, {"DK", "-"}, {"TPB", "201"}});
    f.add("limst", {{"IDL", 1}, {"DK", "+"}, {"ZFO", "Z1"}});
    f.add("limst", {{"IDL", 2}, {"DK", "-"}});   // another limit's
    // The masks match by the start of NBAL or by ZFO. Expenses on 20101 and 20102 fit TPB 201 and
    // the one on 30101 doesn't; of the receipts, Z1 fits and Z9 doesn't.
    collection.rows = {
        {{"pr", "-"}, {"NBAL", "20101010000000000"}, {"ZFO", "Z1"}, {"VIDDT", "05"}, {"PROEKT", "P1"},
         {"N", "12/24"}, {"NP", "77"}, {"D3", dateFrom("05.03.2024")}, {"sumrur", 300}},
        {{"pr", "-"}, {"NBAL", "20102000000000000"}, {"ZFO", "Z2"}, {"N", "13/24"}, {"D5", dateFrom("10.03.2024")},
         {"sumrur", 100}},
        {{"pr", "-"}, {"NBAL", "30101000000000000"}, {"sumrur", 50}},
        {{"pr", "+"}, {"NBAL", "10101000000000000"}, {"ZFO", "Z1"}, {"NP", "5"}, {"D3", dateFrom("01.03.2024")},
         {"sumrur", 500}},
        {{"pr", "+"}, {"NBAL", "10102000000000000"}, {"ZFO", "Z9"}, {"sumrur", 70}},
    };
    w->show();
    w->Button1Click();
    EXPECT_EQ(collection.asked, QStringLiteral("3 -1 19.02.2024 20.03.2024 -1 1"));
    // 300 + 100; the expense of 50 lies outside the mask.
    EXPECT_EQ(limit("DOCR").toDouble(), 400);
    EXPECT_EQ(limit("DOCP").toDouble(), 500);
    // 1000 at the start + 500 received - 400 spent.
    EXPECT_EQ(limit("R2").toDouble(), 1100);   // the starting remainder counted
    EXPECT_EQ(limit("DTR").toDate(), dateFrom("19.02.2024"));
    EXPECT_EQ(limit("DTP").toDate(), dateFrom("20.03.2024"));
    EXPECT_EQ(limit("STEK").toDouble(), 5);

    const QString path = QDir(files::localFolder()).filePath(QStringLiteral("200324_limit.xlsx"));
    EXPECT_EQ(shown, QStringList{path});
    const sheet::Workbook book = workbook("200324_limit.xlsx");
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.value("B1").text(), QStringLiteral("Лимит Ремонт"));
    EXPECT_EQ(s.value("B2").text(), QStringLiteral("Справка за период c 19.02.2024 по 20.03.2024"));
    // The workbook gives 500 - 400 = 100, although R2 in the table holds 1100.
    EXPECT_EQ(s.value("B3").text(), QStringLiteral("Остаток 100,00"));   // without the starting remainder
    EXPECT_EQ(s.value("C5").number(), 400);
    EXPECT_EQ(s.value("D5").number(), 500);
    // Receipts first (direction "+" before "-"), then the expenses: the request in work before the paid one.
    EXPECT_EQ(s.value("B7").text(), QStringLiteral("01.03.2024  5 "));
    EXPECT_EQ(s.value("D7").number(), 500);
    EXPECT_EQ(s.value("E7").text(), QStringLiteral("10101000000000000 ЦФО Z1 Вид дт  Проект  "));
    // This document has no D3, so it is shown as prepared with its D5, 10.03.2024; the missing NP
    // leaves only blanks at the end.
    EXPECT_EQ(s.value("B8").text(), QStringLiteral("ПОДГОТОВЛЕН 10.03.2024 13/24  "));
    EXPECT_EQ(s.value("C8").number(), 100);
    EXPECT_EQ(s.value("B9").text(), QStringLiteral("05.03.2024 12/24 77 "));
    EXPECT_EQ(s.value("C9").number(), 300);
    // Three documents passed the masks and fill rows 7 to 9; the two left out don't appear.
    EXPECT_TRUE(s.value("B10").isEmpty());
    ASSERT_EQ(s.merges().size(), 1u);
    EXPECT_EQ(s.merges()[0], (sheet::Range{8, 4, 9, 4}));
    EXPECT_EQ(s.style(9, 5).bottom, sheet::BorderWeight::Thin);

    // Without "Учесть" the remainder is the period's alone; without "отчет" no workbook.
    shown.clear();
    w->cb1->setChecked(false);
    w->cb3->setChecked(false);
    w->Button1Click();
    // 500 - 400; the 1000 of SST stays out now.
    EXPECT_EQ(limit("R2").toDouble(), 100);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(LimitsWindow, ProjectStatementOfInvestmentActivity)
{
    w->setPeriodCollection(&collection);
    // The dictionary folder is chosen by year; 2024 is the year of the clock's day and of the
    // period.
    const QString spr = QDir(f.db).filePath(tables::dictionaryFolderName(2024));
    QDir().mkpath(spr);
    tables::createTable(spr, tables::projectsDictionary, tables::projects);
    // 0101000000 is the group: the two other codes share its first four digits, and no document
    // below names it, so its figures can only come from them.
    const std::pair<const char*, const char*> names[] = {
        {"0101000000", "Развитие сетей"}, {"0101100000", "Реконструкция ПС"}, {"0101200000", "Свод сетей"}};
    for (const auto& [code, name] : names) {
        dbf::Table t = dbf::Table::open(spr, tables::projectsDictionary);
        t.append();
        t.field("PROEKT").set(QString::fromLatin1(code));
        t.field("PROEKTN").set(QString::fromUtf8(name));
        t.post();
    }
    // The rows with VIDDT 42 count. The group gets -200 - 30 = -230 in expenses and 50 in
    // receipts, together -180; the 1000 under 05 would show at once in these sums.
    collection.rows = {
        {{"pr", "-"}, {"PROEKT", "0101100000"}, {"VIDDT", "42"}, {"N", "1/24"}, {"NP", "9"}, {"D3", dateFrom("01.03.2024")},
         {"sumrur", 200}},
        {{"pr", "+"}, {"PROEKT", "0101100000"}, {"VIDDT", "42"}, {"N", "2/24"}, {"sumrur", 50}},
        {{"pr", "-"}, {"PROEKT", "0101200000"}, {"VIDDT", "42"}, {"sumrur", 30}},
        {{"pr", "-"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}, {"sumrur", 1000}},   // not investment
    };
    w->show();
    w->cb4->setChecked(true);
    w->Button2Click();

    dbf::Table shod = dbf::Table::open(files::localDbFolder(), QStringLiteral("shod"));
    EXPECT_EQ(shod.recordCount(), 3);
    const sheet::Workbook book = workbook("200324_limitPR.xlsx");
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.value("B1").text(), QStringLiteral("Отчет по приходу-расходу ден.средств по проектам ИД  (в т.ч. с "
                                                   "учетом подготовленных заявок)"));
    EXPECT_EQ(s.value("B4").text(), QStringLiteral("КОД ПРОЕКТА"));
    EXPECT_EQ(s.value("E4").text(), QStringLiteral("Перерасход"));
    EXPECT_TRUE(s.value("B5").isEmpty());
    const sheet::Color cyan = sheet::Color::rgb(0, 255, 255), green = sheet::Color::rgb(0, 255, 0);
    // The group first, in capitals; each project's documents after it with "детально".
    EXPECT_EQ(s.value("B7").text(), QStringLiteral("0101000000\nРАЗВИТИЕ СЕТЕЙ"));
    EXPECT_EQ(s.value("C7").number(), -230);
    EXPECT_EQ(s.value("D7").number(), 50);
    // Written as text with a decimal comma, unlike the numbers in columns C and D.
    EXPECT_EQ(s.value("E7").text(), QStringLiteral("-180,00"));
    EXPECT_EQ(s.style(7, 5).fill, cyan);
    EXPECT_EQ(s.value("B8").text(), QStringLiteral("0101100000\nРеконструкция ПС"));
    // With neither D3 nor NP the request is described as being paid; request 1/24 below has both
    // and is shown with its payment number and date.
    EXPECT_EQ(s.value("E9").text(), QStringLiteral("Заявка 2/24 на стадии оплаты"));
    EXPECT_EQ(s.value("D9").number(), 50);
    EXPECT_EQ(s.style(9, 2).fontColor, sheet::Color::rgb(255, 0, 0));
    EXPECT_EQ(s.value("E10").text(), QStringLiteral("Заявка 1/24 № п.п.9 факт 01.03.2024"));
    // Expenses are negative in this statement, while the limit statement writes them as positive
    // amounts.
    EXPECT_EQ(s.value("C10").number(), -200);
    EXPECT_EQ(s.style(10, 5).fontColor, sheet::Color::rgb(128, 128, 0));
    EXPECT_EQ(s.value("B11").text(), QStringLiteral("0101200000\nСвод сетей"));
    EXPECT_EQ(s.style(11, 4).fill, green);
    EXPECT_FALSE(s.style(11, 5).fill.isSet());
}

} // namespace
