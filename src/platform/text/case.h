// Russian upper and lower case for code page bytes and for QString, and the binary 1251 order of texts.
#pragma once

#include "platform/text/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace text {

// Letters of the code page (Latin and every Cyrillic letter it holds, ё/Ё included) change case;
// every other byte is kept.
unsigned char upperByte(unsigned char byte, CodePage cp = CodePage::Cp1251);
unsigned char lowerByte(unsigned char byte, CodePage cp = CodePage::Cp1251);
QByteArray upperBytes(const QByteArray& bytes, CodePage cp = CodePage::Cp1251);
QByteArray lowerBytes(const QByteArray& bytes, CodePage cp = CodePage::Cp1251);

// Same rule as the 1251 bytes for characters of code page 1251; other characters follow Unicode.
// Never depends on the machine's locale; the length never changes.
QString upper(QStringView s);
QString lower(QStringView s);

// Compares as the texts' 1251 bytes compare (unsigned, byte by byte, a prefix first); a character with no
// 1251 byte counts as '?'. Returns <0, 0 or >0.
int compare1251(QStringView a, QStringView b);

// Equal ignoring letter case by the rule above.
bool equalsIgnoreCase(QStringView a, QStringView b);

} // namespace text
