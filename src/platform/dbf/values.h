// Locale-free conversion of stored field bytes to values and back (numbers, dates, level-7 binary forms).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dbf::detail {

enum class Parsed { Blank, Ok, Bad };

// ASCII number as dBase stores it (blanks around, '.' or ',' as decimal point, optional exponent).
Parsed parseNumber(std::string_view s, double* out);
// Right-aligned text of exactly `width` bytes, rounded to `decimals`; nullopt when it does not fit.
std::optional<QByteArray> formatNumber(double value, int width, int decimals);
// The same written into `dest` (`width` bytes); false, and `dest` unspecified, when it does not fit.
bool formatNumberInto(double value, int width, int decimals, char* dest);

bool allOf(std::string_view s, std::string_view chars);

// "YYYYMMDD"; Blank for spaces/zeros, Bad for anything else that is not a valid date.
Parsed parseDate(std::string_view s, QDate* out);
QByteArray formatDate(const QDate& d);   // 8 blanks for a null date

// The little-endian 32-bit numbers of headers and memo files.
uint32_t getLE32(const char* p);
void putLE32(char* p, uint32_t v);

// Level-7 binary forms (big-endian, sign flipped so bytes sort like values) and the little-endian forms
// other writers use for I and O in older versions.
int32_t getLong(const char* p, bool level7);
void putLong(char* p, int32_t v, bool level7);
double getDouble(const char* p, bool level7);
void putDouble(char* p, double v, bool level7);
// '@': milliseconds counted from 01.01.0001 (day 1) stored as a level-7 double.
// nullopt for a value no calendar date has.
std::optional<QDateTime> getTimestamp(const char* p);
void putTimestamp(char* p, const QDateTime& v);

// A value's text as the cursor shows it: decimal comma, no exponent, no trailing zeros.
QString numberText(double v);

} // namespace dbf::detail
