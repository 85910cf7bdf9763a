// Numbers as under Russian regional settings (decimal comma, non-breaking space between thousands), whatever
// the machine's locale, and the one rounding rule every calculation uses.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace text {

// The decimal comma and the thousands separator of Russian regional settings (byte 0xA0 in 1251).
inline constexpr QChar kDecimalComma = u',';
inline constexpr QChar kThousandsSeparator = u'\u00A0';

// Rounds half away from zero on the decimal value: the number is taken as its 15 significant digits (so
// 1.005 is 1.005, not the binary 1.00499...), then rounded to `decimals` places (negative: tens, hundreds).
// 1.005 -> 1.01, 2.675 -> 2.68, -0.005 -> -0.01. Every rounding of amounts goes through here.
double roundHalfAway(double value, int decimals);

// Formats by a pattern: '0' a digit always shown, '#' a digit shown only when significant (so "#,#" of 0 is
// empty and "#.00" of 0.5 is ",50"), ',' before the point turns on grouping by thousands, '.' places the
// decimal comma; characters before the first digit and after the last are copied. The spreadsheet form
// "# ##0,00" (space between thousands, comma as point) is understood too. Rounds with roundHalfAway.
// An empty pattern gives formatGeneral.
QString formatNumber(double value, QStringView pattern);

// Up to 15 significant digits, no trailing zeros, decimal comma, no grouping: 1234.5 -> "1234,5";
// exponent form below 0.0001 and from 1E15 on ("1E-5", "1,5E20").
QString formatGeneral(double value);

// A number typed with a comma or a point as decimal separator, an optional sign and exponent, surrounding
// blanks, and thousands separated by a space or a non-breaking space ("1 234 567,89"). Empty on anything else.
std::optional<double> parseNumber(QStringView text);

} // namespace text
