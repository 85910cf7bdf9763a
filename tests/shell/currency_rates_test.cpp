// Rate arithmetic of the currency book: the corrected rate, the payment dialog's amounts, the rouble limit.
#include "shell/currency_rates.h"

#include "support/gui_support.h"

#include <gtest/gtest.h>

TEST(CorrectedRate, RateRaisedByThePercentToFourPlaces)
{
    const struct {
        const char* r3;
        int percent;
        std::optional<QString> skurs;
    } cases[] = {
        {"30.0000", 2, "30,6000"},
        {"30,0000", 0, "30,0000"},
        {" 92,45 ", 10, "101,6950"},
        {"1,23456", 0, "1,2346"},     // half away from zero
        {"0,00005", 0, "0,0001"},
        {"", 5, ""},                  // no rate, no corrected rate
        {"курс", 2, std::nullopt},
        {"30.00.00", 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::correctedRate(c.r3, c.percent), c.skurs) << c.r3;
}

TEST(PaymentRatesAfterPick, AmountsOfThePaymentRow)
{
    const struct {
        shell::PaymentDialogRow row;
        const char* skurs;
        shell::PaymentDialogRates out;
    } cases[] = {
        // request 100 USD at 90 paid in EUR at 97,5: 9000 roubles are 92,31 EUR
        {{"USD", "90", "100", "EUR", "90"}, "97,5000", {"97,5000", "92,31", "92,31"}},
        // paid in the request's own currency: the actual amount is the amount to pay
        {{"USD", "90", "100", "USD", "90"}, "91,0000", {"91,0000", "100", "98,90"}},
        // a negative amount (a part of a request) gives positive amounts
        {{"USD", "90", "-100", "RUR", "90"}, "1,0000", {"1,0000", "9000,00", "9000,00"}},
        // no rate: nothing computed, nothing stale left
        {{"USD", "90", "100", "EUR", "90"}, "", {"", "", ""}},
        {{"USD", "90", "100", "EUR", "90"}, "0,0000", {"0,0000", "", ""}},
        {{"USD", "", "сто", "EUR", ""}, "97,5000", {"97,5000", "", ""}},
    };
    for (const auto& c : cases) {
        const shell::PaymentDialogRates out = shell::paymentRatesAfterPick(c.row, c.skurs);
        SCOPED_TRACE(c.row.amountToPay + " " + c.skurs);
        EXPECT_EQ(out.paymentRate, c.out.paymentRate);
        EXPECT_EQ(out.actualAmount, c.out.actualAmount);
        EXPECT_EQ(out.inRequestCurrency, c.out.inRequestCurrency);
    }
}

TEST(RoubleLimit, PlanTimesRateToKopecks)
{
    EXPECT_EQ(shell::roubleLimit(1000, "30,6000"), 30600.0);
    EXPECT_EQ(shell::roubleLimit(0.015, "1"), 0.02);
    EXPECT_EQ(shell::roubleLimit(12.345, "3,33335"), 41.17);   // 12,35 x 3,3334 = 41,16749
    EXPECT_EQ(shell::roubleLimit(100, ""), std::nullopt);
    EXPECT_EQ(shell::roubleLimit(100, "курс"), std::nullopt);
}
