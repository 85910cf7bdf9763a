// Tw_k_v (instance w_k_v): the return dialog of a department's request. It shows the request, takes the reason of the
// return (typed or picked among the standard return reasons) and closes with OK only with one.
#pragma once

#include "ui/window.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Tw_k_v : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_k_v(ui::Workstation& ws);

    QLabel* Label1;       // "Код": the department request's number
    QLabel* Label2;       // "№ заявки"
    QLabel* Label3;       // "Сумма" and the currency
    QLineEdit* Edit2;     // "№ письма": shown only
    QDateEdit* dt1;       // "От": shown only
    QLineEdit* Edit1;     // the reason
    QPushButton* Button1; // "Причина возврата (Удаления)"
    QPushButton* Button2; // "Возврат (Удаление)"
    QPushButton* Button3; // "Отмена"

    // The request the next showing is about.
    void setRequest(const QString& zr3, const QString& number, double sumz, const QString& currency);
    QString reason() const;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
};
