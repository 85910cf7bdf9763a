// The register parameters dialog "Параметры Реестра" (w_r): kind, sort, marks, amounts in roubles or
// thousands, the specialised register's classification, widths, signers; "Печать" hands the choices over.
#pragma once

#include "requests/request_register.h"
#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class RadioGroup;
}

class Tw_r : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_r(ui::Workstation& ws);

    QDateEdit* dtr1;
    QCheckBox *cb1, *cb2, *cb20, *ce;
    QComboBox* cpri;
    QLabel* Label12;
    ui::RadioGroup *rg2, *rg10, *rg1, *rp1, *ro1;
    QFrame *Panel5, *Panel3, *Panel4;
    QLineEdit *e2, *Edit2, *Edit3, *Edit1;
    QComboBox *cb10, *cb11, *cb12, *cbb;
    QComboBox *c1p, *c2p;
    QPushButton *Button1, *Button2;

    // The list of the requests window the register is made for (its selector rg1), read by the show handler.
    int requestList = 0;
    // The choices of the last "Печать" (reg_filter and the rest as RegisterOptions).
    requests::RegisterOptions options;
    QString reg_filter;

    void FormShow() override;
    void rg2Click();
    void Button1Click();
    void Button2Click() { setModalResult(ui::ModalResult::Cancel); hide(); }

private:
    void readSigners();
};
