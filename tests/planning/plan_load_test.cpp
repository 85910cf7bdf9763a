// The quarter plan load through the input window (scripted dialogs): bdds<yyyy> and the budget's leaves filled from
// the entries, a second load giving the same figures, the refusals leaving both tables as they were, two copies
// loading at once.
#include "plan_input.h"
#include "planning/plan_load.h"
#include "platform/dbf/error.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using plantest::append;

// An administrator's window on quarter 3 of 2026 with expense leaves, a department plan and five entries.
struct Load : plantest::PlanInput {
    Load() : PlanInput(true)
    {
        leaf("20101000000000000", "1", 99, 5, 6);
        leaf("20102000000000000", "3", 1, 0, 0);
        leaf("20102000000000000", "1", 2, 0, 0);
        append(f.db, "b20263", {{"t", 7}, {"TPB", "20100000000000000"}, {"SM1T", 1000.0}});
        f.planRow(2, "20101000000000000", 5, 2026);
        f.planRow(9, "29999000000000000", 100, 2026);
        open();
        entry("2", "20101000000000000", 10.5, "0", "1");
        entry("3", "20101000000000000", 4.5, "", "");
        entry("2", "20102000000000000", 7, "2", "");
        entry("2", "20102000000000000", 3, "1", ""); // no leaf with DEP "2"
        entry("3", "10101000000000000", 8, "0", ""); // a receipt: not in an expenses load
    }

    void leaf(const char* tpb, const char* dep, double m1, double m2, double m3)
    {
        append(f.db, "b20263",
               {{"t", 0}, {"TPB", tpb}, {"NMB", "Статья"}, {"DEP", dep}, {"SM1T", m1}, {"SM2T", m2}, {"SM3T", m3}});
    }

    void entry(const char* dep, const char* nbal, double sum, const char* r1, const char* b)
    {
        append(f.plan, "inplan20267",
               {{"DEP", dep}, {"NBAL", nbal}, {"NMBAL", "Расход"}, {"SUMMA", sum}, {"R1", r1}, {"B", b}});
    }

    // SM1T, SM2T, SM3T of the budget's records 1..n.
    std::vector<std::array<double, 3>> budget(const char* table = "b20263") const
    {
        std::vector<std::array<double, 3>> out;
        dbf::Table t = dbf::Table::open(f.db, table);
        for (t.first(); !t.eof(); t.next())
            out.push_back({t.field("SM1T").value().toDouble(), t.field("SM2T").value().toDouble(),
                           t.field("SM3T").value().toDouble()});
        return out;
    }

    // DEP, TPB and SP1, SP7 of every bdds row.
    QStringList plan2026() const
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(f.plan, "bdds2026");
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(t.field("DEP").asString().trimmed(), t.field("TPB").asString().trimmed())
                       .arg(t.field("SP1").value().toDouble())
                       .arg(t.field("SP7").value().toDouble());
        return out;
    }

    QByteArray bytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray tables() const { return bytes(f.db + "/b20263.dbf") + bytes(f.plan + "/bdds2026.dbf"); }

    static constexpr const char* question = "У подразделений с номерами 2,3, не заблокированы (не утверждены) "
                                            "плановые заявки.  Продолжаем формирование плана?";
};

const QString kExpected = "Бюджет расходов за 3 квартал 2026 года .\nЗначения плана загружены\n"
                          "Бюджет для оформления заявок - 25000\nБюджет казн. 1 мес кв.- 22\n"
                          "  Бюджет казн. 2-3 мес.кв.- 0";

} // namespace

TEST(PlanLoad, ExpensesIntoDepartmentPlanAndLeavesTwiceTheSame)
{
    Load l;
    for (int run = 0; run < 2; ++run) {
        l.dialogs.clearShown();
        l.dialogs.expectAsk(Load::question, ui::Answer::Yes);
        l.input->Button13->click();
        l.dialogs.verifyDone();
        ASSERT_EQ(l.dialogs.shown().size(), 3) << l.dialogs.shown().join("|");
        EXPECT_EQ(l.dialogs.shown()[1], "Бюджет расходов за 3 квартал 2026 года \nОШИБКА : не найдена статья "
                                        "20102000000000000 Вид Деятельности 2\nПлановая сумма заявок не учтена в "
                                        "бюджете 3,00");
        EXPECT_EQ(l.dialogs.lastShown(), kExpected);
        // Receipt leaves cleared; two departments' entries of one article and kind in one leaf; R1 "2" to DEP "3";
        // the total row untouched.
        const std::vector<std::array<double, 3>> expected = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0},   {15, 0, 0},
                                                             {7, 0, 0}, {0, 0, 0}, {1000, 0, 0}};
        EXPECT_EQ(l.budget(), expected) << run;
        // One row per department and article; the other month's column kept, a row without entries cleared.
        EXPECT_EQ(l.plan2026(), (QStringList{"2 20101000000000000 5 10500", "9 29999000000000000 100 0",
                                             "2 20102000000000000 0 10000", "3 20101000000000000 0 4500"}))
            << run;
    }
}

TEST(PlanLoad, ReceiptsLeaveTheDepartmentPlanAlone)
{
    Load l;
    tables::createTable(l.f.db, "bp20263", tables::budgetRow);
    append(l.f.db, "bp20263", {{"t", 0}, {"TPB", "10101000000000000"}, {"DEP", "1"}, {"SM2T", 4.0}});
    l.plan->cb1->setCurrentIndex(1); // "поступлений"
    const QStringList before = l.plan2026();
    l.dialogs.expectAsk(Load::question, ui::Answer::Yes);
    l.input->Button13->click();
    EXPECT_EQ(l.plan2026(), before);
    const std::vector<std::array<double, 3>> receipts = {{8, 0, 0}}; // R1 "0" -> DEP "1"
    EXPECT_EQ(l.budget("bp20263"), receipts);
    EXPECT_TRUE(l.dialogs.lastShown().contains("Бюджет для оформления заявок - 0\n")) << l.dialogs.lastShown();
}

TEST(PlanLoad, RefusalsChangeNothing)
{
    std::optional<dbf::Table> held;
    struct Case {
        const char* what;
        std::function<void(Load&)> arrange;
        std::optional<ui::Answer> asked; // the answer to the question, when it is asked
        const char* refusal;             // part of the refusal's text; empty: none
    };
    const Case cases[] = {
        {"No to the question", {}, ui::Answer::No, ""},
        {"DEP not a number", [](Load& l) { l.entry("2a", "20101000000000000", 1, "0", "1"); }, {}, "DEP"},
        {"a leaf held by another copy",
         [&held](Load& l) {
             held.emplace(dbf::Table::open(l.f.db, "b20263"));
             held->go(5);
             held->edit();
         },
         ui::Answer::Yes, dbf::recordLockedText},
        // The leaves, written first, are written back as they were stored: months left blank stay blank.
        {"a department plan row held by another copy",
         [&held](Load& l) {
             append(l.f.db, "b20263", {{"t", 0}, {"TPB", "20101000000000000"}, {"NMB", "Статья"}, {"DEP", "3"}});
             held.emplace(dbf::Table::open(l.f.plan, "bdds2026"));
             held->go(1);
             held->edit();
         },
         ui::Answer::Yes, dbf::recordLockedText},
        {"no budget table",
         [](Load& l) { QFile::rename(l.f.db + "/b20263.dbf", l.f.db + "/b20263.old"); },
         {},
         "Бюджет расходов за 3 квартал 2026 года  не найден. Операция отменяется.\n"},
    };
    for (const Case& c : cases) {
        Load l;
        if (c.arrange)
            c.arrange(l);
        const QByteArray before = l.tables();
        if (c.asked)
            l.dialogs.expectAsk(Load::question, *c.asked);
        try {
            l.input->Button13Click();
            EXPECT_EQ(*c.refusal, 0) << c.what << ": no refusal";
        } catch (const platform::MessageError& e) {
            EXPECT_TRUE(*c.refusal && e.message().contains(QString::fromUtf8(c.refusal))) << c.what << e.message();
        }
        held.reset();
        l.dialogs.verifyDone();
        EXPECT_EQ(l.tables(), before) << c.what;
    }
}

TEST(PlanLoad, TwoCopiesAtOnceEndWithOneLoad)
{
    Load l;
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 1;
            for (int attempt = 0; attempt < 20 && code != 0; ++attempt) {
                try {
                    planning::PlanLoad load(l.f.db, l.f.plan, 2026, 3, false);
                    load.write();
                    code = 0;
                } catch (const dbf::Error&) {
                    // A row held by the other copy: load again, as the user would.
                }
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(l.budget()[3][0], 15);
    EXPECT_EQ(l.plan2026(), (QStringList{"2 20101000000000000 5 10500", "9 29999000000000000 100 0",
                                         "2 20102000000000000 0 10000", "3 20101000000000000 0 4500"}));
}
