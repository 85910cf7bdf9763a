// Words of the state and payment-kind letters, the forecast mark and the rouble amount of a payment.
#include "requests/paydoc_states.h"

#include "platform/text/numbers.h"

#include <utility>

namespace requests {

namespace {

// Turns the stored marks of a payment record into display words and computes its rouble amount and
// overrun text. The state and kind lookups trim the mark and search a constant table through
// wordOf, and each picks its own fallback when nothing matches. Nothing here keeps state between
// calls, so the functions can be called in any order.
const std::pair<QString, QString> stateWords[] = {
    {kvit::New, QStringLiteral("новая")},
    {kvit::Prepared, QStringLiteral("оформлена")},
    {kvit::Accepted, QStringLiteral("принята")},
    {kvit::Order, QStringLiteral("док.на отправке")},
    {kvit::Bill, QStringLiteral("опл.векселем")},
    {kvit::Paid, QStringLiteral("оплачена п.п.")},
    {kvit::BillAct, QStringLiteral("оплачена векс.")},
    {kvit::Offset, QStringLiteral("зачет")},
    {kvit::OffsetDone, QStringLiteral("опл. зачетом")},
};

const std::pair<QString, QString> kindWords[] = {
    {tpopl::Full, QStringLiteral("Оплата полной суммы")},
    {tpopl::Part, QStringLiteral("Оплата части")},
    {tpopl::InParts, QStringLiteral("Оплата по частям")},
    {tpopl::RemainderPaid, QStringLiteral("Оплата остатка заявки")},
};

// Returns a pointer so that the caller can tell a missing letter from a found word. Latin and
// Cyrillic look-alikes compare as different letters.
template <size_t N>
const QString* wordOf(const std::pair<QString, QString> (&table)[N], const QString& letter)
{
    for (const auto& [key, word] : table)
        if (key == letter)
            return &word;
    return nullptr;
}

} // namespace

QString stateWord(const QString& kvit)
{
    // The stored letter is one character wide; a blank stored letter reads as empty.
    const QString* word = wordOf(stateWords, kvit.trimmed());
    return word ? *word : QString();
}

QString paymentKindWord(const QString& tpopl)
{
    const QString* word = wordOf(kindWords, tpopl.trimmed());
    return word ? *word : QStringLiteral("не определено");
}

QString forecastWord(const QString& print)
{
    return print.trimmed() == printMark::Forecast ? QStringLiteral("ПРОГНОЗ") : QStringLiteral("НЕ ВКЛ");
}

std::optional<double> paymentInRoubles(std::optional<double> sum, const QString& kurso)
{
    if (!sum || kurso.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> rate = text::parseNumber(kurso);
    if (!rate)
        return std::nullopt;
    // Both factors are rounded before the product: 1000 at a rate of 90.12346 gives 1000 times
    // 90.1235 = 90123.50, not 90123.46.
    return text::roundHalfAway(text::roundHalfAway(*sum, 2) * text::roundHalfAway(*rate, 4), 2);
}

QString overrunText(double postOverrun)
{
    // Zero counts as no overrun; only a negative value is printed with its figure.
    if (postOverrun >= 0)
        return QStringLiteral("Перерасхода нет ");
    return QStringLiteral("Перерасход ") + text::formatNumber(postOverrun, u"0.000");
}

QString withRevaluation(const QString& overrun, double revaluation)
{
    return overrun + QStringLiteral(" Переоценка ") + text::formatNumber(revaluation, u"0.00");
}

} // namespace requests
