// The modal dialogs of the contracts window: the change of a contract's place
// (Tw_mstg, "Изменение состояния"), the heads found over every register
// (Twnd_fdog, "Найдено") and the choices of the contract list (Tw_vd,
// "Параметры описи").
#pragma once

#include "contracts/contract_book.h"
#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class DataSource;
class RadioGroup;
} // namespace ui

class Tw_mstg : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_mstg(ui::Workstation& ws);

    ui::RadioGroup* rg1;  // "В архив" / "В др.регистр"
    QLabel* Label1;       // "Причина"
    QLineEdit* DBEdit1;   // R4 of the contracts window's current head
    QLabel* Label2;       // "В регистр"
    QComboBox* cb1;       // registers
    QPushButton* Button1; // "ОК"
    QPushButton* Button2; // "Отмена"

    // Readies the dialog for the head of `heads`: nothing chosen, the registers
    // listed.
    void prepare(ui::DataSource& heads, const QStringList& registers);
    void Button1Click();
    void Button2Click();

private:
    void choiceChanged();
};

class Twnd_fdog : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_fdog(ui::Workstation& ws);

    QTableWidget* DBGrid1;
    QPushButton* Button1; // "Отмена"

    void setFound(const QList<contracts::FoundContract>& found);
    // The row chosen by the double click that closed the dialog; -1 when none.
    int chosen() const { return chosen_; }
    const QList<contracts::FoundContract>& found() const { return found_; }
    // A double click on row `row`: closes with OK.
    void choose(int row);

private:
    QList<contracts::FoundContract> found_;
    int chosen_ = -1;
};

class Tw_vd : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_vd(ui::Workstation& ws);

    QCheckBox* cb1;       // "действующие"
    QCheckBox* cb2;       // "в архиве"
    QCheckBox* cb3;       // "все реестры"
    ui::RadioGroup* rg1;  // "по регистрационному №" / "по дате последнего использования"
    QPushButton* Button1; // "Сформировать"
    QPushButton* Button2; // "Отмена"
};
