// The salary and social-tax summaries: groups by unit and kind, recipients, left-out requests, hidden rows,
// colours, merges, the outline and the control check, read back with openpyxl.
#include "openpyxl.h"
#include "platform/text/clock.h"
#include "reports_fixture.h"
#include "requests/salary_summary.h"

#include <QJsonObject>
#include <QPushButton>

using namespace reportstest;

namespace {

// Runs the salary and social-tax summaries from the window's buttons and checks the workbooks they
// write. The fixture prepares two named units and the template, and the tests add requests to docz
// through one helper. Salary requests are matched with recipients in kl, social-tax requests with
// codes in kbkf. A second helper clicks the button and reads the workbook back as JSON, from which
// cell values and fills are picked by address. The messages collected by the dialogs are checked
// along with the cells, because the control check reports its result there.
class SalarySummaryTest : public ReportsTest {
protected:
    SalarySummaryTest()
    {
        add("bizp", {{"NUM", "1"}, {"NAME", "Север"}});
        add("bizp", {{"NUM", "2"}, {"NAME", "Юг"}});
        makeTemplate("zpved.xls");
        open(2);
    }

    // Only the payee's name, the note, TBUD, the sum, the kind and the basis vary; the other
    // requisites are fixed so that rows differ just in what a test is about. The note goes to R3
    // and carries the unit and department, and TBUD separates current payments (1) from debt (2).
    void request(const char* payee, const char* note, int tbud, double sum, const char* kprog = "зарплата",
                 const char* osn = "")
    {
        add("docz", {{"Z", "1"}, {"KVIT", "А"}, {"KPROG", kprog}, {"INNPOL", "7701"}, {"ACCPOL", "4081"},
                     {"NMPOL", payee}, {"BICBPOL", "0445"}, {"BNKPOL", "Банк"}, {"R3", note}, {"NBAL", "101"},
                     {"NMBAL", "ЗП"}, {"TBUD", tbud}, {"SUMZ", sum}, {"OSN", osn}});
    }

    // The report is finished when the click returns, so the file can be read at once. A wrong
    // sheet count is recorded without stopping the test, and the empty object then makes later
    // lookups give null values instead of indexing an empty array.
    QJsonObject run(QPushButton* button, const QString& file)
    {
        button->click();
        QString error;
        const QJsonArray sheets = openpyxlDump(db + "/excel/" + file, &error);
        EXPECT_EQ(sheets.size(), 1) << error.toStdString();
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject();
    }
};

// A missing cell gives an undefined JSON value at each step and ends as a null QVariant, so a test
// can check that a cell is empty with isNull().
QVariant v(const QJsonObject& sheet, const char* a1)
{
    return sheet["cells"].toObject()[a1].toObject()["v"].toVariant();
}

QString fillOf(const QJsonObject& sheet, const char* a1)
{
    return sheet["cells"].toObject()[a1].toObject()["fill"].toString();
}

TEST(SalarySummaryUnits, SecondUnitUnlessZero)
{
    struct Case { const char* note; int unit; const char* department; };
    // The number after the slash wins unless it is zero: "1 / 2" gives unit 2, but "1 / 0" falls
    // back to 1. A note without a slash gives its only number, and one without "#" gives an empty
    // department.
    const Case cases[] = {{"1 / 0 # Бухгалтерия", 1, "Бухгалтерия"}, {"1 / 2 # Цех", 2, "Цех"}, {"3", 3, ""},
                          {"101 # Склад", 101, "Склад"}};
    for (const Case& c : cases) {
        const requests::GroupUnit g = requests::groupUnit(c.note);
        EXPECT_EQ(g.unit, c.unit) << c.note;
        EXPECT_EQ(g.department, QString::fromUtf8(c.department)) << c.note;
    }
}

TEST_F(SalarySummaryTest, SalaryMatrix)
{
    // The fixed day is what puts 200306 at the start of the report's file name.
    text::ScopedClock clock(QDate(2006, 3, 20));
    add("kl", {{"N", "1"}, {"COMMENT", "Иванов"}, {"INNPOL", "7701"}, {"ACCPOL", "4081"}, {"NMPOL", "Иванов И."},
               {"BICBPOL", "0445"}, {"BNKPOL", "Банк"}, {"R3", "1000"}});
    add("kl", {{"N", "1"}, {"COMMENT", "Петров"}, {"NMPOL", "Петров П."}, {"R3", "0"}});
    // This row has another N, so it is no salary recipient: the control total in B9 stays 1000
    // rather than 1005.
    add("kl", {{"N", "2"}, {"COMMENT", "Не получатель"}, {"R3", "5"}});
    request("Иванов И.", "1 / 0 # Бухгалтерия", 1, 600);
    request("Иванов И.", "1 / 2 # Цех", 1, 300);
    request("Иванов И.", "1 / 0 # Бухгалтерия", 2, 100);
    // Сидоров has no row in kl. His 50 is left out of the matrix and makes the control sums differ
    // on purpose.
    request("Сидоров С.", "1 / 0 # Бухгалтерия", 1, 50);
    const QJsonObject s = run(window->Button32, "200306_zpved.xlsx");
    const QStringList shown = dialogs.shown();
    // Stops the test here if a message is missing, since the next lines index the list.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], "В списке зарпл.получателей отсутствует получатель 7701 / 4081 / Сидоров С. / 0445 /Банк а заявки "
                        "на з.п. есть \r\n ОТЧЕТ НЕДОСТОВЕРНЫЙ (эти заявки не вкл.).");
    EXPECT_EQ(shown[1], requests::kCloseExcelText);
    // The requests add up to 600 + 300 + 100 + 50 = 1050, but the matrix holds 1000 because the 50
    // without a recipient is not in it.
    EXPECT_EQ(shown[2], "ОТЧЕТ СФОРМИРОВАН НЕВЕРНО\nКонтрольные суммы :\nЗаявок на общую сумму 1\u00A0050,00\n"
                        "Заявок (в разрезе получателей)на общую сумму 1\u00A0050,00\nОбщая сумма итогового отчета "
                        "1\u00A0000,00");
    EXPECT_EQ(shown[3], "Отчет сформирован в файле " + db + "/excel/200306_zpved.xlsx");

    EXPECT_EQ(v(s, "A2").toString(), "РЕЕСТР ЗП");
    // Columns: unit 1 current and debt, unit 2 current.
    EXPECT_EQ(v(s, "E2").toString(), "Север");
    // F2 is covered by the merge E2:F2, where the unit's name is kept in the left cell.
    EXPECT_TRUE(v(s, "F2").isNull());
    EXPECT_EQ(v(s, "G2").toString(), "Юг");
    EXPECT_EQ(v(s, "E3").toString(), "Бухгалтерия");
    EXPECT_EQ(v(s, "E4").toString(), "101 ЗП");
    EXPECT_EQ(v(s, "E5").toString(), "текущий");
    EXPECT_EQ(v(s, "F5").toString(), "задолж.");
    // The unit total covers both of its columns, 600 current + 100 debt, and stands in the left
    // cell of the merge E7:F7.
    EXPECT_DOUBLE_EQ(v(s, "E7").toDouble(), 700);
    EXPECT_DOUBLE_EQ(v(s, "G7").toDouble(), 300);
    EXPECT_EQ(fillOf(s, "E7"), "00FFFF");
    // Recipients: Иванов's requests by column, the sum in D and the difference in C; Петров hidden.
    EXPECT_EQ(v(s, "A11").toString(), "Иванов");
    EXPECT_DOUBLE_EQ(v(s, "B11").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(v(s, "E11").toDouble(), 600);
    EXPECT_DOUBLE_EQ(v(s, "F11").toDouble(), 100);
    EXPECT_DOUBLE_EQ(v(s, "G11").toDouble(), 300);
    EXPECT_DOUBLE_EQ(v(s, "D11").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(v(s, "C11").toDouble(), 0);
    EXPECT_EQ(s["cells"].toObject()["D11"].toObject()["f"].toString(), "=SUM(E11:G11)");
    // Row 12 is Петров, who has a zero control sum and no requests.
    EXPECT_TRUE(s["hiddenRows"].toArray().contains(12));
    EXPECT_EQ(fillOf(s, "B12"), "008000");
    EXPECT_EQ(fillOf(s, "C11"), "");
    EXPECT_DOUBLE_EQ(v(s, "D9").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(v(s, "B9").toDouble(), 1000);
    const QJsonArray merges = s["merges"].toArray();
    EXPECT_TRUE(merges.contains("E2:F2"));
    EXPECT_TRUE(merges.contains("E7:F7"));
    // The debt column sits one outline level down, so it can be folded away under its unit.
    EXPECT_EQ(s["columnLevels"].toObject()["F"].toInt(), 1);
}

TEST_F(SalarySummaryTest, SocialTaxByCode)
{
    text::ScopedClock clock(QDate(2006, 3, 20));
    add("kbkf", {{"KBK", "18210202010061000160"}, {"T1", "ЕСН"}, {"R1", "500,00"}});
    // A code of another tax, which must not get a row of its own: the sheet has the ЕСН code in
    // row 11.
    add("kbkf", {{"KBK", "39210202010061000160"}, {"T1", "НДС"}, {"R1", "1"}});
    // The code is taken from the basis text and must equal KBK in kbkf. The payee plays no part in
    // the match, as kl gets no rows here.
    request("ИФНС", "2 # Налоги", 1, 500, "ЕСН", "КБК 18210202010061000160");
    const QJsonObject s = run(window->Button35, "200306_ESN.xlsx");
    // The request's 500 reaches the matrix in full, so neither a left-out request nor a
    // control-sum mismatch is reported.
    EXPECT_EQ(dialogs.shown(), QStringList({requests::kCloseExcelText,
                                            "Отчет сформирован в файле " + db + "/excel/200306_ESN.xlsx"}));
    EXPECT_EQ(v(s, "A2").toString(), "РЕЕСТР ЕСН");
    EXPECT_EQ(v(s, "A11").toString(), "18210202010061000160");
    EXPECT_DOUBLE_EQ(v(s, "E11").toDouble(), 500);
    EXPECT_EQ(v(s, "E2").toString(), "Юг");
    EXPECT_EQ(s["hiddenRows"].toArray().size(), 0);
}

TEST_F(SalarySummaryTest, NoPreparedRequests)
{
    // Clicked directly and not through run(), which would expect a workbook to read.
    window->Button32->click();
    EXPECT_EQ(dialogs.lastShown(), requests::kNoSpecialRequestsText);
}

} // namespace
