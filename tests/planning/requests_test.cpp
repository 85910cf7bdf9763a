// Department requests without the window: numbering from the department's counter, the completeness check and
// the account of positions against the plan.
#include "plan_folder.h"

#include "platform/message_error.h"
#include "platform/text/clock.h"
#include "std_string.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace plantest;
using planning::Request;

namespace {

// The year in the number comes from the date, the last part from the department's counter, and the
// counter runs on over New Year: 31 December 2009 gives 101/09/1 and the next day 101/10/2, not
// 101/10/1. org holds the same parts joined with dashes, plus a suffix.
TEST(RequestNumbering, CounterRaisedAcrossYears)
{
    PlanFolder f;
    f.department("2", "Департамент", "101");
    const planning::RequestNumber first = planning::takeNumber(f.db, "2", QDate(2009, 12, 31));
    EXPECT_EQ(str(first.num), "101/09/1");
    EXPECT_EQ(str(first.org), "101-09-1a0s0");
    EXPECT_EQ(str(planning::takeNumber(f.db, "2", QDate(2010, 1, 1)).num), "101/10/2");
    EXPECT_EQ(str(f.counter("2")), "2");
}

// Each refusal has to come before the counter is stored. The folder holds department 2 in each
// case, so the counter checked at the end is that row's even when department 7 is asked for.
TEST(RequestNumbering, RefusedWithoutWriting)
{
    struct Case {
        const char* what;
        const char* department;
        const char* pels;
        const char* counter;
        const char* message;
    };
    // Worked length: 1234567890/09/58 is 10 + 1 + 2 + 1 + 2 = 16 characters, one over the limit of
    // 15. The message shows the raised number 58 while the stored counter must stay 57.
    const Case cases[] = {
        {"counter used up", "2", "101", "9999", "Счетчик заявок департамента 2 исчерпан (9999). Номер не выдан"},
        {"number longer than NUM", "2", "1234567890", "57",
         "Номер заявки 1234567890/09/58 департамента 2 длиннее 15 знаков. Номер не выдан"},
        {"salary requisites in R2", "2", "101", "ЗП", "Счетчик заявок департамента 2 (R2 = \"ЗП\") не число"},
        {"no such department", "7", "101", "1", "Департамент 7 не найден в справочнике департаментов"},
    };
    for (const Case& c : cases) {
        PlanFolder f;
        append(f.db, "dep", {{"ND", "2"}, {"PELS", QString::fromUtf8(c.pels)}, {"R2", QString::fromUtf8(c.counter)}});
        try {
            planning::takeNumber(f.db, QString::fromLatin1(c.department), QDate(2009, 3, 1));
            ADD_FAILURE() << c.what;
        } catch (const platform::MessageError& e) {
            EXPECT_EQ(str(e.message()), c.message) << c.what;
        }
        EXPECT_EQ(str(f.counter("2")), c.counter) << c.what;
    }
}

// Four processes race for the same row. A lock conflict surfaces as dbf::Error and is retried, and
// each child passes its number back as its exit code.
TEST(RequestNumbering, FourCopiesAtOnceTakeConsecutiveNumbers)
{
    PlanFolder f;
    f.department("2", "Департамент", "101", "");
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // 100 means no number was obtained. It lies outside the expected 1 to 4 and fits the
            // eight bits an exit status can carry.
            int code = 100;
            for (int attempt = 0; attempt < 20 && code == 100; ++attempt) {
                try {
                    code = planning::takeNumber(f.db, "2", QDate(2009, 3, 1)).num.section(u'/', 2).toInt();
                } catch (const dbf::Error&) {
                    // The row held by another copy: try again, as the user would.
                }
            }
            // _exit() rather than exit(): the child has copies of the parent's output buffers and
            // exit handlers, and running them here could print test output twice.
            _exit(code);
        }
        children.push_back(pid);
    }
    // A number given out twice would collapse in the set and leave fewer than four entries.
    std::set<int> numbers;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        numbers.insert(WEXITSTATUS(status));
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(str(f.counter("2")), "4");
}

QStringList messages(const QList<planning::Finding>& findings)
{
    QStringList out;
    for (const planning::Finding& f : findings)
        out << f.message;
    return out;
}

// Each case overlays a few fields on completeRequest() and compares the whole list of messages, so
// a missing finding, an extra one or a changed order fails. Findings do not always block: the last
// case has four of them and still passes.
TEST(CompletenessCheck, EachProblemInOrder)
{
    struct Case {
        const char* what;
        Request changes;
        const char* rates;
        QStringList expected;
        bool passes;
    };
    const QString sumMismatch = "Сумма Заявки не равна суммам по статьям бюджета";
    // The base request is for 1000 with 1000 on its positions. A difference of one kopeck is
    // tolerated: 1000.01 passes, 1000.02 does not. Minimum rates are told apart by place, USD
    // first: with leading blanks that place is empty, so 40 is not taken for USD and 29.5 passes.
    // An amount without an article is named for position 2, but at position 5 it shows through the
    // sum mismatch alone.
    const Case cases[] = {
        {"complete", {}, "30 40 50", {}, true},
        {"half a kopeck over", {{"SUMZ", 1000.005}}, "", {}, true},
        {"a kopeck over", {{"SUMZ", 1000.01}}, "", {}, true},
        {"two kopecks over", {{"SUMZ", 1000.02}}, "", {sumMismatch}, false},
        {"USD rate below the minimum", {{"VALZ", "USD"}, {"KURSZ", 29.5}}, "30 40 50",
         {"Слишком малый курс USD. Исправьте значение."}, false},
        {"USD without a minimum", {{"VALZ", "USD"}, {"KURSZ", 29.5}}, "   40 50", {}, true},
        {"amount only in position 2", {{"SUMZ2", 5.0}}, "", {"Неверно оформлен бюджет по 2 позиции", sumMismatch}, false},
        {"amount only in position 5", {{"SUMZ5", 5.0}}, "", {sumMismatch}, false},
        {"article in positions 1 and 3", {{"SUMZ1", 600.0}, {"ND3", 2}, {"NS3", "A1"}, {"SUMZ3", 400.0}}, "",
         {"В распределении сумм по статьям нельзя указывать одинаковую статью бюджета",
          "В распределении сумм по статьям нельзя указывать одинаковую статью бюджета"},
         false},
        {"no rate", {{"KURSZ", QVariant()}}, "", {"Не указан Курс Заявки"}, false},
        {"empty head and payee",
         {{"FIOZ", ""}, {"FBOS", ""}, {"SDOL", ""}, {"FISP", ""}, {"INN", ""}, {"NMPOL", ""}, {"OSN", ""}},
         "",
         {"Не указан Департамент", "Не указан Руководитель", "Не указана должность Руководителя",
          "Не указан Исполнитель", "Не указан Получатель", "Не указано Основание"},
         false},
        {"no amounts",
         {{"SUMZ", 0.0}, {"SUMZ1", 0.0}, {"NS1", ""}, {"VALZ", ""}, {"TIPD", -1}},
         "",
         {"Не указана Валюта Заявки", "Не указан Инструмент платежа", "Не указана Сумма Заявки",
          "Не указана Основная статья бюджета", "Не указана Сумма Заявки по основной статье бюджета"},
         false},
        {"warnings only", {{"DS", QVariant()}, {"SDOG", ""}, {"SAKT", ""}, {"SSHET", ""}}, "",
         {"Не указан Срок оплаты", "Не указан Договор", "Не указан Акт", "Не указан Счет,Счет-фактура"}, true},
    };
    for (const Case& c : cases) {
        Request r = completeRequest();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            r.insert(it.key(), it.value());
        const auto findings = planning::checkz(r, planning::minimumRates(QString::fromLatin1(c.rates)));
        EXPECT_EQ(messages(findings), c.expected) << c.what;
        EXPECT_EQ(planning::passes(findings), c.passes) << c.what;
    }
}

// The second place is EUR, so the bad value is reported under that name; it is neither skipped nor
// read as 4.
TEST(CompletenessCheck, MinimumRateThatIsNoNumberIsNamed)
{
    try {
        planning::minimumRates("30 4x 50");
        ADD_FAILURE();
    } catch (const platform::MessageError& e) {
        EXPECT_EQ(str(e.message()), "Минимальный курс EUR в настройках (\"4x\") не число");
    }
}

// The plan of the first quarter of 2009 for department 2 and article "A1": 100 000.00.
class PlanAccount : public ::testing::Test {
protected:
    // planRow() gives each month of the quarter 30000; raising SP1 to 40000 makes the quarter
    // 40000 + 30000 + 30000 = 100000. The copied template becomes the request table that held()
    // and paid() add to.
    PlanAccount()
    {
        f.planRow(2, "A1", 30000);
        dbf::Table plan = dbf::Table::open(f.plan, tables::departmentPlanName(2009));
        plan.first();
        plan.edit();
        plan.field("SP1").set(40000.0);
        plan.post();
        dbf::Table::copy(f.plan, tables::departmentRequestTemplate, f.plan, f.requests("2"));
    }

    void held(int stat, double amount, const char* article = "A1", double rate = 1.0)
    {
        f.request("2", {{"STAT", stat}, {"SUMZ", amount}, {"KURSZ", rate}, {"NS1", article}, {"SUMZ1", amount}});
    }
    // paidRoubles may be less than amount, and the difference is then the unpaid remainder. DFIN
    // decides which quarter the payment belongs to.
    void paid(const QDate& on, double amount, double paidRoubles)
    {
        f.request("2", {{"STAT", 5}, {"SUMZ", amount}, {"KURSZ", 1.0}, {"NS1", "A1"}, {"SUMZ1", amount},
                        {"SUMO", paidRoubles}, {"DFIN", on}});
    }
    // Works out the account for a request that is passed in and not stored in the table. today
    // selects both the quarter and the year's plan table.
    planning::PositionAccount account(double amount, const QDate& today = QDate(2009, 3, 15))
    {
        Request r = completeRequest();
        r.insert("SUMZ", amount);
        r.insert("SUMZ1", amount);
        const auto accounts = planning::planAccounts(f.plan, f.requests("2"), r, today);
        EXPECT_EQ(accounts.size(), 1);
        return accounts.value(0);
    }

    PlanFolder f;
};

// 100000 − 30000 prepared − 15000 paid − 5000 still unpaid − 50000 asked = 0, and exactly zero is
// not an overrun; one rouble more gives −1. The request of 20000 with 15000 paid thus counts in
// full, split between two sums.
TEST_F(PlanAccount, RemainderAfterSentAndPaidRequests)
{
    held(3, 30000);
    paid(QDate(2009, 2, 10), 20000, 15000);
    held(1, 99999);   // new requests never count
    held(6, 99999);
    planning::PositionAccount a = account(50000);
    EXPECT_TRUE(a.planFound);
    EXPECT_DOUBLE_EQ(a.plan, 100000);
    EXPECT_DOUBLE_EQ(a.sums.prepared, 30000);
    EXPECT_DOUBLE_EQ(a.sums.paid, 15000);
    EXPECT_DOUBLE_EQ(a.sums.unpaid, 5000);
    EXPECT_EQ(a.rest, 0.0);
    EXPECT_FALSE(a.overrun());
    EXPECT_EQ(str(planning::accountMessage(a, planning::getkv(QDate(2009, 3, 15)))),
              "План по статье A1 за 1 кв 2009 100\u00A0000,00руб.\n\nПодготовлено на тек.момент 30\u00A0000,00руб.\n"
              "Ранее оплачено в этом кв. 15\u00A0000,00руб.\nОст.част.оплат в этом кв. 5\u00A0000,00руб.\n\n"
              "Остаток средств составляет 0,00руб.");
    a = account(50001);
    EXPECT_EQ(a.rest, -1.0);
    EXPECT_EQ(str(planning::overrunMessage(a)), "Операция отменяется. Перерасход по бюджету составляет  -1,00руб.");
}

// Payments belong to a quarter by DFIN, its last day included, so 100 is counted and the two 1000s
// are not. A sent request counts even with DZ in an earlier quarter: 1000 × 30 = 30000 roubles,
// found on position 2. With SUMZ zero there is no total to take a paid share of, so the 5 paid is
// ignored and the full 10 stays unpaid.
TEST_F(PlanAccount, QuarterBoundsAndRates)
{
    paid(QDate(2009, 3, 31), 100, 100);       // last day of the quarter: counts
    paid(QDate(2009, 4, 1), 1000, 1000);      // next quarter: does not
    paid(QDate(2008, 12, 31), 1000, 1000);    // last quarter: does not
    f.request("2", {{"STAT", 4}, {"SUMZ", 1000.0}, {"KURSZ", 30.0}, {"NS2", "A1"}, {"SUMZ2", 1000.0},
                    {"DZ", QDate(2008, 12, 1)}});   // sent last quarter, in dollars, on position 2
    f.request("2", {{"STAT", 5}, {"SUMZ", 0.0}, {"KURSZ", 1.0}, {"NS1", "A1"}, {"SUMZ1", 10.0}, {"SUMO", 5.0},
                    {"DFIN", QDate(2009, 1, 5)}});  // no amount in roubles: no paid share, all unpaid
    const planning::PositionAccount a = account(0);
    EXPECT_DOUBLE_EQ(a.sums.prepared, 30000);
    EXPECT_DOUBLE_EQ(a.sums.paid, 100);
    EXPECT_DOUBLE_EQ(a.sums.unpaid, 10);
    EXPECT_DOUBLE_EQ(account(0, QDate(2009, 4, 1)).sums.paid, 1000);
}

// The plan is 0.1 for each of three months. Without rounding, the tiny negative remainder would be
// reported as an overrun. Position 2 names an article absent from the plan and still gets an
// account, with planFound false.
TEST_F(PlanAccount, RemainderRoundedToTheKopeck)
{
    f.planRow(2, "C1", 0.1);
    Request r = completeRequest();
    r.insert("NS1", "C1");
    r.insert("SUMZ1", 0.1);
    r.insert("NS2", "C1x");
    f.request("2", {{"STAT", 3}, {"SUMZ", 0.2}, {"KURSZ", 1.0}, {"NS1", "C1"}, {"SUMZ1", 0.2}});
    // 0.3 - 0.2 - 0.1 in binary is a hair below zero.
    const auto accounts = planning::planAccounts(f.plan, f.requests("2"), r, QDate(2009, 3, 15));
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].rest, 0.0);
    EXPECT_FALSE(accounts[0].overrun());
    EXPECT_FALSE(accounts[1].planFound);
    EXPECT_EQ(str(planning::planNotFoundMessage(accounts[1])), "В плановом бюджете не найдена статья 0 C1x");
}

// Two rows for the same department and article are neither added up nor picked from: the plan
// counts as zero and the 1 asked for leaves −1.
TEST_F(PlanAccount, TwoPlanRowsAreNoPlan)
{
    f.planRow(2, "A1", 1);
    const planning::PositionAccount a = account(1);
    EXPECT_FALSE(a.planFound);
    EXPECT_EQ(a.plan, 0.0);
    EXPECT_EQ(a.rest, -1.0);
}

TEST_F(PlanAccount, MissingPlanTableIsNamed)
{
    try {
        account(1, QDate(2010, 1, 1));
        ADD_FAILURE();
    } catch (const platform::MessageError& e) {
        EXPECT_TRUE(e.message().startsWith("Нет плана департаментов bdds2010")) << str(e.message());
    }
}

} // namespace
