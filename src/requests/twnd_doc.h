// Twnd_doc (instance wnd_doc, "Отчет по документам"): the filters of the period lists of payments and receipts.
// Twnd_sel (instance wnd_sel, "Укажите вид документов"): payments or receipts for the department lists.
#pragma once

#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class RadioGroup;
}

class Twnd_doc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_doc(ui::Workstation& ws);

    QCheckBox* cb1;   // "Включая счета в банках"
    QCheckBox* cb2;   // "Включая статьи 7 уровня"
    QLineEdit* Edit1; // "Выбор статьи по части номера"
    QLineEdit* Edit2; // "Выбор получателя по ИНН"
    QLineEdit* Edit3; // "Основание платежного документа"
    QLabel* Label6;   // "Заказчик (ЦФО)"
    QComboBox* ccbz;  // the customer, typed or a department number
    QLineEdit* cdep;  // kept for the layout; the lists do not read it
    QCheckBox* cbkv;  // "Без учета кварталов"
    QCheckBox* cb3;   // "Формат EXCEL"
    QFrame* Panel4;
    QComboBox* ccb1;      // "ЦФО"
    QComboBox* ccb2;      // "Проект"
    QComboBox* ccb3;      // "Вид Дт"
    QCheckBox* cbc;       // "Счет и проект"
    QLabel* Label8;       // "Приоритет"
    QComboBox* cpri;      // "ВСЕ" "1" "2" "3"
    ui::RadioGroup* rg1;  // business-unit choice, never shown here
    QPushButton* Button1; // "Заявки"
    QPushButton* Button2; // "Поступления"
    QPushButton* Button3; // "Отмена"

    bool list_receipts = false;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
};

class Twnd_sel : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_sel(ui::Workstation& ws);

    QPlainTextEdit* Memo1;
    ui::RadioGroup* rg1;  // "заявки" / "поступления"
    QCheckBox* cb1;       // "Без итогов по статьям"
    QPushButton* Button1; // "Выбрать"
    QPushButton* Button2; // "Отменить"

    bool receipts() const;
    void Button1Click()
    {
        setModalResult(ui::ModalResult::Yes);
        hide();
    }
    void Button2Click()
    {
        setModalResult(ui::ModalResult::No);
        hide();
    }
};
