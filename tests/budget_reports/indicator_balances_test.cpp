// Indicator balances: the quarter a calculation starts from, and the window's
// calculation over the collected documents (analytics, the account, a period
// that ends before it starts) and its lists writing only the code.
#include "budget_reports/indicator_balances.h"
#include "budget_reports/tw_osvayn.h"
#include "execution_fixture.h"
#include "platform/text/numbers.h"
#include "tables/branch_layouts.h"
#include "ui/grid.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bqeltest;

namespace {

// The start is the first day of the latest quarter that has begun by today and has a non-zero
// balance, and that balance is the opening one. On 20 August, O3 = 300 gives 1 July and 300.
// Quarters still ahead are passed over, a quarter counts from its first day, and if nothing
// qualifies the start is 1 January with an opening balance of 0.
TEST(IndicatorStart, LatestEnteredQuarterAlreadyBegun)
{
    struct Case {
        const char* name;
        // Element 0 is the balance at the start of quarter 1, and so on to element 3 for quarter
        // 4; zero means not entered.
        std::array<double, 4> balances;
        QDate today;
        QDate start;
        double opening;
    };
    const Case cases[] = {
        {"O2 and O3 in quarter 3", {0, 200, 300, 0}, QDate(2026, 8, 20), QDate(2026, 7, 1), 300},
        {"O4 while in quarter 2", {0, 0, 0, 400}, QDate(2026, 5, 1), QDate(2026, 1, 1), 0},
        {"none entered", {0, 0, 0, 0}, QDate(2026, 11, 1), QDate(2026, 1, 1), 0},
        // A future quarter no longer discards the balance entered before it.
        {"O1 and a future O4", {100, 0, 0, 400}, QDate(2026, 5, 1), QDate(2026, 1, 1), 100},
        {"on a quarter's first day", {100, 200, 0, 0}, QDate(2026, 4, 1), QDate(2026, 4, 1), 200},
    };
    for (const Case& c : cases) {
        const budget_reports::IndicatorStart s = budget_reports::indicatorStart(c.balances, c.today);
        EXPECT_EQ(s.start, c.start) << c.name;
        EXPECT_EQ(s.opening, c.opening) << c.name;
    }
}

const QString kAccount = QStringLiteral("40702810900000000001");

// A window over one set of collected documents, which the tests query through different
// indicators. The constructor makes the tables and documents first and the window last.
struct Indicators : ::testing::Test, ReportFolder {
    TW_osvayn* o = nullptr;

    Indicators()
    {
        // 20 August sets the period the tests expect in the question: from the first day of
        // quarter 3 to today.
        text::setClock(QDateTime(QDate(2026, 8, 20), QTime(12, 0)));
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
        append(db, "koracc", {{"ACC", kAccount}, {"NAME", QStringLiteral("Расчетный")}});
        tables::createTable(db, QStringLiteral("vayn"), tables::indicatorBalances);
        const QDate jul(2026, 7, 10), jun(2026, 6, 10);
        // Payments: two of the indicator's analytics, one of another unit, one
        // from another account, one before the quarter.
        const Values own = {{"ZFO", "1301"}, {"PROEKT", "P1"}, {"VIDDT", "05"}, {"ACCPL", kAccount}};
        // From July on, the payments come to 1000 + 234.56 + 7000 + 50 = 8284.56 and the receipts
        // to 5000 + 600 = 5600. The 9000 of June falls before the start and is in no expected
        // result.
        paid(jul, "10101000000000000", "1", 1000, own);
        paid(jul.addDays(1), "10101000000000000", "1", 234.56, own);
        paid(jul, "10101000000000000", "2", 7000, own);
        Values other = own;
        other["ACCPL"] = QStringLiteral("40702810000000000099");
        paid(jul, "10101000000000000", "1", 50, other);
        paid(jun, "10101000000000000", "1", 9000, own);
        receipt(jul.addDays(2), "1", 5000, own);
        receipt(jul.addDays(2), "1", 600, other);
        o = &ws->create(o);
    }

    // Adds an incoming document to the archive table of its date. The table is copied from etdocp
    // only when it does not exist yet; copying again would lose the receipts already put there.
    void receipt(const QDate& on, const char* unit, double sum, const Values& more)
    {
        const QString archive = tables::receiptArchiveName(on);
        if (!dbf::Table::exists(db, archive))
            dbf::Table::copy(db, QStringLiteral("etdocp"), db, archive);
        Values v = {{"NP", "7"},
                    {"D1", on},
                    {"SUMZ", sum},
                    {"VALZ", "RUR"},
                    {"KURS", "1"},
                    {"TO", 0},
                    {"NBAL", "20101000000000000"},
                    {"VAYN", QString::fromLatin1(unit)}};
        // Assignment lets the caller's values replace the defaults above, which insert would not
        // do.
        for (const auto& [k, value] : more)
            v[k] = value;
        append(db, archive, v);
    }

    // The row is written to the table before FormShow, so the window reads it on opening. The
    // table should hold no other rows, because the cursor then goes to the first one.
    void indicator(const Values& v)
    {
        append(db, "vayn", v);
        o->FormShow();
        o->Tpk->first();
    }
    QVariant field(const char* name) const { return o->Tpk->value(QString::fromLatin1(name)); }
};

TEST_F(Indicators, CalculationOverTheIndicatorsDocuments)
{
    struct Case {
        const char* name;
        Values analytics;
        double in, out;
    };
    const Case cases[] = {
        {"every document of the period", {}, 5600, 8284.56},
        {"unit and ЦФО", {{"MVZ", "1"}, {"ZFO", "1301"}}, 5600, 1284.56},
        {"the account", {{"MVZ", "1"}, {"ACC", kAccount}}, 5000, 1234.56},
        {"a project nobody has", {{"PROEKT", "P9"}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is hidden while its table is replaced by an empty one, and indicator shows it
        // again over the new single row.
        o->FormHide();
        tables::createTable(db, QStringLiteral("vayn"), tables::indicatorBalances);
        Values v = {{"NAME", QStringLiteral("Показатель")}, {"O3", 100.0}};
        v.insert(c.analytics.begin(), c.analytics.end());
        indicator(v);
        dialogs.expectAsk(QStringLiteral("Рассчитываем остаток показателя Показатель за период "
                                         "01.07.2026 - 20.08.2026\r\n входящий остаток 100,00? "),
                          ui::Answer::Yes);
        o->Button2Click();
        // The result may be negative: the first case gives 100 + 5600 - 8284.56 = -2584.56.
        const double balance = 100 + c.in - c.out;
        EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Остаток = ") + text::formatNumber(balance, u"0.00"));
        EXPECT_DOUBLE_EQ(field("IN").toDouble(), c.in);
        EXPECT_DOUBLE_EQ(field("OUT").toDouble(), c.out);
        EXPECT_DOUBLE_EQ(field("O5").toDouble(), balance);
        // The note in R1 records the period and opening balance used; trimmed drops the padding of
        // the text field.
        EXPECT_EQ(field("R1").toString().trimmed(), QStringLiteral("Показатель рассч. за период 01.07.2026 - "
                                                                   "20.08.2026 Вх.ост.100,00"));
    }
}

TEST_F(Indicators, DeclinedOrEndingBeforeTheStart)
{
    // O5 starts at 1, a value the calculation would not give, so an unwanted recalculation after
    // "No" would show.
    indicator({{"NAME", QStringLiteral("П")}, {"O3", 100.0}, {"O5", 1.0}});
    dialogs.expectAsk(QStringLiteral("Рассчитываем остаток показателя П за "
                                     "период 01.07.2026 - 20.08.2026\r\n "
                                     "входящий остаток 100,00? "),
                      ui::Answer::No);
    o->Button2Click();
    EXPECT_DOUBLE_EQ(field("O5").toDouble(), 1);

    // Only the end date moves; the start still comes from the quarter's balance. The question is
    // asked all the same, no document can fall in the period, and the result is the opening
    // balance of 100.
    o->dt2->setDate(QDate(2026, 6, 30));
    dialogs.expectAsk(QStringLiteral("Рассчитываем остаток показателя П за "
                                     "период 01.07.2026 - 30.06.2026\r\n "
                                     "входящий остаток 100,00? "),
                      ui::Answer::Yes);
    o->Button2Click();
    EXPECT_DOUBLE_EQ(field("IN").toDouble(), 0);
    EXPECT_DOUBLE_EQ(field("OUT").toDouble(), 0);
    EXPECT_DOUBLE_EQ(field("O5").toDouble(), 100);
}

TEST_F(Indicators, ListsWriteTheCodeAndNewRowsStartAtZero)
{
    indicator({{"NAME", QStringLiteral("П")}});
    // A list item reads "code/name", while the field must receive the code alone.
    const int account = o->cba->findText(kAccount + QStringLiteral("/Расчетный"));
    ASSERT_GE(account, 0);
    o->cba->setCurrentIndex(account);
    // Qt emits activated only for a user's choice, so setCurrentIndex by itself would not run the
    // handler.
    emit o->cba->activated(account);
    // The choice is already posted, with no edit left open that hiding the form could lose.
    EXPECT_FALSE(o->Tpk->editing());
    o->FormHide();
    // Read through a separate table object, so the check sees what was stored and not the window's
    // own buffer.
    dbf::Table t = dbf::Table::open(db, QStringLiteral("vayn"));
    t.first();
    EXPECT_EQ(t.field("ACC").asString().trimmed(), kAccount);

    o->FormShow();
    o->Tpk->insert();
    EXPECT_EQ(field("O1"), QVariant(0.0));
    EXPECT_EQ(field("O5"), QVariant(0.0));
}

} // namespace
