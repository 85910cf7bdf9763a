// What every report of the requests window shares: its refusal for stored values that are not numbers, the
// rouble conversion with its roundings, and text files written whole in code page 1251 with CR LF.
#pragma once

#include "platform/message_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace requests {

// A report stopped by bad stored data or a file it could not write; the message names the document, the
// account or the file.
class ReportError : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// A number held as text (a rate, an amount or a balance "0.00"), read with a comma or a point: nothing when
// blank; ReportError "<what> '<text>' <owner> не является числом" when it is no number.
std::optional<double> storedNumber(const QString& text, const QString& what, const QString& owner);

// Roubles of an amount at a rate: the amount to 2 decimals, the rate to 4, the product to 2.
double roubles(double amount, double rate);
double round2(double value);

// The first `n` characters of the text.
inline QString cut(const QString& text, int n) { return text.left(n); }

// The lines joined by CR LF (each line ended by one) in code page 1251.
QByteArray textFileBytes(const QStringList& lines);
// Saves the bytes as `path` through files::saveFile, so a reader never sees half a file; throws ReportError
// "Не удалось записать файл <path>: <cause>" (the old file stays byte for byte).
void writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace requests
