// Receipts: the incoming lines of the operations pool taken into docp, their rouble equivalent, their article
// repeated or taken back out of the receipts budget, and the move of classified receipts into the monthly archives.
#pragma once

#include "budget/budget_picks.h"
#include "budget/document_booking.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class Dialogs;
struct WorkingState;
class DataSource;
} // namespace ui

namespace statements {

inline const QString kReceiptsTable = QStringLiteral("docp");

using budget::receiptRoubles; // the rouble equivalent a receipt is booked with

// The receipt date of a pool line's DATA "yy-mm-dd" (20yy); invalid when it does not read.
QDate poolLineDate(const QString& data);

// The date of the sender's order: DPP of four characters or more as "dd.mm.yyyy" when it reads so, else from
// "yy-mm-dd"; a shorter DPP gives the receipt date. Invalid when DPP is long enough but reads neither way.
QDate senderOrderDate(const QString& dpp, const QDate& d1);

// Sender name and taxpayer number of a pool line's NMPL: "~7701000022 ООО Абонент" splits at the first blank.
struct Sender {
    QString inn, name;
};
Sender splitSender(const QString& nmpl);

// Currency code of a receipt from the own account's characters 6 to 8: 840 USD, 978 EUR, otherwise RUR.
QString receiptCurrency(const QString& ownAccount);

// "1" to "4": the quarter of a date.
QString quarterText(const QDate& date);

// The receipts quarter table "bp" + year + quarter text.
QString receiptQuarterTable(const QDate& d1, const QString& kv);

struct IntakeResult {
    int added = 0;
    QStringList refused;   // one text per pool line that stays in the pool, naming it
};

// Takes every '+' line of the pool zelto005 into docp, all the lines in one transaction (each a tables::moveRecord):
// one line gives one receipt, also when another copy takes in at the same time. A line whose amount or date does
// not read stays in the pool and is named in `refused`. Throws dbf::Error when a table refuses; no line is then
// taken in.
IntakeResult takeInReceipts(const QString& dbPath);

// Text of the intake's result.
QString intakeMessage(int added);

// The classification of the panel Panel5 (the last pick), repeated by "По умолчанию".
struct ReceiptClass {
    QString article;      // ee4
    QString name;         // ee5
    QString department;   // Edit3
    QString zfo;          // Edit4
    QString proekt;       // Edit6
    QString viddt;        // Edit5
    QString tipp;         // Edit7
    QString unit;         // Edit8
};

// "По умолчанию": the receipt `rec` of docp, locked and read again, gets the classification and its rouble equivalent
// is added into the row its quarter table, article and dimensions name as it will be stored (budget::bookDocument:
// S2TR in the central mode, with the limits, else the column of its form TO), both written together. Refusals are
// told once the locks are let go and give false. Throws dbf::Error when a record is held elsewhere past the wait.
bool classifyByDefault(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec, const ReceiptClass& c);

// "-": the receipt `rec`, locked and read again, gives its rouble equivalent back to the row it was booked into (and
// the limits, central mode; an executed offset's receipt gives its offset's booking back) and loses its article
// (outside the regional branch also its dimensions). A receipt whose key names no quarter table or no row loses its
// article alone when the clerk says Yes to budget::noRowQuestion. False after a refusal, told once the locks are let
// go, or a No.
bool takeOutOfBudget(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec);

// The fields by which "-" finds what a classified receipt booked and how much: the article, the amount and the rate,
// the quarter table (D1, KV, or R1 for an executed offset's receipt) and, by the mode, the column and the row's key
// (outside the central mode the form of receipt TO and the business unit VAYN; in it the ЦФО, project and activity
// kind, in the regional branch the business unit too).
QStringList bookingFields(const ui::WorkingState& st);

// A receipt's article is written only with its booking ("Статья бюджета", "По умолчанию"), never typed in.
inline constexpr char16_t kArticleTyped[] =
    u"Статья бюджета указывается кнопкой \"Статья бюджета\" или \"По умолчанию\"";

// Whether "В АРХИВ" takes the receipt: classified, with a sender (outside the central mode also with a business
// unit and a department).
bool archivable(dbf::Table& receipt, bool central);

// "В АРХИВ": moves every archivable receipt of docp into docp<yymm> of its D1 (made from etdocp when missing), each
// with a new identifier from DATA.R2, DOGFIN its rouble equivalent as text and, in the central mode, FIOZ the ЦФО
// when empty. Each receipt moves on its own, so a stop leaves the rest in docp and two copies archiving at once
// never write one receipt twice. Returns how many were moved. Throws dbf::Error.
int archiveReceipts(const ui::WorkingState& st);

// The search of "Поиск"/"Далее": walking backwards from row `from` (inclusive), the first row whose value of
// `field` contains `text` (upper case already): a float as "0.00", anything else upper-cased. -1 when none.
int findBackward(const ui::DataSource& view, const QString& field, int from, const QString& text);

// The hidden filter: the conditions of the four boxes (project, activity kind, ЦФО, article) that are not blank,
// added to `current` with "and"; with no current filter the first condition starts it. Values quoted.
QString hiddenFilter(const QString& current, const QString& proekt, const QString& viddt, const QString& zfo,
                     const QString& article);

// Refusals and messages of the receipts window.
using budget::kExcludeFirst; // the pick refuses a receipt classified meanwhile with it
using budget::kRateFirst;
inline constexpr char16_t kNoZfo[] = u"Не указан параметр ЦФО.Выбор статьи бюджета отменяется";
inline constexpr char16_t kNoDefault[] = u"Нельзя сквитовать по-умолчанию - не указана статья бюджета";
inline constexpr char16_t kCopyRefused[] = u"Документ уже обработан по бюджету.Копирование запрещено";
inline constexpr char16_t kSplitClassified[] = u"Поступление уже обработано по бюджету.Разбивка запрещена";
inline constexpr char16_t kSplitNoDepartment[] =
    u"Укажите у поступления принадлежность к департаменту.Разбивка отменяется";
inline constexpr char16_t kPickArchived[] = u"Предварительно выберите документ архива.Операция отменяется ";
inline constexpr char16_t kNotFound[] = u"Не найдено";
inline constexpr char16_t kChangesSaved[] = u"Изменения зафиксированы";
using budget::articleNotFound;

} // namespace statements
