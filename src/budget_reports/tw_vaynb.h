// Tw_vaynb ("отчеты ВАЙН", instance w_vaynb): the regional branch's budget
// reports. The budget variant ("ВАЙН-бюд.") sets the plan of the current
// quarter tables beside the payments, cut by ЦФО, МВЗ, kind of activity and
// project with one analytic spread over columns; the project variant
// ("ВАЙН-вд.") spreads the payments of projects or account groups over the
// kinds of activity.
#pragma once

#include "ui/window.h"

#include <QDateTime>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace sheet {
class Sheet;
}

namespace ui {
class DataSource;
class Grid;
class RadioGroup;
} // namespace ui

class Tw_vaynb : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_vaynb(ui::Workstation& ws);
    ~Tw_vaynb() override;

    QLabel* Panel1;
    QWidget* Panel8; // rg1
    ui::RadioGroup* rg1;
    QWidget* Panel9; // rg01
    ui::RadioGroup* rg01;
    QLineEdit* e1;
    QPushButton* Button3; // "файл EXCEL"
    QCheckBox* cb30;      // "шаблон"
    QComboBox* cb100;     // "на Лист2".."на Лист15"
    QCheckBox* cb20;      // "Без '0' сумм"
    ui::RadioGroup* rg2;  // "весь бюджет", "только узлы"
    QCheckBox *cb10, *cb11;
    QWidget* Panel4;
    QCheckBox *cb1, *cb2, *cb3, *cb4, *cb5;
    QDateEdit *dp1, *dp2;
    QComboBox *ccb1, *ccb2, *ccb3, *ccb4;
    QComboBox* cbt; // the values spread over columns
    QPlainTextEdit* m1;
    QProgressBar* pb1;
    ui::DataSource* DataSource1; // ttt after a run
    ui::Grid* DBGrid1;
    QWidget* Panel10;
    QLineEdit *Edit1, *Edit2, *Edit3; // account masks
    QPushButton* Button1;             // "Сформировать"
    QPushButton* Button5;             // "Сформировать."
    QPushButton* Button2;             // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Panel1Click();
    void Panel1DblClick();
    void rg1Click();
    void rg01Click();

    bool byProjects() const; // vaynb_by_projects

    // Leaves the written workbook open for the user (tests put a recorder here).
    std::function<void(const QString&)> showWorkbook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void log(const QString& text);
    QString fileText() const;
    // inex/inexpr: the template's copy (or e1 itself) filled on the sheet of
    // cb100, saved and shown; false after a message.
    bool writeWorkbook(const std::function<void(sheet::Sheet&)>& fill);
    QDateTime vaynb_start_time;
};
