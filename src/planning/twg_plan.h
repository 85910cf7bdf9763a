// Twg_plan (wg_plan, "Укажите параметры ПЛАНА"): the plan kind, year and department the plan input window works
// on. Shown modally by the main window's "Ввод плановых документов", which fills the department list first.
#pragma once

#include "ui/window.h"

class QComboBox;
class QPushButton;

class Twg_plan : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_plan(ui::Workstation& ws);

    QComboBox* cb1;       // plan kind: "расходов", "поступлений"
    QComboBox* cb2;       // plan year
    QComboBox* cb4;       // department: number, a blank, name; only a listed item is taken
    QPushButton* Button1; // "ОК"
    QPushButton* Button2; // "Отмена"

    void FormShow() override;
    void Button1Click();
    void Button2Click();

    bool receipts() const;
    QString kindText() const;
    int year() const;
    // The department number (up to the item's first blank) and name (the rest, at most 200 characters).
    QString departmentNumber() const;
    QString departmentName() const;
    QString departmentItem() const;
    // Chooses year `year` in cb2 by its text (added when the list lacks it).
    void setYear(int year);
};
