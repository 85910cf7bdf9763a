// Tw_gpx ("График платежей ХК ГАЛЬТ", instance w_gpx): the payment schedule kept by department, with the plan
// folder's book of week periods, rows added by hand, the filter, its calculation and its report.
#pragma once

#include "ui/window.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

namespace contracts {
class PeriodCollection;
struct Centre;
} // namespace contracts

class Tw_gpx : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_gpx(ui::Workstation& ws);

    // The calculation collects the period through this link (src/app wires it); without it "Расчет" stays
    // disabled. The link must outlive the window.
    void setPeriodCollection(contracts::PeriodCollection* link) { collection_ = link; }

    ui::DataSource* Tgp; // gp of the database folder
    QProgressBar* ProgressBar1;
    QPushButton* Button1; // "Справочник ЕПП"
    QPushButton* Button2; // "Ввод плана 3-мес."
    QPushButton* Button3; // "Расчет"
    QPushButton* Button4; // "Отчеты"
    QPushButton* Button5; // "Выход"
    QComboBox* cb1;       // departments: ND, a blank, DEP
    QPushButton* Button6; // "Фильтр"
    QLineEdit* Edit1;     // week of a row to add
    QPushButton* Button7; // "Добавить"
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void Button7Click();

private:
    void openSchedule(const QString& key = {});
    // ZFO of a row the calculation adds: the key and its name in `list`, or the key after a message.
    QString department(const QList<contracts::Centre>& list, const QString& key);

    contracts::PeriodCollection* collection_ = nullptr;
};
