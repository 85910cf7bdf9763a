// The quarter's article list of the register dialog: one item per article run, in the table's order.
#include "budget/quarter_articles.h"
#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <gtest/gtest.h>

TEST(QuarterArticles, OneItemPerRunOfAnArticle)
{
    testsupport::TempHome home;
    tables::createTable(home.path(), "b20062", tables::budgetRow);
    dbf::Table t = dbf::Table::open(home.path(), "b20062");
    for (const char* code : {"10100000000000000", "10101000000000000", "10101000000000000", "10100000000000000"}) {
        t.append();
        t.field("TPB").set(QString::fromLatin1(code));
        t.field("NMB").set(QString("Статья ") + QString::fromLatin1(code).left(5));
        t.post();
    }
    // The second row of 10101 repeats the one before; the last row of 10100 does not.
    EXPECT_EQ(budget::quarterArticleItems(home.path(), QDate(2006, 5, 20)),
              QStringList({"10100000000000000 | Статья 10100", "10101000000000000 | Статья 10101",
                           "10100000000000000 | Статья 10100"}));
    EXPECT_TRUE(budget::quarterArticleItems(home.path(), QDate(2006, 8, 1)).isEmpty());   // no b20063
}
