// Amount in words: the worked examples, kopeck forms, and refusals.
#include "shell/amount_words.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Each nonzero rouble amount starts its words with a space, and the expected strings keep it; the
// 0.50 row, which begins with "Ноль", has none.
struct WordsCase {
    const char* amount;
    const char* words;
    const char* rewritten;
};

const WordsCase kWordsCases[] = {
    {"123.45", " Сто двадцать три рубля 45 копеек", "123-45"},
    {"1234567.00", " Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 00 копеек",
     "1234567-00"},
    {"2001000.01", " Два миллиона одна тысяча рублей 01 копейка", "2001000-01"},
    {"111.11", " Сто одиннадцать рублей 11 копеек", "111-11"},
    {"21.21", " Двадцать один рубль 21 копейка", "21-21"},
    {"0.50", "Ноль рублей 50 копеек", "0-50"},
    {"2.02", " Два рубля 02 копейки", "2-02"},
    {"5.24", " Пять рублей 24 копейки", "5-24"},
    {"10,05", " Десять рублей 05 копеек", "10-05"},
    {"1000.00", " Одна тысяча рублей 00 копеек", "1000-00"},
    {"22000.00", " Двадцать две тысячи рублей 00 копеек", "22000-00"},
    {"15000000.00", " Пятнадцать миллионов рублей 00 копеек", "15000000-00"},
    {"1000001000.00", " Один миллиард одна тысяча рублей 00 копеек", "1000001000-00"},
    {"999999999999.99",
     " Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто девять "
     "тысяч девятьсот девяносто девять рублей 99 копеек",
     "999999999999-99"},
};

} // namespace

TEST(AmountInWords, WorkedExamples)
{
    for (const auto& c : kWordsCases) {
        const auto result = shell::amountInWords(QString::fromUtf8(c.amount));
        EXPECT_EQ(result.words, QString::fromUtf8(c.words)) << c.amount;
        EXPECT_EQ(result.amount, QString::fromUtf8(c.rewritten)) << c.amount;
    }
}

TEST(AmountInWords, NoKopecksLeavesThemOut)
{
    // The flag drops both the kopeck digits and their noun, and no space is left at the end.
    EXPECT_EQ(shell::amountInWords(QStringLiteral("21.21"), true).words, QStringLiteral(" Двадцать один рубль"));
}

TEST(AmountInWords, RefusesWhatItCannotSay)
{
    // Exactly two digits must follow a separator, so "5", "12.5" and "123450" all fail. The first
    // amount is one kopeck above the largest accepted one, 999999999999.99.
    for (const char* bad : {"1000000000000.00", "", "5", "12.5", "1a.00", "-5.00", "12.3x", "123450"})
        EXPECT_THROW(shell::amountInWords(QString::fromUtf8(bad)), std::invalid_argument) << bad;
    // The loop above has already shown that this amount throws, so this block only has to look at
    // the text.
    try {
        shell::amountInWords(QStringLiteral("1000000000000.00"));
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("слишком велика")));
    }
}
