// Tw_virs (w_virs, "Замена (ВИРС)"): new budget attributes for an archived payment of the payment-planning
// system, for the whole amount or a part of it; opened modally by the requests window's "Замена ВИРС".
#pragma once

#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tw_virs : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_virs(ui::Workstation& ws);

    QLabel* Label4;       // "П.П. … оплачена … общ. сумма оплаты …"
    QLabel* Label5;       // the article before the change
    QLabel* Label6;       // project
    QLabel* Label8;       // kind of activity
    QLabel* Label9;       // ЦФО
    QLabel* Label14;      // purpose
    QComboBox* cb1;       // article
    QComboBox* cb2;       // project
    QComboBox* cb3;       // kind of activity
    QComboBox* cb4;       // ЦФО
    QLineEdit* e1;        // "Изм.Сумма (полностью или часть)"
    QCheckBox* ccb1;      // "Отключить от заявки ВИРС": always ticked
    QPushButton* Button3; // "Получить справочники БДДС"
    QPushButton* Button1; // "Изменить"
    QPushButton* Button2; // "Отмена"

    void FormCreate() override;
    void FormShow() override;
    // The requests window's "Замена ВИРС": checks its current archived document, fills the dialog from it and
    // shows the dialog modally.
    void openFromRequests();
    void Button1Click();
    void Button2Click();
    void Button3Click();
};
