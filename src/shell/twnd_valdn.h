// Twnd_valdn (instance wnd_valdn, "ежедневные курсы валют"): the daily rates of the currencies, valdn, in one
// of three orders, edited in the grid.
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

class Twnd_valdn : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_valdn(ui::Workstation& ws);

    ui::DataSource* Qvval;     // live query over valdn
    ui::RadioGroup* rg1;       // "ввод курса", "дата", "код валюты"
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;      // "ВЫХОД"

    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void Button1Click();

    // The query text of each choice of rg1.
    static QString listQuery(int choice);
};
