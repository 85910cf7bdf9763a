// Registers of payment orders without a window: the filters of the candidate and register lists, the register
// number in an order's R2 and the stamping of a register's orders, the register journal's next number, and the
// rows of the general register.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <optional>

namespace orders {

// Items of the choice of documents (rg1 of the registers window).
enum class RegisterChoice { Own = 0, Preparing = 1, All = 2, Sent = 3, AllOwn = 4, SentOwn = 5 };

struct RegisterFilters {
    QString registerList; // qvn: the orders that enter the register
    QString candidates;   // qvp: the orders that may be switched in or out
};

// The two filters for a choice; outside the central mode only blocked orders; an account (empty: all) and an
// organisation item (above 0 while the user's organisation is set) narrow both. Values are quoted.
RegisterFilters registerFilters(int choice, const QString& userFio, bool dornMode, const QString& account,
                                bool orgKindSet, int orgItem);

// R2 with the register number: the client-bank code (the part before ":") + ":" + number.
QString stampedR2(const QString& r2, const QString& number);

// Every order of doc at `records` stamped with the register's number (stampedR2), all or none: one transaction.
// Throws dbf::Error when an order is held by another user or was deleted; nothing is then stamped.
void stampRegister(const QString& dbPath, const QList<qint64>& records, const QString& number);

// "ВКЛ в реестр" for NDS 0, "НЕ ВКЛ в реестр" otherwise.
QString inclusionText(const QVariant& nds);

// The register journal tabnr: the next number is taken and its row appended under one hold of the journal's
// appends, so two copies never take one number. Returns the number, or the refusal when the last row's NUMR is
// not a number (nothing appended). Throws dbf::Error when the journal cannot be written.
struct TakenNumber {
    QString number;
    QString refusal;
};
TakenNumber takeRegisterNumber(const QString& dbPath, const QString& userFio, const QString& workDate,
                               const QTime& now);

// An order of the register list as the general register reads it.
struct RegisterOrder {
    QString R1, ACCPL, NP, D3, ACCPOL, NMPOL, GROUND, INNPOL, BNKPOL, BICBPOL, KABP, R2, R3;
    double SUM = 0;
};
// A payer account as the account lines read it: its number, bank name and balance (SUM3 as stored).
struct RegisterAccount {
    QString ACC, NAME, SUM3;
};

// The rows of the general register (rst) in print order: per payer account its line (when the account is found
// exactly once) and its orders by payee name, case-free; running numbers in R2, "---" on account lines. Accounts
// not found once are named in `missing`, in order.
struct RegisterRows {
    QList<RegisterOrder> rows;
    QStringList missing;
    double total = 0;
};
RegisterRows generalRegisterRows(QList<RegisterOrder> orders, const QList<RegisterAccount>& accounts);
// "В списке счетов предприятия не найден счет " + account
QString missingAccountText(const QString& account);

// The register's title: "Реестр платежных поручений от dd.mm.yy № n".
QString registerTitle(const QDate& date, const QString& number);

// gro1: the purpose with the tax fields in front for a tax order.
struct PurposeFields {
    QString P101{}, KBK{}, OKATO{}, P106{}, P1071{}, P1072{}, P1073{}, P108{}, P109{}, P110{}, GROUND{};
};
QString reportPurpose(const PurposeFields& f);

} // namespace orders
