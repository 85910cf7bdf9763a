// TW_osvayn ("остатки по показателям", instance W_osvayn): the regional
// branch's indicators, each a set of analytics with the balances entered at the
// start of the quarters, and the balance of one indicator at a chosen date.
#pragma once

#include "ui/window.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

class TW_osvayn : public ui::Window {
    Q_OBJECT
public:
    explicit TW_osvayn(ui::Workstation& ws);
    ~TW_osvayn() override;

    ui::DataSource* Tpk; // vayn, in NAME order
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QLineEdit* DBEdit[14]; // DBEdit1..DBEdit14: the fields in table order
    QComboBox* cb1;        // ЦФО
    QComboBox* cb2;        // МВЗ (business units)
    QComboBox* cb3;        // kinds of activity
    QComboBox* cb4;        // projects
    QComboBox* cba;        // accounts: ACC/NAME of koracc
    QDateEdit* dt2;
    QPushButton* Button2; // "Рассчитать показатель по"
    QPushButton* Button1; // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void TpkAfterInsert();
};
