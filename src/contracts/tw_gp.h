// Tw_gp ("График платежей", instance w_gp): the weekly payment schedule of the centres with its book of week
// periods, the rows added by hand, the filter, the calculation of actual amounts and the three-month plan entry.
#pragma once

#include "ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

namespace contracts {
class PeriodCollection;
}

class Tw_gp : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_gp(ui::Workstation& ws);

    // The calculation collects the period through this link (src/app wires it); without it "Расчет показателей"
    // stays disabled. The link must outlive the window.
    void setPeriodCollection(contracts::PeriodCollection* link) { collection_ = link; }

    // Tw_gp.nextpn: the week after `code` into the working values; the caller reads year + month + week. Throws
    // std::invalid_argument on a code that is not a week code.
    void nextpn(const QString& code);
    QString pn_year, pn_month, pn_week;

    ui::DataSource* Tgp;          // gp
    ui::DataSource* Tpn;          // gppn of the database folder
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLineEdit* Edit1;             // week of a row to add
    QPushButton* Button1;         // "Добавить "
    QComboBox* cb1;               // centres
    QPushButton* Button2;         // "Фильтр"
    QPushButton* Button3;         // "Расчет показателей"
    QPushButton* Button4;         // "Отчеты"
    QPushButton* Button5;         // "Ввод 3-мес.плана"
    QPushButton* Button6;         // "Справочник ПН"
    QPushButton* Button7;         // "ВЫХОД"
    QProgressBar* ProgressBar1;
    QFrame* Panel2;               // the period book
    QLineEdit* Edit2;             // week to add to the book
    QPushButton* Button8;         // "Добавить"
    ui::Navigator* DBNavigator2;
    ui::Grid* DBGrid2;

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void FormClose() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();   // "Отчеты"
    void Button5Click();
    void Button6Click();
    void Button7Click() { hide(); }
    void Button8Click();

private:
    void buildLayout();
    void openSchedule(const QString& filter = {}, const QString& week = {}, const QString& centre = {});
    void closePeriodBook();
    bool bookOpen() const;

    contracts::PeriodCollection* collection_ = nullptr;
    int startYear_ = 0;
};
