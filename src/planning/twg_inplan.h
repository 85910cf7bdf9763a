// Twg_inplan (wg_inplan, "Ввод плановых данных подразделения"): a department's plan entries of one quarter in the
// plan folder's inplan<yyyy><m> (m the quarter's first month): opening a quarter, entering, changing and deleting
// entries under the block rules, blocking and unblocking, copying into another quarter and the article-name check.
// Kind, year and department come from Twg_plan (wg_plan).
#pragma once

#include "ui/window.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Twg_plan;

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

class Twg_inplan : public ui::Window {
    Q_OBJECT
public:
    explicit Twg_inplan(ui::Workstation& ws);
    ~Twg_inplan() override;

    QLabel* Panel1; // title line; a double click tells the administrator "ok"
    QLabel* departmentLine;
    QLabel* countLabel;
    QComboBox* cb1;                                               // quarter "1".."4"
    QPushButton* Button10;                                        // "Открыть"
    QPushButton* Button11;                                        // "Копия в "
    QComboBox* cb3;                                               // target quarter
    QComboBox* cb2;                                               // target year
    QPushButton* Button4;                                         // "Отчет по план.заявкам "
    QPushButton* Button12;                                        // "Бюджет за год"
    QComboBox* cvd;                                               // "ВСЕ", "ОД", "ИД"
    QCheckBox* cball;                                             // "ВСЕ": all departments
    QPushButton *Button2, *Button3, *Button6, *Button5, *Button7; // Добавить, Изменить, Удалить, Блок, Снять блок
    QFrame* entryPanel;
    QLineEdit *eDEP, *eMON, *eKTO, *eKOGDA, *eSUMMA, *eNBAL, *eNMBAL, *eKOMM;
    QComboBox* dbc1;                // leaf articles of this quarter's budget: TPB/DEP/NMB
    QComboBox* cvdo;                // kind of activity of the entry
    QPushButton *Button8, *Button9; // "Сохранить изменения", "Отменить изменения"
    QLabel* blockedLabel;           // red: "Заблокировано на изменения"
    QLabel* modeLabel;              // green: "Режим ввода" / "Режим просмотра"
    ui::Grid* DBGrid1;
    ui::Navigator* dbn1;
    ui::DataSource* DataSource1;
    QPushButton* Button13; // "Загрузить план квартала в Бюджет"
    QLineEdit* Edit1;      // budget table of the name check (administrator)
    QPushButton* Button14; // "Названия"
    QPushButton* Button1;  // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button10Click();
    void Button11Click();
    void Button2Click();
    void Button3Click();
    void Button6Click();
    void Button5Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button14Click();
    void Button1Click();
    void Button13Click(); // the quarter's plan into bdds<yyyy> and the quarter budget
    void Button4Click();  // the quarter's entries as a workbook
    void Button12Click(); // the year's plan by article and month as a workbook
    void dbc1Click();
    void cvdoChange();
    void cb1Change();
    void DataSource1DataChange();
    void Panel1DblClick();

    // dep.B of the department (type 0: blocked?; 1: block; 2: unblock), for one department or all.
    bool blok(int type, bool oneDepartment);
    // Opens the quarter's table of the chosen quarter for the department (made when missing).
    void op_t();
    // The open quarter table's name; empty while closed.
    const QString& openTable() const { return openTable_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Twg_plan& plan() const;
    QString quarterTable(int year, int quarter) const;
    void ensureQuarterTable(const QString& name) const;
    void openTable(const QString& name, bool allDepartments = false);
    void closeTable();
    void closedLayout();
    void fillArticles();
    void showArticle();
    bool entryOrDepartmentBlocked();
    bool yearOpen() const;
    void stampEntry(bool inserting);
    void setEntryPanel(bool on);
    void showCount();
    // Sets B on the entries of `table` (the department's, or all), all rows or none.
    void setEntryBlock(const QString& table, const QString& value, bool allDepartments);
    // ~/qel/<name>.xlsx, or empty after telling the user it is open in another program.
    QString reportPath(const QString& name);

    QString openTable_;
    QStringList articles_;
};
