// Rules of the deposit placement deals that need no window: the list files, the day count and planned
// interest, the checks of each stage, and the search of the monthly archives for the deals' payment orders
// with the matching of an operation to a deal.
#pragma once

#include "securities/bill_register.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace securities {

// Captions of the stages 0..3 ("новая" .. "закрыта"), and "все".
QStringList depositStageItems();

// The three list files of the database folder, read in this order; the first missing one stops the reading.
struct DepositLists {
    QStringList banks;                 // typebnk.txt
    QStringList types;                 // typedep.txt; the built-in types while it is unread
    QStringList prefixes;              // typebud.txt: budget-article prefixes of placements, returns, interest
    QString missing;                   // the message naming the missing file, or ""
};
QStringList builtInDepositTypes();
DepositLists readDepositLists(const QString& dbPath);

// Days of a deal from its start to its end: the difference when at least 2, else 1.
int dealDays(const QDate& start, const QDate& end);

// Planned interest rate × amount × days / (basis × 100), to the kopeck.
double plannedInterest(double rate, double amount, int days, int basis);
inline const QString kPlannedInterestIncomplete =
    QStringLiteral("указаны не все параметры для расчета плановой суммы %");

// A deal's field as text, empty only when it holds no value (0 is a value).
using DealField = BillField;
// Why "Этап ->" may not move the deal from its stage ("" when it may).
QString depositStageRefusal(const DealField& deal);
inline const QString kDepositDeleteRefusal =
    QStringLiteral("Удалять сделки можно только из списка НОВЫЕ. Операция отменяется");
inline const QString kDepositDeleteQuestion = QStringLiteral("Удаляем выбранную сделку. ВЫ УВЕРЕНЫ?");

// --- the search of the archives ---

inline const QString kSearchTooOld = QStringLiteral("Поиск возможен в периоде до 30 календарных дней");
// True when the search date lies more than 30 days before today.
bool searchTooOld(const QDate& from, const QDate& today);

// Operation types of the search, as the grid shows them and the matching tells them apart.
inline const QString kPlacement = QStringLiteral("депозит");
inline const QString kReturn = QStringLiteral("возв деп");
inline const QString kInterest = QStringLiteral("получ %");

struct OperationSearch {
    QString dbPath;                    // the monthly archives doc<yymm> and docp<yymm>
    QString workFolder;                // where the operations table top is written (~/qel/db)
    QDate from;                        // the search date
    QDate today;
    QStringList prefixes;              // lines of typebud.txt; a missing line reads as empty
};

// The filters the archives are read with: payments by the placement prefix, receipts by the return or the
// interest prefix (prefix matches, the values quoted).
QString paymentsFilter(const QStringList& prefixes);
QString receiptsFilter(const QStringList& prefixes);

// Rewrites top in the work folder with the operations of the search month's archives and, when today lies in
// another month, of today's month, dated from the search date on. A missing or damaged archive stops the
// reading: the operations found before are written all the same and the engine's message is returned
// ("" when everything was read). Throws dbf::Error when top cannot be written (another copy holds it).
QString searchOperations(const OperationSearch& search);

// What matching an operation of top with a deal writes into the deal, or the refusal.
struct OperationMatch {
    QString refusal;
    QList<std::pair<QString, QVariant>> changes;
};
// `planned` is the deal's planned interest SUM2 (nothing when blank), `amount` its SUM1.
OperationMatch matchOperation(const QString& type, double sum, const QString& number, const QDate& date,
                              std::optional<double> amount, std::optional<double> planned);

} // namespace securities
