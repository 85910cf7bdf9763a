// Tw_prim: the standard texts of requests (notes prim, bases prim1, return reasons prim2), chosen into the
// request's note or basis or the return dialog's reason; without a standard text list it edits the contract
// registers acrst for the contracts window.
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class DataSource;
class Grid;
}

class Tw_prim : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_prim(ui::Workstation& ws);
    ~Tw_prim() override;

    ui::DataSource* Tprim;      // the standard text list
    ui::DataSource* Trst;       // the contract registers
    ui::Grid* DBGrid1;
    QPushButton* Button1;       // "ОК"
    QPushButton* Button2;       // "Отмена"

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
    void Button1Click();
    void Button2Click();

    // The list shown: "prim", "prim1", "prim2" or "acrst".
    QString listName() const { return list_; }

private:
    // Puts the chosen text where the list goes; `append` adds it to a note or basis instead of replacing it.
    void apply(bool append);
    void close(ui::ModalResult result);

    QString list_;
};
