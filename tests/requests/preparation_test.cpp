// "Оформить" in the requests window by working mode: each refusal with its exact messages and nothing written,
// each preparation with its number, budget booking, state and statistics; "Отмена" and "Копия" after it.
#include "preparation_fixture.h"

#include "platform/dbf/scan.h"
#include "requests/request_preparation.h"
#include "tables/names.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using preptest::Mode;

const Mode preparationTreasury{};
const Mode preparationCentral{.central = true};
// The regional mode keeps the central flag on and sets the budget scale to 1, so the same plan
// figure of 100.0 is worth 100 roubles instead of 100 000.
const Mode regional{.central = true, .regional = true};
const Mode subsidiary{.subsidiary = true};

// Three cases share this text. It stays above kCases, since objects in one source file are
// initialised in order and the table copies it.
const QString kIncomplete = QStringLiteral("Заявка оформлена неполностью.Операция отменяется");

// The rows of kCases fill these members by position, so a row that changes a late one must spell
// out those before it: the subsidiary case repeats 1000 and nullptr to reach kind 21. A new member
// belongs at the end, with a default.
struct Case {
    const char* name;
    Mode mode;
    preptest::Values request;        // changes to the complete request
    QStringList messages;            // every text shown, in order
    const char* number = nullptr;    // the number given; none: refused, nothing written
    double booked = 1000;            // roubles added to the article's prepared sum
    const char* overrunAnswer = nullptr;   // "Y" / "N" to the overrun question
    int statKind = 4;                // kind of the statistics row: a treasury preparation with every check
};

class Preparation : public preptest::PrepWindow, public ::testing::TestWithParam<Case> {};

// At the regional scale the plan is 100 roubles with 250 prepared, which leaves -150. Taking off
// the default request's 1000 gives -1150, shown as -1,150 thousand. A case with another amount
// could not use this text.
QString regionalOverrunQuestion()
{
    return QStringLiteral("ПРИНИМАЕМ ? : ПЕРЕРАСХОД  -1,150тыс.руб. по статье бюджета ") + preptest::kArticle
           + QStringLiteral("\r\nОстаток,руб -150,00\r\nCумма заявки,руб 1000,00");
}

TEST_P(Preparation, ByMode)
{
    const Case& c = GetParam();
    const qint64 rec = addRequest(c.request);
    // The snapshots come before the window opens, so a write caused merely by showing or selecting
    // the request would also fail a refused case.
    const QByteArray requestsBefore = records("docz"), budgetBefore = records(kQuarter);
    Twnd_z& w = open(c.mode);
    select(rec);
    if (c.overrunAnswer)
        dialogs.expectAsk(regionalOverrunQuestion(), *c.overrunAnswer == 'Y' ? ui::Answer::Yes : ui::Answer::No);
    // Messages shown while the window opened are dropped, so the list compared below holds only
    // what oform() showed.
    dialogs.clearShown();

    EXPECT_EQ(w.oform(), c.number != nullptr);
    QStringList shown = dialogs.shown();
    if (c.overrunAnswer)
        shown.removeFirst();
    EXPECT_EQ(shown, c.messages);
    // A refusal must leave no trace: the tables, the counter, the statistics and the time box are
    // all as before. The checks for a prepared request would not apply, hence the return.
    if (!c.number) {
        EXPECT_EQ(records("docz"), requestsBefore);
        EXPECT_EQ(records(kQuarter), budgetBefore);
        EXPECT_EQ(counter(), 41);
        EXPECT_EQ(dbf::Table::open(db, "stat").recordCount(), 0);
        EXPECT_TRUE(w.timeBox->text().isEmpty());
        return;
    }
    EXPECT_EQ(field("docz", rec, "N"), QString::fromUtf8(c.number));
    EXPECT_EQ(field("docz", rec, "KVIT"), "А");
    EXPECT_EQ(value("docz", rec, "D5").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(field("docz", rec, "FIOKV"), "Петрова А.А.");
    EXPECT_DOUBLE_EQ(prepared(), 250 + c.booked);
    // Only the number 41/24 comes from the counter, which then moves to 42. The request that came
    // with 7/24 leaves it at 41.
    EXPECT_EQ(counter(), QString::fromUtf8(c.number) == u"41/24" ? 42 : 41);   // a number kept takes none
    dbf::Table stat = dbf::Table::open(db, "stat");
    ASSERT_EQ(stat.recordCount(), 1);
    stat.first();
    EXPECT_EQ(stat.field("N").asInt(), c.statKind);
    EXPECT_EQ(stat.field("R1").asString(), "Петрова А.А.");
    EXPECT_FALSE(stat.field("TM").asString().isEmpty());
    // The time text differs from run to run, so it is checked for being present and equal to the
    // one in the window.
    EXPECT_EQ(w.timeBox->text(), stat.field("TM").asString());
}

// Each row breaks one thing in an otherwise complete request, so its message can be traced to that
// change. For the INN, the control digit of 770708389 is 267 mod 11 = 3, so ending it in 0 is
// refused. The date 02.04.2024 falls in the second quarter and needs b20242, while the folder has
// only b20241. A changed PROEKT makes the article unknown although its code is in the budget.
const Case kCases[] = {
    {"CentralComplete", preparationCentral, {}, {}, "41/24"},
    {"CentralCustomerNotChosen", preparationCentral, {{"FIOZ", "~выберите"}}, {"Укажите ЗАКАЗЧИКА заявки"}},
    {"CentralNoPriority", preparationCentral, {{"NBAL", "10101000000000099"}},
     {"Ошибка определения ПРИОРИТЕТА оплаты заявки - ОТСУТСТВУЕТ В СПРАВОЧНИКЕ. Операция отменяется"}},
    // A short article code skips the defaults of a full classification: a blank business unit stays blank.
    {"CentralShortCodeKeepsBlankUnit", preparationCentral, {{"VAYN", ""}}, {kIncomplete}},
    {"CentralArticleNotInTheQuarter", preparationCentral, {{"PROEKT", "0101100000"}},
     {"Статья 10101000000000000 в бюджете b20241 не найдена . Данные не изменились. Операция отменяется"}},
    {"RegionalOverrunAccepted", regional, {}, {}, "41/24", 1000, "Y"},
    {"RegionalOverrunRefused", regional, {}, {}, nullptr, 0, "N"},
    {"TreasuryComplete", preparationTreasury, {}, {}, "41/24"},
    {"TreasuryNoArticleName", preparationTreasury, {{"NMBAL", ""}}, {"Укажите наименование статьи бюджета"}},
    {"TreasuryNoArticle", preparationTreasury, {{"NBAL", ""}}, {kIncomplete}},
    {"TreasuryNoAmount", preparationTreasury, {{"SUMZ", QVariant()}}, {kIncomplete}},
    {"TreasurySalaryWithoutDepartment", preparationTreasury, {{"KPROG", "зарплата"}},
     {"В зарпл.заявке не указано зарплатное подразделение. Операция отменяется"}},
    {"TreasuryNoCustomer", preparationTreasury, {{"FIOZ", ""}}, {"В заявке не указан департамент.Операция отменяется"}},
    {"TreasuryWithoutBudgetCodes", {.budgetDims = true}, {{"ZFO", ""}, {"PROEKT", ""}, {"VIDDT", ""}},
     {"Не указаны все бюджетные коды. Операция отменяется"}},
    {"TreasuryWrongAccountKey", preparationTreasury,
     {{"ACCPOL", "40702810500000000001"}, {"BICBPOL", "044525225"}, {"KABP", "30101810400000000225"}},
     {"Неверный контрольный разряд счета  40702810500000000001. Операция отменяется"}},
    {"TreasuryWrongInn", preparationTreasury, {{"INNPOL", "7707083890"}}, {"Ошибка ИНН (контрольный разряд или длина)"}},
    {"TreasuryRateNotANumber", preparationTreasury, {{"KURSZ", "1,0x"}}, {"Курс '1,0x' не является числом"}},
    {"TreasuryDateOutsideTheQuarterTables", preparationTreasury, {{"D1", QDate(2024, 4, 2)}},
     {"Нет таблицы бюджета b20242 на дату заявки 02.04.2024. Операция отменяется"}},
    {"TreasuryNumberKept", preparationTreasury, {{"N", "7/24"}}, {}, "7/24"},
    {"SubsidiaryComplete", subsidiary, {}, {}, "41/24", 1000, nullptr, 21},
    {"SubsidiaryNoCustomer", subsidiary, {{"FIOZ", ""}}, {"Укажите ЗАКАЗЧИКА заявки"}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Requests, Preparation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
