// List and organisation conditions, the archive filter, register and forecast marks and the search rule.
#include "platform/sql/filter.h"
#include "requests/request_lists.h"
#include "support/temp_home.h"
#include "tables/create.h"

#include <gtest/gtest.h>

using namespace requests;

// Checks the exact text of the conditions, including how two are joined and what remains when one
// side is empty.
TEST(RequestLists, ConditionsJoined)
{
    struct Case { int organisation; RequestList list; bool unsent; const char* filter; };
    // Organisations 0 and -1 both add no condition, so the list's condition stands alone without a
    // dangling "and". The unsent flag matters for Ready: with it the state is tested, without it
    // the condition is just z='1'.
    const Case cases[] = {
        {0, RequestList::All, false, "(z='1')"},
        {0, RequestList::New, false, "((kvit='')and(z='1'))"},
        {1, RequestList::Prepared, false, "(nomdoc<'2') and ((kvit='А')and(z='1'))"},
        {2, RequestList::ToPay, false, "(nomdoc='2') and ((kvit='П')and(z='1'))"},
        {0, RequestList::Ready, true, "((kvit='O')and(z='1'))"},
        {0, RequestList::Ready, false, "(z='1')"},
        {-1, RequestList::ToPay, false, "((kvit='П')and(z='1'))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinConditions(organisationCondition(c.organisation), listCondition(c.list, c.unsent)),
                  QString::fromUtf8(c.filter));
    EXPECT_EQ(joinConditions("(nomdoc='2')", ""), "(nomdoc='2')");
    EXPECT_TRUE(listShowsPayments(RequestList::Ready));
    EXPECT_FALSE(listShowsPayments(RequestList::ToPay));
}

// The list filters select the Cyrillic state letters and nothing else, through the filter engine.
TEST(RequestLists, FiltersSelectTheirStates)
{
    testsupport::TempHome home;
    tables::createTable(home.path(), "docz", tables::paydocRecord);
    dbf::Table t = dbf::Table::open(home.path(), "docz");
    // One record has no state, one has the Cyrillic "А", one its Latin look-alike and two have
    // "П". Prepared must find one record, not two.
    for (const char* kvit : {"", "А", "A", "П", "П"}) {
        t.append();
        t.field("Z").set("1");
        t.field("KVIT").set(QString::fromUtf8(kvit));
        t.post();
    }
    t.append();
    t.field("KVIT").set("П");   // not listed: no Z
    t.post();
    const sql::FilterOptions caseless{true, true};
    struct Case { RequestList list; qint64 count; };
    // The record without Z would make ToPay 3 and All 6 if the z='1' part were lost.
    for (const Case c : {Case{RequestList::All, 5}, Case{RequestList::New, 1}, Case{RequestList::Prepared, 1},
                         Case{RequestList::ToPay, 2}}) {
        // Each filter replaces the one before on the same open table; if they added up, Prepared
        // after New would find nothing.
        sql::setFilter(t, listCondition(c.list), caseless);
        EXPECT_EQ(t.recordCount(), c.count) << int(c.list);
    }
    // No record here has a D3, and an empty date must not pass as lying within the period.
    sql::setFilter(t, archiveFilter(QDate(2006, 3, 1), QDate(2006, 3, 31)), caseless);
    EXPECT_EQ(t.recordCount(), 0);
}

TEST(RequestLists, ArchiveFilterAndMessage)
{
    // Both ends belong to the period, and the dates are written day first.
    EXPECT_EQ(archiveFilter(QDate(2006, 3, 1), QDate(2006, 3, 15)), "(d3>='01.03.2006')and (d3<='15.03.2006')");
    EXPECT_EQ(archiveDoneMessage(0), "Операция завершена . Отобрано 0 заявок.");
}

TEST(RequestLists, RegisterAndForecastMarks)
{
    // An empty string as the result means the mark is erased, while nullopt means there is no new
    // mark to write; the two must not be confused.
    struct Case { const char* print; bool ready, right; std::optional<QString> result; };
    // An empty mark becomes V, or H when the request is ready, and a second press erases either.
    // "П" is erased only with the right to do so.
    const Case cases[] = {
        {"", false, false, QString("V")}, {"", true, false, QString("H")},  {"V", false, false, QString()},
        {"H", false, false, QString()},   {"V", true, false, QString()},    {"П", false, false, std::nullopt},
        {"П", false, true, QString()},    {"П", true, true, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggledRegisterMark(QString::fromUtf8(c.print), c.ready, c.right), c.result) << c.print;
    EXPECT_EQ(toggledForecastMark(""), "П");
    // The forecast mark takes the place of a register mark instead of being refused.
    EXPECT_EQ(toggledForecastMark("V"), "П");
    EXPECT_EQ(toggledForecastMark("П"), "");
}

TEST(RequestLists, SearchMatches)
{
    struct Case { QVariant value; bool isFloat; const char* typed; bool match; };
    // Only the value is put in capitals; the typed text is taken as it is, so "ромаш" finds
    // nothing. A fraction is compared as text with a comma, so "500,2" is found inside "1500,25"
    // but "1500.25" is not. An empty number does not match "0", while an empty text does contain
    // an empty search.
    const Case cases[] = {
        {QString("ООО \"Ромашка\""), false, "РОМАШ", true},
        {QString("ООО \"Ромашка\""), false, "ромаш", false},      // values are compared in capitals
        {QString("ЗАО 'Д'Арт'"), false, "'Д'АРТ", true},         // a quote is just a character
        {QString("ЗАО 'Д'Арт'"), false, "Д'АРТ'X", false},
        {1500.25, true, "500,2", true},
        {1500.25, true, "1500,25", true},
        {1500.25, true, "1500.25", false},
        {QVariant(), true, "0", false},
        {QVariant(), false, "", true},
        {qint64(42), false, "42", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchMatches(c.value, c.isFloat, QString::fromUtf8(c.typed)), c.match) << c.typed;
}
