// Tw_svo ("Сводный отчет", instance w_svo): the summary report of the budget window's quarter and the turnover
// statement of the requests window's period. Each opener sets the labels, the button it needs and what the grid
// shows (property "svo_grid": "tost" the recorded balances, "Qc" the turnover groups) before showing it modally.
#pragma once

#include "ui/window.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Workbook;
}

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

class Tw_svo : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_svo(ui::Workstation& ws);
    ~Tw_svo() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    ui::DataSource* DataSource1; // tost (ostbud) or Qc
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QPushButton* Button1; // "Сформировать св.отч."
    QPushButton* Button3; // "Сформировать спр.об."
    QPushButton* Button2; // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Label1DblClick();

    // Opens a finished workbook; tests keep the path instead.
    std::function<void(const QString&)> showWorkbook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openBalances();
    double openingBalance();
    // The template of the database folder copied to db/excel/<ddmmyy>_<name>: the path written.
    QString outputPath(const QString& name) const;
    // A template of the database folder by its program name ("bsv.xls"), whatever the letter case of its file.
    sheet::Workbook reportTemplate(const QString& name) const;
};
