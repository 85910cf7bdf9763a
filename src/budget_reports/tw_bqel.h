// Tw_bqel ("Отчетность", instance w_bqel): the budget execution report. Sets
// the plan of a quarter table (or of the quarters of a year) beside what was
// paid and received, article by article, and writes it into a workbook.
#pragma once

#include "budget_reports/execution_report.h"
#include "ui/window.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

class Tw_bqel : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_bqel(ui::Workstation& ws);
    ~Tw_bqel() override;

    QLabel* Panel1;
    QProgressBar* pb1;
    QComboBox* cb10;  // "расходов", "доходов"
    QComboBox* edit2; // budget period yyyyq
    QComboBox* edit3; // plan months; "год" for the annual report
    QDateEdit* dt1;   // fact period
    QDateEdit* dt2;
    QCheckBox* cb1; // "Без статей c нулевым значением"
    QCheckBox* cb3; // "Применить таблицу перекодировки" (disabled)
    QCheckBox* cb4; // "Отразить структуру бюджета"
    QLabel* Label11;
    QComboBox* edit1;    // business unit: NUM, blank, NAME
    ui::RadioGroup* rg1; // "Вид отчета"
    QLabel* Label7;
    QComboBox* cbdep;      // department: DEP " = " ND
    QWidget* Panel6;       // the indicator filters
    QComboBox* cb1000;     // ЦФО
    QComboBox* cb1001;     // projects
    QComboBox* cb1002;     // kinds of activity
    QPlainTextEdit* Memo1; // protocol of the last run
    ui::DataSource* Tk;    // zplk
    ui::Navigator* DBNavigator2;
    ui::Grid* DBGrid2;
    ui::DataSource* DataSource1; // the work table after a run
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QPushButton* Button2; // "Сформировать"
    QPushButton* Button1; // "Отмена"

    void FormShow() override;
    void FormHide() override;
    void Button2Click();
    void Button1Click();
    void cbdepChange();
    void cbdepDblClick();
    void Label7DblClick() { cbdepDblClick(); }
    void edit1Change();
    void edit1DblClick();
    void Label11DblClick() { edit1DblClick(); }
    void DBGrid1DblClick();

    // State read by the sheet and by later callers.
    bool bqel_classified = false;
    bool bqel_annual = false;
    QString bqel_unit; // the business unit reported alone, empty for none

    // Leaves the written workbook open for the user; without a program to show it, the user is told where it was
    // written, once (tests put a recorder here).
    std::function<void(const QString&)> showWorkbook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    budget_reports::ExecutionParams params() const;
    void keepIndicators();
    // tb / tb_g: the work rows, or nothing after the Part's messages.
    std::optional<budget_reports::ExecutionResult> quarterRun(const budget_reports::ExecutionParams& p,
                                                              const budget_reports::Facts& facts);
    std::optional<budget_reports::ExecutionResult> annualRun(const budget_reports::ExecutionParams& p,
                                                             const budget_reports::Facts& facts);
    void writeReport(budget_reports::ExecutionResult& result, const budget_reports::ExecutionParams& p);
    void openWorkTable();
    void log(const QString& line);
};
