// The schedule report read back by openpyxl: two centres over three weeks in both sections with totals and the
// closing balance, the week columns' limit and the week codes that cannot be placed, empty rows left out with the
// totals still right, the totals check, and the department schedule's differences.
#include "contracts/payment_schedule.h"
#include "contracts/schedule_report.h"
#include "openpyxl.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct GpRow {
    const char* pn;
    const char* kod;
    const char* zfo;
    double sp, spp, so, spo, spd = 0;
};

struct ScheduleReport : ::testing::Test {
    testsupport::TempHome home;
    const QString db = home.file(QStringLiteral("db"));
    QJsonObject sheet; // the last report's first sheet as openpyxl read it

    ScheduleReport()
    {
        QDir().mkpath(db);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
    }

    void add(std::initializer_list<GpRow> rows)
    {
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        for (const GpRow& r : rows) {
            t.append();
            t.field("PN").set(QString::fromLatin1(r.pn));
            t.field("KOD").set(QString::fromLatin1(r.kod));
            t.field("ZFO").set(QString::fromUtf8(r.zfo));
            t.field("SP").set(r.sp);
            t.field("SPP").set(r.spp);
            t.field("SO").set(r.so);
            t.field("SPO").set(r.spo);
            t.field("SPD").set(r.spd);
            t.post();
        }
    }

    static contracts::ScheduleReportOptions range(const char* from, const char* to)
    {
        contracts::ScheduleReportOptions o;
        o.from = QString::fromLatin1(from);
        o.to = QString::fromLatin1(to);
        o.now = QDateTime(QDate(2024, 3, 20), QTime(9, 5, 7));
        return o;
    }

    // Fills a template whose row 8 holds an opening balance in B and E, saves it and reads it back.
    contracts::ScheduleReportResult run(const contracts::ScheduleReportOptions& o)
    {
        sheet::Workbook book;
        book.sheet(1).set(8, 2, 100.0);
        book.sheet(1).set(8, 5, 50.0);
        const contracts::ScheduleReportResult r = contracts::fillScheduleReport(book.sheet(1), db, o);
        if (!r.stop.isEmpty())
            return r;
        const QString path = home.file(QStringLiteral("gp_1.xlsx"));
        book.save(path);
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error;
        sheet = sheets.isEmpty() ? QJsonObject() : sheets[0].toObject();
        return r;
    }

    bool has(const char* a1) const { return sheet["cells"].toObject().contains(QString::fromLatin1(a1)); }
    QJsonObject cell(const char* a1) const { return sheet["cells"].toObject()[QString::fromLatin1(a1)].toObject(); }
    QString text(const char* a1) const { return cell(a1)["v"].toVariant().toString(); }
    double number(const char* a1) const { return cell(a1)["v"].toDouble(); }
    QString formula(const char* a1) const { return cell(a1)["f"].toString().toUpper(); }
    QString fill(const char* a1) const { return cell(a1)["fill"].toString(); }
};

const GpRow kThreeWeeks[] = {
    {"2024031", "1302", "1302 Капитальное строительство", 10, 20, 12, 15},
    {"2024032", "1303", "1303 Эксплуатация сетей", 7, 9, 3, 9},
    {"2024033", "1302", "1302 Капитальное строительство", 5, 0, 5, 0},
    {"2024041", "1302", "1302 Капитальное строительство", 99, 99, 99, 99}, // outside the range
};

TEST_F(ScheduleReport, TwoCentresThreeWeeksBothSectionsTotalsAndClosingBalance)
{
    add({kThreeWeeks[0], kThreeWeeks[1], kThreeWeeks[2], kThreeWeeks[3]});
    const auto r = run(range("2024031", "2024033"));
    EXPECT_TRUE(r.stop.isEmpty());
    EXPECT_TRUE(r.mismatch.isEmpty()) << r.mismatch;

    EXPECT_EQ(text("A2"), "20.03.2024 09:05:07");
    EXPECT_EQ(text("B4"), "2024031 - 2024033");
    EXPECT_EQ(text("A6"), "Календарный период");
    EXPECT_EQ(text("E6"), "03_2024");
    EXPECT_EQ(number("H7"), 2);
    EXPECT_EQ(text("K9"), "План");
    EXPECT_EQ(text("M9"), "Откл.");
    EXPECT_FALSE(has("N6"));
    for (const char* m : {"B6:D6", "B7:D7", "E6:G6", "E7:G7", "K6:M6"})
        EXPECT_TRUE(sheet["merges"].toArray().contains(QString::fromLatin1(m))) << m;
    // Spans of grouped columns are named by their first column: C:D, then fact and deviation of each week.
    EXPECT_EQ(sheet["columnLevels"].toObject(), (QJsonObject{{"C", 1}, {"F", 1}, {"I", 1}, {"L", 1}}));

    // Receipts: plan SPP, fact SPO, deviation fact - plan.
    EXPECT_EQ(text("A11"), "ПОСТУПЛЕНИЯ");
    EXPECT_EQ(cell("A11")["color"].toString(), "0000FF");
    EXPECT_EQ(text("A12"), "1302 Капитальное строительство");
    EXPECT_EQ(cell("A12")["comment"].toString(), "1302");
    EXPECT_EQ(number("E12"), 20);
    EXPECT_EQ(number("F12"), 15);
    EXPECT_EQ(formula("G12"), "=F12-E12");
    EXPECT_EQ(number("G12"), -5);
    EXPECT_EQ(fill("G12"), "FF0000");
    EXPECT_EQ(formula("M12"), "=L12-K12");
    EXPECT_EQ(fill("M12"), ""); // a deviation of 0 is not marked
    EXPECT_EQ(formula("B12"), "=E12+K12");
    EXPECT_EQ(formula("C12"), "=F12+L12");
    EXPECT_EQ(formula("D12"), "=B12-C12");
    EXPECT_EQ(number("D12"), 5);
    EXPECT_EQ(text("A13"), "1303 Эксплуатация сетей");
    EXPECT_EQ(number("H13"), 9);
    EXPECT_EQ(formula("B11"), "=SUM(B12:B13)");
    EXPECT_EQ(number("B11"), 29);
    EXPECT_EQ(number("C11"), 24);
    EXPECT_EQ(cell("B11")["color"].toString(), "0000FF");

    // Expenses right after: plan SP, fact SO, deviation plan - fact.
    EXPECT_EQ(text("A14"), "РАСХОДЫ");
    EXPECT_EQ(text("A15"), "1302 Капитальное строительство");
    EXPECT_EQ(formula("G15"), "=E15-F15");
    EXPECT_EQ(number("G15"), -2);
    EXPECT_EQ(fill("G15"), "FF0000");
    EXPECT_EQ(number("J16"), 4);
    EXPECT_EQ(formula("B14"), "=SUM(B15:B16)");
    EXPECT_EQ(number("B14"), 22);
    EXPECT_EQ(number("C14"), 20);
    for (const char* row : {"12", "13", "15", "16"})
        EXPECT_EQ(sheet["rowLevels"].toObject()[QString::fromLatin1(row)].toInt(), 1) << row;
    EXPECT_FALSE(sheet["rowLevels"].toObject().contains(QStringLiteral("14")));

    // One empty row, then the closing balance: row 8 + receipts - expenses.
    EXPECT_EQ(text("A17"), "");
    EXPECT_EQ(text("A18"), "ИСХ.ОСТАТОК");
    EXPECT_TRUE(cell("A18")["bold"].toBool());
    EXPECT_EQ(formula("B18"), "=B8+B11-B14");
    EXPECT_EQ(number("B18"), 107);
    EXPECT_EQ(formula("E18"), "=E8+E11-E14");
    EXPECT_EQ(number("E18"), 60);
    EXPECT_EQ(cell("M19")["border"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"}));
    EXPECT_EQ(cell("A6")["border"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"}));
}

// One sheet row per change of KOD + ZFO; with one side only the other's totals come from the table.
TEST_F(ScheduleReport, NewRowAtEachChangeOfCentreText)
{
    add({{"2024031", "1302", "1302 Кап.строительство", 1, 0, 0, 0},
         {"2024032", "1302", "1302 Капитальное строительство", 2, 0, 0, 0}});
    auto o = range("2024031", "2024032");
    o.receipts = false;
    const auto r = run(o);
    EXPECT_TRUE(r.mismatch.isEmpty()) << r.mismatch;
    EXPECT_EQ(text("A12"), "РАСХОДЫ");
    EXPECT_EQ(text("A13"), "1302 Кап.строительство");
    EXPECT_EQ(text("A14"), "1302 Капитальное строительство");
    EXPECT_EQ(number("H14"), 2);
    EXPECT_EQ(formula("B16"), "=B8-B12");
}

TEST_F(ScheduleReport, WeeksThatCannotBePlacedStopTheReport)
{
    const struct {
        const char* name;
        const char* from;
        const char* to;
        const char* pn;
        QString stop;
    } cases[] = {
        {"18 weeks fill E to BF", "2024011", "2024052", "2024052", {}},
        {"19 weeks", "2024011", "2024053", "2024011", "Неверно указан диапазон периодов.операция прервана"},
        {"month 13", "2024124", "2025011", "2024131", "Ошибка определения ПН в отчете. Работа прервана"},
        {"week offset 6", "2024033", "2024042", "2024039", "Ошибка определения недели ПН в отчете. Работа прервана"},
        {"week not a digit", "2024033", "2024042", "202403x", "Ошибка определения недели ПН в отчете. Работа прервана"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        add({{c.pn, "1302", "1302", 1, 1, 1, 1}});
        const auto r = run(range(c.from, c.to));
        EXPECT_EQ(r.stop, c.stop);
        if (c.stop.isEmpty()) {
            EXPECT_EQ(text("BD6"), "05_2024");
            EXPECT_EQ(text("BF9"), "Откл.");
            EXPECT_FALSE(has("BG9"));
        }
    }
}

// Rows whose plan and fact add up to 1 or less go; section totals and the closing balance cover the rows left.
TEST_F(ScheduleReport, EmptyRowsLeftOutTotalsStillRight)
{
    add({{"2024031", "1301", "1301 Казначейство", 0, 0, 0, 0},
         {"2024031", "1302", "1302 Кап", 10, 20, 12, 15},
         {"2024031", "1303", "1303 Экс", 0.5, 0, 0.25, 0}});
    auto o = range("2024031", "2024031");
    o.dropEmpty = true;
    run(o);
    EXPECT_EQ(text("A11"), "ПОСТУПЛЕНИЯ");
    EXPECT_EQ(text("A12"), "1302 Кап"); // the only receipts row with amounts
    EXPECT_EQ(text("A13"), "РАСХОДЫ");
    EXPECT_EQ(text("A14"), "1302 Кап");
    EXPECT_EQ(text("A15"), "");
    EXPECT_EQ(text("A16"), "ИСХ.ОСТАТОК");
    EXPECT_EQ(formula("B13"), "=SUM(B14:B14)");
    EXPECT_EQ(number("B13"), 10);
    EXPECT_EQ(number("B16"), 110);
    EXPECT_TRUE(sheet["rowLevels"].toObject().isEmpty());
}

TEST_F(ScheduleReport, TotalsMismatchIsReported)
{
    // Two rows of one week and centre: the sheet keeps the second, the table sums both.
    add({{"2024031", "1302", "1302 Кап", 10, 0, 0, 0}, {"2024031", "1302", "1302 Кап", 4, 0, 0, 0}});
    const auto r = run(range("2024031", "2024031"));
    EXPECT_EQ(number("E14"), 4);
    EXPECT_EQ(formula("B14"), "=E14");
    EXPECT_EQ(r.mismatch, "ОШИБКА формирования отчета \nВсего поступлений план \n- по БД \nВсего поступлений факт "
                          "\n- по БД \nВсего расходов план 4\n- по БД 14\nВсего расходов факт \n- по БД \n");
}

TEST_F(ScheduleReport, DepartmentScheduleDifferences)
{
    add({{"2024031", "2", "2 Департамент", 10, 0, 12, 0, 6}});
    auto o = range("2024031", "2024031");
    o.holding = true;
    o.bookedPlan = true;
    o.redFill = false;
    o.receipts = false;
    const auto r = run(o);
    EXPECT_EQ(text("A6"), "Месяц_Год");
    EXPECT_EQ(text("B9"), "Оформлено");
    EXPECT_EQ(text("E9"), "Оформлено");
    EXPECT_EQ(number("E13"), 6); // SPD
    EXPECT_EQ(number("G13"), -6);
    EXPECT_TRUE(cell("G13")["bold"].toBool());
    EXPECT_EQ(fill("G13"), "");
    EXPECT_TRUE(r.mismatch.endsWith("\n\nПРИ РЕЖИМЕ ОФОРМЛЕНО/ОПЛАЧЕНО ЭТО НЕ ОШИБКА")) << r.mismatch;
}

TEST(ScheduleReportColumns, ExcGivesTheColumnLetters)
{
    EXPECT_EQ(contracts::exc(9, 5), "E");
    EXPECT_EQ(contracts::exc(12, 58), "BF");
}

} // namespace
