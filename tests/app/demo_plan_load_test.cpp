// The plan load of the demo's quarter as the planning administrator runs it ("Ввод плановых документов", the quarter
// opened, "Загрузить план квартала в Бюджет"): every department's entry finds its leaf, and only the plan columns
// change, to what the entries give.
#include "demo_session.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <QRegularExpression>

namespace {

using namespace demosession;

struct PlanLoadCase {
    const char* what;
    int kind; // item of the plan kinds: 0 expenses, 1 receipts
    // SM1T of the leaves the entries load into (thousands); every other leaf gets 0, and SM2T, SM3T 0.
    std::map<QString, double> firstMonth;
    const char* totals; // the closing message's last three lines
};

const PlanLoadCase kPlanLoads[] = {
    {"expenses",
     0,
     {{QStringLiteral("20101000000000000"), 150},
      {QStringLiteral("20102000000000000"), 90},
      {QStringLiteral("20201000000000000"), 60},
      {QStringLiteral("20301000000000000"), 400},
      {QStringLiteral("20302010000000000"), 250},
      {QStringLiteral("20302020000000000"), 80},
      {QStringLiteral("90101000000000000"), 90},
      {QStringLiteral("90102000000000000"), 120},
      {QStringLiteral("90103000000000000"), 300}},
     "Бюджет для оформления заявок - 1540000\nБюджет казн. 1 мес кв.- 1540\n  Бюджет казн. 2-3 мес.кв.- 0"},
    {"receipts",
     1,
     {{QStringLiteral("10101000000000000"), 9000},
      {QStringLiteral("10102000000000000"), 250},
      {QStringLiteral("19501000000000000"), 50}},
     "Бюджет для оформления заявок - 0\nБюджет казн. 1 мес кв.- 9300\n  Бюджет казн. 2-3 мес.кв.- 0"},
};

// Every field of every record of a table, by record number.
std::map<qint64, std::map<QString, QString>> fieldsOf(const QString& folder, const QString& table)
{
    std::map<qint64, std::map<QString, QString>> out;
    dbf::Table t = dbf::Table::open(folder, table);
    for (t.first(); !t.eof(); t.next())
        for (const dbf::FieldDef& f : t.fields())
            out[t.recNo()][f.name.toUpper()] = t.field(f.name).asString().trimmed();
    return out;
}

TEST(DemoPlanLoad, EachDepartmentsEntryFindsItsLeafAndOnlyThePlanColumnsChange)
{
    const QDate today = text::today();
    const int quarter = (today.month() - 1) / 3 + 1;
    for (const PlanLoadCase& c : kPlanLoads) {
        SCOPED_TRACE(c.what);
        Session s(QStringLiteral("DEMO"));
        const QString db = s.ws().state.db_path;
        const QString budget = c.kind ? tables::receiptBudgetName(today.year(), quarter)
                                      : tables::expenseBudgetName(today.year(), quarter);
        const auto tablesBefore = everyTable(s.folder());
        const auto rowsBefore = fieldsOf(db, budget);

        s.clerk.expectModal(QStringLiteral("wg_plan"), [&](ui::Window& w) {
            chooseItem(w, "cb1", c.kind);
            clickButton(Session::buttonAt(w, QStringLiteral("Button1")));
        });
        s.clerk.expectModal(QStringLiteral("wg_inplan"), [&](ui::Window& w) {
            chooseItem(w, "cb1", quarter - 1);
            clickButton(Session::buttonAt(w, QStringLiteral("Button10")));
            s.clerk.expectAsk(QStringLiteral("У подразделений с номерами 1,2,4, не заблокированы (не утверждены) "
                                             "плановые заявки.  Продолжаем формирование плана?"),
                              ui::Answer::Yes);
            s.clerk.clearShown();
            clickButton(Session::buttonAt(w, QStringLiteral("Button13")));
            clickButton(Session::buttonAt(w, QStringLiteral("Button1")));
        });
        s.press(QStringLiteral("Button35"));
        s.clerk.verifyDone();

        // The question, then the closing message alone: no article went unfound.
        ASSERT_EQ(s.clerk.shown().size(), 2) << s.clerk.shown().join(u'|').toStdString();
        EXPECT_TRUE(
            s.clerk.shown().back().endsWith(QStringLiteral("Значения плана загружены\n") + QString::fromUtf8(c.totals)))
            << s.clerk.shown().back().toStdString();

        // The budget alone changed (the department plan already holds what the expense entries give), and in it
        // only the leaves' plan columns.
        EXPECT_EQ(changedTables(tablesBefore, everyTable(s.folder())),
                  QStringList{QStringLiteral("db/") + budget + QStringLiteral(".dbf")});
        const auto rowsAfter = fieldsOf(db, budget);
        ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
        static const QRegularExpression planColumn(QStringLiteral("^SM[123]T$"));
        for (const auto& [rec, before] : rowsBefore) {
            const auto& after = rowsAfter.at(rec);
            const bool leaf = before.at(QStringLiteral("T")) == u"0";
            for (const auto& [field, value] : before) {
                if (!leaf || !planColumn.match(field).hasMatch()) {
                    EXPECT_EQ(after.at(field), value) << rec << ' ' << field.toStdString();
                }
            }
            if (!leaf)
                continue;
            const QString tpb = before.at(QStringLiteral("TPB"));
            const auto planned = c.firstMonth.find(tpb);
            EXPECT_EQ(text::parseNumber(after.at(QStringLiteral("SM1T"))).value_or(-1),
                      planned == c.firstMonth.end() ? 0.0 : planned->second)
                << tpb.toStdString();
            for (const char* later : {"SM2T", "SM3T"})
                EXPECT_EQ(text::parseNumber(after.at(QString::fromLatin1(later))).value_or(-1), 0.0)
                    << tpb.toStdString() << ' ' << later;
        }
    }
}

} // namespace
