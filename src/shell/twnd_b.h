// Twnd_b: the bank book "Справочник банков" over BNKSEEK: search by BIC, the refresh from the bank list, the
// carry-over of changed banks to counterparties and orders, and the pick into a counterparty or an order.
#pragma once

#include "platform/dbf/table.h"
#include "shell/bank_directory.h"
#include "ui/data_source.h"
#include "ui/window.h"

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class Grid;
}

class Twnd_b : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_b(ui::Workstation& ws);
    ~Twnd_b() override;

    std::optional<dbf::Table> bank;   // BNKSEEK in BIC order
    ui::DataSource* tbank;

    QLabel* Panel1;                   // heading
    QLabel* Label1;                   // number of banks
    QLineEdit* Edit1;                 // "Поиск по БИК"
    ui::Grid* DBGrid1;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;             // "ОБНОВЛЕНИЕ"
    QPushButton* Button2;             // "Контрагенты"
    QPushButton* Button3;             // "Подготовленные П.П."
    QPushButton* Button4;             // "Новый"
    QPushButton* Button5;             // "Удалить"
    QPushButton* Button6;             // "Выход"

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();           // the pick
    void Edit1KeyUp();                // nearest BIC
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    // The bank of the current row as picks and carry-overs write it.
    shell::BankDetails currentBank() const;

private:
    void openDirectory();
    void closeDirectory();
    void refreshCounterpartyBook();

    shell::PlaceKinds kinds_;
};
