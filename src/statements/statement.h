// A bank statement as the readers give it: the balance row and the lines, before anything is written, and
// the refusal a reader throws for a file it cannot take whole.
#pragma once

#include "platform/message_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace statements {

// One line of a statement, field for field as the statement-line layout stores it (text throughout).
struct StatementLine {
    QString DK, DATA, NUM, KRE, DEB, OSN, KL, R1, NAZN, nmpl, dpp, R2, COR, ACCOR, KPP;
    QString INNPOL, POL, PAC, PBN, PKS, PBIC, R3, R4, R5, R6;

    bool operator==(const StatementLine&) const = default;
};

// The members of StatementLine in the layout's stored order, with their field names.
struct LineMember {
    const char* field;
    QString StatementLine::*member;
};
const QList<LineMember>& lineMembers();

// The balance row o<ACC>: statement date "yy-mm-dd" and the incoming and outgoing balances.
struct StatementBalance {
    QString DATA;
    double SIN = 0;
    double SOUT = 0;

    bool operator==(const StatementBalance&) const = default;
};

// A complete read. Without a balance the reader found none for the account (a 1C file without the account's
// own section), and the account's balance table is left as it was.
struct StatementRead {
    std::optional<StatementBalance> balance;
    QList<StatementLine> lines;
    QStringList notices;      // said while reading (a line feed in a purpose), shown before the closing message
    QString closingMessage;   // the count the load ends with; empty when the format has none

    bool operator==(const StatementRead&) const = default;
};

// What the readers need of the account row (koracc) and the session.
struct StatementAccount {
    QString acc;          // ACC, trimmed
    QString name;         // NAME: the bank, first 80 characters go into each line's NAZN
    int code = 0;         // N: the format code
    QString transit;      // R2: the transit account of format 99
    bool central = false; // dorn_mode
    bool ownOnly = false; // cb1 "Вып. 1c только по этому счету" (format 90)
};

// A line as a new line of the work table starts: an expense of "0,00" on the statement date, at the account's bank.
StatementLine newLine(const StatementAccount& account, const QString& statementDate);

// A statement file that cannot be taken: the message names the file and the line (or record and field).
class StatementError : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// "Выписка <file>, строка <line>: <fault>" (line 0: the file as a whole).
[[noreturn]] void refuseLine(const QString& file, int line, const QString& fault);

// Asked per document by the IMPEX reader: the question, answered true for a receipt.
using AskReceipt = std::function<bool(const QString& question)>;

} // namespace statements
