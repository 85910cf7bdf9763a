// Where a double click in the department and currency book (wnd_spr) writes the chosen row: one function per
// target, chosen by `spr_kind` and `pick_caller`. Targets are reached by instance and component name
// (pick_targets.h), so a caller built later only has to carry the names its routing uses:
//   wnd_z   DataSource1 (the current request)       wnd_ost  Edit1, Edit3 .. Edit8 (the payment dialog)
//   wnd_vks Qvv (the current paper)                 wnd_dgv  Tdg (contract), qet (stage), cb1 (its currency)
//   wnd_pos Tabpos (the current receipt)            wnd_kv   reads picked_dep_name / picked_dep_no
#pragma once

#include <QString>
#include <optional>

namespace ui {
class Workstation;
}

namespace shell {

struct PickedDepartment {
    QString nd, dep, r1, r2;
};

struct PickedCurrency {
    QString val;
    QString r3;                    // the central-bank rate as stored
    std::optional<QString> skurs;  // the corrected rate; empty with an empty R3, nothing when R3 is no number
};

inline constexpr char16_t kNoBusinessUnit[] =
    u"Не указана Бизнес-единица , к которой прикреплен Департамент.Операция отменяется";
inline constexpr char16_t kUnitDiffers[] =
    u"Внимание ! Организация , к которой прикреплен Департамент , не совпадает с указанной в Заявке";
inline constexpr char16_t kNotContractCurrency[] = u"Выбранная валюта не соответствует валюте договора";
inline constexpr char16_t kNoPlanSum[] = u"Не указана сумма плана";

// Department targets by pick_caller. A refusal shows its message and throws ui::Abort with nothing written.
void departmentToRequest(ui::Workstation& ws, const PickedDepartment& d);        // 0: FIOZ, DEP (or note R3)
void departmentToBill(ui::Workstation& ws, const PickedDepartment& d);           // 1: Qvv.DEP, not posted
void departmentToReconciliation(ui::Workstation& ws, const PickedDepartment& d); // 10: picked_dep_*
void departmentToContract(ui::Workstation& ws, const PickedDepartment& d);       // 20: Tdg.FIOZ
void departmentToReceipt(ui::Workstation& ws, const PickedDepartment& d);        // 100: Tabpos.FIOZ

// Currency targets by spr_kind.
void currencyToRequest(ui::Workstation& ws, const PickedCurrency& c);        // 2: VALZ, KURSZ
void paymentCurrencyToRequest(ui::Workstation& ws, const PickedCurrency& c); // 3: VAL, KURSO "0"
void currencyToPaymentDialog(ui::Workstation& ws, const PickedCurrency& c);  // 4: Edit3 (first button)
void currencyToContract(ui::Workstation& ws, const PickedCurrency& c);       // 11: Tdg.SRUR, R3
void currencyToStage(ui::Workstation& ws, const PickedCurrency& c);          // 12: qet.SRUR

// The payment dialog's rates from the current currency when the book hides in kind 4: the payment row
// (Edit6, Edit4, Edit8) after the first button, the request rate Edit7 after the second. A current currency
// other than the one on the dialog's line writes nothing, so a rate never lands beside another currency.
void paymentDialogRates(ui::Workstation& ws, const PickedCurrency& c);

// The whole double click: the routing of spr_kind and pick_caller. Returns whether the book hides after it.
bool pickDepartment(ui::Workstation& ws, const PickedDepartment& d);
bool pickCurrency(ui::Workstation& ws, const PickedCurrency& c);

} // namespace shell
