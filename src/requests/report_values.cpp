// Shared pieces of the requests window's reports.
#include "requests/report_values.h"

#include "platform/files/whole_file.h"
#include "platform/text/codepage.h"
#include "platform/text/numbers.h"

namespace requests {

// Reads stored numbers, rounds and converts amounts, and prepares and saves text files for the
// reports, raising bad data and failed writes alike as ReportError.
std::optional<double> storedNumber(const QString& text, const QString& what, const QString& owner)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<double> n = text::parseNumber(trimmed))
        return n;
    throw ReportError(QStringLiteral("%1 '%2' %3 не является числом").arg(what, text::printable(trimmed), owner));
}

double round2(double value)
{
    return text::roundHalfAway(value, 2);
}

double roubles(double amount, double rate)
{
    // Rounding each factor first fixes the result: 100 at 92.12346 uses the rate 92.1235 and gives
    // 9212.35.
    return round2(round2(amount) * text::roundHalfAway(rate, 4));
}

QByteArray textFileBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += text::encode(line);
        out += "\r\n";
    }
    return out;
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    try {
        files::saveFile(path, bytes);
    } catch (const files::Error& e) {
        // Rethrown with its message and reason, so callers need to catch only ReportError.
        throw ReportError(e.message(), e.reason());
    }
}

} // namespace requests
