// Tw_plan ("Загрузка плана в бюджет ВАЙН", instance w_plan): the parameters of a plan load from a workbook into
// the expense budget, shown for confirmation. The load itself is not made yet.
#pragma once

#include "ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class Tw_plan : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_plan(ui::Workstation& ws);

    QLineEdit* e1;        // the chosen workbook
    QPushButton* Button3; // "Файл EXCEL"
    QComboBox* cb1;       // "Лист"
    QComboBox* cb7;       // "Строка"
    QComboBox* cb2;       // "№ ст в столбце"
    QComboBox* cb3;       // "План.сумма в столбце"
    QComboBox* cb5;       // "Квартал бюджета"
    QComboBox* cb6;       // "Вид план.значения"
    QComboBox* cb10;      // ЦФО
    QComboBox* cb11;      // business units
    QComboBox* cb12;      // kinds of activity
    QComboBox* cb13;      // projects
    QLabel* Label11;
    QProgressBar* pb1;
    QPlainTextEdit* m1;
    QPushButton* Button1; // "Загрузить"
    QPushButton* Button2; // "Выход"

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
};
