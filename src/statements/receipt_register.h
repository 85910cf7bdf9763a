// The register of receipts ("Поступления ЕФ"): a tab-separated 1251 text whose lines complete the sender, the
// purpose and the document date of the receipt lines of a loaded statement.
#pragma once

#include "statements/statement.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace statements {

// One register line, cleaned as the completion compares it.
struct RegisterEntry {
    int line = 0;          // line of the file, 1-based
    QString payer;         // field 2: quotes and commas as blanks, upper case, trimmed
    QString amount;        // field 3 without blanks
    double value = 0;      // its number
    QString number;        // field 4
    QString date;          // field 5, as it stands
    QString purpose;       // field 6 without quotes and the blanks at its end
};

// The register's entries: the heading line skipped, lines without an identifier (field 1) skipped. A file that
// is not 1251, a line with fewer than six fields or an amount that is no number throws StatementError naming
// the file and the line; a missing file throws files::Error.
QList<RegisterEntry> readReceiptRegister(const QString& path);
QList<RegisterEntry> parseReceiptRegister(const QByteArray& bytes, const QString& file);

// What the completion did to the lines.
struct RegisterOutcome {
    QList<int> changed;       // indexes of the lines completed (each once)
    QStringList notFound;     // the message of each entry without a line, in order
    int read = 0;
    int loaded = 0;
    QString summary() const;  // "Обработано <read> док. ЗАГРУЖЕНО <loaded> "
};

// Completes `lines` in place: each entry goes into the first line whose receipt amount, number and purpose agree
// with it (OSN the register's purpose, nmpl the payer, dpp the date).
RegisterOutcome completeReceipts(QList<StatementLine>& lines, const QList<RegisterEntry>& entries);

// Whether the entry belongs to the line.
bool registerMatches(const RegisterEntry& entry, const StatementLine& line);

} // namespace statements
