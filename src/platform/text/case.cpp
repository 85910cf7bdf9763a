// Case tables built once from the code page tables, so every letter the code page holds is covered.
#include "platform/text/case.h"

#include <array>

namespace text {
namespace {

// Changes letter case through two 256-entry tables per code page, built on first use and only read
// afterwards. The byte functions index them directly, while the QString functions go through the
// 1251 byte where a character has one and use Qt's Unicode mapping otherwise. The 1251 comparison
// works on byte values without the tables.
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};

    explicit CaseTables(CodePage cp)
    {
        // Every byte starts as its own counterpart, so bytes skipped below and letters whose other
        // case has no byte map to themselves.
        for (int b = 0; b < 256; ++b)
            upper[b] = lower[b] = static_cast<unsigned char>(b);
        // Pairs are taken only when both letters have a byte: µ (1251) has an upper case outside the page.
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80 && !((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')))
                continue;
            const QChar ch(toUnicode(static_cast<unsigned char>(b), cp));
            const int up = fromUnicode(ch.toUpper().unicode(), cp);
            const int low = fromUnicode(ch.toLower().unicode(), cp);
            if (up >= 0)
                upper[b] = static_cast<unsigned char>(up);
            if (low >= 0)
                lower[b] = static_cast<unsigned char>(low);
        }
    }
};

const CaseTables& tables(CodePage cp)
{
    // Function-local statics are initialized once even when threads race, and the first call
    // builds both tables whichever page it asks for.
    static const CaseTables t1251(CodePage::Cp1251);
    static const CaseTables t866(CodePage::Cp866);
    return cp == CodePage::Cp866 ? t866 : t1251;
}

QByteArray mapBytes(const QByteArray& bytes, const std::array<unsigned char, 256>& table)
{
    QByteArray out(bytes);
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

QString mapString(QStringView s, const std::array<unsigned char, 256>& table, bool toUpperCase)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        // The byte is looked up in 1251, so `table` has to be a 1251 table too.
        const int byte = fromUnicode(ch.unicode());
        if (byte >= 0)
            out.append(QChar(toUnicode(table[byte])));
        else
            out.append(toUpperCase ? ch.toUpper() : ch.toLower());
    }
    return out;
}

int byte1251(QChar ch)
{
    const int b = fromUnicode(ch.unicode());
    // Characters with no byte compare equal to each other and to a real '?', so a 0 from
    // compare1251 does not prove the texts identical.
    return b >= 0 ? b : '?';
}

} // namespace

unsigned char upperByte(unsigned char byte, CodePage cp) { return tables(cp).upper[byte]; }
unsigned char lowerByte(unsigned char byte, CodePage cp) { return tables(cp).lower[byte]; }
QByteArray upperBytes(const QByteArray& bytes, CodePage cp) { return mapBytes(bytes, tables(cp).upper); }
QByteArray lowerBytes(const QByteArray& bytes, CodePage cp) { return mapBytes(bytes, tables(cp).lower); }

QString upper(QStringView s) { return mapString(s, tables(CodePage::Cp1251).upper, true); }
QString lower(QStringView s) { return mapString(s, tables(CodePage::Cp1251).lower, false); }

int compare1251(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = byte1251(a[i]) - byte1251(b[i]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool equalsIgnoreCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && upper(a) == upper(b);
}

} // namespace text
