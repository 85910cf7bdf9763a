// The legacy stored password form: known values, round trips and texts that are not that form.
#include "shell/legacy_password.h"
#include "support/gui_support.h"

#include <gtest/gtest.h>

using shell::legacyPasswordDecode;
using shell::legacyPasswordEncode;

TEST(LegacyPassword, DecodesKnownValues)
{
    struct Case {
        const char* stored;
        const char* password;
    };
    const Case cases[] = {
        {"", ""},
        {"049051053055", "1234"},       // '1'=49+0, '2'=50+1, '3'=51+2, '4'=52+3
        {"223", "Я"},                   // 0xDF in code page 1251
        {"207193210209", "ПАРО"},       // 0xCF, 0xC0+1, 0xD0+2, 0xCE+3
        {"097098099100101102103104", "aaaaaaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(legacyPasswordDecode(QString::fromUtf8(c.stored)), QString::fromUtf8(c.password));
        EXPECT_EQ(legacyPasswordEncode(QString::fromUtf8(c.password)), QString::fromUtf8(c.stored));
    }
}

TEST(LegacyPassword, RejectsTextsOfAnotherForm)
{
    for (const char* stored : {"04", "0490", "04a", "256", "-01", "$argon2id$v=19$m=65536,t=2,p=1$x$y"})
        EXPECT_FALSE(legacyPasswordDecode(QString::fromLatin1(stored))) << stored;
    EXPECT_FALSE(legacyPasswordEncode(QStringLiteral("12345678901")));  // would not fit the 30-character field
    EXPECT_FALSE(legacyPasswordEncode(QStringLiteral("日本")));         // no 1251 byte
}
