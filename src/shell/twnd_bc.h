// Twnd_bc: "Банки на контроле", the payee banks whose orders the export to the bank-client system stops for
// confirmation; a small grid with a navigator over bc.
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

class QPushButton;

namespace ui {
class Grid;
class Navigator;
}

class Twnd_bc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_bc(ui::Workstation& ws);
    ~Twnd_bc() override;

    ui::DataSource* Tbc;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;   // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
};
