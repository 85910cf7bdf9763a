// Twnd_ar (wnd_ar, "Изменение архивного документа"): change or split one archived payment (the requests
// window's current record) or receipt (the receipts window's), shown modally by their "Замена".
#pragma once

#include "statements/corrections.h"
#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {
class RadioGroup;
}

class Twnd_ar : public ui::Window {
    Q_OBJECT
    Q_PROPERTY(int ar_from_requests MEMBER ar_from_requests)
public:
    explicit Twnd_ar(ui::Workstation& ws);

    int ar_from_requests = 0; // set by the opener: 1 the requests window's payment, 0 the receipts window's

    ui::RadioGroup* rg1;  // "Вид изменения документа": "разделить", "изменить"
    QComboBox *cb1, *cb2; // articles; own accounts
    QComboBox *ccb1, *ccb2, *ccb3, *ccb4; // ЦФО, activity kinds, projects, business units
    QLineEdit *DBEdit1, *DBEdit12, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit9, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8,
        *DBEdit11, *DBEdit13, *DBEdit16, *DBEdit14;
    QLabel* unitName; // the business unit's name beside DBEdit9
    QLabel *Label10, *amountLabel;
    ui::RadioGroup *dbg1, *dbg2; // TBUD; ZZ (payments) or TO (receipts)
    QFrame *Panel3, *Panel4, *changePanel;
    QCheckBox* cadd;      // "Создать"
    QLineEdit* Edit1;     // project search text
    QPushButton* Button5; // "Поиск проекта по словосочетанию "
    QListWidget* lb1;
    QPushButton* Button1; // "Изменить архивный документ"
    QPushButton* Button3; // "Разделить"
    QPushButton* Button2; // "Отмена"

    void FormShow() override;
    void rg1Click();
    void cb1Change();
    void cb2Change();
    void ccbChange(QComboBox* box, QLineEdit* target);
    void Button5Click();
    void lb1DblClick();
    void Button1Click();
    void Button3Click();
    void Button2Click();

    // The article list: target 0 fills cb1 from the document's quarter (a receipt's: the table its key books into),
    // any other the register dialog's cbb from today's quarter.
    void spst(int target);

private:
    bool payment() const { return ar_from_requests == 1; }
    bool locate();
    void load();
    void restoreClassification();
    statements::FieldValues edits() const;

    statements::CorrectionTarget target_;
    QString kabpl_; // KABPL of the own account picked (payments)
};
