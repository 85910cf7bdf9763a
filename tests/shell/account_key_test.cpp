// The account control key and the checks a payee passes before it goes into a request or an order.
#include "shell/account_key.h"
#include "support/gui_support.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* account;
    const char* bic3;
    const char* key;
};

TEST(AccountKey, KeyOfAccount)
{
    const KeyCase cases[] = {
        {"40702810300000000001", "123", "0"},
        {"40702810400000000001", "123", "9"},
        // A letter in the currency place stands for its digit, Latin or Cyrillic, a Latin one in any case.
        {"40702A10100000000001", "123", "0"},
        {"40702А10100000000001", "123", "0"},
        {"40702В10000000000001", "123", "0"},
        {"40702b10000000000001", "123", "0"},
        {"40702C10900000000001", "123", "0"},
        {"40702X10900000000001", "123", "3"},
        // Anywhere else a letter counts as 0, and so does a digit 0 of the BIC.
        {"4070281030000000000A", "123", "7"},
        {"40702810300000000001", "225", "9"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(shell::getaccount(QString::fromUtf8(c.account), QString::fromUtf8(c.bic3)), c.key) << c.account;
    EXPECT_EQ(shell::mlrazr(u'9', 7), 3);
    EXPECT_EQ(shell::mlrazr(u'Z', 7), 0);
}

struct CheckCase {
    const char* account;
    const char* bic;
    const char* kabp;
    const char* message;
};

TEST(AccountKey, PayeeChecksStopAtTheFirstFailure)
{
    const char* ks = "30101810400000000225";
    const CheckCase cases[] = {
        {"40702810300000000001", "041234123", ks, ""},
        {"40702810400000000001", "041234123", ks, "Неверный контрольный разряд счета  40702810400000000001"},
        {"4070281030000000001", "041234123", ks, "Неверная длина счета  4070281030000000001"},
        {"40702810300000000001", "04123412", ks, "Неверная длина БИК 04123412"},
        {"40702810300000000001", "041234123", "3010181040000000022", "Неверная длина корсчета  3010181040000000022"},
        // Twenty zeros as the correspondent account skip the rest; as the account, only the key.
        {"40702810400000000001", "041234123", "00000000000000000000", ""},
        {"00000000000000000000", "041234123", ks, ""},
        {"40702810400000000001 ", " 041234123", ks, "Неверный контрольный разряд счета  40702810400000000001"},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(shell::payeeAccountCheck(QString::fromUtf8(c.account), QString::fromUtf8(c.bic),
                                           QString::fromUtf8(c.kabp)),
                  QString::fromUtf8(c.message))
            << c.account << " " << c.bic;
}

} // namespace
