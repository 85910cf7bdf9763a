// Plan loads of the central budget through the budget window: the finance department's plan with the year's
// dictionaries, a budgeting-system plan, the structure files, the conversion into the central layout and the imports
// from the fixed workbooks.
#include "budget/plan_loading.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/error.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;

namespace {

// Both expense rows of the fixture share this project and activity code, so the ЦФО is the one
// classification field that tells them apart.
const std::map<QString, QVariant> kDims{{"PROEKT", "0101100000"}, {"VIDDT", "05"}};

// Builds the fields of a budget row. Taking `more` by value lets the callers pass a temporary and
// keeps their map unchanged.
std::map<QString, QVariant> dims(const char* zfo, std::map<QString, QVariant> more = {})
{
    // insert() leaves keys already present alone, so a PROEKT or VIDDT given in `more` wins over
    // kDims, while the ZFO assigned below replaces whatever was there.
    more.insert(kDims.begin(), kDims.end());
    more["ZFO"] = zfo;
    return more;
}

// An expenses budget of the central mode: two rows of one article apart by ЦФО.
struct Central : BudgetWindow {
    // Runs before openWork(), so the window opens on a budget that already holds a heading of type
    // 8 and the two rows of type 0. A test that needs another mode or folder changes ws.state
    // after construction and before openWork(). The bud subfolder is where the budgeting-system
    // plan has to lie.
    Central()
    {
        ws.state.right_edit_budget = true;
        ws.state.dorn_mode = true;
        ws.state.exchange_dir = home.file("exchange");
        QDir().mkpath(ws.state.exchange_dir + "/bud");
        write({{8, "2-00-00-00-00-00-00-00-00", {{"NMB", "РАСХОДЫ"}}},
               {0, "2-01-01-00-00-00-00-00-00", dims("1301", {{"SO", 5.0}, {"SM1T", 1.0}})},
               {0, "2-01-01-00-00-00-00-00-00", dims("1302", {{"SO", 6.0}, {"SM1T", 2.0}})}});
    }

    // The folder is worked out from db at each call, so it follows a test that points db at
    // another installation.
    QString spr() const { return QDir(db).filePath("spr2026"); }

    // Raw file contents, for proving that a load did not touch a table: even a rewrite with equal
    // values that altered the header would show. A file that cannot be opened gives an empty
    // array.
    QByteArray bytes(const QString& folder, const QString& name) const
    {
        QFile f(QDir(folder).filePath(name + ".dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // A field of the row of `code` and ЦФО `zfo`; invalid when there is no such row.
    QVariant at(const char* code, const char* zfo, const char* field, const QString& name = {}) const
    {
        // Opens the table afresh on each call, so the value comes from what the window has stored
        // and not from a cursor of its own. The first row that matches both keys is returned.
        dbf::Table b = dbf::Table::open(db, name.isEmpty() ? table : name);
        for (b.first(); !b.eof(); b.next())
            if (b.field("TPB").asString() == budgettest::plainCode(code) && b.field("ZFO").asString() == zfo)
                return b.field(field).value();
        // An invalid QVariant turns into 0.0 or an empty string when converted, so use isValid()
        // where a missing row must be told from a zero amount.
        return {};
    }

    // One row for both plan layouts. kv and kind are QVariant because dictionary and total rows
    // leave them unset with {}, and because the kind is a number in findep but a string in the
    // budgeting-system plan.
    struct PlanRow {
        QVariant kv;
        const char* statia;
        const char* name;
        const char* zfo;
        const char* zfoName;
        const char* proekt;
        const char* viddt;
        double summa;
        QVariant kind;
    };
    // Writes a plan file the way the outside system would deliver it. The folder is made first,
    // since the dictionaries' folder or the exchange folder need not exist yet, and the rows keep
    // their order, which decides the record numbers seen in error messages.
    void plan(const QString& folder, const QString& name, const tables::Layout& layout,
              const std::vector<PlanRow>& rows)
    {
        QDir().mkpath(folder);
        tables::createTable(folder, name, layout);
        dbf::Table t = dbf::Table::open(folder, name);
        for (const PlanRow& r : rows) {
            t.append();
            t.field("KV").set(r.kv);
            t.field("STATIA").set(QString::fromUtf8(r.statia));
            t.field("STATIAN").set(QString::fromUtf8(r.name));
            t.field("ZFO").set(QString::fromUtf8(r.zfo));
            // The layout is the caller's choice and may have no ZFON column; the name is then
            // dropped without a word.
            if (t.fieldIndex(u"ZFON") >= 0)
                t.field("ZFON").set(QString::fromUtf8(r.zfoName));
            t.field("PROEKT").set(QString::fromUtf8(r.proekt));
            t.field("VIDDT").set(QString::fromUtf8(r.viddt));
            t.field("SUMMA").set(r.summa);
            t.field("TIPPLAN").set(r.kind);
            t.post();
        }
    }
    // The finance department's plan is not picked by the user: the load finds it under this fixed
    // name among the year's dictionaries.
    void findep(const std::vector<PlanRow>& rows) { plan(spr(), "findep", tables::findepPlan, rows); }

    // The question is compared as a whole, double spaces included. Its wording follows the file:
    // TIPPLAN 1 gives "1 КОРРЕКТИРОВКА" and KV 3 gives "3 КВАРТАЛА", while a plan of kind 0 is
    // announced as "ПЛАН".
    static constexpr const char* kAsk = "Загружаем плановые данные  1 КОРРЕКТИРОВКА 3 КВАРТАЛА  в текущий "
                                        "Справочник статей бюджета b20263.ВЫ "
                                        "УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)";
};

// Both structure loads, Button30 and Button35, ask this same question.
const char* const kStructure =
    "Загружаем данные по структуре бюджета финансового департамента.ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)";

// Each row takes another path through the load. The digit after the X decides the side: 2 is
// expenses, 1 is receipts. Amounts are in roubles and reach the budget in thousands, so 7000 is
// stored as 7.0.
const std::vector<Central::PlanRow> kFindep = {
    {3, "X2010100000000", "Ремонт", "1302", "", "0101100000", "05", 7000, 1},        // onto the 1302 row
    {{}, "", "", "1400", "Новый ЦФО", "", "", 0, {}},                                // the one ЦФО entry
    {{}, "X2020300000000", "Прочие расходы", "", "", "", "", 0, {}},                 // a total of the expenses
    {{}, "X1020300000000", "Доходы", "", "", "", "", 0, {}},                         // a receipts
                                                                                     // total: skipped
    {3, "X2010200000000", "Новая статья", "1301", "", "0101100000", "05", 12000, 1}, // a new article
    {3, "X1010100000000", "Доход", "1301", "", "0101100000", "05", 1000, 1},         // receipts: skipped
};

} // namespace

TEST(BudgetPlanLoads, CodesOfTheBudgetingSystem)
{
    // Padded to 17 digits the code reads 1-02-03 and six empty pairs, which is the 6 expected. The
    // load further down stores the same number in the field t of the total row 2-02-03.
    EXPECT_EQ(budget::totalArticleType("X1020300000000"), 6);
    EXPECT_EQ(budget::totalArticleType("X1023"), 2);
    // A full code is one digit and eight pairs, 17 characters. X102 loses its X and becomes 1-02
    // with seven zero pairs behind it, hence 7; blanks and dashes are dropped; a code with its
    // eight pairs filled leaves 0.
    const struct {
        const char* article;
        const char* code;
        int pairs;
    } structure[] = {{"X102", "10200000000000000", 7},
                     {" 1-0-2", "10200000000000000", 7},
                     {"X10203040506070809", "10203040506070809", 0}};
    for (const auto& c : structure) {
        const auto [code, pairs] = budget::structureCode({1, c.article, "", 0}, "s1");
        EXPECT_EQ(code, c.code) << c.article;
        EXPECT_EQ(pairs, c.pairs) << c.article;
    }
    // With the X removed no digit is left, and an empty code must be refused, not padded into a
    // row of zeros.
    EXPECT_THROW(budget::structureCode({1, "X", "", 0}, "s1"), dbf::Error);
    // The plan's article has twelve digits with a leading zero. Dropping the zero leaves eleven,
    // and six more zeros bring the key to 17. Eleven digits on input or a letter among them are
    // errors, as the next two checks show.
    EXPECT_EQ(budget::planArticleKey("020101000000", "000000", "f", 1, "STATIA"), "20101000000000000");
    EXPECT_THROW(budget::planArticleKey("02010100000", "000000", "f", 1, "STATIA"), dbf::Error);
    EXPECT_THROW(budget::planArticleKey("0201A1000000", "000000", "f", 1, "STATIA"), dbf::Error);
}

// The plan is loaded twice over the same budget: the first run must replace, add and skip as the
// rows of kFindep say, the second must find its own rows again and not double them.
TEST(BudgetPlanLoads, FinanceDepartmentPlanWithDictionaries)
{
    Central f;
    f.findep(kFindep);
    f.openWork();
    // No row of the file is a project entry, so this dictionary has to stay the same to the byte.
    const QByteArray projects = f.bytes(f.spr(), tables::projectsDictionary);
    const int before = f.rowCount();

    // The answer has to be queued before the click, because the handler asks its question while
    // Button10Click() is still running.
    f.dialogs.expectAsk(Central::kAsk, ui::Answer::Yes);
    f.w.Button10Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.shown().front(), "Для обновления данных необходимо всем выйти из программы и "
                                         "сделать копию базы данных бюджета");
    EXPECT_TRUE(f.dialogs.shown().contains("Обновляем справочник ЦФО"));
    EXPECT_FALSE(f.dialogs.shown().contains("Обновляем справочник ПРОЕКТОВ"));
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Добавлено счетных статей 1. Добавлено "
                                     "плановых статей 1");

    // The 2.0 the row held is replaced by 7000 roubles in thousands, not added to. The 1301 row of
    // the same article, which the file does not mention, keeps its 1.0.
    EXPECT_EQ(f.at("2-01-01-00-00-00-00-00-00", "1302", "SM1T").toDouble(), 7.0);
    EXPECT_EQ(f.at("2-01-01-00-00-00-00-00-00", "1301", "SM1T").toDouble(),
              1.0); // not in the file: kept
    EXPECT_EQ(f.at("2-01-02-00-00-00-00-00-00", "1301", "SM1T").toDouble(), 12.0);
    EXPECT_EQ(f.at("2-01-02-00-00-00-00-00-00", "1301", "DEP").toString(), "0");
    EXPECT_EQ(f.at("2-01-02-00-00-00-00-00-00", "1301", "KV").toString(), "3");
    // The total's KV is blank in the file, yet the stored row carries "1"; the plan article above
    // took its quarter 3 from the file.
    EXPECT_EQ(f.stored("2-02-03-00-00-00-00-00-00", "t").toInt(), 6);
    EXPECT_EQ(f.stored("2-02-03-00-00-00-00-00-00", "KV").toString(), "1");
    EXPECT_FALSE(f.stored("1-02-03-00-00-00-00-00-00", "TPB").isValid());
    EXPECT_FALSE(f.stored("1-01-01-00-00-00-00-00-00", "TPB").isValid());
    // The new plan article 2-01-02 and the total 2-02-03 make the two rows; neither receipts line
    // adds one.
    EXPECT_EQ(f.rowCount(), before + 2);

    {
        dbf::Table centres = dbf::Table::open(f.spr(), tables::centresDictionary);
        // Just the entry with a name and no article counts as a dictionary row: 1301 and 1302
        // appear in the plan rows but are not added.
        ASSERT_EQ(centres.recordCount(), 1);
        centres.first();
        EXPECT_EQ(centres.field("ZFO").asString(), "1400");
        EXPECT_EQ(centres.field("ZFON").asString(), "Новый ЦФО");
    }
    EXPECT_EQ(f.bytes(f.spr(), tables::projectsDictionary), projects);

    // A second load replaces the amounts and adds nothing.
    f.dialogs.expectAsk(Central::kAsk, ui::Answer::Yes);
    f.w.Button10Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Добавлено счетных статей 0. Добавлено "
                                     "плановых статей 0");
    EXPECT_EQ(f.at("2-01-02-00-00-00-00-00-00", "1301", "SM1T").toDouble(), 12.0);
    EXPECT_EQ(f.rowCount(), before + 2);
}

// Covers two different refusals: rows of differing quarters are found after the question has been
// answered, a quarter out of range before it is asked.
TEST(BudgetPlanLoads, FinanceDepartmentPlanOfAnotherQuarterChangesNothing)
{
    {
        Central f;
        auto rows = kFindep;
        // The odd row comes last, behind the 1400 dictionary entry and the good plan rows. The
        // dictionary and the budget must still be unchanged, so nothing may stay written from the
        // rows before it.
        rows.push_back({2, "X2010100000000", "Ремонт", "1301", "", "0101100000", "05", 1, 1});
        f.findep(rows);
        f.openWork();
        const QByteArray budget = f.bytes(f.db, f.table), centres = f.bytes(f.spr(), tables::centresDictionary);
        f.dialogs.expectAsk(Central::kAsk, ui::Answer::Yes);
        f.w.Button10Click();
        EXPECT_EQ(f.dialogs.lastShown(), "Неверно указан квартал - статья "
                                         "X2010100000000.Загрузка данных прервана");
        EXPECT_EQ(f.bytes(f.db, f.table), budget);
        EXPECT_EQ(f.bytes(f.spr(), tables::centresDictionary), centres);
    }

    // A quarter outside 1..4 names file, record and field; nothing asked.
    Central g;
    auto bad = kFindep;
    // The first row is record 1 of the file, the number the message has to give.
    bad[0].kv = 7;
    g.findep(bad);
    g.openWork();
    g.dialogs.expectError("Квартал должен быть от 1 до 4 (таблица findep.dbf, запись 1, поле KV)");
    g.w.Button10->click();
    g.dialogs.verifyDone();
}

// Kind 0 goes into SO. Unlike the finance department's load, which keeps amounts missing from its
// file, this one clears the column beforehand, so 1302 falls from 6.0 to 0 while 1301 becomes 3.0.
TEST(BudgetPlanLoads, BudgetingSystemPlanZeroesTheKindFirst)
{
    Central f;
    const QString bud = f.ws.state.exchange_dir + "/bud";
    f.plan(bud, "plan", tables::budgetingPlan,
           {{3, "020101000000", "Ремонт", "1301", "", "0101100000", "05", 3000, "0"},
            {3, "020105000000", "Новая", "1301", "", "0101100000", "05", 4000, "0"},
            {3, "010101000000", "Доход", "1301", "", "0101100000", "05", 9000, "0"}});
    f.openWork();

    // A path outside the exchange folder's bud is turned down by its place: no question is
    // scripted here, and the file was never created.
    f.dialogs.expectOpenFile(f.home.file("elsewhere/plan.dbf"));
    f.w.Button29Click();
    EXPECT_TRUE(f.dialogs.lastShown().startsWith("Файл выбирается в папке"));

    f.dialogs.expectOpenFile(bud + "/plan.dbf");
    f.dialogs.expectAsk("Загружаем плановые данные  ПЛАН 3 КВАРТАЛА  в текущий "
                        "Справочник статей бюджета b20263.ВЫ "
                        "УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)",
                        ui::Answer::Yes);
    f.w.Button29Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Новых статей 1");
    EXPECT_EQ(f.at("2-01-01-00-00-00-00-00-00", "1301", "SO").toDouble(), 3.0);
    EXPECT_EQ(f.at("2-01-01-00-00-00-00-00-00", "1302", "SO").toDouble(),
              0.0); // absent from the file
    EXPECT_EQ(f.at("2-01-05-00-00-00-00-00-00", "1301", "SO").toDouble(), 4.0);
    EXPECT_FALSE(f.stored("1-01-01-00-00-00-00-00-00", "TPB").isValid());
}

TEST(BudgetPlanLoads, StructureFiles)
{
    Central f;
    tables::createTable(f.ws.state.exchange_dir, "struct", tables::financeStructure);
    {
        dbf::Table s = dbf::Table::open(f.ws.state.exchange_dir, "struct");
        // The first article is already in the budget and adds nothing, so "Новых статей 1" counts
        // the second alone.
        for (const auto& [article, name, level] :
             {std::tuple{"020101000000", "Есть", 1}, {"020300000000", "Новая", 7}}) {
            s.append();
            s.field(0).set(QString::fromUtf8(article));
            s.field(1).set(QString::fromUtf8(name));
            s.field(2).set(level);
            s.post();
        }
    }
    f.openWork();
    f.dialogs.expectOpenFile(f.ws.state.exchange_dir + "/struct.dbf");
    f.dialogs.expectAsk("Загружаем данные по структуре бюджета финансового "
                        "департамента.ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ "
                        "СДЕЛАТЬ КОПИЮ ?)",
                        ui::Answer::Yes);
    f.w.Button30Click();
    f.dialogs.verifyDone();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Новых статей 1");
    // The file's level 7 ends up as 2 in t. The s1 load below stores 7 for a code of the same
    // depth, so the two loads must not share one rule.
    EXPECT_EQ(f.stored("2-03-00-00-00-00-00-00-00", "t").toInt(), 2);
    EXPECT_EQ(f.stored("2-03-00-00-00-00-00-00-00", "KV").toString(), "3");

    // s1 is read whatever file is picked; every row is appended with the quarter typed.
    tables::createTable(f.db, "s1", tables::structureTable);
    {
        dbf::Table s = dbf::Table::open(f.db, "s1");
        s.append();
        s.field(0).set(QStringLiteral("0202"));
        s.field(1).set(QStringLiteral(" Структура "));
        s.post();
    }
    // The quarter comes from this edit and is stored as KV "2", although the open budget is
    // b20263.
    f.w.Edit13->setText("2");
    f.dialogs.expectOpenFile(f.db + "/other.dbf");
    f.dialogs.expectAsk("Загружаем данные по структуре бюджета финансового "
                        "департамента.ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ "
                        "СДЕЛАТЬ КОПИЮ ?)",
                        ui::Answer::Yes);
    f.w.Button35Click();
    f.dialogs.verifyDone();
    // 2-02 leaves seven of its eight pairs empty, hence 7. The name loses the blanks around it.
    EXPECT_EQ(f.stored("2-02-00-00-00-00-00-00-00", "t").toInt(), 7);
    EXPECT_EQ(f.stored("2-02-00-00-00-00-00-00-00", "KV").toString(), "2");
    EXPECT_EQ(f.stored("2-02-00-00-00-00-00-00-00", "NMB").toString(), "Структура");
}

TEST(BudgetPlanLoads, ConversionIntoTheCentralLayout)
{
    Central f;
    // The source has amounts in each funds column, and the central layout folds them into one:
    // S1D, S1T and S1Z give 1 + 2 + 3 = 6 in S1T, and the six paid columns give 21 in S2TR. The
    // columns folded away must read 0, or the sums would count twice; SO passes through as it is.
    std::map<QString, QVariant> amounts{{"SO", 9.0}, {"S1D", 1.0}, {"S1T", 2.0}, {"S1Z", 3.0}};
    const char* paid[] = {"S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV"};
    for (int i = 0; i < 6; ++i)
        amounts[paid[i]] = double(i + 1);
    f.write({{0, "2-01-01-00-00-00-00-00-00", amounts}}, "b20262");
    f.openWork();
    f.w.quarterEdit->setText("20262");
    f.w.Button24Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Справочник статей бюджета ");
    const std::pair<const char*, double> expected[] = {{"SO", 9},   {"S1D", 0},  {"S1T", 6},   {"S1Z", 0},
                                                       {"S2DR", 0}, {"S2DV", 0}, {"S2TR", 21}, {"S2TV", 0},
                                                       {"S2ZR", 0}, {"S2ZV", 0}};
    // The result goes to a table of its own, x20262, named after the quarter typed.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(f.stored("2-01-01-00-00-00-00-00-00", field, "x20262").toDouble(), value) << field;
}

TEST(BudgetPlanLoads, ArticlesAndPrioritiesFromTheFixedWorkbooks)
{
    Central f;
    f.ws.state.dorn_mode = false;
    QDir().mkpath(files::localFolder() + "/2015");
    {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        // Column B is the row type, C the article, D the name. The article is text in one row and
        // a number in the next, since a workbook may hold either.
        s.set(1, 2, 7.0);
        s.set(1, 3, "20400000000");
        s.set(1, 4, "Прочие");
        s.set(2, 2, "0");
        s.set(2, 3, 20401000000.0);
        s.set(2, 4, "Связь");
        book.save(files::localFolder() + "/2015/2.xlsx");
        // The same book is saved again, so 1.xlsx has the two good rows followed by the bad one,
        // and the error must name row 3.
        s.set(3, 2, "x");
        s.set(3, 4, "Плохая");
        book.save(files::localFolder() + "/2015/1.xlsx");
    }
    f.openWork();
    const int before = f.rowCount();
    f.w.Button47Click();
    // The type decides the letter case: the row of type 7 is stored in capitals, the one of type 0
    // in small letters.
    EXPECT_EQ(f.stored("2-04-00-00-00-00-00-00-00", "NMB").toString(), "ПРОЧИЕ");
    EXPECT_EQ(f.stored("2-04-01-00-00-00-00-00-00", "NMB").toString(), "связь");
    EXPECT_EQ(f.stored("2-04-01-00-00-00-00-00-00", "DEP").toString(), "1");
    EXPECT_EQ(f.rowCount(), before + 2);

    f.dialogs.expectError("Тип статьи не число (таблица 1.xlsx, запись 3, поле B3)");
    f.w.Button48->click(); // a type that is not a number: the cell named, nothing
                           // appended
    f.dialogs.verifyDone();
    EXPECT_EQ(f.rowCount(), before + 2);

    {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        // This workbook has another shape: the article in B, the name in C and the priority in D,
        // with data from row 2.
        s.set(2, 2, "20401000000");
        s.set(2, 3, "Связь");
        s.set(2, 4, "3");
        book.save(files::localFolder() + "/2015/111.xlsx");
    }
    tables::createTable(f.db, "prioritet", tables::paymentPriorities);
    f.w.Button49Click();
    EXPECT_EQ(f.dialogs.shown().last(), "20401000000");
    dbf::Table p = dbf::Table::open(f.db, "prioritet");
    ASSERT_EQ(p.recordCount(), 1);
    p.first();
    // The eleven digits of the cell are filled up with six zeros to the 17 of a budget code.
    EXPECT_EQ(p.field("NBAL").asString(), "20401000000000000");
    EXPECT_EQ(p.field("PRI").asString(), "3");
}

// Runs the loads one after another on a single demo installation, so each finds the rows of those
// before it and the counts depend on this order.
TEST(BudgetPlanLoads, DemoFolderOffersEveryPlanSource)
{
    Central f;
    // A day in the third quarter, which is why the budget is b20263 and the plan file plan20263.
    const QDate today(2026, 8, 20);
    const QString demo = f.home.file("demo");
    newdb::makeInstallation(demo, today, newdb::Existing::Refuse,
                            [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(demo, today);
    // The fixture is turned to the demo folder before openWork(); later the window would already
    // be reading the fixture's own tables.
    f.db = demo + "/db";
    f.ws.state.db_path = f.db;
    f.ws.state.exchange_dir = demo + "/obmen";
    f.openWork();
    const int before = f.rowCount();

    f.dialogs.expectAsk("Загружаем плановые данные  1 КОРРЕКТИРОВКА 3 КВАРТАЛА  в текущий Справочник статей бюджета "
                        "b20263.ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)",
                        ui::Answer::Yes);
    f.w.Button10->click();
    EXPECT_EQ(f.dialogs.lastShown(),
              "Загрузка данных завершена.Добавлено счетных статей 2. Добавлено плановых статей 2");
    f.dialogs.expectOpenFile(demo + "/obmen/bud/plan20263.dbf");
    f.dialogs.expectAsk("Загружаем плановые данные  ПЛАН 3 КВАРТАЛА  в текущий Справочник статей бюджета b20263.ВЫ "
                        "УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)",
                        ui::Answer::Yes);
    f.w.Button29->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Новых статей 1");
    f.dialogs.expectOpenFile(demo + "/obmen/struct.dbf");
    f.dialogs.expectAsk(kStructure, ui::Answer::Yes);
    f.w.Button30->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Новых статей 2");
    f.dialogs.expectOpenFile(f.db + "/s1.dbf");
    f.dialogs.expectAsk(kStructure, ui::Answer::Yes);
    f.w.Button35->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Загрузка данных завершена.Новых статей 2");
    f.dialogs.verifyDone();
    // The sum of what the four loads reported: 2 + 2, then 1, 2 and 2.
    EXPECT_EQ(f.rowCount(), before + 9);
    EXPECT_TRUE(dbf::Table::exists(f.db, "b20262"));
}
