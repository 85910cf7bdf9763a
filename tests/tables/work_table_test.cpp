// Report work tables: made anew for each report, refused while another copy holds the old one.
#include "platform/dbf/error.h"
#include "platform/files/paths.h"
#include "support/temp_home.h"
#include "tables/work_table.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const dbf::FieldList fields{{"N", 'C', 10, 0}, {"SUM0", 'F', 20, 4}};

} // namespace

TEST(WorkTable, MadeEmptyAndHeldExclusively)
{
    testsupport::TempHome home;
    const QString folder = tables::workTableFolder({});   // ~/qel/db, made when missing
    EXPECT_TRUE(files::isFolder(folder));
    {
        dbf::Table first = tables::makeWorkTable(folder, "r1", fields);
        EXPECT_EQ(first.mode(), dbf::OpenMode::Exclusive);
        first.append();
        first.field("N").set(QString("1"));
        first.post();
    }
    QFile index(files::join(folder, "r1.mdx"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();

    dbf::Table again = tables::makeWorkTable(folder, "r1", tables::registerPrint);
    EXPECT_EQ(again.recordCount(), 0);
    EXPECT_GE(again.fieldIndex(u"nazn"), 0);
    EXPECT_FALSE(QFile::exists(files::join(folder, "r1.mdx")));
}

// Another copy's report in progress keeps its table and rows; this one stops with the report's own message.
TEST(WorkTable, HeldByAnotherCopyStopsWithTheMessage)
{
    testsupport::TempHome home;
    const QString folder = tables::workTableFolder(home.file("local"));
    struct Case { QString busyText; };
    const Case cases[] = {{tables::kWorkTableBusyText}, {"Ошибка удаления файла отчета " + folder + "/docsp.dbf"}};
    for (const Case& c : cases) {
        dbf::Table held = tables::makeWorkTable(folder, "docsp", fields);
        held.append();
        held.field("N").set(QString("мой"));
        held.post();
        try {
            tables::makeWorkTable(folder, "docsp", fields, c.busyText);
            ADD_FAILURE() << "made a table another copy holds";
        } catch (const tables::WorkTableBusy& e) {
            EXPECT_EQ(e.message(), c.busyText);
        }
        held.first();
        EXPECT_EQ(held.recordCount(), 1);
        EXPECT_EQ(held.field("N").asString(), "мой");
    }
}
