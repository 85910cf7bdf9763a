// Tw_felk (w_felk, "Обмен данными ФЕЛК-ВАЙН"): an enterprise-level branch sends its prepared requests and its
// account data; the regional branch unpacks a received archive and takes the requests into its own register.
#pragma once

#include "ui/window.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tw_felk : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_felk(ui::Workstation& ws);

    QFrame* Panel3; // "Период отбора документов"
    QDateEdit* dt1;
    QDateEdit* dt2;
    QGroupBox* exportPanel; // the sending branch's side
    QGroupBox* importPanel; // the receiving side
    QPushButton* Button2;   // "Выгрузить заявки "
    QPushButton* Button3;   // "Выгрузить данные по итогам работы за период"
    QComboBox* cb1;         // ЦФО of the sending branches
    QLineEdit* e1;          // the chosen branch's code
    QPushButton* Button4;   // "Загрузить файл"
    QPushButton* Button6;   // "Получить заявки"
    QPushButton* Button5;   // "Загрузить данные по итогам работы" (no action)
    QPushButton* Button1;   // "Выход"
    QPlainTextEdit* m1;     // the run's text

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void cb1Change();
    void Button4Click();
    void Button6Click();
    void Panel3DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void line(const QString& text);
    void lines(const QStringList& texts);
    void saveLog(const QString& prefix);
    void setTaking(bool taking);
};
