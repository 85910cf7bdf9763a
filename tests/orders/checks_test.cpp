// The order checks as a table: which change of a complete order in which working mode gives which message or
// question, and what the answer makes of it; the subsidiary's date correction.
#include "orders/order_checks.h"

#include "support/gui_support.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace orders;

namespace {

// Each table case takes the order of completeOrder(), applies one change, scripts the answers to
// the questions it should raise and runs checkOrder() in one working mode. The verdict and the
// last text shown are then compared with the row, so a row pins both which step stops the order
// and what the user reads. A second test ages the order date and looks at the replacement date
// handed back in the result. Both share kToday as the business date, which keeps the outcomes
// independent of the clock.
const QDate kToday(2024, 3, 15);

// A complete ordinary order to a payee at 044525225 with a valid account.
CheckedOrder completeOrder()
{
    CheckedOrder o;
    o.NP = "41";
    o.SUMPR = "Одна тысяча рублей 00 копеек";
    o.INNPL = "7702070139";
    o.INNPOL = "7707083893";
    o.BICBPOL = "044525225";
    o.KABP = "30101810400000000225";
    // The fields depend on one another. The last three digits of KABP repeat those of the BIC, and
    // the account carries a matching key: with weights 7, 1, 3 repeated over 225 and then the
    // account, the units digits of the products add up to 70, a multiple of ten. Changing one
    // field alone makes other cases fail.
    o.ACCPOL = "40702810638050013199";
    o.D4 = kToday;
    return o;
}

// The tax fields of a complete tax payment.
void taxPayment(CheckedOrder& o)
{
    // A filled P101 is what brings in the tax checks: without it, a KBK of 4 characters and an
    // OKTMO of 10 pass.
    o.P101 = "01";
    o.KPPP = "770201001";
    o.KPPL = "770101001";
    o.KBK = "18210102010011000110";
    o.OKATO = "45382000";
    o.P106 = "ТП";
    o.P1071 = "МС";
    o.P108 = "0";
    o.P109 = "0";
    o.R20 = "0";
}

// This text comes from the checks' own constant and follows any change to it, while the texts
// below are spelt out and must match to the character, spaces included.
const QString kIncomplete = QString::fromUtf16(kIncompleteOrder);
const QString kKbkLength = "Длина КБК не равна 20 или не \" \".Операция отменяется";
const QString kOktmoLength = "Длина ОКТМО не равна 8 или 11 , или не \" \".Операция отменяется";
const QString kKppLength = "Длина КПП не равна 9 или не \" \".Операция отменяется";
const QString kGoOn = "Продолжаем обработку документа ?";
const QString kCorrespondent = "Не совпадает к.с. и бик банка получателя.Продолжаем обработку документа ?";
const QString kCompanyKpp = "КПП плательщика Ормида должен быть 770201001 Продолжаем отправку?";

enum class Mode { Treasury, Central, Regional, Subsidiary };

CheckModes modesOf(Mode m)
{
    // The flags are matched by position, so swapping two of them would still compile and would run
    // cases in the wrong mode. Treasury is the mode with all three false.
    return {m == Mode::Central, m == Mode::Regional, m == Mode::Subsidiary, kToday};
}

// The table fills the members by position. An empty list of questions means that the order is
// decided without asking, and a question counts as shown text, so a case that passes after a Yes
// still has its question in lastShown.
struct Case {
    const char* what;
    std::function<void(CheckedOrder&)> change;
    Mode mode;
    std::vector<std::pair<QString, ui::Answer>> questions;
    bool passes;
    QString lastShown;   // the last text shown, empty when nothing
};

} // namespace

TEST(OrderChecks, FirstFailingStepAndItsMessage)
{
    // Fills the tax fields first and applies the case's own change after them, or the change would
    // be overwritten. The inner function holds a copy of the change, because the parameter is gone
    // by the time the table runs it.
    const auto tax = [](std::function<void(CheckedOrder&)> more) {
        return [more](CheckedOrder& o) {
            taxPayment(o);
            more(o);
        };
    };
    const auto nothing = [](CheckedOrder&) {};
    const ui::Answer yes = ui::Answer::Yes, no = ui::Answer::No;
    // Neighbouring rows mark the limits. A KPPL of 6 characters counts as incomplete, one of 8 as
    // a wrong length; a KBK may have 1 or 20 characters, an OKTMO 1, 8 or 11. In the account's
    // sixth place a Cyrillic or Latin A counts as 0 in the key: 40702А10438050013199 then adds up
    // to 60 and passes, while the same digits with В are refused.
    const Case cases[] = {
        {"complete", nothing, Mode::Treasury, {}, true, {}},
        {"no number", [](CheckedOrder& o) { o.NP.clear(); }, Mode::Treasury, {}, false, kIncomplete},
        {"no words", [](CheckedOrder& o) { o.SUMPR = " "; }, Mode::Treasury, {}, false, kIncomplete},
        {"no date", [](CheckedOrder& o) { o.D4 = {}; }, Mode::Treasury, {}, false, kIncomplete},
        {"tax payment complete", tax([](CheckedOrder&) {}), Mode::Treasury, {}, true, {}},
        {"tax without KBK", tax([](CheckedOrder& o) { o.KBK.clear(); }), Mode::Treasury, {}, false, kIncomplete},
        {"tax without code", tax([](CheckedOrder& o) { o.R20.clear(); }), Mode::Treasury, {}, false, kIncomplete},
        {"tax KPP of 6", tax([](CheckedOrder& o) { o.KPPL = "770101"; }), Mode::Treasury, {}, false, kIncomplete},
        {"tax KPP of 8", tax([](CheckedOrder& o) { o.KPPL = "77010100"; }), Mode::Treasury, {}, false, kKppLength},
        {"KBK of 19", tax([](CheckedOrder& o) { o.KBK.chop(1); }), Mode::Treasury, {}, false, kKbkLength},
        {"KBK of 1", tax([](CheckedOrder& o) { o.KBK = "0"; }), Mode::Treasury, {}, true, {}},
        {"OKTMO of 11", tax([](CheckedOrder& o) { o.OKATO = "45382000001"; }), Mode::Treasury, {}, true, {}},
        {"OKTMO of 1", tax([](CheckedOrder& o) { o.OKATO = "0"; }), Mode::Treasury, {}, true, {}},
        {"OKTMO of 10", tax([](CheckedOrder& o) { o.OKATO = "4538200000"; }), Mode::Treasury, {}, false, kOktmoLength},
        {"no status, short codes", [](CheckedOrder& o) { o.KBK = "1821"; o.OKATO = "4538200000"; }, Mode::Treasury,
         {}, true, {}},
        {"payee INN wrong, go on", [](CheckedOrder& o) { o.INNPOL = "7707083890"; }, Mode::Treasury,
         {{kGoOn, yes}}, true, kGoOn},
        {"payee INN wrong, stop", [](CheckedOrder& o) { o.INNPOL = "7707083890"; }, Mode::Treasury,
         {{kGoOn, no}}, false, kGoOn},
        {"payer KPP not the company's", tax([](CheckedOrder& o) { o.P101 = "02"; o.KPPP = "770299999"; }),
         Mode::Treasury, {{kCompanyKpp, no}}, false, kCompanyKpp},
        {"payer KPP the company's", tax([](CheckedOrder& o) { o.P101 = "08"; }), Mode::Treasury, {}, true, {}},
        {"payer KPP in the central mode", tax([](CheckedOrder& o) { o.P101 = "02"; o.KPPP = "770299999"; }),
         Mode::Central, {}, true, {}},
        {"correspondent account of another bank", [](CheckedOrder& o) { o.KABP = "30101810400000000999"; },
         Mode::Treasury, {{kCorrespondent, no}}, false, kCorrespondent},
        {"correspondent account, central mode", [](CheckedOrder& o) { o.KABP = "30101810400000000999"; },
         Mode::Central, {}, true, {}},
        {"BIC ending 000 asks nothing", [](CheckedOrder& o) {
             // KABP ends in 225 and the BIC in 000, yet the mismatch raises no question. The
             // account's key is wrong, so the order is still refused, and the message shows that
             // the check went on to that step.
             o.BICBPOL = "044525000"; o.KABP = "30101810400000000225"; o.ACCPOL = "40702810000000000000"; },
         Mode::Treasury, {}, false, "Неверный контрольный разряд счета  40702810000000000000"},
        {"account of 19", [](CheckedOrder& o) { o.ACCPOL.chop(1); }, Mode::Treasury, {}, false,
         "Неверная длина счета  4070281063805001319"},
        {"account of 19, regional", [](CheckedOrder& o) { o.ACCPOL.chop(1); }, Mode::Regional, {}, true, {}},
        {"BIC of 8", [](CheckedOrder& o) { o.BICBPOL = "04452522"; }, Mode::Treasury, {{kCorrespondent, yes}},
         false, "Неверная длина БИК 04452522"},
        {"correspondent account of 19", [](CheckedOrder& o) { o.KABP = "3010181040000000225"; }, Mode::Treasury, {},
         false, "Неверная длина корсчета  3010181040000000225"},
        {"one digit wrong", [](CheckedOrder& o) { o.ACCPOL[10] = u'9'; }, Mode::Treasury, {}, false,
         "Неверный контрольный разряд счета  40702810639050013199"},
        {"key digit wrong", [](CheckedOrder& o) { o.ACCPOL[8] = u'7'; }, Mode::Treasury, {}, false,
         "Неверный контрольный разряд счета  40702810738050013199"},
        {"Cyrillic А in the sixth place", [](CheckedOrder& o) { o.ACCPOL = "40702А10438050013199"; },
         Mode::Treasury, {}, true, {}},
        {"Latin A in the sixth place", [](CheckedOrder& o) { o.ACCPOL = "40702A10438050013199"; }, Mode::Treasury,
         {}, true, {}},
        {"wrong letter in the sixth place", [](CheckedOrder& o) { o.ACCPOL = "40702В10438050013199"; },
         Mode::Treasury, {}, false, "Неверный контрольный разряд счета  40702В10438050013199"},
        {"bank without correspondent account", [](CheckedOrder& o) {
             // With a correspondent account of zeros the key is reckoned over 0 and the fifth and
             // sixth digits of the BIC, here 025: 7 from these and 23 from the account make 30, so
             // it fits. Over 225 the sum would be 24. The zeros also differ from the BIC's ending,
             // hence the question.
             o.KABP = "00000000000000000000"; o.ACCPOL = "40702810000000000001"; },
         Mode::Treasury, {{kCorrespondent, yes}}, true, kCorrespondent},
        {"account of zeros skips the key", [](CheckedOrder& o) { o.ACCPOL = "00000000000000000000"; },
         Mode::Treasury, {}, true, {}},
    };
    for (const Case& c : cases) {
        // New dialogs for each case, so that lastShown() cannot return a text left by the case
        // before.
        testsupport::TestDialogs dialogs;
        for (const auto& [question, answer] : c.questions)
            dialogs.expectAsk(question, answer);
        CheckedOrder order = completeOrder();
        c.change(order);
        // The function stands in for the lookup of the company's KPP, and its value has to agree
        // with the number written in kCompanyKpp.
        const CheckResult result = checkOrder(order, modesOf(c.mode), dialogs, [] { return QStringLiteral("770201001"); });
        EXPECT_EQ(result.passed, c.passes) << c.what;
        EXPECT_EQ(dialogs.lastShown(), c.lastShown) << c.what;
        // Holds for the whole table because no row uses the subsidiary mode, the one that moves
        // dates.
        EXPECT_FALSE(result.newDate) << c.what;
    }
}

// In the subsidiary an order dated ten days or more before the business date gets the business date.
TEST(OrderChecks, SubsidiaryMovesAnOldOrderDate)
{
    // Both sides of the limit: against 15 March, 9 days before is 6 March and stays, 10 days
    // before is 5 March and is moved.
    for (const int daysBefore : {9, 10, 30}) {
        testsupport::TestDialogs dialogs;
        CheckedOrder order = completeOrder();
        order.D4 = kToday.addDays(-daysBefore);
        const CheckResult result = checkOrder(order, modesOf(Mode::Subsidiary), dialogs, [] { return QString(); });
        EXPECT_TRUE(result.passed);
        if (daysBefore < 10) {
            EXPECT_FALSE(result.newDate) << daysBefore;
            EXPECT_TRUE(dialogs.shown().isEmpty());
        } else {
            EXPECT_EQ(result.newDate, kToday) << daysBefore;
            EXPECT_EQ(dialogs.lastShown(), "Дата п.п. просрочена более 10 дней.\nДата п.п. изменена на текущую");
        }
    }
    testsupport::TestDialogs dialogs;
    CheckedOrder order = completeOrder();
    order.D4 = kToday.addDays(-30);
    // The same 30 days in the treasury mode leave the date alone, so the correction hangs on the
    // mode and not on the age only.
    EXPECT_FALSE(checkOrder(order, modesOf(Mode::Treasury), dialogs, [] { return QString(); }).newDate);
}
