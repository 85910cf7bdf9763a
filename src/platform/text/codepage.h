// Conversion between Unicode and the Cyrillic code pages of the tables and exchange files (1251 and 866).
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace text {

enum class CodePage { Cp1251, Cp866 };

// One byte to its character; never fails (every byte has a character, 0x98 of 1251 maps to U+0098).
char16_t toUnicode(unsigned char byte, CodePage cp = CodePage::Cp1251);
// One character to its byte, or -1 when the code page has no byte for it.
int fromUnicode(char16_t ch, CodePage cp = CodePage::Cp1251);

QString decode(std::string_view bytes, CodePage cp = CodePage::Cp1251);
inline QString decode(const QByteArray& bytes, CodePage cp = CodePage::Cp1251)
{
    return decode(std::string_view(bytes.constData(), size_t(bytes.size())), cp);
}

// Characters with no byte in the code page become '?'; their number is added to *unmapped when given.
QByteArray encode(QStringView s, CodePage cp = CodePage::Cp1251, int* unmapped = nullptr);

// The text with every control character (line breaks, tabs, bytes below 0x20, 0x7F-0x9F) written as "\xNN",
// for quoting a stored or typed value in a message so the message stays readable.
QString printable(QStringView s);

} // namespace text
