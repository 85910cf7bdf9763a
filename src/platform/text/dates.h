// Dates and times written and read by the patterns of Russian regional settings, whatever the machine's locale.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

namespace text {

// Pattern letters (either case): yyyy, yy, mm (month), dd, hh, nn (minutes), ss, and m, d, h, n, s without a
// leading zero. '/' stands for the date separator '.', ':' for the time separator ':'; anything else is
// copied. "dd/mm/yyyy" thus writes "14.12.2026". A blank (invalid) date or time is written as "".
QString formatDate(const QDate& date, QStringView pattern = u"dd.mm.yyyy");
QString formatTime(const QTime& time, QStringView pattern = u"hh:nn:ss");
QString formatDateTime(const QDateTime& moment, QStringView pattern);

// Reads by the same patterns; surrounding blanks are ignored. A field next to a separator may have one digit
// fewer ("1.2.2024"), a packed form ("yymmdd") may not; "yy" is a year of 2000-2099; a missing day or month
// is 1 ("yymm"). '/' in the pattern accepts '.' or '/'. An invalid date or time is returned when the text does not
// match the pattern or names no real date.
QDate parseDate(QStringView text, QStringView pattern = u"dd.mm.yyyy");
QTime parseTime(QStringView text, QStringView pattern = u"hh:nn:ss");

// Steps by whole months; a day past the end of the target month becomes its last day (31.01 + 1 = 28.02/29.02).
QDate addMonths(const QDate& date, int months);

} // namespace text
