// The book of issuers and counterparties of bill deals (v_emit): kept in a grid, searched by taxpayer number,
// and picked by a double click into the bill register's current bill or the deals window's current deal.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

namespace securities {

// Where a counterparty picked for a deal goes (em_pick_target 1): the deals window's current deal, which
// writes the taxpayer number and name and posts.
class CounterpartyTarget {
public:
    virtual ~CounterpartyTarget() = default;
    virtual void setCounterparty(const QString& inn, const QString& name) = 0;
};

} // namespace securities

class Tw_em : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_em(ui::Workstation& ws);
    ~Tw_em() override;

    std::optional<dbf::Table> Tem;    // v_emit in INN order
    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLineEdit* Edit1;                 // "Поиск по ИНН"
    QPushButton* Button2;             // "Отмена"

    void FormShow() override;
    void FormHide() override;
    void Edit1KeyUp();
    void DBGrid1DblClick();
    void Button2Click();

    void setDealTarget(securities::CounterpartyTarget* target) { dealTarget_ = target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    securities::CounterpartyTarget* dealTarget_ = nullptr;
};
