// The ПЕЛС request exchange record as an outside reader sees a notice table: the fields in their order with
// their types and widths, texts cut to their width (the article name keeping a hundred characters).
#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/dbf_read.h"
#include "tables/exchange_layouts.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(PelsRecord, LayoutAndWidthsAsDbfreadReadsThem)
{
    testsupport::TempHome home;
    tables::createTable(home.path(), QStringLiteral("etpels"), tables::pelsExchangeRecord);
    const QStringList fields = testsupport::readBackFields(home.path()).value(QStringLiteral("etpels"));
    const QStringList expected{
        "R_CODE C 20 0",   "R_DATE D 8 0",    "R_TYPE C 20 0",   "DEP_CODE C 20 0",  "REQ_CODE C 20 0",
        "REQ_DATE D 8 0",  "CON_CODE C 20 0", "BAS_CODE C 20 0", "DPN_ITEM C 100 0", "DPN_CODE C 20 0",
        "REQ_CURR C 20 0", "REQ_SUM F 20 4",  "PAY_DATE D 8 0",  "CONTRAG C 20 0",   "PURPOSE C 20 0",
        "PAY_SUM F 20 4",  "PAY_CURR C 20 0", "PAY_NUMB C 20 0", "DOC_DATE D 8 0",   "IS_EDIT C 20 0",
    };
    EXPECT_EQ(fields, expected);

    dbf::Table t = dbf::Table::open(home.path(), QStringLiteral("etpels"));
    t.append();
    t.field("PURPOSE").set(QStringLiteral("Оплата по договору 25 сим")); // 25 characters
    t.field("DPN_ITEM").set(QString(120, u'Я'));
    t.field("REQ_CURR").set(QStringLiteral("РУБ"));
    t.post();
    const QList<QJsonObject> rows = testsupport::readBackRecords(t.path());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("PURPOSE")).toString(), u"Оплата по договору 2");
    EXPECT_EQ(rows[0].value(QStringLiteral("DPN_ITEM")).toString(), QString(100, u'Я'));
    EXPECT_EQ(rows[0].value(QStringLiteral("REQ_CURR")).toString(), u"РУБ");
}

} // namespace
