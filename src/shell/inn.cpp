// Taxpayer identification number checks by the published weighted-sum rule.
#include "shell/inn.h"

#include <span>

namespace shell {
namespace {

// Weighted sum of the leading digits modulo 11, a remainder of 10 counting as 0, against the next digit.
bool checkDigit(QStringView inn, std::span<const int> weights)
{
    // For 1234567894 with kWeights10 the sum is 279; 279 % 11 is 4, which equals the tenth digit.
    // The number of weights also says which digit is checked, so the text must be longer than the
    // weights.
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * inn[qsizetype(i)].digitValue();
    return (sum % 11) % 10 == inn[qsizetype(weights.size())].digitValue();
}

bool digitsOnly(QStringView s)
{
    // Must run before checkDigit: digitValue() gives -1 for a non-digit, which would silently
    // distort the sum.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

constexpr int kWeights10[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kWeights12a[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kWeights12b[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

} // namespace

bool inn10(QStringView inn)
{
    return inn.size() == 10 && digitsOnly(inn) && checkDigit(inn, kWeights10);
}

bool inn12(QStringView inn)
{
    // The second sum takes in the eleventh digit, itself a check digit. For 123456789047 the sums
    // are 257 and 282, with remainders 4 and 7, the last two digits.
    return inn.size() == 12 && digitsOnly(inn) && checkDigit(inn, kWeights12a) && checkDigit(inn, kWeights12b);
}

InnVerdict checkInn(QStringView inn)
{
    InnVerdict verdict;
    switch (inn.size()) {
    case 0:
    // A single character passes whatever it is, even a non-digit.
    case 1:
        return verdict;
    case 10:
        verdict.valid = inn10(inn);
        break;
    case 12:
        verdict.valid = inn12(inn);
        break;
    default:
        verdict.valid = false;
        verdict.messages << QStringLiteral("Ошибка ИНН - длина не 1,10 или 12 знаков ");
    }
    // Reached by a wrong length as well, which is why that case yields two messages and a bad
    // check digit only this one.
    if (!verdict.valid)
        verdict.messages << QStringLiteral("Ошибка ИНН (контрольный разряд или длина)");
    return verdict;
}

} // namespace shell
