// The interest calculator "Расчет % по векселям" of the paper register: days from a start date to an end date with an
// adjustment, and the interest of the paper's nominal and rate over them.
#pragma once

#include "ui/window.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class Twnd_vp : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_vp(ui::Workstation& ws);

    QComboBox* cb1;                           // adjustment "-1", "-2" or nothing
    QDateEdit* dtp1;                          // "Дата начала расчета %"
    QLineEdit* Edit2;                         // "% по дату"
    QLineEdit* Edit1;                         // "Дней в году"
    QLineEdit* Edit3;                         // "Номинал"
    QLineEdit* Edit4;                         // "Результат "
    QLineEdit* Edit5;                         // "Количество дней - "
    QPushButton *Button1, *Button2, *Button3; // "Расчет %", "ОК", "Отмена"

    // Sets the dialog up for a paper: end date text, start date, nominal and
    // rate.
    void prepare(const QString& endDate, const QDate& start, double nominal, double rate);
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    double nominal_ = 0;
    double rate_ = 0;
};
