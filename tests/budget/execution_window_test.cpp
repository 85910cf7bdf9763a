// The calculation from the archives through the budget window: classic, receipts and central budgets into bartmp,
// the in-memory sums against a plain query per article, failures that leave everything as before, "Разница " and
// "Погрешность".
#include "document_fixture.h"
#include "window_fixture.h"

#include "budget/execution.h"
#include "platform/dbf/error.h"
#include "platform/sql/query.h"
#include "tables/work_table.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;
using budgettest::Values;

namespace {

QDate windowDay(int day, int month = 8)
{
    return QDate(2026, month, day);
}

// The code without its dashes, one digit and eight pairs: 1-01-01-00-00-00-00-00-00 in the
// window's spelling.
const QString kArticle = QStringLiteral("10101000000000000");   // 1-01-01, business unit 1

// A fully paid August document of the article in unit 1. The fields in more replace the defaults,
// and an empty QVariant blanks a field, which is how august() turns it into an unpaid request.
Values paid(double sum, int kind, Values more = {})
{
    Values v{{"NBAL", kArticle}, {"VAYN", "1"}, {"TBUD", kind}, {"SUM", sum}, {"SUMZ", sum}, {"D5", windowDay(5)},
             {"D3", windowDay(6)}, {"KVIT", "О"}, {"ZFO", "1301"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}};
    // Assignment by key is needed here: insert() would keep the default already present and ignore
    // the override.
    for (const auto& [k, value] : more)
        v[k] = value;
    return v;
}

// Adds to the window fixture the tables and settings a calculation needs. home belongs to the base
// class and is ready before work is initialised from it.
struct Calculation : BudgetWindow {
    QString work = home.file("qel/db");

    // The request tables exist but are empty; the monthly archives come into being when a test
    // appends their first row. local_db_dir points at the folder where tmpdoc is later looked for,
    // and the edit right must be on for the calculation buttons.
    Calculation()
    {
        ws.state.local_db_dir = work;
        ws.state.right_edit_budget = true;
        for (const char* t : {"docz", "doc"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
        tables::createTable(db, "etdoc", tables::paydocRecord);
        tables::createTable(db, "etdocp", tables::receiptRecord);
    }

    // The expenses of August: prepared in work, paid in money, by bill, an offset, another unit's payment, and
    // dofinancing paid in July.
    void august()
    {
        // The first request has neither SUM nor D3, so it counts as prepared but not as paid. The
        // second has a blank KVIT and must not count at all; its 7 roubles would show up in any
        // sum that took it in.
        budgettest::appendRows(db, "docz", tables::paydocRecord,
                               {paid(0, 1, {{"SUMZ", 1000.0}, {"SUM", QVariant()}, {"D3", QVariant()},
                                            {"KVIT", "А"}, {"D5", windowDay(10)}}),
                                paid(0, 1, {{"SUMZ", 7.0}, {"KVIT", QVariant()}, {"D5", windowDay(10)}})});
        // Each amount is different, so a wrong total tells which row was wrongly added or left
        // out: 300 in money, 50 by bill, 20 as an offset, 99 for unit 2.
        budgettest::appendRows(db, "doc2608", tables::paydocRecord,
                               {paid(300, 1), paid(50, 2, {{"KVIT", "V"}}), paid(20, 0, {{"ZZ", 1}}),
                                paid(99, 1, {{"VAYN", "2"}})});
        budgettest::appendRows(db, "doc2607", tables::paydocRecord,
                               {paid(2000, 0, {{"D5", windowDay(3, 7)}, {"D3", windowDay(4, 7)}})});
    }

    // The answer has to be queued before the click, because the click opens the question and
    // returns only after it is answered. The item counts from 0 while the question names the
    // month, so item 1 asks about month 2.
    void press(int item, const QString& question)
    {
        w.rb1->setItemIndex(item);
        dialogs.expectAsk(question, ui::Answer::Yes);
        w.Button22->click();
    }

    // Reads one field of an article from the work copy bartmp, while stored() without a table name
    // is used for the quarter table.
    QVariant work_(const char* code, const char* field) const { return stored(code, field, "bartmp"); }

    // The whole file is compared, so any write to the table shows, even one to a field no test
    // looks at.
    QByteArray bytes(const QString& file = "b20263.dbf") const
    {
        QFile f(QDir(db).filePath(file));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace

TEST(BudgetExecution, ClassicSecondMonth)
{
    Calculation f;
    f.august();
    f.openWork();
    // This date does not last: choosing the period in press() sets the report date to the end of
    // the month, and the panel text below therefore says 31.08.2026.
    f.w.dtp1->setDate(windowDay(15));
    // Taken after the window is opened, so that only the calculation itself is judged.
    const QByteArray before = f.bytes();
    f.press(1, "ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА 2  месяц b20263 квартала.ВЫ УВЕРЕНЫ?");
    f.dialogs.verifyDone();
    EXPECT_TRUE(f.dialogs.shown().contains("Период отбора документов 01.08.2026 31.08.2026"));
    EXPECT_TRUE(f.dialogs.shown().contains(
        "примечание - План по ЗАЧЕТАМ - значения за весь квартал (разбивка по месяцам не ведется)"));

    // The state now names the work copy, while the window still remembers the quarter table it was
    // made from. Later steps take the year and quarter from that name.
    EXPECT_EQ(f.ws.state.bud_table_work, "bartmp");
    EXPECT_EQ(f.w.sourceTable(), "b20263");
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета b20263   Отчет по данным архива заявок за 2 месяц по "
                                  "31.08.2026");
    EXPECT_EQ(f.listed().size(), 7);
    EXPECT_EQ(f.bytes(), before);   // the quarter table itself is not touched

    // SO is kept in thousands: 10 - 2000 / 1000 = 8. S1T is 1000 + 300, without the 99 of unit 2.
    // The payment by bill fills S2ZV and leaves S2ZR at 0. The offset of 20 appears only in zod
    // and zid, not in S1D or S2DR.
    const std::pair<const char*, double> leaf[] = {
        {"SO", 8.0},      // 10 less the 2 000 roubles of dofinancing paid in July
        {"S1T", 1300.0},  // prepared: the request in work and the paid document (the blank KVIT does not count)
        {"S1D", 0.0},  {"S1Z", 50.0}, {"S2TR", 300.0}, {"S2ZV", 50.0}, {"S2ZR", 0.0}, {"zod", 20.0}, {"zid", 20.0},
        {"S2DR", 0.0}, {"SM1T", 0.0}, {"SM2T", 0.0},   // the second month only
    };
    for (const auto& [field, value] : leaf)
        EXPECT_EQ(f.work_("1-01-01-00-00-00-00-00-00", field).toDouble(), value) << field;
    // An article with no documents gets 0, not its stored amounts; a total keeps its SO and gets no sums.
    EXPECT_EQ(f.work_("1-01-02-00-00-00-00-00-00", "S1T").toDouble(), 0.0);
    // A blank field also converts to 0, so validity is checked separately: a leaf without
    // documents must hold a written zero, whereas the total on the next line must stay blank.
    EXPECT_TRUE(f.work_("1-01-02-00-00-00-00-00-00", "S2TR").isValid());
    EXPECT_FALSE(f.work_("1-00-00-00-00-00-00-00-00", "S1T").isValid());

    // A second calculation needs the quarter table on view again.
    f.w.Button22->click();
    // No question was queued for this click: the refusal comes before the question, as the table
    // on view is bartmp.
    EXPECT_EQ(f.dialogs.lastShown(),
              "Операция не может быть выполнена. Предварительно выберите исходный бюджет за этот квартал");
    // The year and quarter of the work copy come from its source table.
    EXPECT_TRUE(f.w.getdates(5));
    // The fifth type is the whole quarter, so the period starts on 1 July although the last
    // calculation was for August.
    EXPECT_EQ(f.w.selectionPeriod().start, windowDay(1, 7));
}

TEST(BudgetExecution, PeriodChoiceAndReportDate)
{
    Calculation f;
    f.openWork();
    // Remembered before the first press, because even a press refused for want of a period moves
    // the start date.
    const QDate start = f.w.dts1->date();
    f.w.Button22->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Предварительно укажите период");
    f.w.Button22->click();
    EXPECT_EQ(f.w.dts1->date(), start.addDays(-2));   // each press moves the start one day back

    f.w.rb1->setItemIndex(1);   // presets the report date to the month's end; the user then moves it
    // 1 September would still fit, since one day past the end is allowed; 3 September is two days
    // beyond that.
    f.w.dtp1->setDate(windowDay(3, 9));
    f.w.Button22->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Период отбора документов указан неверно .Дата 03.09.2026 не соответствует "
                                     "выбранному периоду 01.08.2026 - 31.08.2026");
    // The refusal comes before any work copy is made, so the quarter table stays current.
    EXPECT_EQ(f.ws.state.bud_table_work, "b20263");
}

TEST(BudgetExecution, ReceiptsByKindWholeQuarter)
{
    Calculation f;
    // The row carries amounts for the first and third months and SB, to see whether a calculation
    // over the whole quarter leaves them alone.
    f.write({{8, "2-00-00-00-00-00-00-00-00", {}},
             {0, "2-01-01-00-00-00-00-00-00", {{"SM1T", 1.0}, {"SM3Z", 3.0}, {"SB", 4.0}, {"DEP", "1"}}}},
            "bp20263");
    // D1 and D2 both lie in August, and only the kind and the amount vary, so the expected sums
    // depend on TO alone.
    const auto receipt = [](int to, double sum) {
        return Values{{"NBAL", "20101000000000000"}, {"TO", to}, {"SUMZ", sum}, {"D1", windowDay(3)}, {"D2", windowDay(4)},
                      {"KV", "3"}};
    };
    budgettest::appendRows(f.db, "docp2608", tables::receiptRecord,
                           {receipt(0, 10), receipt(1, 20), receipt(2, 30), receipt(0, 5)});
    f.openWork(true);
    f.w.dtp1->setDate(windowDay(15));
    f.press(4, "ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА 1+2+3  месяц bp20263 квартала.ВЫ УВЕРЕНЫ?");
    f.dialogs.verifyDone();
    // Kind 0 adds up to 10 + 5 = 15 in S2DR, kind 1 gives 20 in S2DV and kind 2 gives 30 in S2ZV.
    // The plan amounts of the row survive, unlike in the calculation for one month, which zeroes
    // the other months.
    const std::pair<const char*, double> expected[] = {
        {"S2DR", 15.0}, {"S2DV", 20.0}, {"S2ZV", 30.0}, {"SM1T", 1.0}, {"SM3Z", 3.0}, {"SB", 4.0}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(f.work_("2-01-01-00-00-00-00-00-00", field).toDouble(), value) << field;
    EXPECT_EQ(f.w.shownView(), f.w.Qv11);
}

// In the central mode the period comes from the two date fields instead of a chosen month, and the
// ticked quarters decide which plan amounts are gathered into SO.
TEST(BudgetExecution, CentralFromDateWithTickedQuarters)
{
    Calculation f;
    f.ws.state.dorn_mode = true;
    f.august();
    // Both rows have the same article code and unit and differ in ZFO alone, so the documents,
    // which carry 1301, must reach only the first.
    f.write({{0, "1-01-01-00-00-00-00-00-00",
              {{"ZFO", "1301"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}, {"DEP", "1"}, {"SO", 10.0},
               {"SM1T", 100.0}, {"SB", 1.5}, {"SK1", 1000.0}}},
             {0, "1-01-01-00-00-00-00-00-00",
              {{"ZFO", "1302"}, {"PROEKT", "0101100000"}, {"VIDDT", "05"}, {"DEP", "1"}}}});
    f.openWork();
    // The press moves the start one day back before it is used, so 2 August here becomes the
    // 01.08.2026 of the question.
    f.w.dts1->setDate(windowDay(2));
    f.w.dtp1->setDate(windowDay(31));
    f.w.quarterChecks[2]->setChecked(true);   // "3 КВ": the row's own quarter
    f.w.quarterChecks[4]->setChecked(true);   // "Задолженность"
    f.dialogs.expectAsk("ФОРМИРУЕМ  БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА  за период  . Выбор заявок c 01.08.2026 по - "
                        "31.08.2026 .ВЫ УВЕРЕНЫ? Все данные записываются в текущую часть бюджета",
                        ui::Answer::Yes);
    f.w.Button22->click();
    f.dialogs.verifyDone();
    // The run itself selects this item; the test never touched the period choice.
    EXPECT_EQ(f.w.rb1->itemIndex(), 5);
    sql::Query q(f.db, "select * from bartmp order by zfo");
    ASSERT_EQ(q.recordCount(), 2);
    // 10 + 100 + 1.5. The 2 000 roubles paid in July are not taken off here, as they are in the
    // classic calculation.
    EXPECT_EQ(q.field("SO").asDouble(), 111.5);   // SO + SM1T + SB; the first quarter is not ticked
    EXPECT_EQ(q.field("S1T").asDouble(), 1300.0 + 99.0);   // the central mode does not narrow by business unit
    EXPECT_EQ(q.field("S2TR").asDouble(), 300.0 + 99.0);
    // SB was moved into SO and not copied, so the same 1.5 is not counted twice.
    EXPECT_EQ(q.field("SB").asDouble(), 0.0);
    q.next();
    EXPECT_EQ(q.field("S1T").asDouble(), 0.0);   // another ЦФО
}

// The sums grouped in memory equal a plain query per article over tmpdoc, on random documents.
TEST(BudgetExecution, SumsEqualAQueryPerArticle)
{
    Calculation f;
    // The fixed seed gives the same documents on every run, so a failure can be repeated.
    QRandomGenerator random(34);
    const QString articles[] = {"10101000000000000", "10102000000000000", "10201000000000000"};
    const QString units[] = {"1", "2", ""};
    // Amounts run from 0 to 9999.99, and about one in ten is lowered by 5000 and may turn
    // negative. Kind 3 is drawn too, which belongs to no column, as is a blank unit, which must
    // form a group of its own.
    const auto document = [&] {
        const double sum = random.bounded(1000000) / 100.0 - (random.bounded(10) == 0 ? 5000 : 0);
        Values v{{"NBAL", articles[random.bounded(3)]}, {"VAYN", units[random.bounded(3)]},
                 {"TBUD", int(random.bounded(4))}, {"SUM", sum}, {"SUMZ", sum}, {"D5", windowDay(1 + random.bounded(28))},
                 {"D3", windowDay(1 + random.bounded(28))}, {"ZZ", int(random.bounded(3) == 0)},
                 {"KVIT", random.bounded(3) == 0 ? "V" : "О"}};
        // About a quarter of the documents get a rate between 60 and 160; the rest have none and
        // count at rate 1.
        if (random.bounded(4) == 0)
            v["KURSO"] = QString::number(60 + random.bounded(100000) / 1000.0, 'f', 5);
        return v;
    };
    std::vector<Values> work, archive;
    for (int i = 0; i < 150; ++i)
        work.push_back(document());
    for (int i = 0; i < 600; ++i)
        archive.push_back(document());
    budgettest::appendRows(f.db, "doc", tables::paydocRecord, work);
    budgettest::appendRows(f.db, "doc2608", tables::paydocRecord, archive);

    budget::ExecutionSource source;
    source.dbPath = f.db;
    source.workFolder = f.work;
    // All drawn dates lie between 1 and 28 August, inside this period, so the documents differ by
    // kind, unit, offset mark and sign but none is lost by date.
    source.period = {windowDay(1), windowDay(31)};
    source.archives = {"doc2608"};
    const budget::ExecutionDocuments docs = budget::loadExecutionDocuments(source);
    budget::ExecutionRules rules;
    rules.type = 5;
    rules.period = source.period;

    // The reference result: one query per article, unit and column over the tmpdoc just written,
    // with both ends of the period included. It shares no grouping code with executionRow, which
    // is what makes the comparison worth having.
    const auto sum = [&](const char* column, const QString& article, const QString& unit, const char* date,
                         const char* offsets) {
        sql::Params p;
        p.set("a", article).set("u", unit).set("f", windowDay(1)).set("t", windowDay(31));
        sql::Query q(f.work,
                     QStringLiteral("select sum(%1) from tmpdoc where (nbal=:a)and(vayn=:u)and(%2>=:f)and(%2<=:t)and(%3)")
                         .arg(QLatin1String(column), QLatin1String(date), QLatin1String(offsets)),
                     p);
        // The sum over no rows is blank, while the calculation gives 0 for an article without
        // documents; the two have to be brought together.
        return q.field(0).isBlank() ? 0.0 : q.field(0).asDouble();
    };
    for (const QString& article : articles)
        for (const QString& unit : units) {
            // T = 0 marks a leaf, the kind of row that receives sums. No dimensions are given, so
            // article and unit alone select the documents.
            const budget::BudgetValues row{{"T", 0}, {"TPB", article}, {"DEP", unit}};
            const budget::BudgetValues out = budget::executionRow(row, rules, docs, {});
            // Fields starting with S1 sum requests by D1, those starting with S2 sum payments by
            // D5. The last column separates money (zz<>1) from offsets (zz=1), which go to the
            // fields starting with z.
            const std::tuple<const char*, const char*, const char*, const char*> checks[] = {
                {"S1D", "so1", "D1", "zz<>1"},   {"S1T", "so2", "D1", "zz<>1"},   {"zoz", "so3", "D1", "zz=1"},
                {"S2DR", "sp1r", "D5", "zz<>1"}, {"S2TV", "sp2v", "D5", "zz<>1"}, {"S2ZR", "sp3r", "D5", "zz<>1"},
                {"zit", "sp2r", "D5", "zz=1"}};
            // The result is keyed by upper-case names, and at() throws on a missing key, so a
            // field that was never calculated fails the test. The sums are compared exactly,
            // without a tolerance.
            for (const auto& [field, column, date, offsets] : checks)
                EXPECT_EQ(out.at(QString::fromLatin1(field).toUpper()).toDouble(),
                          sum(column, article, unit, date, offsets))
                    << field << ' ' << article.toStdString() << ' ' << unit.toStdString();
        }
}

TEST(BudgetExecution, FailuresLeaveEverythingAsBefore)
{
    Calculation f;
    f.august();
    f.openWork();
    f.w.dtp1->setDate(windowDay(15));
    // A successful run comes first, so that both failures below have finished work tables to
    // damage.
    f.press(1, "ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА 2  месяц b20263 квартала.ВЫ УВЕРЕНЫ?");
    const auto fileBytes = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray bartmp = fileBytes(f.db + "/bartmp.dbf"), tmpdoc = fileBytes(f.work + "/tmpdoc.dbf");

    // A damaged record: the engine's error, the previous work tables and the view stay.
    f.ws.state.bud_table_work = "b20263";
    f.w.rg1Click();
    // august() wrote four records to doc2608, so the bad one is the fifth, the number the expected
    // error names.
    budgettest::appendRows(f.db, "doc2608", tables::paydocRecord, {paid(1, 1, {{"KURSO", "abc"}})});
    f.dialogs.expectAsk("ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА 2  месяц b20263 квартала.ВЫ УВЕРЕНЫ?", ui::Answer::Yes);
    f.dialogs.expectError(
        dbf::Error("Курс не является числом", QDir(f.db).filePath("doc2608.dbf"), 5, "KURSO").message());
    f.w.Button22->click();
    f.dialogs.verifyDone();
    EXPECT_EQ(fileBytes(f.db + "/bartmp.dbf"), bartmp);
    EXPECT_EQ(fileBytes(f.work + "/tmpdoc.dbf"), tmpdoc);
    EXPECT_EQ(f.ws.state.bud_table_work, "b20263");
    EXPECT_EQ(f.listed().size(), 7);

    // bartmp held by another copy of the program: nothing read or written.
    {
        // The other process keeps bartmp open until the end of this block; only then are the files
        // compared.
        budgettest::OtherCopy other(f.db, "bartmp");
        f.dialogs.expectAsk("ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА 2  месяц b20263 квартала.ВЫ УВЕРЕНЫ?",
                            ui::Answer::Yes);
        f.w.Button22->click();
        f.dialogs.verifyDone();
        // The damaged record is still in the archive, yet the message is about the work copy:
        // whether bartmp can be replaced is settled before the archives are read.
        EXPECT_EQ(f.dialogs.lastShown(), "Ошибка удаления временного файла .Операция отменяется");
    }
    EXPECT_EQ(fileBytes(f.db + "/bartmp.dbf"), bartmp);
    EXPECT_EQ(fileBytes(f.work + "/tmpdoc.dbf"), tmpdoc);
    EXPECT_EQ(f.ws.state.bud_table_work, "b20263");
}

TEST(BudgetExecution, DifferenceAgainstTheArchives)
{
    Calculation f;
    f.august();
    // A second July payment, inside the quarter but outside August, shows that the difference
    // covers the whole quarter and not one month.
    budgettest::appendRows(f.db, "doc2607", tables::paydocRecord, {paid(400, 1, {{"D3", windowDay(20, 7)}})});
    f.openWork();
    const QByteArray before = f.bytes();
    {
        // A row held by another copy: nothing is written.
        budgettest::OtherCopy other(f.db, f.table, 4);
        f.dialogs.expectError(
            dbf::Error(QString::fromUtf8(dbf::recordLockedText), QDir(f.db).filePath("b20263.dbf"), 4).message());
        f.w.Button19->click();
        f.dialogs.verifyDone();
    }
    // The rows before the locked one must be unchanged as well: the operation writes either every
    // row or none.
    EXPECT_EQ(f.bytes(), before);

    f.w.Button19->click();
    // The whole quarter's archives, without the requests in work: July 2 000 + 400, August 300 + 50 + 20.
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "S11").toDouble(), 2770.0);
    EXPECT_EQ(f.stored("1-01-02-00-00-00-00-00-00", "S11").toDouble(), 0.0);
    // A total takes its own paid amount; the difference counts leaves only.
    EXPECT_EQ(f.stored("1-00-00-00-00-00-00-00-00", "S11").toDouble(), 0.0);
    // The leaves are summed: 2770 for the first article and 0 for the other. The 99 roubles of
    // unit 2 belong to no row here and are left out.
    EXPECT_EQ(f.dialogs.lastShown(), "Разница составляет 2770,00");
    EXPECT_TRUE(f.w.workDocuments);
}

TEST(BudgetExecution, NormalisingEmptyAmountsAndTheEditRight)
{
    Calculation f;
    f.openWork();
    // The amount has to be blank beforehand, or the zero expected after the call would prove
    // nothing.
    EXPECT_FALSE(f.stored("1-01-01-00-00-00-00-00-00", "SB2").isValid());
    f.w.Button20Click();
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "SB2").toDouble(), 0.0);
    // Filled amounts keep their values; only blanks become 0, on totals as well as on leaves.
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "SO").toDouble(), 10.0);
    EXPECT_EQ(f.stored("1-00-00-00-00-00-00-00-00", "zpd").toDouble(), 0.0);

    f.ws.state.right_edit_budget = false;
    // The window is opened again because the buttons are checked against the right as it stands
    // after opening.
    f.openWork();
    EXPECT_FALSE(f.w.Button19->isEnabled());
    EXPECT_FALSE(f.w.Button20->isEnabled());
    const QByteArray before = f.bytes();
    // The handler is called directly, since a click on a disabled button does nothing in Qt. The
    // handler must refuse by itself and write nothing.
    f.w.Button19Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Нет права на изменение бюджета");
    EXPECT_EQ(f.bytes(), before);
}
