// The shared layouts: limits of the dBase format, positions other code relies on, and the files they make.
#include "dbf_read.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tables;

namespace {

QString nameOf(const Field& f) { return QString::fromUtf8(f.name.data(), qsizetype(f.name.size())); }

QString nameOf(const Layout& l) { return QString::fromUtf8(l.name.data(), qsizetype(l.name.size())); }

} // namespace

TEST(Layouts, FitTheDbaseFormat)
{
    for (const Layout* layout : allLayouts()) {
        SCOPED_TRACE(nameOf(*layout).toStdString());
        QSet<QString> seen;
        int recordLength = 1;
        for (const Field& f : layout->fields) {
            const QString name = nameOf(f);
            EXPECT_TRUE(name.size() >= 1 && name.size() <= 10) << name.toStdString();
            EXPECT_FALSE(seen.contains(name.toUpper())) << "twice: " << name.toStdString();
            seen.insert(name.toUpper());
            const Physical p = physicalOf(f);
            EXPECT_TRUE(p.width >= 1 && p.width <= 254) << name.toStdString();
            recordLength += p.width;
        }
        EXPECT_LE(recordLength, 4000);
        EXPECT_LE(layout->fields.size(), 255u);
    }
}

TEST(Layouts, PositionsThatReadersRelyOn)
{
    struct Case { const Layout* layout; size_t count; int position; const char* field; };
    const Case cases[] = {
        // Exchanges copy requests by position from the template's order.
        {&paydocRecord, 90, 2, "N"},      {&paydocRecord, 90, 8, "VALZ"},  {&paydocRecord, 90, 9, "SUMZ"},
        {&paydocRecord, 90, 33, "R3"},    {&paydocRecord, 90, 36, "FIOKV"}, {&paydocRecord, 90, 37, "D1"},
        {&paydocRecord, 90, 89, "KPROG"},
        // The layout conversion of quarter tables copies by position; the name is the fourth column.
        {&budgetRow, 51, 3, "NMB"},       {&budgetRow, 51, 50, "TIPP"},
        // The daily statement reads the third and fifth fields of the history.
        {&accountHistory, 18, 2, "DT"},   {&accountHistory, 18, 4, "SUM1"},
        // The branch processing grid shows the statement line's 25 fields in stored order.
        {&statementLine, 25, 0, "DK"},    {&statementLine, 25, 9, "NMPL"}, {&statementLine, 25, 24, "R6"},
        // Counterparties move to and from the archive by position.
        {&counterparty, 12, 0, "COMMENT"}, {&counterparty, 12, 11, "KPPP"},
        {&receiptRecord, 33, 32, "EDG"},
        // Schedule reports read the schedule by position.
        {&paymentSchedule, 13, 0, "PN"},  {&paymentSchedule, 13, 2, "ZFO"}, {&paymentSchedule, 13, 3, "SP"},
        {&paymentSchedule, 13, 4, "SPD"}, {&paymentSchedule, 13, 5, "SO"},  {&paymentSchedule, 13, 7, "KOD"},
        {&paymentSchedule, 13, 10, "SPP"}, {&paymentSchedule, 13, 11, "SPO"},
        {&userRecord, 47, 25, "VKS"},     {&userRecord, 47, 46, "DEPS"},
        // The limit statement reads the masks by position.
        {&limitMasks, 9, 0, "IDL"},       {&limitMasks, 9, 1, "DK"},       {&limitMasks, 9, 2, "TPB"},
        {&limitMasks, 9, 3, "ZFO"},       {&limitMasks, 9, 4, "PROEKT"},   {&limitMasks, 9, 5, "VIDDT"},
        {&contractRecord, 28, 1, "COD"},  {&contractRecord, 28, 27, "SR1"},
        // Department requests move between departments, the mailbox and the work table docdall by position.
        {&departmentRequests, 71, 0, "STAT"}, {&departmentRequests, 71, 27, "ND1"},
        {&departmentRequests, 71, 39, "SSOGL"}, {&departmentRequests, 71, 51, "SR4"},
        {&departmentRequests, 71, 52, "ND5"}, {&departmentRequests, 71, 70, "PPP"},
        {&departmentPlan, 15, 3, "SP1"},  {&departmentPlan, 15, 14, "SP12"},
        // The branch and dictionary viewers hide the third column: the article code, the level.
        {&responsibilityCentres, 3, 0, "ZFO"}, {&activityKinds, 2, 0, "VIDDT"},
        // The budget load finds the accumulator of unit u and amount k at 4 + 8u + k.
        {&correspondenceTable, 100, 4, "B00"}, {&correspondenceTable, 100, 44, "B50"},
        {&correspondenceTable, 100, 99, "B117"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout->fields.size(), c.count) << c.field;
        EXPECT_EQ(c.layout->indexOf(c.field), c.position) << c.field;
    }
    EXPECT_EQ(paydocRecord.indexOf("kprog"), 89);   // names compare as dBase does, whatever the case
    EXPECT_EQ(paydocRecord.indexOf("NOPE"), -1);
}

TEST(Layouts, EveryLayoutReadsBackWithItsFieldsTypesAndWidths)
{
    testsupport::TempHome home;
    for (const Layout* layout : allLayouts())
        createTable(home.path(), nameOf(*layout), *layout);
    const QMap<QString, QStringList> seen = testsupport::readBackFields(home.path());
    ASSERT_EQ(seen.size(), qsizetype(allLayouts().size()));
    for (const Layout* layout : allLayouts())
        EXPECT_EQ(seen.value(nameOf(*layout)), testsupport::expectedFields(*layout)) << nameOf(*layout).toStdString();
}
