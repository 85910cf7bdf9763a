// Files of the paid documents for the departments and the computing centre: payment marks in the departments'
// request tables, the cash-flow tables of payments and receipts, and the department finance file.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace requests {

struct DepartmentMarkTotals {
    int exported = 0, considered = 0, listed = 0, approved = 0;
};

// Writes the payment marks of the documents `source` visits into the department request tables of the plan
// folder and marks the documents handled (TIPP 1, or 6 after 5). A refusal is shown and logged with the
// document's ID and the run goes on; a document whose ID the department request already lists is marked
// without counting its payment again. Shows and logs the totals.
DepartmentMarkTotals markDepartmentPayments(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source,
                                            const QDate& from, const QDate& to);

enum class CashFlowKind { Payments, Receipts };

// The file a cash-flow export of this kind is waiting in the sending folder, or nothing.
std::optional<QString> waitingCashFlowFile(const QString& outSbudDir, CashFlowKind kind, bool dorn);
QString waitingCashFlowMessage(const QString& outSbudDir, const QString& file);

// Writes the cash-flow table of the from-date's month archive into out_sbud/doc (filled under a scratch name
// and linked in only under a free name), then marks the archive rows (1 -> 6, 0 or empty -> 5), copies the
// file to out_sbud/arh and reports. Refuses with the waiting-file message when a file of the kind waits
// (or another copy linked one meanwhile). Returns false when nothing was written.
bool writeCashFlowFile(ui::WorkingState& st, ui::Dialogs& dialogs, CashFlowKind kind, bool onlyNew, const QDate& from,
                       const QDate& to);

// Appends the documents `source` visits (articles not 8 or 9) to the department finance file. Every ID is
// checked first: one that is no number is named and nothing is appended. Returns the rows appended.
int appendToFinanceFile(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source);

inline const QString kSelectDocumentsFirst = QStringLiteral("Предварительно выберите платежные документы");
inline const QString kOverpaidMessage =
    QStringLiteral("Ошибка - сумма заявки меньше сумм оплат.Обратитесь в тех.службу.");
inline const QString kRequestNotFound =
    QStringLiteral("Ошибка поиска исходной Заявки в Базе Данных Департамента.Обратитесь в тех.службу.");
inline const QString kCustomerTableMissing =
    QStringLiteral("Не найдена База Данных Заказчика.Обратитесь в тех.службу.");
inline const QString kCustomerUnknown = QStringLiteral(
    "Неверно указан Заказчик Заявки.В Базе Данных Департаментов оплата не отмечена.Обратитесь в тех.службу.");

} // namespace requests
