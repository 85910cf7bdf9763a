// Quarter tables through the budget window: a new quarter from the rows on view, opening another quarter, the
// dofinancing carried from an earlier quarter, the earlier quarter into the central groups, and the edit right.
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;

namespace {

// Grants the edit right before each test body runs, so the handlers that write get past their own
// check; the test of that right withdraws it again before openWork.
struct Quarters : BudgetWindow {
    Quarters() { ws.state.right_edit_budget = true; }

    // Reads the whole raw table file, so comparing two results shows a change in any field or in
    // the header. The result is empty when the file can't be opened, so the table must exist for a
    // comparison to mean anything.
    QByteArray bytes(const QString& name) const
    {
        QFile f(QDir(db).filePath(name + ".dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace

TEST(BudgetQuarters, NewQuarterFromTheRowsOnView)
{
    Quarters f;
    f.openWork();
    // Five digits are needed, and 2026 lacks the quarter. No answer is queued with expectAsk,
    // because the refusal comes before the question.
    f.w.quarterEdit->setText("2026");
    f.w.Button6Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Квартал указывается годом и номером квартала (например 20263): 2026");
    EXPECT_FALSE(dbf::Table::exists(f.db, "b2026"));

    f.w.Edit7->setText("2");   // the department typed keeps its leaves and the totals
    f.w.quarterEdit->setText("20264");
    f.dialogs.expectAsk("ФОРМИРУЕМ НОВЫЙ БЮДЖЕТ 20264.ВЫ УВЕРЕНЫ?", ui::Answer::Yes);
    f.w.Button6Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.ws.state.bud_table_work, "b20264");
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета b20264");
    EXPECT_TRUE(f.stored("1-01-02-00-00-00-00-00-00", "TPB", "b20264").isValid());
    EXPECT_FALSE(f.stored("1-01-01-00-00-00-00-00-00", "TPB", "b20264").isValid());
    // KV follows the new table's name: 20264 gives 4.
    EXPECT_EQ(f.stored("1-01-02-00-00-00-00-00-00", "KV", "b20264").toString(), "4");
    EXPECT_EQ(f.stored("1-01-02-00-00-00-00-00-00", "VAYN", "b20264").toString(), "8");
    // An invalid value means the field is blank, which differs from a stored zero.
    EXPECT_FALSE(f.stored("1-01-02-00-00-00-00-00-00", "SO", "b20264").isValid());   // no amounts
    EXPECT_TRUE(f.stored("1-00-00-00-00-00-00-00-00", "TPB", "b20264").isValid());

    // The existing table is found only after the question is answered Yes, and the bytes show that
    // it was not created anew over the first one.
    const QByteArray made = f.bytes("b20264");
    f.dialogs.expectAsk("ФОРМИРУЕМ НОВЫЙ БЮДЖЕТ 20264.ВЫ УВЕРЕНЫ?", ui::Answer::Yes);
    f.w.Button6Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Такой бюджет уже есть.Операция отменяется");
    EXPECT_EQ(f.bytes("b20264"), made);

    // "Открыть" brings the quarter box's table on view.
    f.w.quarterEdit->setText("20263");
    f.w.Button5Click();
    EXPECT_EQ(f.ws.state.bud_table_work, "b20263");
    EXPECT_EQ(f.listed().size(), 7);
}

TEST(BudgetQuarters, DofinancingFromAnEarlierQuarter)
{
    Quarters f;
    // Two source rows share a code and differ in DEP. Taking the first by code alone would give 1
    // - 0 = 1 for 1-01-01 instead of the 0 expected below.
    f.write({{0, "1-01-01-00-00-00-00-00-00", {{"DEP", "9"}, {"SO", 1.0}}},
             {0, "1-01-01-00-00-00-00-00-00", {{"DEP", "1"}, {"SO", 100.0}, {"S2TR", 120000.0}}},
             {0, "1-01-02-00-00-00-00-00-00", {{"DEP", "2"}, {"SO", 50.0}, {"SM1T", 10.0}, {"S2TR", 5000.4}}}},
            "b20262");
    f.openWork();
    // Five digits, but the quarter must be 1 to 4, so this gets the same message as a malformed
    // number.
    f.w.quarterEdit->setText("20265");
    f.w.Button2Click();
    EXPECT_TRUE(f.dialogs.lastShown().startsWith("Квартал указывается"));

    f.w.quarterEdit->setText("20261");
    f.dialogs.expectAsk("Загружаем ДОФИНАСИРОВАНИЕ из БЮДЖЕТА 20261.ВЫ УВЕРЕНЫ?", ui::Answer::Yes);
    f.w.Button2Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Такой бюджет не найден.Операция отменяется");

    f.w.quarterEdit->setText("20262");
    f.dialogs.expectAsk("Загружаем ДОФИНАСИРОВАНИЕ из БЮДЖЕТА 20262.ВЫ УВЕРЕНЫ?", ui::Answer::Yes);
    f.w.Button2Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "SO").toDouble(), 0.0);    // 100 less 120 000 roubles: not -20
    // SO plus SM1T is 50 + 10 = 60, S2TR in thousands is 5.0004, and the difference 54.9996 rounds
    // to 55.000. Without the rounding the exact comparison would fail.
    EXPECT_EQ(f.stored("1-01-02-00-00-00-00-00-00", "SO").toDouble(), 55.0);   // 60 less 5 000,4 roubles, to 0.001
    EXPECT_EQ(f.stored("1-02-01-00-00-00-00-00-00", "SO").toDouble(), 10.0);   // absent from the source
}

TEST(BudgetQuarters, EarlierQuarterIntoTheCentralGroups)
{
    Quarters f;
    f.ws.state.dorn_mode = true;
    // Source and target rows of 1-01-01 share these values, so they differ only in their amounts.
    const std::map<QString, QVariant> dims{{"ZFO", "1301"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}, {"DEP", "1"}};
    auto source = dims;
    // Each amount is different, so a value landing in the wrong target field shows up.
    for (const auto& [field, value] : std::map<QString, QVariant>{
             {"SO", 7.0}, {"SM1T", 1.0}, {"SM2T", 2.0}, {"SM3T", 3.0}, {"S1T", 4.0}, {"S2TR", 5.0}, {"SK1", 9.0}})
        source[field] = value;
    // This code is absent from the target table, so the load has to add the row. Its KV of 2 is
    // the source quarter's.
    auto fresh = source;
    fresh["NMB"] = "Новая статья";
    fresh["KV"] = "2";
    f.write({{0, "1-01-01-00-00-00-00-00-00", source}, {0, "1-03-01-00-00-00-00-00-00", fresh}}, "b20262");
    auto target = dims;
    // A stale amount that the load must replace: 7 is expected afterwards, not 99 + 7 = 106.
    target["SK2"] = 99.0;
    f.write({{0, "1-01-01-00-00-00-00-00-00", target}, {0, "1-01-02-00-00-00-00-00-00", {{"SO2", 5.0}}}});
    f.openWork();

    f.w.quarterEdit->setText("20254");
    f.w.Button26Click();
    EXPECT_EQ(f.dialogs.lastShown(),
              "Данные четвертого квартала в архивные кварталы не загружаются.Операция отменяется");

    f.w.quarterEdit->setText("20262");
    f.dialogs.expectAsk("Загружаем данные в архивные кварталы в Справочник статей бюджета b20263 из 20262.ВЫ "
                        "УВЕРЕНЫ? НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?",
                        ui::Answer::Yes);
    f.w.Button26Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.lastShown(), "загрузка завершена , добавлено статей 1");
    // Pairs target fields with the source amounts: SO goes to SK2, SM1T, SM2T and SM3T to zod, zot
    // and zoz, S1T to SP2, S2TR to SO2, and SK1 to itself. S2TR arrives as 5 unscaled, whereas the
    // dofinancing load divides it by 1000.
    const std::pair<const char*, double> group[] = {{"SK2", 7.0}, {"zod", 1.0}, {"zot", 2.0}, {"zoz", 3.0},
                                                    {"SP2", 4.0}, {"SO2", 5.0}, {"SK1", 9.0}};
    for (const auto& [field, value] : group)
        EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", field).toDouble(), value) << field;
    EXPECT_EQ(f.stored("1-01-02-00-00-00-00-00-00", "SO2").toDouble(), 0.0);   // the group cleared everywhere
    // The added row takes the digit of the table it joins, not the 2 it had in the source.
    EXPECT_EQ(f.stored("1-03-01-00-00-00-00-00-00", "KV").toString(), "3");
    EXPECT_EQ(f.stored("1-03-01-00-00-00-00-00-00", "SK2").toDouble(), 7.0);
    EXPECT_EQ(f.stored("1-03-01-00-00-00-00-00-00", "NMB").toString(), "Новая статья");
}

TEST(BudgetQuarters, WritesNeedTheEditRight)
{
    Quarters f;
    f.ws.state.right_edit_budget = false;
    f.openWork();
    const QByteArray before = f.bytes("b20263");
    // A valid number with no table yet, so b20264 can stay absent only because the right is
    // missing.
    f.w.quarterEdit->setText("20264");
    // The handlers are called directly, since a disabled button would not pass a click on; each
    // must check the right itself, before asking anything.
    for (const auto& press : {&Twnd_bud::Button6Click, &Twnd_bud::Button2Click, &Twnd_bud::Button42Click,
                              &Twnd_bud::Button10Click, &Twnd_bud::Button29Click, &Twnd_bud::Button30Click,
                              &Twnd_bud::Button35Click, &Twnd_bud::Button24Click, &Twnd_bud::Button47Click,
                              &Twnd_bud::Button49Click}) {
        // Every handler gives the same message, so without clearing, one that stayed silent would
        // pass on the text left by the one before.
        f.dialogs.clearShown();
        (f.w.*press)();
        EXPECT_EQ(f.dialogs.lastShown(), "Нет права на изменение бюджета");
    }
    EXPECT_FALSE(dbf::Table::exists(f.db, "b20264"));
    EXPECT_EQ(f.bytes("b20263"), before);
    EXPECT_FALSE(f.w.Button6->isEnabled());
    EXPECT_FALSE(f.w.Button2->isEnabled());
}
