// Corrections of archived payments and receipts: a change of classification with its budget postings, a split
// into two archived documents, new identifiers and the correction files the outside systems receive.
#pragma once

#include "statements/correction_files.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace statements {

inline constexpr char16_t kEnterChanges[] = u"Сначала введите измененные финансовые параметры документа";
inline constexpr char16_t kPaymentOtherMonth[] = u"Документ нельзя перенести в другой месяц.Операция отменяется";
inline constexpr char16_t kReceiptOtherMonth[] = u"Документ нельзя переносить в другой месяц .Операция отменяется";
inline constexpr char16_t kArticleNotFound[] = u"Статья в бюджете не найдена.Операция отменена";
inline constexpr char16_t kReceiptArticleNotFound[] = u"В бюджете не найдена такая статья.операция отменяется";
inline constexpr char16_t kReceiptArticleNotSingle[] =
    u"В бюджете не найдена такая статья или найдено несколько.операция отменяется";
inline constexpr char16_t kArticleCreated[] = u"Создана новая статья";
inline constexpr char16_t kSplitVirs[] = u"Разделять документ, имеющий заявку ВИРС, запрещено";
inline constexpr char16_t kSplitRounding[] =
    u"Эта заявка была в валюте.Укажите другую сумму.При таком разделении возникла погрешность ";
inline constexpr char16_t kSplitTooLarge[] = u"Нельзя указывать большую сумму чем была .Операция отменяется";
inline constexpr char16_t kSplitNotPositive[] = u"Сумма второго документа должна быть больше нуля.Операция отменяется";
inline constexpr char16_t kChangedElsewhere[] =
    u"Документ изменен другим пользователем. Откройте его заново.Операция отменяется";

// The archived document a correction works on.
struct CorrectionTarget {
    bool payment = true;
    QString folder; // the database folder
    QString table;  // doc<yymm> or docp<yymm>
    qint64 recNo = 0;
    CorrectionSnapshot before;
};

using FieldValues = QList<QPair<QString, QVariant>>;

// Whether two dates lie in the same month of the same year.
bool sameMonth(const QDate& a, const QDate& b);

// What the corrections need of the outside: the ВИРС request code dialog of a changed payment (nothing on
// Cancel: number and position texts on OK) and the operation log.
struct CorrectionHooks {
    std::function<std::optional<QPair<QString, QString>>(const QString& number, const QString& position)> askVirsCode;
    bool createArticle = false; // "Создать": a missing article row may be made (central mode)
};

// The result of a committed correction.
struct CorrectionDone {
    QString newId;
    QString copyId; // split: the split-off document's identifier
    qint64 copyRecNo = 0;
};

// A change: `changes` (field, new value) replace the document's values; the amount moves in the quarter budget
// from the old classification to the new one (not reversed in the branch workstation), the document gets a new
// identifier and the outside systems their correction files. Checks everything it can before it writes:
// nothing is written when it refuses (message shown, nothing returned). The postings and the document are one
// transaction: an engine failure throws with nothing of them written.
std::optional<CorrectionDone> changeDocument(ui::WorkingState& st, ui::Dialogs& dialogs, const CorrectionTarget& t,
                                             const FieldValues& changes, const CorrectionHooks& hooks);

// A split: `amount` (the second document's SUM, receipts SUMZ) goes to a copy of the document, the first keeps
// the rest; both get new identifiers. The identifiers, the copy and the reduced original are one transaction.
std::optional<CorrectionDone> splitDocument(ui::WorkingState& st, ui::Dialogs& dialogs, const CorrectionTarget& t,
                                            double amount, const CorrectionHooks& hooks);

} // namespace statements
