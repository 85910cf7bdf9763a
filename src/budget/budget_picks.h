// Where a pick in the budget window writes: the article of the row picked goes into the record of the window
// that opened the picker, reached by instance and component name (ui/pick_targets.h), one routing per caller:
//   wnd_z   DataSource1 (the request)          wnd_n   Edit2, Edit3, Edit5..Edit11 (the tax order's edits)
//   wnd_vks Qvv (the bill)                      wnd_pos Tabpos and the edits ee4, ee5, Edit3..Edit8 (the receipt)
//   wnd_zz  qz (the offset; open while the offsets window lists them)
#pragma once

#include <QString>

namespace ui {
class Workstation;
}

namespace budget {

// The row picked, as the routings write it.
struct PickedRow {
    QString type, kv, tpb, nmb, dep, vayn, zfo, proekt, viddt, tipp;
    QString departmentName;   // the name of the department VAYN (dep.DEP)
    QString cfoName;          // the name of the ЦФО (ЦФО_Казн.ZFON)
    QString folder, table;    // the quarter table the row lives in
    qint64 rec = 0;           // its record there
};

// Refusals of the pick.
inline constexpr char16_t kTotalRefused[] = u"На эту статью нельзя относить документы , она итоговая (тип д.б. 0 или 9)";
inline constexpr char16_t kTotalRefusedCentral[] = u"На эту статью нельзя относить документы , она итоговая";
inline constexpr char16_t kOutsideRefused[] = u"На эту статью нельзя относить документы , она исключена из расчета";
// A receipt or an offset that holds its article already: it is taken out first ("-", "---").
inline constexpr char16_t kExcludeFirst[] = u"Сначала исключите этот платеж из бюджета кнопкой \"-\" ";
inline constexpr char16_t kOffsetBookedAlready[] =
    u"Сначала исключите этот зачет из бюджета доходов кнопкой \"---\" ";
inline constexpr char16_t kNoUnitCode[] =
    u"Операция отменяется. Предварительно укажите в бюджете КОД ОРГАНИЗАЦИИ , к которой относится эта статья ";

// The pick of the expenses budget (mode 0): into the bill (pick_caller 1), the tax order (bud_pick_for_tax) or the
// request, by the modes; without bud_pick_allowed nothing is written. A row without a business-unit code is refused
// with kNoUnitCode outside the central mode (and in it, except the regional-branch mode). Each time the window
// hides after; bud_search takes the picked code when something was written.
void pickExpenseArticle(ui::Workstation& ws, const PickedRow& row);

// The pick of the receipts budget (mode 0): refuses a total (and outside the central mode a type-9 row of section
// 1) with its message (ui::Abort: the window stays). Otherwise writes into the offset (while the offsets window's
// list is open), the receipt (pick_caller 0) or the bill, and adds the document's amount into the row where the
// caller books one: the document stored with the article and the amount added are one transaction, or neither is
// written (ui::writeBooked); a document holding an article already is refused (kExcludeFirst,
// kOffsetBookedAlready), so nothing is booked twice. The amount goes into the row picked, which is the row the
// document's key names: a row another row shares that key with is refused naming both (budget::bookDocument).
void pickReceiptArticle(ui::Workstation& ws, const PickedRow& row);

// One routing per caller.
void pickIntoRequest(ui::Workstation& ws, const PickedRow& row);
void pickIntoTaxOrder(ui::Workstation& ws, const PickedRow& row);
void pickIntoBill(ui::Workstation& ws, const PickedRow& row);
void pickIntoReceipt(ui::Workstation& ws, const PickedRow& row);
void pickIntoOffset(ui::Workstation& ws, const PickedRow& row);

} // namespace budget
