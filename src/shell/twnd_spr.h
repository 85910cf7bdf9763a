// Twnd_spr (instance wnd_spr, "Справочник"): the book of departments (dep) and of currencies with their
// central-bank rates (VAL). The opener sets spr_kind (0 departments, else currencies) and pick_caller; a double
// click writes the chosen row where they say (spr_picks.h).
#pragma once

#include "ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

namespace shell {
struct PickedCurrency;
struct PickedDepartment;
}

class Twnd_spr : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_spr(ui::Workstation& ws);

    ui::DataSource* Tabd;      // dep, in name order
    ui::DataSource* Tabv;      // VAL
    QLabel* Panel1;            // heading; a double click reveals "Номер" to users with the users right
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QWidget* Panel2;           // search panel of the departments
    QLineEdit* Edit2;          // search text
    QComboBox* cb1;            // "Департамент ", "Казначейство": copied into the search box
    QWidget* Panel3;           // rate correction of the currencies
    QComboBox* cbk;            // correction percent "0" .. "10"
    QLineEdit* DBEdit1;        // the corrected rate of the current currency
    QPushButton* Button1;      // "Выход"
    QPushButton* Button2;      // "ЦФО"
    QPushButton* Button3;      // "N орг."
    QPushButton* Button4;      // "Номер", hidden until revealed

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
    void Panel1DblClick();
    void Edit2Change();
    void cb1Change();
    void cbkChange();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // The correction percent chosen in cbk.
    int correction() const;
    // The corrected rate `skurs` of row `row` of the currencies (empty when its rate is empty or no number).
    QString skurs(int row) const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool showsDepartments() const { return kind_ == 0; }
    void openDepartments();
    void openCurrencies();
    void setDepartmentColumns();
    void setCurrencyColumns();
    void showCurrentRate();
    void settlePending();
    shell::PickedDepartment currentDepartment() const;
    shell::PickedCurrency currentCurrency() const;

    int kind_ = 0;             // spr_kind of this showing
    int caller_ = 0;           // pick_caller of this showing
    bool picked_ = false;      // a department was picked during this showing
};

namespace shell {
inline constexpr char16_t kCentresQuestion[] = u"Обновляем справочник департаментов из справочника ЦФО ?";
inline constexpr char16_t kRenumberQuestion[] =
    u"Номера департаментов будут переписаны заново по алфавиту. По этим номерам найдены департаменты в "
    u"заявках, у пользователей и в таблицах заявок подразделений: после перенумерации их придется исправить. "
    u"Перенумеровать департаменты ?";
inline constexpr char16_t kRenumberNotAllowed[] =
    u"Перенумеровать департаменты может только пользователь с правом \"пользователи\"";
}
