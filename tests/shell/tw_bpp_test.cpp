// The budget classifier viewer: each choice opens its table in the main window's generic table, the article
// lists in code order with their code shown.
#include "main_window_fixture.h"

#include "shell/tw_bpp.h"
#include "tables/names.h"
#include "ui/data_source.h"

#include <gtest/gtest.h>

using namespace mainwindow_test;

namespace {

QStringList shownColumns(const ui::Grid& grid)
{
    QStringList fields;
    for (int i = 0; i < grid.gridModel()->columnCount(); ++i)
        fields << grid.gridModel()->columnAt(i)->field;
    return fields;
}

} // namespace

TEST(BudgetClassifiers, EachChoiceOpensItsTable)
{
    Bench b;
    b.ws->state.db_path = b.db;
    b.ws->state.work_date = QStringLiteral("15.03.2024");
    tables::createTable(b.db, QStringLiteral("bizp"), tables::businessUnits);
    const QString spr = QDir(b.db).filePath(tables::dictionaryFolderName(2024));
    QDir().mkpath(spr);
    tables::createTable(spr, tables::projectsDictionary, tables::projects);
    tables::createTable(b.db, QStringLiteral("b20123"), tables::budgetRow);
    for (const char* code : {"20200000000000000", "10100000000000000"}) {
        dbf::Table t = dbf::Table::open(b.db, QStringLiteral("b20123"));
        t.append();
        t.field("TPB").set(QString::fromLatin1(code));
        t.post();
    }
    TW_bpp& w = b.ws->create(b.ws->W_bpp);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Справочник показателей бюджета"));
    w.show();
    EXPECT_EQ(w.rg1->itemIndex(), -1);

    w.rg1->setItemIndex(2);   // "ПРОЕКТ": the business date's year
    ASSERT_TRUE(b.main->T->active());
    EXPECT_EQ(shownColumns(*w.DBGrid1), (QStringList{"PROEKT", "PROEKTN"}));   // the third column left out

    w.rg1->setItemIndex(4);   // "БДДС расх (фил)"
    EXPECT_EQ(b.main->T->value(0, b.main->T->fieldIndex(QStringLiteral("TPB"))).toString(),
              QStringLiteral("10100000000000000"));
    EXPECT_TRUE(shownColumns(*w.DBGrid1).contains(QStringLiteral("TPB")));

    w.Button1Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(b.main->T->active());
}
