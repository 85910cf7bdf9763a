// The modal pickers of the department requests window: Twg_dep (a department, or a budget article of the
// department's plan or of the treasury's budget), Twg_d (heads and executors) and Twg_s (payee, purpose and
// contract templates). Each keeps its choice for the caller; a picker left by Esc or with nothing picked
// ends without OK and its choice empty.
#pragma once

#include "ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Twg_dep : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_dep(ui::Workstation& ws);

    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    QCheckBox* cb1;   // "Показать ВСЕ статьи бюджета"

    // Lists the articles of department `department` in the plan of `year` at the next showing (else the
    // departments of dep). Throws platform::MessageError when the plan table is missing.
    void listPlan(int year, int department);
    // The article picked (the plan's TPB, or the budget's tpb).
    QString pickedArticle;

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
    void cb1Click();

private:
    enum class Source { Departments, Plan, AllArticles };
    Source source_ = Source::Departments;
    int planYear_ = 0;
    int planDepartment_ = 0;
};

class Twg_d : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_d(ui::Workstation& ws);

    ui::DataSource* DataSource1;   // podp of the department
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;

    int department = 0;            // set by the caller
    QString pickedDol;             // mz_pick_dol
    QString pickedFio;             // mz_pick_fio

    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
};

class Twg_s : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_s(ui::Workstation& ws);

    ui::DataSource* DataSource1;
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;   // "ОК"
    QPushButton* Button2;   // "Отмена"

    // Set by the caller: 0 payees (klp), 1 purposes (nazn), 2 contracts (dogov); the department as text and the
    // search text the list starts at.
    int wgs_mode = 0;
    QString department;
    QString startText;
    QString pickedText;   // mz_pick_text
    QString pickedName;   // mz_pick_name

    void FormShow() override;
    void FormHide() override;
    void Edit1Change();
    void Button1Click();
    void Button2Click();
};
