// Ts_v (instance s_v, "справочник"): the shared reference picker. The caller sets ref_pick_mode (and
// ref_pick_text for the text lists) and shows it; the mode chooses the list and where a double click writes
// the chosen row (ref_pick_modes.h). The lists are edited here too.
#pragma once

#include "ui/window.h"

class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Ts_v : public ui::Window {
    Q_OBJECT
public:
    explicit Ts_v(ui::Workstation& ws);

    ui::DataSource* ts;        // the text list of the mode, in NAME order
    ui::DataSource* Qvvayn;    // select * from bizp
    ui::DataSource* qvdep;     // select * from dep order by dep.dep
    QLineEdit* Edit1;          // search text of the text lists
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;      // "Выход"

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
    void Edit1Change();
    void Button1Click();

    // The text list shown last: a mode without a list of its own keeps it.
    const QString& textList() const { return table_; }

private:
    ui::DataSource* shown() const;
    void openTextList();
    void openQuery(ui::DataSource* source, const QString& text);

    int mode_ = 0;
    QString table_;
};
