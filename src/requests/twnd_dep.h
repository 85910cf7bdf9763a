// The department dialog of the business-unit summary (wnd_dep): department numbers separated by commas, empty
// for all; "Отчет" closes with OK, "Отмена" with Cancel.
#pragma once

#include "ui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Twnd_dep : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_dep(ui::Workstation& ws);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;   // "Отчет"
    QPushButton* Button2;   // "Отмена"

    void Button1Click() { setModalResult(ui::ModalResult::Ok); hide(); }
    void Button2Click() { setModalResult(ui::ModalResult::Cancel); hide(); }
};
