// Russian case for 1251 and 866 bytes and for QString, and the binary 1251 order.
#include "platform/text/case.h"

#include <gtest/gtest.h>

using text::CodePage;

// Pins the case mapping at two levels, single bytes of a code page and whole QStrings, and then
// the ordering by 1251 byte values. The byte functions are tested on sample pairs first; the
// string functions are then held to the same answers over all 256 bytes of each page. Comparing is
// a separate matter from folding: equalsIgnoreCase treats the two cases of a letter as one, while
// compare1251 keeps them apart.
TEST(Case, BytesOfBothCodePages)
{
    struct Case { CodePage cp; unsigned char lower, upper; const char* what; };
    const Case cases[] = {
        {CodePage::Cp1251, 0xE0, 0xC0, "а"}, {CodePage::Cp1251, 0xFF, 0xDF, "я"},
        {CodePage::Cp1251, 0xB8, 0xA8, "ё"}, {CodePage::Cp1251, 0xB3, 0xB2, "і"},
        {CodePage::Cp1251, 0xB4, 0xA5, "ґ"}, {CodePage::Cp1251, 0xA2, 0xA1, "ў"},
        {CodePage::Cp1251, 0x90, 0x80, "ђ"}, {CodePage::Cp1251, 'z', 'Z', "z"},
        {CodePage::Cp866, 0xA0, 0x80, "а"},  {CodePage::Cp866, 0xAF, 0x8F, "п"},
        {CodePage::Cp866, 0xE0, 0x90, "р"},  {CodePage::Cp866, 0xEF, 0x9F, "я"},
        {CodePage::Cp866, 0xF1, 0xF0, "ё"},  {CodePage::Cp866, 'q', 'Q', "q"},
    };
    // Each pair is checked in both directions, and a byte already in the wanted case must come
    // back unchanged, so applying either function twice does no harm.
    for (const Case& c : cases) {
        EXPECT_EQ(text::upperByte(c.lower, c.cp), c.upper) << c.what;
        EXPECT_EQ(text::lowerByte(c.upper, c.cp), c.lower) << c.what;
        EXPECT_EQ(text::upperByte(c.upper, c.cp), c.upper) << c.what;
        EXPECT_EQ(text::lowerByte(c.lower, c.cp), c.lower) << c.what;
    }
    // Not letters, or letters whose other case has no byte: kept.
    for (const unsigned char b : {0xB5, 0xB9, 0x98, 0xA0, 0x88, 0x31, 0x40, 0x5B})
        EXPECT_EQ(text::upperByte(b) + text::lowerByte(b), 2 * b) << int(b);
    // Both calls are to return b, which makes the sum 2 * b. For 0xFF that is 255 + 255 = 510,
    // added as int, so it does not wrap at 256.
    for (const unsigned char b : {0xB0, 0xDB, 0xFC, 0xFF})
        EXPECT_EQ(text::upperByte(b, CodePage::Cp866) + text::lowerByte(b, CodePage::Cp866), 2 * b) << int(b);
}

TEST(Case, StringsAgreeWithTheBytesOfBothCodePages)
{
    for (const CodePage cp : {CodePage::Cp1251, CodePage::Cp866}) {
        // The size is given explicitly because index 0 holds a real zero byte, which must count as
        // data and not end the text.
        QByteArray all(256, 0);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        EXPECT_EQ(text::upper(text::decode(all, cp)), text::decode(text::upperBytes(all, cp), cp));
        EXPECT_EQ(text::lower(text::decode(all, cp)), text::decode(text::lowerBytes(all, cp), cp));
    }
}

TEST(Case, Strings)
{
    struct Case { const char* in; const char* upper; const char* lower; };
    const Case cases[] = {
        {"Ёлка ёж", "ЁЛКА ЁЖ", "ёлка ёж"},
        {"Платёжное Поручение №5", "ПЛАТЁЖНОЕ ПОРУЧЕНИЕ №5", "платёжное поручение №5"},
        {"Straße µ", "STRAßE µ", "straße µ"},  // same length always; µ stays as in 1251
        {"Äpfel Ω", "ÄPFEL Ω", "äpfel ω"},      // outside 1251: Unicode rules
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::upper(QString::fromUtf8(c.in)), QString::fromUtf8(c.upper)) << c.in;
        EXPECT_EQ(text::lower(QString::fromUtf8(c.in)), QString::fromUtf8(c.lower)) << c.in;
    }
    EXPECT_TRUE(text::equalsIgnoreCase(u"ОТЧЁТ.dbf", u"отчёт.DBF"));
    // ё and е are different letters here, not two forms of one.
    EXPECT_FALSE(text::equalsIgnoreCase(u"отчет.dbf", u"отчёт.dbf"));
    EXPECT_FALSE(text::equalsIgnoreCase(u"doc", u"doc1"));
}

TEST(Case, Binary1251Order)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"а", "б", -1},   {"ё", "а", -1},  // ё is 0xB8, before а at 0xE0
        {"Ё", "А", -1},   {"я", "ё", 1},
        {"Z", "а", -1},   {"B", "a", -1},  // binary: case matters
        {"abc", "abcd", -1}, {"", "", 0}, {"", "a", -1},
        {"Ђ", "€", -1},   // 0x80 before 0x88
        {"中", "?", 0},   {"中", "A", -1},  // no 1251 byte: counts as '?'
        {"Сумма", "Сумма", 0}, {"СУММА", "Сумма", -1},
    };
    for (const Case& c : cases) {
        const int r = text::compare1251(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1: a result of -7
        // gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which sorting relies on. A zero stays zero,
        // even for 中 against ?, which differ as text but share a byte.
        const int back = text::compare1251(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}
