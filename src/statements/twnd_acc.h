// The accounts window "Корсчета": the enterprise's own bank accounts, edited from the main window or used as
// the payer picker of the rouble payment-order window; the default account and the active/inactive status.
#pragma once

#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/window.h"

#include <optional>

class QLabel;
class QPushButton;

namespace ui {
class Grid;
class Navigator;
class RadioGroup;
}

class Twnd_acc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_acc(ui::Workstation& ws);
    ~Twnd_acc() override;

    std::optional<dbf::Table> TabACC;   // koracc while the window is shown
    ui::DataSource* DataSource1;        // the account history window works on its current row
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    ui::RadioGroup* rg1;                // "Вид отбора счетов "
    QLabel* Panel1;
    QPushButton* Button1;               // "Выход"
    QPushButton* Button2;               // "По умолчанию"
    QPushButton* Button3;               // "Д&eйств-Недейств"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void rg1Click();
    void DBGrid1DblClick();

    // The filter of the account list as rg1 set it; a caller may append more ("and (VAL='RUR')").
    const QString& filterText() const { return filter_; }
    void appendFilter(const QString& more);

    // The object name of the order data source of the rouble payment-order window that the payer pick writes to.
    static inline const char* const orderSourceName = "Tabp";

private:
    void applyFilter();

    QString filter_;
};

inline constexpr char16_t kInactiveNotDefault[] = u"нельзя недействующий счет указывать счетом по-умолчанию";
