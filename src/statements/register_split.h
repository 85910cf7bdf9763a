// The split of a receipt by a payment register: the register sheet's lines of the receipt's order number read into
// the list inrst, and the receipt split into one classified receipt per line, each booked into the receipts budget.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Sheet;
}
namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace statements {

struct RegisterLine {
    QString number;        // the order number, without leading zeros (R2)
    QString project;       // column 28 (CPR)
    double amount = 0;     // column 16 (CSUM)
    QString description;   // columns 21 and 22 joined by " / " (R3)
};

struct RegisterList {
    std::vector<RegisterLine> lines;
    double total = 0;
    int unnumbered = 0;    // rows without an order number, each reported
};

// The order number of a register cell: cut to its last three characters when longer, trimmed, read as a whole
// number and written back without leading zeros ("000123" and "45123" give "123"). Empty for an empty cell;
// nothing (std::nullopt through `ok`) when it does not read.
QString registerNumber(const QString& cell, bool* ok);

// Reads the rows of `sheet` from row 2 to the first whose column 1 is blank, keeping those whose order number
// equals `orderNumber` (the number cell trimmed before registerNumber cuts it, so blanks after it change nothing).
// Rows without a number are passed over after kUnnumbered. A number or an amount that does not
// read, a number, an amount or a project holding a line break, or an amount with a part of a kopeck, throws
// std::runtime_error naming the sheet, the row and the column; nothing is kept then. A line break inside a
// description reads as a blank.
RegisterList readRegister(const sheet::Sheet& sheet, const QString& orderNumber, ui::Dialogs& dialogs);

// The list inrst (made anew in `folder`) with the lines.
void writeRegisterList(const QString& folder, const RegisterList& list);

struct SplitClass {
    QString invoice;   // "№ СЧЕТА"
    QString article;   // "Статья"
    QString viddt;     // "Вид деятельности"
    QString zfo;       // "ЦФО"
};

// Splits the receipt `rec` of docp: its amount is reduced by the list's total, and each line becomes a copy with
// the line's project and amount (in the receipt's currency, at its rate), the classification and the purpose "N" +
// invoice + " / " + purpose, booked from its own stored key as "-" reads it (budget::bookDocument: the row of its
// quarter table, article and classification, made when missing, the column of the mode, the limits in the central
// mode). A refusal is shown and gives false, nothing written. A failure part-way undoes what was written and throws.
bool splitReceipt(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec, const SplitClass& c,
                  const RegisterList& list);

inline constexpr char16_t kUnnumbered[] = u"В реестре не указаны номера п.п. - РЕЕСТР НЕПРАВЛИЬНЫЙ";
inline constexpr char16_t kNoInvoice[] = u"Укажите номер счета для разбивки документа !";
inline constexpr char16_t kSplitDone[] = u"Разбивка поступления по реестру проведена";
inline constexpr char16_t kSplitOverReceipt[] =
    u"Сумма списка документов больше суммы поступления. Разбивка отменяется";

QString registerLoadedMessage(double total);
// The warning of a list whose total differs from the receipt's amount by more than a kopeck; empty otherwise.
QString registerDifference(double total, double receiptAmount);

} // namespace statements
