// The account history window "Обороты по счету": the posted statements of the account that the accounts
// window's data source shows, over a period, with their totals and the check that they agree.
#pragma once

#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/window.h"

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
class Navigator;
}

class Tw_ac : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_ac(ui::Workstation& ws);
    ~Tw_ac() override;

    std::optional<dbf::Table> t;        // arxkacc while the window is shown
    ui::DataSource* DataSource2;        // the history rows
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    // The account: read-only ACC, NAME, BIC, NMPL and editable DT, SUM0, OB0, OB1, SUM3, VAL, all on the row
    // of wnd_acc.DataSource1.
    QLineEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;
    QLineEdit *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8, *DBEdit9, *DBEdit10;
    QDateEdit* dt1;
    QDateEdit* dt2;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;   // incoming, receipts, expenses, outgoing
    QLabel* Label3;
    QPushButton* Button1;   // "Выход"
    QPushButton* Button2;   // "Показать"

    // Shows the history of the account on `account`'s current row (another list of accounts than the accounts
    // window's) until the window is hidden; the accounts window's data source is left as it is.
    void showAccount(ui::DataSource& account);

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();

private:
    ui::DataSource* accountSource() const;
    void bindAccount(ui::DataSource* account);
    void clearTotals();
    void rowInserted();

    ui::DataSource* account_ = nullptr;   // null: the accounts window's DataSource1
    QList<QObject*> accountLinks_;
};
