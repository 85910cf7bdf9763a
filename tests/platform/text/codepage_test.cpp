// Code page tables against glibc's iconv (used only here), and the handling of unmapped characters.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

using text::CodePage;

namespace {

// What iconv says byte b is, or -1 when iconv has no character for it.
int iconvChar(const char* charset, unsigned char b)
{
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == iconv_t(-1))
        return -2;
    char in[1] = {char(b)};
    char out[4] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return -1;
    return (unsigned char)out[0] | ((unsigned char)out[1] << 8);
}

} // namespace

TEST(CodePage, AllBytesMatchIconvAndRoundTrip)
{
    struct Case { CodePage cp; const char* charset; };
    for (const Case c : {Case{CodePage::Cp1251, "CP1251"}, Case{CodePage::Cp866, "CP866"}}) {
        for (int b = 0; b < 256; ++b) {
            const int expected = iconvChar(c.charset, (unsigned char)b);
            ASSERT_NE(expected, -2) << "iconv lacks " << c.charset;
            const char16_t ours = text::toUnicode((unsigned char)b, c.cp);
            if (expected >= 0) {
                EXPECT_EQ(int(ours), expected) << c.charset << " byte " << b;
            }
            EXPECT_EQ(text::fromUnicode(ours, c.cp), b) << c.charset << " byte " << b;
            const QByteArray one(1, char(b));
            EXPECT_EQ(text::encode(text::decode(one, c.cp), c.cp), one) << c.charset << " byte " << b;
        }
    }
}

TEST(CodePage, Byte98Of1251RoundTrips)
{
    const QByteArray raw("\x98", 1);
    EXPECT_EQ(text::encode(text::decode(raw)), raw);
}

TEST(CodePage, UnmappedCharactersBecomeQuestionMarksAndAreCounted)
{
    int unmapped = 0;
    const QByteArray out = text::encode(QStringLiteral("Ж€中😀"), CodePage::Cp866, &unmapped);
    // Ж maps; the euro sign has no byte in 866; the CJK character and both halves of the emoji do not map.
    EXPECT_EQ(out, QByteArray("\x86????", 5));
    EXPECT_EQ(unmapped, 4);
    EXPECT_EQ(text::encode(QStringLiteral("Ёё№"), CodePage::Cp1251), QByteArray("\xA8\xB8\xB9"));
}
