// The currency payment-order window "Оформление вал.пп": the currency orders the requests window paid by bank
// order, their transfer details, marking and printing on the transfer layout, sending and its undo, deletion and
// storing an order as a template.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

class Twnd_Cpp : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_Cpp(ui::Workstation& ws);
    ~Twnd_Cpp() override;

    bool cpp_print_view = false; // the list shows the orders marked for printing: marking takes the mark back
    bool cpp_edit_guard = false; // the order page was entered last: sent or marked orders may not change

    std::optional<dbf::Table> doc;
    ui::DataSource* Tabp;

    QLabel* Panel1; // "Оформление валютных п.п."
    QPushButton *Button1, *BitBtn2, *BitBtn3, *BitBtn10, *BitBtn6, *BitBtn7, *BitBtn8, *BitBtn9, *BitBtn5;
    ui::RadioGroup* rg1; // "Фильтр"
    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "Список"
    QWidget* TabSheet2; // "Пл.поручение"
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton *BitBtn11, *BitBtn12;
    QComboBox* VAL; // the currency: offered codes or any typed one

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void pageChanged();
    void Button1Click();
    void BitBtn2Click();  // "Сохранить как шаблон"
    void BitBtn3Click();  // "Удалить"
    void BitBtn10Click(); // "Взять шаблон"
    void BitBtn6Click();  // "Пометить для печати"
    void BitBtn7Click();  // "Печать"
    void BitBtn8Click();  // "Спр. корреспондентов"
    void BitBtn9Click();  // "Спр.банков"
    void BitBtn5Click();  // "Отправить (Выгрузить в Кл-Банк)"
    void BitBtn11Click(); // "Отменить печать"
    void BitBtn12Click(); // "Отменить отправку"

private:
    QWidget* buildListPage();
    QWidget* buildOrderPage();
    void connectHandlers();
    void openOrders();
    void closeOrders();
    void guardEdit();
    void refuseDeleting();
    bool hasOrder() const;
    QString field(const char* name) const;
};
