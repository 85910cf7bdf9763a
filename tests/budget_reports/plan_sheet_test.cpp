// "Из Ех РАСХ" and "Из Ех ДОХ": plan workbooks (.xlsx made here, a checked-in .xls) turned into records of
// rbud in ~/qel/001/1, read back with dbfread; a bad cell appends nothing.
#include "budget_reports/plan_sheet.h"
#include "dbf_read.h"
#include "load_fixture.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The section digit comes first, each dotted part takes two digits, and zeros fill the code up to
// 17: section 2 with 1.2.10 gives 2 01 02 10 and ten zeros. One digit and eight pairs make exactly
// 17, so a ninth part is refused, as is anything but digits between the dots. Surrounding spaces
// are ignored, and an empty number gives the section's own code.
TEST(PlanSheet, DottedNumbersBecomeArticleCodes)
{
    const struct {
        char16_t section;
        const char* dotted;
        const char* code; // empty: refused
    } cases[] = {
        {u'2', "1.2.10", "20102100000000000"},
        {u'1', "12.3", "11203000000000000"},
        {u'2', "", "20000000000000000"},
        {u'2', " 3 ", "20300000000000000"},
        {u'2', "1.2.3.4.5.6.7.8", "20102030405060708"},
        {u'2', "1.2.3.4.5.6.7.8.9", ""},
        {u'2', "1.a", ""},
        {u'2', "1-2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dotted);
        const std::optional<QString> code =
            budget_reports::pairedArticle(QChar(c.section), QString::fromUtf8(c.dotted));
        // A refusal has no value and becomes an empty string, which matches the empty code in the
        // table of cases.
        EXPECT_EQ(code.value_or(QString()), QString::fromLatin1(c.code));
    }
}

// The load window plus the folder where the converter keeps its records. The folder is not made
// here; a test that needs it beforehand creates it.
struct ConverterFolder : loadtest::LoadFolder {
    QString folder = home.file(QStringLiteral("qel/001/1"));
    QString rbud = folder + QStringLiteral("/rbud.dbf");

    // An expense plan workbook: a total row 5, a leaf row 6 and whatever `more` puts in.
    QString expensePlan(const std::vector<std::tuple<int, int, sheet::Value>>& more = {})
    {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        // A number in column 1 marks a total row. Column 2 holds the dotted number, column 3 the
        // name and columns 4 to 6 the amounts, in thousands.
        s.set(5, 1, 1);
        s.set(5, 2, "2");
        s.set(5, 3, "РАСХОДЫ");
        s.set(6, 2, "1.2.10");
        s.set(6, 3, "Ремонт линий");
        s.set(6, 4, 10);
        s.set(6, 6, 2.5);
        // Set last, so an entry in `more` can replace a cell written above.
        for (const auto& [row, column, value] : more)
            s.set(row, column, value);
        // The path is the same on each call, so a later workbook replaces the earlier one.
        const QString path = home.file(QStringLiteral("plan.xlsx"));
        book.save(path);
        return path;
    }
    QList<QJsonObject> records() const
    {
        // No table yet counts as no records.
        return QFileInfo::exists(rbud) ? testsupport::readBackRecords(rbud) : QList<QJsonObject>();
    }
};

TEST(PlanSheet, ExpenseSheetAppendsEveryRowOfTheRange)
{
    ConverterFolder f;
    f.dialogs.expectOpenFile(f.expensePlan());
    f.w->Button5->click();
    QList<QJsonObject> rows = f.records();
    ASSERT_EQ(rows.size(), 197); // rows 5 to 201
    // The mark in column 1 gives type 1 and an empty unit; row 6 has no mark, so it becomes type 0
    // with unit 01.
    EXPECT_EQ(rows[0]["T"].toInt(), 1);
    EXPECT_EQ(rows[0]["TPB"].toString(), "20200000000000000");
    EXPECT_EQ(rows[0]["NMB"].toString(), "РАСХОДЫ");
    EXPECT_EQ(rows[0]["BE"].toString(), "");
    EXPECT_EQ(rows[1]["T"].toInt(), 0);
    EXPECT_EQ(rows[1]["TPB"].toString(), "20102100000000000");
    EXPECT_EQ(rows[1]["BE"].toString(), "01");
    // 10 and 2.5 thousand become 10000 and 2500; the blank column 5 between them gives 0.
    EXPECT_EQ(rows[1]["P1TD"].toDouble(), 10000);
    EXPECT_EQ(rows[1]["P2TD"].toDouble(), 0);
    EXPECT_EQ(rows[1]["P3TD"].toDouble(), 2500);
    EXPECT_EQ(rows[2]["TPB"].toString(), "20000000000000000"); // an empty row
    EXPECT_EQ(rows[2]["BE"].toString(), "01");
    EXPECT_EQ(rows[196]["TPB"].toString(), "20000000000000000");

    // The rows already there stay.
    f.dialogs.expectOpenFile(f.expensePlan());
    f.w->Button5->click();
    // Twice 197: a second load adds its rows without looking for duplicates.
    EXPECT_EQ(f.records().size(), 394);
}

TEST(PlanSheet, ReceiptSheetOfALegacyWorkbook)
{
    ConverterFolder f;
    f.dialogs.expectOpenFile(testsupport::fixturePath(QStringLiteral("budget_reports/receipt_plan.xls")));
    f.w->Button6->click();
    const QList<QJsonObject> rows = f.records();
    ASSERT_EQ(rows.size(), 40); // rows 5 to 44
    EXPECT_EQ(rows[0]["T"].toInt(), 1);
    EXPECT_EQ(rows[0]["TPB"].toString(), "10100000000000000");
    // The receipts button puts section digit 1 in front: 12.3 becomes 1 12 03 and zeros.
    EXPECT_EQ(rows[1]["TPB"].toString(), "11203000000000000");
    EXPECT_EQ(rows[1]["NMB"].toString(), "Прочие поступления");
    EXPECT_EQ(rows[1]["P1TD"].toDouble(), 1500);
    EXPECT_EQ(rows[1]["P2TD"].toDouble(), 2000);
    EXPECT_EQ(rows[1]["P3TD"].toDouble(), 250);
    EXPECT_EQ(rows[2]["TPB"].toString(), "10000000000000000");
}

// The bad cell in row 200 shows that the whole range is checked before anything is written: rows 5
// to 199 are good, yet none of them is appended.
TEST(PlanSheet, BadCellAppendsNothing)
{
    const struct {
        int row, column;
        const char* value;
        const char* message;
    } cases[] = {
        {7, 1, "да", "Строка 7, колонка 1: ячейка должна быть пустой или содержать число"},
        {200, 5, "много", "Строка 200, колонка 5: ячейка должна быть пустой или содержать число"},
        {9, 2, "1.2.3.4.5.6.7.8.9", "Строка 9, колонка 2: номер статьи должен давать не более 17 цифр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ConverterFolder f;
        f.dialogs.expectOpenFile(f.expensePlan());
        // A good load first puts 197 records in the table, so the count afterwards also proves
        // that the old ones survive.
        f.w->Button5->click();
        f.dialogs.expectOpenFile(f.expensePlan({{c.row, c.column, sheet::Value(c.value)}}));
        f.dialogs.expectError(QString::fromUtf8(c.message));
        f.w->Button5->click();
        EXPECT_EQ(f.records().size(), 197);
    }
    // In a total row the amount columns are not read.
    ConverterFolder f;
    // Row 5 is marked as a total, so text in its column 4 does no harm; in a leaf row it would be
    // refused.
    f.dialogs.expectOpenFile(f.expensePlan({{5, 4, sheet::Value("итого")}}));
    f.w->Button5->click();
    EXPECT_EQ(f.records().size(), 197);
}

TEST(PlanSheet, TableWithoutAFieldIsLeftAsItWas)
{
    ConverterFolder f;
    QDir().mkpath(f.folder);
    // The table has the type, code and name but no unit or amounts, and BE is the field the error
    // names.
    constexpr tables::Field fields[] = {tables::small("T"), tables::text("TPB", 17), tables::text("NMB", 70)};
    tables::createTable(f.folder, QStringLiteral("rbud"), tables::Layout{"rbud", fields});
    f.dialogs.expectOpenFile(f.expensePlan());
    f.dialogs.expectError(QStringLiteral("Нет поля (таблица rbud.dbf, поле BE)"));
    f.w->Button5->click();
    // The missing field stops the load before the first record is added.
    EXPECT_TRUE(f.records().isEmpty());
}

} // namespace
