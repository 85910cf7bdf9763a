// One day's bank statement of an account, and the files a bank sends it in: each format the statement window
// reads, laid out as its reader expects the lines, columns or fields.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace newdb {

// One operation of a statement; the other side is the payer of a receipt or the payee of an expense.
struct BankOperation {
    bool receipt = false;
    QString number{};
    double amount = 0;
    QDate documentDate{};
    QString purpose{};
    QString inn{}, kpp{}, name{}, account{}, bic{}, corrAccount{}, bank{};
};

struct DayStatement {
    QString account; // the own account
    QString holderInn, holderName, holderKpp;
    QString bic, bank; // of the own account
    QDate day;
    double incoming = 0;
    QList<BankOperation> operations;

    double receipts() const;
    double expenses() const;
    double outgoing() const { return incoming + receipts() - expenses(); }
};

// The 1C exchange text read by keys (code 99); with `other`, the several sections of code 88: the account's
// own section and documents, then another account's section and documents.
QStringList statement1cKeys(const DayStatement& st, const DayStatement* other = nullptr);
// The 1C text read by line order (code 90): no balances, they are entered by hand.
QStringList statement1cLines(const DayStatement& st);
// The older 1C text read by line order (codes 91 and 95), balances in its header.
QStringList statement1cOld(const DayStatement& st);
// The IMPEX text, a block of 14 lines per document (code 92): no balances, they are entered by hand.
QStringList statementImpex(const DayStatement& st);

// Columns of the positional text, as the account's NVIP row gives them.
struct PositionalLayout {
    int incomingLine = 3, balanceColumn = 30, debit = 20, credit = 40, number = 10, purpose = 60, header = 5;
    int dropped = 3;
};
// The positional text (any other code), written in code page 866 by the caller.
QStringList statementPositional(const DayStatement& st, const PositionalLayout& layout);

// The bank's dBase tables: STATMNT as the file `path` (code 98), Statment in `folder` (codes 80 and 81).
// Throw dbf::Error.
void writeStatmntTable(const QString& path, const DayStatement& st);
void writeStatmentTable(const QString& folder, const DayStatement& st);

// The own account's statement of `today` as its bank sends it (in the 1C text, its VIP): every order sent from
// the account paid, and a receipt from a counterparty. Throws dbf::Error.
DayStatement ownAccountStatement(const QString& db, const QDate& today);

// A text file of `lines` with CRLF line ends in code page 1251, or 866 with `dos`. Throws dbf::Error.
void writeStatementText(const QString& path, const QStringList& lines, bool dos = false);

} // namespace newdb
