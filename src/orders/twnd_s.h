// The order templates window "Шаблоны": the templates of rouble orders as a
// whole or by purpose, a pick that makes a new order or fills the current
// order's purpose, the search by column and of templates out of use.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
} // namespace ui

class Twnd_s : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_s(ui::Workstation& ws);
    ~Twnd_s() override;

    QString tpl_search_field; // field of the column chosen for the search

    std::optional<dbf::Table> sablon;
    ui::DataSource* Tabs;  // the whole templates (whole-order mode)
    ui::DataSource* Tabs1; // the purpose view (purpose mode)
    QLabel* Panel1;
    QPushButton *Button1, *BitBtn1, *BitBtn2, *Button2, *Button3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QDateEdit* dtp1;
    ui::Grid* DBGrid1;

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void BitBtn1Click(); // a new row
    void BitBtn2Click(); // deletes the row, without a question
    void Button2Click(); // "Поиск" / "Далее"
    void Button3Click(); // "Поиск неиспользуемых"
    void titleClick(int section);
    void DBGrid1DblClick();

    // The view of the current mode.
    ui::DataSource& view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool purposeMode() const;
    void closeViews();
    void pickWholeOrder();
    void pickPurpose();
};
