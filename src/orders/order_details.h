// What the order page's detail buttons look up: the payee by account, the payee's bank by BIC, the default
// payer account, and the row a purchased bill leaves in the paper register.
#pragma once

#include "shell/bank_directory.h"
#include "statements/account_rules.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orders {

// The payee of the one counterparty of kl with this account; nothing when none or several have it (or the
// account is empty). The account is matched as a value, never pasted into query text.
struct Payee {
    QString bnkpol, accpol, bicbpol, kabp, innpol, nmpol, kppl;
};
std::optional<Payee> payeeByAccount(const QString& dbPath, const QString& account);
inline constexpr char16_t kNoPayeeForAccount[] = u"По указанному СЧЕТУ реквизитов получателя не найдено ";

// The one bank of BNKSEEK with this BIC (KABP twenty zeros when it has no correspondent account); nothing when
// none or several.
std::optional<shell::BankDetails> bankByBic(const QString& dbPath, const QString& bic);
inline constexpr char16_t kNoBankForBic[] = u"По указанному БИК реквизитов банка не найдено ";

// The first account of koracc marked default (R4 = 1) and active (empty R1), whatever a window shows of the
// table; nothing when there is none.
std::optional<statements::PayerAccount> defaultPayerAccount(const QString& dbPath);
inline constexpr char16_t kNoDefaultAccount[] = u"Не найден действующий счет по умолчанию";
inline constexpr char16_t kKeepPayerKpp[] = u"КПП плательщика уже указан. Оставить указанное ранее ?";

// A bill bought by a payment order, entered into the paper register (vek1 own bills, vek3 others').
struct PurchasedBill {
    bool own = false;
    QString article;     // NBAL
    QString request;     // N
    QString number;      // NP
    QDate orderDate;     // D4
    QString customer;    // FIOZ
    double sum = 0;      // SUM
    QString user;        // user_fio
    QDate workDate;
};
// True once the paper register's layout is part of the tables: until then there is no register to enter into.
bool paperRegisterBuilt();
// Appends the bill to vek1 or vek3 of the database folder. Throws dbf::Error when the table refuses the row.
void enterPurchasedBill(const QString& dbPath, const PurchasedBill& bill);
inline constexpr char16_t kBillEntered[] = u"В таблицу векселей добавлена информация по покупке векселя";

} // namespace orders
