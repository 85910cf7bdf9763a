// Which file an account's statement comes from and which reader takes it, by the account's format code N.
#pragma once

#include "statements/readers.h"

#include <optional>

namespace statements {

// The account's NVIP row: the statement source (file, bank table or folder) and the positional layout.
struct FormatSettings {
    QString path;
    PositionalSettings positions;
};

enum class Reader { Keys1c, Lines1c, Old1c, Impex, Statmnt, Statment, Positional };

// The reader of a format code: 99, 88 by keys; 90 by line order; 91, 95 the older text; 92 IMPEX; 98
// STATMNT; 80, 81 Statment; anything else positional.
Reader readerOf(int code);
// Whether the code reads the account's VIP file (99, 88, 90) rather than its NVIP row.
bool readsVip(int code);

// Reads the account's statement: from `vip` for the 1C codes, from the settings row otherwise (nullopt when the
// account has none). Refusals throw StatementError with the Russian message to show ("Выписка в формате 1С не
// найдена " + file, ...).
StatementRead readStatement(const StatementAccount& account, const QString& vip,
                            const std::optional<FormatSettings>& settings, const AskReceipt& ask);

// The text formats' reader of the account's code applied to bytes already read; the bank dBase codes (98, 80,
// 81) are no text and refused.
StatementRead readStatementBytes(const QByteArray& bytes, const StatementAccount& account,
                                 const PositionalSettings& positions, const QString& file, const AskReceipt& ask);

// "Для счета … не найдены параметры загрузки выписки в таблице параметров" + the hint to form it by hand.
QString noSettingsText(const QString& account, const QString& name);

} // namespace statements
