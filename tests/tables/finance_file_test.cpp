// The department finance file: made from its template once, then only appended to.
#include "platform/dbf/error.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/finance_file.h"

#include <QDir>
#include <gtest/gtest.h>

// Checks that opening the finance file fails without its template, creates an empty table once the
// template exists, and afterwards opens that same table with its records kept.
TEST(FinanceFile, MadeFromTheTemplateOnceAndKeptAfterwards)
{
    testsupport::TempHome home;
    const QString db = home.file("db");
    QDir().mkpath(db);
    EXPECT_THROW(tables::openFinanceFile(db), dbf::Error); // no template: nothing made

    tables::createTable(db, tables::financeFileTemplate, tables::financeFile);
    {
        // The block closes the first table before the second open, so the record must come back
        // from the stored file.
        dbf::Table first = tables::openFinanceFile(db);
        EXPECT_EQ(first.recordCount(), 0);
        first.append();
        first.field("IDENT").set(17.0);
        first.post();
    }
    dbf::Table again = tables::openFinanceFile(db);
    ASSERT_EQ(again.recordCount(), 1);
    again.first();
    EXPECT_EQ(again.field("IDENT").asDouble(), 17.0);
    EXPECT_TRUE(dbf::Table::exists(tables::financeFileDir(db), "depfin"));
}
