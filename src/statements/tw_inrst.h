// The register split dialog "Разбивка поступления по реестру" (w_inrst): a register workbook's sheet read into
// the list of the receipt's order number, and the receipt split by that list.
#pragma once

#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "statements/register_split.h"
#include "ui/window.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
} // namespace ui

class Tw_inrst : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_inrst(ui::Workstation& ws);
    ~Tw_inrst() override;

    QLabel* receiptLabel;   // NP, D2, SUMZ and the purpose of the receipt
    QLabel* fileLabel;      // the chosen workbook
    QLabel* Panel3;         // the list's total
    QLineEdit* Edit1;       // "Статья"
    QLineEdit* Edit2;       // "Вид деятельности"
    QLineEdit* Edit3;       // "ЦФО"
    QLineEdit* Edit4;       // "№ СЧЕТА"
    QComboBox* cb1;         // "Лист файла реестра": sheets 2..n
    ui::DataSource* DataSource1;   // inrst
    ui::Grid* DBGrid1;
    QPushButton* Button1;   // "Выход"
    QPushButton* Button2;   // "Файл реестра"
    QPushButton* Button3;   // "Список док."
    QPushButton* Button4;   // "Сформировать разбивку поступления по реестру"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    void openList();
    std::optional<sheet::Workbook> workbook_;
    std::optional<statements::RegisterList> list_;
    std::optional<dbf::Table> inrst_;
    qint64 receipt_ = 0;
};
