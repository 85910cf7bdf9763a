// Preparation of a request ("Оформить") and its undoing ("Отмена" here, "Отм" of the acceptance list): the checks,
// the booking into the quarter budget (or the contract's prepared sum), the number from the settings record, the
// duplicate warnings and the statistics row. Both are all or nothing: the request record is held under its lock
// from the first check to the last write, and a booking or a number taken before a later step fails is given back.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

struct PreparationOptions {
    bool budgetOff = false;              // the window's "Откл.бюджет": nothing is booked or given back
    // Called with the request complete in its edit, just before it is written (tests make it fail there).
    std::function<void()> beforeStore{};
};

struct PreparationResult {
    bool prepared = false;
    QString number;                      // N of the prepared request
    QString elapsed;                     // the time box: (end - start) in days x 10000, "0.000000"
};

// Prepares the new request at record `recNo` of docz (the caller posts its own pending edit first). Every
// refusal shows its message and leaves the request, the budget and the counter as they were. A failure after the
// booking (the settings record locked past the wait, the request not written) gives the booking back; a number
// taken and not used is written to the operation log. Throws when the request cannot be written, after the
// undoing. Duplicate warnings only tell.
PreparationResult prepareRequest(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo,
                                 const PreparationOptions& options = {});

struct UndoOptions {
    bool budgetOff = false;
    bool clearAcceptanceDate = false;    // "Отм" in the acceptance list also empties D5; "Отмена" keeps it
    std::function<void()> beforeStore{};
};

// Takes the prepared request at record `recNo` of docz back to new: the booking of its preparation given back
// (the contract's prepared sum instead under the simplified control of organisation variant 2), BUD the new
// overrun text, KVIT empty; the number stays. A refused booking leaves the request prepared, and so does a request
// whose amount other records share (sharedAmountRefusal). Throws when the request cannot be written, after booking its
// amount again.
bool undoPreparation(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo, const UndoOptions& options = {});

// Whether a preparation books into the contract register 8 instead of the budget: the simplified control of
// organisation variant 2 (ЛЮМА) in the central company mode outside the engineering-subsidiary mode.
bool preparesIntoContract(const ui::WorkingState& state);

// The payment priority of a request: the rows of prioritet of its article, or of its payee's taxpayer number when
// one is given, in order of PRI as text; `priority` is the first PRI that is not blank.
struct Priority {
    QStringList rows;                    // "PRI NBAL INN COMM" of every row found
    std::optional<QString> priority;
};
Priority findPriority(const QString& dbPath, const QString& article, const QString& payeeInn);
inline const QString kPriorityNoArticle =
    QStringLiteral("Ошибка определения ПРИОРИТЕТА оплаты заявки.НЕ УКАЗАНА СТАТЬЯ,Операция отменяется");
inline const QString kPriorityMissing = QStringLiteral(
    "Ошибка определения ПРИОРИТЕТА оплаты заявки - ОТСУТСТВУЕТ В СПРАВОЧНИКЕ. Операция отменяется");

// The duplicate warnings of a prepared number: docz (more than the request itself), doc, the payment archives
// of the request month and the two before it (each only when it exists), docdel; with `investmentSums` also the
// same amount in each of them but docdel. Values are matched as parameters in one read of each table.
QStringList duplicateWarnings(const QString& dbPath, const QString& number, double amount, const QDate& requestDate,
                              bool investmentSums);

// The kind of preparation written into stat.
int statisticsKind(const ui::WorkingState& state);

} // namespace requests
