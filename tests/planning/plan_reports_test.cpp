// The plan input window's workbooks read back by openpyxl: the quarter's entries with their totals and borders, and
// the yearly plan with the budget's totals rolled up, colours by type and the months grouped under their quarter.
#include "openpyxl.h"
#include "plan_input.h"
#include "plan_templates.h"
#include "platform/files/local_folder.h"
#include "ui/grid.h"

#include <QCheckBox>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using plantest::append;

// Each case builds its own fixture, so a report starts from the same tables whatever ran before
// it. The constructor adds the budget's total rows and the entries of three quarters but leaves
// the window closed: the test calls open() itself, passing the item of the department list, which
// is why the third department is added to cb4 here.
struct Reports : plantest::PlanInput {
    Reports() : PlanInput(true)
    {
        newdb::writePlanTemplates(f.plan);
        plan->cb4->addItem("4 Отдел связи");
        // These two rows carry the totals. The yearly report prints their codes without the
        // trailing zeros, as "2" and "201", and sums the articles beneath them.
        append(f.db, "b20263", {{"t", 8}, {"TPB", "20000000000000000"}, {"NMB", "РАСХОДЫ"}});
        append(f.db, "b20263", {{"t", 7}, {"TPB", "20100000000000000"}, {"NMB", "Текущие"}});
        tables::createTable(f.plan, "inplan20261", tables::planEntries);
        tables::createTable(f.plan, "inplan20264", tables::planEntries);
        tables::createTable(f.plan, "inplan20267", tables::planEntries);
        // The sums are all different, so a figure in a report shows which entries went into it.
        // Expenses under full codes give 2 + 7 = 9 for department 2 and 2 + 4 + 7 = 13 for all
        // departments; the only receipt is 5.
        entry("inplan20261", "2", "20101000000000000", "Материалы", 2, "1");
        entry("inplan20264", "3", "20101000000000000", "Материалы", 4, "");
        entry("inplan20267", "2", "20102000000000000", "Подряд", 7, "1");
        entry("inplan20267", "2", "10101000000000000", "Аренда", 5, "0");
        // The quarter's report lists this shorter code and counts it as an expense. The yearly
        // plan does not: article 20101000000000000 shows 2 there, not 3.
        entry("inplan20267", "2", "2010100000000", "Короткий код", 1, "0");
    }

    void entry(const char* table, const char* dep, const char* nbal, const char* name, double sum, const char* r1)
    {
        append(
            f.plan, table,
            {{"DEP", dep}, {"NBAL", nbal}, {"NMBAL", name}, {"SUMMA", sum}, {"R1", r1}, {"KOMM", "по \"договору\""}});
    }

    // A failed dump is reported with its error text and gives an empty object, so the checks that
    // follow compare empty strings instead of indexing an empty array.
    QJsonObject cells(const char* file) const
    {
        QString error;
        const QJsonArray sheets = openpyxlDump(files::localFolder() + "/" + file, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error;
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject();
    }
};

QString value(const QJsonObject& sheet, const QString& cell)
{
    // A missing cell passes through the chain as an empty string. Numbers come back as plain text,
    // so a sum of 5 compares equal to "5".
    return sheet["cells"].toObject()[cell].toObject()["v"].toVariant().toString();
}

QString column(const QJsonObject& sheet, const char* letter, int from)
{
    QStringList out;
    // The list ends at the first empty cell. A zero reads as "0" and does not end it, which lets
    // "7,0,7" include a zero total.
    for (int row = from; !value(sheet, letter + QString::number(row)).isEmpty(); ++row)
        out << value(sheet, letter + QString::number(row));
    return out.join(u',');
}

bool bordered(const QJsonObject& sheet, const QString& cell)
{
    // All four sides must be thin; a cell without borders gives an empty array and so false.
    return sheet["cells"].toObject()[cell].toObject()["border"].toArray() == QJsonArray{"thin", "thin", "thin", "thin"};
}

} // namespace

// Rows come in the order of their article codes, not in the order of entry. The activity filter
// works on R1: "ИД" keeps "1", "ОД" keeps "0" and "ВСЕ" keeps both.
TEST(PlanReports, QuarterEntries)
{
    struct Case {
        bool all;
        const char* activity;
        const char* b2;
        const char* b3;
        const char* articles; // column B from row 5
        const char* sums;     // column D from row 5, the two totals included
    };
    // In the first case the entries 5, 1 and 7 are followed by the receipts total 5 and the
    // expenses total 1 + 7 = 8.
    const Case cases[] = {
        {false, "ВСЕ", "Документы Плана подразделения 2 Департамент строительства",
         "за 2026 год 3 квартал ПО ВСЕМ ВИДАМ ДЕЯТЕЛЬНОСТИ ", "10101000000000000,2010100000000,20102000000000000",
         "5,1,7,5,8"},
        {true, "ИД", "Документы Плана ", "за 2026 год 3 квартал ВИД ДЕЯТЕЛЬНОСТИ ИД", "20102000000000000", "7,0,7"},
        {false, "ОД", "Документы Плана подразделения 2 Департамент строительства",
         "за 2026 год 3 квартал ВИД ДЕЯТЕЛЬНОСТИ ОД", "10101000000000000,2010100000000", "5,1,5,1"},
    };
    for (const Case& c : cases) {
        Reports r;
        r.open();
        r.input->cball->setChecked(c.all);
        r.input->cvd->setCurrentText(QString::fromUtf8(c.activity));
        r.input->Button4->click();
        const QJsonObject s = r.cells("plan.xlsx");
        EXPECT_EQ(value(s, "B2"), QString::fromUtf8(c.b2));
        EXPECT_EQ(value(s, "B3"), QString::fromUtf8(c.b3));
        EXPECT_EQ(column(s, "B", 5), QString::fromUtf8(c.articles)) << c.activity;
        EXPECT_EQ(column(s, "D", 5), QString::fromUtf8(c.sums)) << c.activity;
        // Two commas mean three articles in rows 5 to 7, so last is 7 and the totals stand in rows
        // 8 and 9, below the bordered table.
        const int last = 4 + int(QString::fromUtf8(c.articles).count(u',')) + 1;
        EXPECT_EQ(value(s, "C" + QString::number(last + 1)), "ИТОГО ПОСТУПЛЕНИЯ");
        EXPECT_EQ(value(s, "C" + QString::number(last + 2)), "ИТОГО РАСХОД");
        EXPECT_TRUE(bordered(s, "B4"));
        EXPECT_TRUE(bordered(s, "E" + QString::number(last)));
        EXPECT_FALSE(bordered(s, "C" + QString::number(last + 1)));
    }
    Reports r;
    r.open();
    r.input->Button4->click();
    EXPECT_EQ(value(r.cells("plan.xlsx"), "C5"), "2 / Аренда");
    EXPECT_EQ(value(r.cells("plan.xlsx"), "E5"), "по \"договору\"");
    EXPECT_EQ(r.dialogs.filesShown(), QStringList{files::localFolder() + "/plan.xlsx"});
    // On a machine without a viewer the report says where its file is, once.
    r.dialogs.setNoViewer(true);
    // Without this, messages from the first click would be compared too.
    r.dialogs.clearShown();
    r.input->Button4->click();
    EXPECT_EQ(r.dialogs.shown(), QStringList{"Файл сохранен: " + files::localFolder() + "/plan.xlsx"});
}

TEST(PlanReports, YearPlanByArticleAndMonth)
{
    struct Case {
        int department; // item of the department list
        bool all;
        const char* activity;
        const char* codes; // column B from row 7
        const char* year;  // column D
        const char* b2;
    };
    // A total row appears only when an article under it has entries: "ИД" drops the receipt of 5
    // and with it row 101, and department 4, which has no entries, gets an empty table.
    const Case cases[] = {
        {0, false, "ВСЕ", "101,10101000000000000,2,201,20101000000000000,20102000000000000", "5,5,9,9,2,7",
         "План Бюджета подразделения 2 Департамент строительства"},
        {0, false, "ИД", "2,201,20101000000000000,20102000000000000", "9,9,2,7",
         "План Бюджета подразделения 2 Департамент строительства"},
        {0, true, "ВСЕ", "101,10101000000000000,2,201,20101000000000000,20102000000000000", "5,5,13,13,6,7",
         "План Бюджета всех структурных подразделений "},
        {2, false, "ВСЕ", "", "", "План Бюджета подразделения 4 Отдел связи"},
    };
    for (const Case& c : cases) {
        Reports r;
        r.open(c.department);
        r.input->cball->setChecked(c.all);
        r.input->cvd->setCurrentText(QString::fromUtf8(c.activity));
        r.input->Button12->click();
        EXPECT_TRUE(r.input->openTable().isEmpty()); // back to the closed layout
        EXPECT_TRUE(r.input->DBGrid1->isHidden());
        const QJsonObject s = r.cells("pl_god.xlsx");
        EXPECT_EQ(value(s, "B2"), QString::fromUtf8(c.b2));
        EXPECT_EQ(column(s, "B", 7), QString::fromUtf8(c.codes)) << c.activity << c.all;
        EXPECT_EQ(column(s, "D", 7), QString::fromUtf8(c.year)) << c.activity << c.all;
    }

    Reports r;
    r.open();
    r.input->Button12->click();
    const QJsonObject s = r.cells("pl_god.xlsx");
    EXPECT_EQ(value(s, "B3"), "за 2026 год ПО ВСЕМ ВИДАМ ДЕЯТЕЛЬНОСТИ ");
    // Row 9 is the section total "2": quarter 1 in E and F, quarter 3 in M and N.
    const QStringList row9 = {value(s, "E9"), value(s, "F9"), value(s, "G9"),
                              value(s, "M9"), value(s, "N9"), value(s, "Q9")};
    // The quarter's sum stands in its first month, so E and F both hold 2 and the second month, G,
    // holds 0. Quarter 4 has nothing planned.
    EXPECT_EQ(row9, (QStringList{"2", "2", "0", "7", "7", "0"}));
    const QJsonObject cells = s["cells"].toObject();
    EXPECT_EQ(cells["B7"].toObject()["color"].toString(), "0000FF"); // type 7
    EXPECT_EQ(cells["B9"].toObject()["color"].toString(), "FF0000"); // type 8
    EXPECT_TRUE(cells["B8"].toObject()["color"].isNull());
    EXPECT_TRUE(bordered(s, "B5"));
    // T12 is the far corner: the last month of quarter 4 in the last of the six rows that start at
    // row 7.
    EXPECT_TRUE(bordered(s, "T12"));
    const QJsonObject levels = s["columnLevels"].toObject();
    for (const char* c : {"F", "J", "N", "R"})
        EXPECT_EQ(levels[c].toInt(), 1) << c;
    // Quarter columns must stay outside the groups, or folding the months would hide the quarter's
    // sum as well.
    EXPECT_FALSE(levels.contains("I"));
    EXPECT_FALSE(levels.contains("E"));
}
