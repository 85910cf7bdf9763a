// Twg_ac (wg_ac, "расч.счета"): the read-only list of the company's settlement accounts with their last balances
// and turnovers and the total rouble balance; a double click opens the account's turnover history.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QLabel;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
} // namespace ui

namespace planning {

// The statement date "yy-mm-dd" of an account as "dd-mm-20yy" (an empty date gives "--20").
QString accountDateText(const QString& dt);
// An amount kept as text in the account table; nothing when the text is no number.
std::optional<double> accountAmount(const QString& text);
// The sum of the closing balances SUM3 of the rouble accounts (VAL "RUR" or empty) of the account table;
// unreadable balances are left out.
double roubleBalanceTotal(const QString& dbPath);

} // namespace planning

class Twg_ac : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_ac(ui::Workstation& ws);
    ~Twg_ac() override;

    std::optional<dbf::Table> Ta; // koracc while the window is shown
    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    QLabel* Label1;       // "Расчетные счета"
    QLabel* Label2;       // the total balance
    QPushButton* Button1; // "Выход"

    void FormShow() override;
    void FormHide() override;
    void TaAfterOpen();
    void DBGrid1DblClick();
    void Button1Click();
};
