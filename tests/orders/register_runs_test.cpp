// Orders from tax and payroll registers: the fields of each kind of order, the budget posting of the central run,
// the base request used up or left with a remainder, the refusals, and a failed run leaving every table as it was.
#include "orders/register_runs.h"
#include "orders/twnd_n.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/tax_register_layout.h"
#include "ui/workstation.h"

#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using orders::RegisterRun;

namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

// Each test gets a fresh temporary home with empty tables. `request` and `state` live as long as
// the test, so a test that runs twice carries its edits and hooks over, while `run()` overwrites
// the kind and the loaded total.
struct Runs : ::testing::Test {
    Runs()
    {
        QDir().mkpath(db);
        tables::createTable(db, "data", tables::settingsRecord);
        // Both tables share one layout: `docz` holds the requests that a run draws on, `doc`
        // receives the orders it writes.
        for (const char* t : {"doc", "docz"})
            tables::createTable(db, t, tables::paydocRecord);
        tables::createTable(db, "limit", tables::limits);
        tables::createTable(db, "limst", tables::limitMasks);
        tables::createTable(db, "b20241", tables::budgetRow);
        QDir().mkpath(folder);
        tables::createTable(folder, "text", tables::taxRegister);
        add(db, "data", {{"NUM", 41}});
        // `SM1T` is in thousands and `S1T` in roubles, so 10.0 against 9900 leaves 100 to spend.
        // An order of 200 therefore overspends at once, which the central run test relies on.
        budgetRow = add(db, "b20241", {{"TPB", "11.01"}, {"T", 0}, {"SM1T", 10.0}, {"S1T", 9900.0}});
        state.db_path = db;
        state.user_fio = QStringLiteral("Петрова А.А.");
        request.registerPath = folder + "/text.dbf";
        request.budgetTable = "b20241";
        request.settings.date = QDate(2024, 2, 12);
        request.settings.userFio = state.user_fio;
        // A full set that passes the input checks of the four kinds; tests blank or change single
        // entries. `Edit1` must equal the `N` written by `addBase()`, `Edit3` must equal the `TPB`
        // of the budget row, and an empty `esum` counts as no register loaded.
        request.settings.edits = {{"Edit1", "12/24"},  {"Edit2", "Бухгалтерия"}, {"Edit3", "11.01"},
                                  {"Edit4", "1"},      {"Edit5", "01"},          {"Edit6", "02"},
                                  {"Edit7", "Налоги"}, {"Edit8", "Ц1"},          {"Edit12", "Зарплата за январь"},
                                  {"Edit13", "3"},     {"Edit15", "01"},         {"Edit16", "4"},
                                  {"Edit17", "КВ"},    {"Edit18", "1"},          {"Edit19", "2014"},
                                  {"Edit20", "0"},     {"Edit22", "5"},          {"Edit23", "0"},
                                  {"Edit24", "02"},    {"Edit25", "ТП"},         {"Edit26", "0"},
                                  {"Edit27", "0"},     {"esum", "300"}};
    }

    // Returns the record number, which is what `value()` needs to find the row again after a run
    // has changed or deleted it.
    static qint64 add(const QString& folder, const QString& table, const Values& values)
    {
        dbf::Table t = dbf::Table::open(folder, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
        return t.recNo();
    }
    // The defaults are consistent: 200 + 60 + 40 = 300. A change replaces the value of a field
    // already in the list; a name that is not there is silently ignored, and changing one part
    // does not adjust `SUM`.
    qint64 addRow(const Values& changes = {})
    {
        Values values{{"KODIMNS", 7701}, {"KPP", "770101001"},  {"PODR", "Цех 1"},     {"SUM", 300.0},
                      {"FED", 200.0},    {"FEDKBK", "182101"},  {"SUB", 60.0},         {"SUBKBK", "182102"},
                      {"MEST", 40.0},    {"MESTKBK", "182103"}, {"OKATO", "45379000"}, {"OSNPL", "ТП"},
                      {"NALPER", "МС"},  {"NALMONTH", "3"},     {"NALYEAR", "2024"},   {"VIDPL", "0"},
                      {"COMM", "НДФЛ"},  {"IMNS", "ИФНС №1"},   {"DATNAL", "0"}};
        for (const auto& c : changes)
            for (auto& v : values)
                if (QByteArray(v.first) == c.first)
                    v.second = c.second;
        return add(folder, "text", values);
    }
    // `kvit` decides which run finds the request: the salary run looks for "А", the parent tax run
    // for "П". The number and article match `Edit1` and `Edit3` of the default settings.
    qint64 addBase(const char* kvit, double amount)
    {
        return add(db, "docz",
                   {{"N", "12/24"},
                    {"KVIT", kvit},
                    {"SUMZ", amount},
                    {"NBAL", "11.01"},
                    {"FIOZ", "Цех"},
                    {"D1", QDate(2024, 2, 1)},
                    {"D5", QDate(2024, 2, 20)},
                    {"DOGFIN", "Д-1"},
                    {"ZR3", "R"}});
    }

    // An empty result means the run was refused, with the reason in `dialogs`; a table error
    // passes through as an exception.
    std::optional<orders::RunResult> run(RegisterRun kind, double loaded = 0)
    {
        request.run = kind;
        request.loadedTotal = loaded;
        return orders::runRegister(state, dialogs, request);
    }
    // Rows come in table order, so comparing the list also checks the order in which the run wrote
    // them.
    QStringList orders(std::initializer_list<const char*> fields) const
    {
        QStringList rows;
        dbf::Table t = dbf::Table::open(db, "doc");
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const char* f : fields)
                values << t.field(f).asString();
            rows << values.join(u'|');
        }
        return rows;
    }
    // A deleted record gives the text "deleted" instead of its field, which lets a test tell a
    // used-up request from one with a remainder. Converted to a number that text would be 0, so
    // compare it as text first.
    QVariant value(const QString& folder, const QString& table, qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(folder, table);
        t.go(rec);
        return t.isDeleted() ? QVariant(QStringLiteral("deleted")) : t.field(field).value();
    }
    // A finished run puts "!" in front of `IMNS` in the first record, and a later run refuses a
    // register so marked.
    QString mark() const { return value(folder, "text", 1, "IMNS").toString(); }
    double prepared() const { return value(db, "b20241", budgetRow, "S1T").toDouble(); }

    // `home` must stay above `db` and `folder`: members are initialised in the order they are
    // declared, and both paths are built from it.
    testsupport::TempHome home;
    QString db = home.file("db");
    QString folder = home.file("db/nalog");
    testsupport::TestDialogs dialogs;
    ui::WorkingState state;
    orders::RunRequest request;
    qint64 budgetRow = 0;
};

const QString kTaxQuestion = QStringLiteral("Формируем налоговые платежные поручения ?");

// Calls `registerOrder()` directly, without tables or questions, so only the mapping of fields is
// tested. The same row and base go to each kind; the differences in the expected strings come from
// the kind alone.
TEST_F(Runs, OrderFieldsOfEachKind)
{
    const char* fields[] = {"N",   "OPL", "FIOZ",  "NBAL",   "P101",    "P106",   "P1071",  "P1072", "P108",  "P110",
                            "R10", "KBK", "NMPOL", "ACCPOL", "BICBPOL", "INNPOL", "GROUND", "D1",    "DOGFIN"};
    struct Case {
        RegisterRun run;
        // The subsidiary run takes its period from the settings ("КВ", "1" becoming "01"), while
        // the central and parent runs take it from the row ("МС", "3" becoming "03"). The salary
        // order is dated by the base request, 01.02.2024, the others by the settings. Only the
        // parent run copies `DOGFIN`.
        const char* expected;
    } cases[] = {
        {RegisterRun::Central, "12/24-Ч|5|Бухгалтерия|11.01|01|ТП|МС|03|0|0|7701|182101|ИФНС №1||||НДФЛ|12.02.2024|"},
        {RegisterRun::SubsidiaryTax,
         "12/24-Ч|4|||01|ТП|КВ|01|0|0||182101|ИФНС №1|Цех 1|182102|182103|НДФЛ|12.02.2024|"},
        {RegisterRun::Salary,
         "12/24-Ч|3|Цех|11.01|0|||||||||182101|182102|000000000000|Зарплата за январь Цех 1 НДФЛ\r\nНДС не облагается|"
         "01.02.2024|"},
        {RegisterRun::ParentTax,
         "12/24-Ч|5|Цех|11.01|02|ТП|МС|03|0|0||182101|ИФНС №1|7701|||НДФЛ за Цех 1|12.02.2024|Д-1"},
    };
    for (const Case& c : cases) {
        const orders::RecordValues row{
            {"KODIMNS", 7701.0},   {"KPP", "770101001"}, {"PODR", "Цех 1"}, {"FEDKBK", "182101"}, {"SUBKBK", "182102"},
            {"MESTKBK", "182103"}, {"OSNPL", "ТП"},      {"NALPER", "МС"},  {"NALMONTH", "3"},    {"VIDPL", "0"},
            {"COMM", "НДФЛ"},      {"IMNS", "ИФНС №1"},  {"DATNAL", "0"}};
        const orders::RecordValues base{
            {"N", "12/24"}, {"FIOZ", "Цех"}, {"NBAL", "11.01"}, {"D1", QDate(2024, 2, 1)}, {"DOGFIN", "Д-1"}};
        QStringList values;
        const orders::OrderFields order = orders::registerOrder(c.run, row, request.settings, base, "182101", 100);
        for (const char* f : fields) {
            QString v;
            // A field that the order lacks stays an empty string, so the expected text does not
            // tell a missing field from an empty one. Dates are formatted by hand because a
            // `QVariant` would turn them into ISO text.
            for (const auto& [name, value] : order)
                if (name == QLatin1String(f))
                    v = value.typeId() == QMetaType::QDate ? value.toDate().toString("dd.MM.yyyy") : value.toString();
            values << v;
        }
        EXPECT_EQ(values.join(u'|'), c.expected) << int(c.run);
    }
}

TEST_F(Runs, CentralRunPostsEachAmount)
{
    addRow();
    // Zero parts give no order: three from the first row and one from this row make 4 orders, and
    // 200 + 60 + 40 + 100 = 400.
    addRow({{"SUB", 0.0}, {"MEST", 0.0}, {"FED", 100.0}});
    dialogs.expectAsk(kTaxQuestion, ui::Answer::Yes);
    const auto result = run(RegisterRun::Central);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->count, 4);
    EXPECT_DOUBLE_EQ(result->total, 400);
    EXPECT_EQ(orders({"KBK", "SUM", "TPOPL", "KVIT"}),
              QStringList({"182101|200|Ч|O", "182102|60|Ч|O", "182103|40|Ч|O", "182101|100|Ч|O"}));
    // 9900 already prepared plus the 400 of this run; an overspend does not stop the posting.
    EXPECT_DOUBLE_EQ(prepared(), 10300);
    EXPECT_TRUE(mark().startsWith("!ИФНС"));
    // 10 000 planned, 9 900 prepared: the first amount overspends; it is told and posted.
    EXPECT_TRUE(
        dialogs.shown().contains("ВНИМАНИЕ : ПЕРЕРАСХОД т.р. -0,100 по статье 11.01 остаток 100 сумма заявки 200"))
        << dialogs.shown().join("\n").toStdString();
    EXPECT_EQ(orders::runTotalsText(RegisterRun::Central, *result),
              "Сформированы платежные поручения , содержащие :\r\nНалоги на общую сумму  = 400,00\r\n\r\n"
              "КОЛИЧЕСТВО документов = 4");

    // The register is marked: a second run is refused.
    dialogs.clearShown();
    EXPECT_FALSE(run(RegisterRun::Central));
    EXPECT_EQ(dialogs.lastShown(), "Этот реестр уже был загружен ранее.Операция отменяется");
    EXPECT_EQ(orders({"N"}).size(), 4);
}

// "11.0" is only the beginning of the existing "11.01", so the article has to match as a whole.
// The run still succeeds and writes its order; just the budget row stays at 9900.
TEST_F(Runs, ArticleNotFoundOnlyReports)
{
    addRow({{"SUB", 0.0}, {"MEST", 0.0}});
    request.settings.edits["Edit3"] = "11.0";
    dialogs.expectAsk(kTaxQuestion, ui::Answer::Yes);
    ASSERT_TRUE(run(RegisterRun::Central));
    EXPECT_EQ(dialogs.lastShown(), "Не найдена соответствующая статья бюджета 11.0 .Операция отменяется");
    EXPECT_EQ(orders({"SUM"}), QStringList{"200"});
    EXPECT_DOUBLE_EQ(prepared(), 9900);
}

TEST_F(Runs, BaseRequestUsedUpOrKept)
{
    struct Case {
        // Against orders of 100 + 200 the three requests leave exactly 0, then 0.01, then -50.
        // Only an exact match deletes the request; a kopeck over or any shortfall keeps it and
        // warns.
        double requestAmount;
        bool deleted;
        bool warned;
    } cases[] = {{300, true, false}, {300.01, false, true}, {250, false, true}};
    for (const Case& c : cases) {
        // The tables are made anew for each case: the register of the last case is already marked,
        // and its request would still be there under the same number.
        tables::createTable(folder, "text", tables::taxRegister);
        tables::createTable(db, "docz", tables::paydocRecord);
        tables::createTable(db, "doc", tables::paydocRecord);
        addRow({{"FED", 100.0}});
        addRow({{"FED", 200.0}});
        const qint64 base = addBase("П", c.requestAmount);
        dialogs.clearShown();
        dialogs.expectAsk(kTaxQuestion, ui::Answer::Yes);
        ASSERT_TRUE(run(RegisterRun::ParentTax, 300));
        const QVariant left = value(db, "docz", base, "SUMZ");
        if (c.deleted)
            EXPECT_EQ(left, QVariant("deleted"));
        else
            EXPECT_NEAR(left.toDouble(), c.requestAmount - 300, 1e-6);
        EXPECT_EQ(dialogs.shown().contains("Внимание ! В принятых заявках у базовой заявки остался остаток или "
                                           "перерасход расписанных по ведомости средств"),
                  c.warned);
        // The parent run pays only the `FED` part of each row. The last order is "Ф" and the one
        // before it "Ч", whatever remains on the request.
        EXPECT_EQ(orders({"SUM", "TPOPL"}), QStringList({"100|Ч", "200|Ф"}));
    }
}

TEST_F(Runs, Refusals)
{
    addRow();
    addBase("А", 300);
    addBase("А", 300); // two requests of the number
    struct Case {
        RegisterRun run;
        std::vector<std::pair<QString, QString>> edits;
        // True where the refusal comes after the user has confirmed. A register that is not loaded
        // is refused before the question, so no answer is prepared for it.
        bool asked;
        QString message;
    } cases[] = {
        {RegisterRun::ParentTax, {{"esum", ""}}, false, "Сначала загрузите реестр.Операция отменяется"},
        {RegisterRun::Central, {{"Edit7", ""}}, true, "Введена не вся информация по платежам.Операция отменяется"},
        {RegisterRun::SubsidiaryTax,
         {{"Edit1", ""}},
         true,
         "Укажите номер базовой заявки для этих платежей .Операция отменяется"},
        {RegisterRun::Salary, {{"Edit12", ""}}, true, "Укажите назначение платежа .Операция отменяется"},
        {RegisterRun::Salary,
         {},
         true,
         "Базовая заявка с указанным номером в списке ПРИНЯТЫХ не найдена.Операция отменяется"},
        {RegisterRun::ParentTax,
         {},
         true,
         "Базовая заявка с указанным номером в списке К ОПЛАТЕ не найдена.Операция отменяется"},
    };
    const auto edits = request.settings.edits;
    for (const Case& c : cases) {
        // Starts from the full settings again, so that a field blanked by one case cannot cause
        // the refusal of the next.
        request.settings.edits = edits;
        for (const auto& [name, text] : c.edits)
            request.settings.edits[name] = text;
        if (c.asked)
            dialogs.expectAsk(c.run == RegisterRun::Salary ? "Формируем платежные поручения по ЗП ?" : kTaxQuestion,
                              ui::Answer::Yes);
        EXPECT_FALSE(run(c.run));
        EXPECT_EQ(dialogs.lastShown(), c.message);
    }
    // The settings are complete here and `esum` is filled, so the empty path alone causes this
    // refusal.
    request.registerPath.clear();
    EXPECT_FALSE(run(RegisterRun::Central));
    EXPECT_EQ(dialogs.lastShown(), "Сначала загрузите реестр.Операция отменяется");
    EXPECT_TRUE(orders({"N"}).isEmpty());
    EXPECT_EQ(mark(), "ИФНС №1");
}

// Half a kopeck is too small for an order, yet the run counts as done: the request drops from 10
// to 9.995 and the register is marked.
TEST_F(Runs, TinyAmountsWriteNoOrder)
{
    addRow({{"SUM", 0.005}});
    const qint64 base = addBase("А", 10);
    dialogs.expectAsk("Формируем платежные поручения по ЗП ?", ui::Answer::Yes);
    const auto result = run(RegisterRun::Salary, 0.005);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->count, 0);
    EXPECT_TRUE(orders({"N"}).isEmpty());
    EXPECT_NEAR(value(db, "docz", base, "SUMZ").toDouble(), 9.995, 1e-9);
    EXPECT_TRUE(mark().startsWith("!"));
}

TEST_F(Runs, AFailedRunLeavesEverythingAsItWas)
{
    addRow();
    addRow();
    dialogs.expectAsk(kTaxQuestion, ui::Answer::Yes);
    request.afterOrder = [](int count) {
        // Each row gives three orders, so the fifth falls in the second row, when the first row is
        // already written and posted. The rollback must cover finished rows too.
        if (count == 5)
            throw dbf::Error(QStringLiteral("Ошибка записи"), QStringLiteral("doc.dbf"));
    };
    EXPECT_THROW(run(RegisterRun::Central), dbf::Error);
    EXPECT_TRUE(orders({"N"}).isEmpty());
    EXPECT_DOUBLE_EQ(prepared(), 9900);
    EXPECT_EQ(mark(), "ИФНС №1");

    const qint64 base = addBase("П", 300);
    // Replaces the hook of the first run, which would otherwise stay in `request`. The parent run
    // writes one order per row, so 2 is the last one, with the request already in use.
    request.afterOrder = [](int count) {
        if (count == 2)
            throw dbf::Error(QStringLiteral("Ошибка записи"), QStringLiteral("doc.dbf"));
    };
    dialogs.expectAsk(kTaxQuestion, ui::Answer::Yes);
    EXPECT_THROW(run(RegisterRun::ParentTax, 300), dbf::Error);
    EXPECT_TRUE(orders({"N"}).isEmpty());
    EXPECT_DOUBLE_EQ(value(db, "docz", base, "SUMZ").toDouble(), 300);
    EXPECT_EQ(mark(), "ИФНС №1");
    // The request's lock went with the run: it can be edited again.
    dbf::Table docz = dbf::Table::open(db, "docz");
    docz.go(base);
    docz.edit();
    docz.cancel();
}

// `NUM` holds the next free number: the copies take 41 and 42 and leave 43. Both windows are open
// before either button is pressed, so a number read when the window opens would come out twice.
// The "/24" follows the year of the work date.
TEST_F(Runs, RequestNumbersOfTwoCopies)
{
    testsupport::TestDialogs otherDialogs;
    ui::Workstation a{home.path(), dialogs}, b{home.path(), otherDialogs};
    Twnd_n *na = nullptr, *nb = nullptr;
    for (auto [ws, n] : {std::pair{&a, &na}, std::pair{&b, &nb}}) {
        ws->state.db_path = db;
        ws->state.work_date = "12.02.2024";
        ws->create(*n);
    }
    na->Button6Click();
    nb->Button6Click();
    EXPECT_EQ(na->Edit1->text(), "41/24");
    EXPECT_EQ(nb->Edit1->text(), "42/24");
    EXPECT_EQ(value(db, "data", 1, "NUM").toInt(), 43);
}

} // namespace
