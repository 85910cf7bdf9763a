// Tw_bin ("загрузка сумм статей бюджета из системы бюджетирования", instance w_bin): the choice of a budgeting
// system's amounts file, the load of its plan or dofinancing into the quarter budget, and the correspondence
// table t_bnew kept on a page of its own.
#pragma once

#include "ui/window.h"

#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

class Tw_bin : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_bin(ui::Workstation& ws);
    ~Tw_bin() override;

    QLabel* Panel1;
    QPushButton* Button5; // "Из Ех РАСХ"
    QPushButton* Button6; // "Из Ех ДОХ"
    QPushButton* Button2; // "Выбор файла данных"
    QCheckBox* cb1;       // "Изм.бюд."
    QCheckBox* cb2;       // "Инф по своду"
    QCheckBox* cb4;       // "запрос на изм."
    QPushButton* Button3; // "План и дофинансирование"
    QPushButton* Button4; // "Факт"
    QLineEdit* e1;        // folder of the chosen file
    QLineEdit* e2;        // its stem, upper case
    QDateEdit* dt1;       // last day of the fact period
    QLabel* l1;           // what the chosen file is
    QProgressBar* pb1;
    QPlainTextEdit* m1;          // the protocol
    ui::DataSource* DataSource1; // Tsb: t_bnew in NBAL order
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QPushButton* Button1; // "Выход"

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click(); // the fact check
    void Button5Click(); // an expense plan sheet into rbud
    void Button6Click(); // a receipt plan sheet into rbud

    // Chosen by Button2Click, kept until the next choice.
    QString load_table;
    bool load_receipts = false;
    int load_data_kind = 0;
    std::array<QString, 21> bin_unit_titles;

private:
    void clearChoice();
    void openCorrespondence();
};
