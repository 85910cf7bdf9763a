// The statement readers, one per family of bank formats. Each takes the whole file (or bank table) and the
// account, and gives a complete read or throws StatementError naming the file and line (record and field);
// nothing is written by a reader.
#pragma once

#include "statements/statement.h"

#include <QByteArray>

namespace statements {

// The settings row of a positional format (NVIP): lines, columns and lengths; see readPositional.
struct PositionalSettings {
    int X0 = 0, Y0 = 0;    // line and column of the incoming balance
    int X1 = 0, Y1 = 0;    // lines before the last line, and column, of the outgoing balance
    int D0 = 0, K0 = 0;    // columns of the expense and receipt amounts
    int KOM = 0;           // the document number starts one column after it
    int DT = 0, LD = 0;    // column and length of the date
    int LN = 0;            // column of the purpose
    int STR = 0;           // lines per document
    int B = 0;             // last header line
    int E = 0;             // trailing document lines to drop
};

// 1C exchange text read by keys: code 99 (documents of the account's own sections, receipts on the transit
// account too) and code 88 (every document, several sections of the account). Code page 1251.
StatementRead read1cKeys(const QByteArray& bytes, const StatementAccount& account, const QString& file);

// 1C text by fixed line order, code 90.
StatementRead read1cLines(const QByteArray& bytes, const StatementAccount& account, const QString& file);
// The older 1C text by fixed line order, codes 91 and 95.
StatementRead read1cOld(const QByteArray& bytes, const StatementAccount& account, const QString& file);
// IMPEX text in blocks of 14 lines, code 92: `ask` decides for each document whether it is a receipt; it is
// asked only after the whole file was read and checked.
StatementRead readImpex(const QByteArray& bytes, const StatementAccount& account, const QString& file,
                        const AskReceipt& ask);
// Positional text described by an NVIP row (every other code); the file is in code page 866.
StatementRead readPositional(const QByteArray& bytes, const StatementAccount& account,
                             const PositionalSettings& settings, const QString& file);

// Bank dBase layouts: STATMNT (code 98), the table file itself; Statment (codes 80, 81) in `folder`.
StatementRead readStatmnt(const QString& tablePath, const StatementAccount& account);
StatementRead readStatment(const QString& folder, const StatementAccount& account);

} // namespace statements
