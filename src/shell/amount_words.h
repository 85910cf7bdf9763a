// Amount in Russian words for printed orders, registers and cash documents.
#pragma once

#include <QString>

namespace shell {

struct AmountInWords {
    QString words;  // " Сто двадцать три рубля 45 копеек" (no leading blank for zero roubles)
    QString amount; // the amount rewritten as roubles, "-", kopecks: "123-45"
};

// `amountText` is the rouble digits, one separator character and exactly two kopeck digits ("1234.50").
// Throws std::invalid_argument with a Russian message for any other text, and for amounts above
// 999 999 999 999,99, which have no scale word.
AmountInWords amountInWords(const QString& amountText, bool noKopecks = false);

} // namespace shell
