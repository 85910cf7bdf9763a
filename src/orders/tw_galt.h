// The daily register's parameters window "параметры реестра": the accounts with their incoming balances, the placements
// and the signature lines kept in drgalt, dr1galt and dr2galt, and the register written from them.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace ui {
class DataSource;
class RadioGroup;
} // namespace ui

class Tw_galt : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_galt(ui::Workstation& ws);
    ~Tw_galt() override;

    std::optional<dbf::Table> Tm, Tm1, tm2; // drgalt, dr1galt, dr2galt
    ui::DataSource *DataSource1, *DataSource2, *DataSource3;
    QDateEdit* dtp1;     // "Дата реестра"
    QCheckBox* cb1;      // "Только выбранные"
    QCheckBox* ccb2;     // "ВКЛ ПОСТУПЛЕНИЯ ЗА"
    QDateEdit* dtp2;     // the day of the receipts
    ui::RadioGroup* rg1; // "Сортировка"
    QPushButton *Button1, *Button2;

    void FormShow() override;
    void FormHide() override;
    void Button1Click(); // "Сформировать"
    void Button2Click(); // "Отмена"

private:
    void postAll();
    void closeAll();
};
