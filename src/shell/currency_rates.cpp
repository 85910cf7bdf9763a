// Rate arithmetic of the currency book; every rounding goes through text::roundHalfAway.
#include "shell/currency_rates.h"

#include "platform/text/numbers.h"

#include <cmath>

namespace shell {

namespace {

// Computes rates and amounts of the currency book from the text its fields hold. Figures are
// parsed by number, which gives no value for text that is not a number, and the results that
// depend on such a figure then stay unset instead of becoming zero.
std::optional<double> number(const QString& s)
{
    return text::parseNumber(s.trimmed());
}

QString money(double v)
{
    return text::formatNumber(text::roundHalfAway(v, 2), u"0.00");
}

} // namespace

// Callers must tell an empty string (no rate) from nullopt (not a number). A rate of 90 with
// percent 5 gives 94.5, written to four decimals; dividing by 100.0 matters, since 5 / 100 in
// integers would be 0.
std::optional<QString> correctedRate(const QString& r3, int percent)
{
    if (r3.trimmed().isEmpty())
        return QString();
    const std::optional<double> rate = number(r3);
    if (!rate)
        return std::nullopt;
    return text::formatNumber(text::roundHalfAway(*rate * (1 + percent / 100.0), 4), u"0.0000");
}

QString rateNotNumberText(const QString& rate)
{
    return QStringLiteral("Курс '%1' не является числом").arg(rate.trimmed());
}

PaymentDialogRates paymentRatesAfterPick(const PaymentDialogRow& row, const QString& skurs)
{
    PaymentDialogRates out;
    out.paymentRate = skurs;
    const std::optional<double> paymentRate = number(skurs);
    const std::optional<double> toPay = number(row.amountToPay);
    const bool canDivide = paymentRate && *paymentRate != 0;
    if (row.requestCurrency.trimmed() == row.paymentCurrency.trimmed()) {
        out.actualAmount = row.amountToPay;
    } else if (const std::optional<double> requestRate = number(row.requestRate); canDivide && toPay && requestRate) {
        out.actualAmount = money(std::fabs(*requestRate * *toPay / *paymentRate));
    }
    // Worked out apart from the currency comparison above, so it is also filled when both
    // currencies match.
    if (const std::optional<double> kursz = number(row.requestKursz); canDivide && toPay && kursz)
        out.inRequestCurrency = money(std::fabs(*toPay * *kursz / *paymentRate));
    return out;
}

// Both factors are rounded before multiplying: 1000.004 at 90.12346 becomes 1000.00 * 90.1235 =
// 90123.50, while rounding only the product would give 90123.82.
std::optional<double> roubleLimit(double plan, const QString& skurs)
{
    const std::optional<double> rate = number(skurs);
    if (!rate)
        return std::nullopt;
    return text::roundHalfAway(text::roundHalfAway(plan, 2) * text::roundHalfAway(*rate, 4), 2);
}

} // namespace shell
