// Tw_ksim (instance w_ksim, "Код заявки ВИРС"): the new ВИРС request number and position of a corrected
// archived document. The caller sets virs_no and virs_pos before showing it and reads Edit1 and Edit2 after OK.
#pragma once

#include "ui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Tw_ksim : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_ksim(ui::Workstation& ws);

    QString virs_no;
    QString virs_pos;

    QLabel* Label2;       // "Номер <n> позиция <p>"
    QLineEdit* Edit1;     // "Новый номер (технической) заявки ВИРС"
    QLineEdit* Edit2;     // "Позиция в новой (технической) заявке"
    QPushButton* Button1; // "ОК"

    void FormShow() override;
    void Button1Click();
};
