// The registers of payment orders window "Реестр платежных поручений": the candidate and register lists by the
// choice of documents, switching orders in or out, the register number from the journal, and the general and
// special registers with the register number stamped in each order.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class RadioGroup;
} // namespace ui

class Tw_rpp : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_rpp(ui::Workstation& ws);
    ~Tw_rpp() override;

    std::optional<dbf::Table> candidates, registerList, journal;
    ui::DataSource* qvp; // candidates
    ui::DataSource* qvn; // the register list
    ui::DataSource* qnr; // the journal tabnr
    QPushButton *Button1, *Button6, *Button2, *Button5, *Button4;
    QComboBox* cb1;       // " Все счета" or one payer account
    ui::RadioGroup* rg1;  // choice of documents
    ui::RadioGroup* rg14; // organisation
    ui::Grid *DBGrid3, *DBGrid2, *DBGrid1;
    QLabel* L12;
    QDateEdit* dtp1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QCheckBox *cbe, *cbn;

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button6Click();    // "Выбрать документы"
    void DBGrid3DblClick(); // switches the order in or out
    void Button2Click();    // "Номер Реестра"
    void DBGrid1DblClick(); // takes the journal row's number and date
    void Button5Click();    // "Реестр "
    void Button4Click();    // "Реестр платежей (спец.форма по одному счету)"

private:
    void closeAll();
    void openLists();
    void openRegisterList();
    void openJournal();
    bool registerReady(bool oneAccount);
    void stampOrders();
    QString filterR_, filterC_;
};
