// The budget window "Бюджет" (wnd_bud): one quarter budget table in a grid, in three modes chosen by its opener
// (bud_mode): 0 the article picker of the document windows, 1 the budget work of the main window's "Бюджет",
// 2 the choice of the article a statement line is posted to (modal). bud_receipts switches to the receipts budget,
// the central mode (dorn_mode) to the central views.
//
// An opener of the picker sets the mode variables in ws.state (bud_mode, bud_receipts, budget_table,
// bud_open_table, bud_search, last_article, bud_pick_allowed, bud_pick_for_tax, pick_caller), gives the list its
// query with setListQuery, and shows the window through reopen() (so an open window takes the new mode).
#pragma once

#include "budget/execution.h"
#include "budget/level_filter.h"
#include "budget/shell_link.h"
#include "ui/window.h"

#include <QHash>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ui {
class DataSource;
class Grid;
class Lookup;
class Navigator;
class RadioGroup;
}

namespace budget {
struct PickedRow;
}

class Twnd_bud : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_bud(ui::Workstation& ws);
    ~Twnd_bud() override;

    void setShellLink(budget::ShellLink* link) { shell_ = link; }

    // --- views: queries on bud_table_work ---
    ui::DataSource* Qve1;    // classic expenses view (work mode); carries the level filter's query
    ui::DataSource* Qv11;    // receipts view (work mode)
    ui::DataSource* Qvm1;    // central view (work mode, central mode)
    ui::DataSource* Qve2;    // classic list with remaining amounts (pick and posting choice)
    ui::DataSource* qv10;    // receipts list (pick, outside the central mode)
    ui::DataSource* Qvmo1;   // central list with the remaining balance (pick and posting choice, central mode)
    ui::DataSource* qve3;    // work query of the structure check

    // The query the list `view` (Qvmo1, qv10 or Qve2) opens with at the next show; the table is named in it.
    void setListQuery(ui::DataSource* view, const budget::ViewQuery& query);
    budget::ViewQuery listQuery(ui::DataSource* view) const { return queries_.value(view); }
    // Shows the window anew, so an open window takes the mode its opener just set.
    void reopen();
    // The view the grid shows; null while the window is hidden.
    ui::DataSource* shownView() const { return shown_; }
    // The folder the views read: the database folder, or the local copy of a roll-up.
    const QString& viewFolder() const { return viewFolder_; }

    // --- controls ---
    QLabel* Panel1;               // title line
    QFrame* Panel2;
    ui::Navigator* dbn1;
    QLineEdit* Edit1;             // article code to find; the name search's text
    QPushButton* Button14;        // "Поиск" / "Далее"
    QPushButton* enterButton;     // "Ввод", shown disabled in the central mode
    QPushButton* Button43;        // "Создать статью"
    QPushButton* Button46;        // "Добавить статью"
    QFrame* Panel3;               // quarter tables and loads
    QPushButton *Button6, *Button25, *Button5, *Button2, *Button26, *Button11, *Button33;
    QLineEdit* quarterEdit;       // the quarter box of the quarter-table operations
    QProgressBar* pb1;            // progress of "Загрузка"
    QFrame* Panel6;               // calculation and reports
    QPushButton *Button3, *Button17, *Button45, *Button36, *Button44, *Button41, *Button40, *Button37, *Button38;
    QPushButton *Button29, *Button30, *Button10, *Button27, *Button22, *Button19, *Button20, *Button42, *Button21;
    QPushButton *Button4, *Button7, *Button8, *Button9, *planFromExcelButton;
    QLabel* reportsLabel;         // "Отчеты :"
    QLabel* departmentLabel;      // "КОД ПОДРАЗДЕЛЕНИЯ (пробел -все)"
    QLineEdit* Edit7;             // department filter
    QCheckBox* CheckBox1;         // "Редактируемые"
    QCheckBox* noZerosBox;        // "Без 0.0"
    ui::RadioGroup* rb1;          // period of the execution report
    QDateEdit* dts1;              // start date (central mode)
    QDateEdit* dtp1;              // report date
    QFrame* Panel10;              // quarter check boxes of the central mode
    std::array<QCheckBox*, 5> quarterChecks;   // "1 КВ" .. "4 КВ", "Задолженность"
    QFrame* Panel8;               // service panel
    QPushButton *Button24, *Button28, *Button13, *Button23, *Button35, *Button47, *Button48, *Button49;
    QLineEdit* Edit13;
    ui::RadioGroup* rg1;          // "Уровень бюджета"
    QCheckBox* cb9;               // "'9'"
    QFrame* Panel7;               // "Квитовка платежа"
    QLineEdit *Edit2, *Edit3, *Edit4;
    ui::RadioGroup* rg2;          // "дофин", "текущ", "задол"
    ui::RadioGroup* rg0;          // "деньги", "вексель"
    QPushButton* Button12;        // "Выбор статьи"
    QPushButton *Button16, *Button15;   // "Орг", "Деп"
    QTabWidget* Panel9;           // central tabs: article information and the filter
    QLineEdit *infoTpb, *infoNmb, *infoZfo, *infoZfoName, *infoProekt, *infoProektName, *infoViddt,
        *infoViddtName, *infoDep, *infoDepName;
    QPushButton* Button18;        // "SAVE"
    QLineEdit *Edit8, *Edit9, *Edit10, *Edit11, *Edit12;
    QComboBox *ed9, *ed10, *ed11, *ed12;
    QPushButton *Button31, *Button32;   // "Фильтр", "Снять фильтр"
    ui::Grid* DBGrid1;
    QPushButton* Button1;         // "Выход"

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();
    void Button12Click();
    void Button1Click();
    void Edit1Change();
    void Button14Click();
    void rg1Click();
    void Button31Click();
    void Button32Click();
    void edChange(QComboBox* box);
    void Button16Click();
    void Button15Click();
    void Button18Click();
    void Button23Click();
    void Button3Click();
    void Button43Click();
    void Button46Click();
    void Panel1Click();
    void Panel1DblClick();
    void Panel3DblClick();
    void Button11Click();

    // --- execution from the archives ---
    // The selection period of type 1..5 of the budget on view; false (told) when the report date dtp1 is outside.
    bool getdates(int type);
    // Rebuilds tmpdoc for the selection period; the documents stay for the sums (documents()). With an article,
    // only the documents of the current row's article, with the statement's columns.
    bool getstr(const QString& article = QString());
    // Dofinancing paid in the quarter's earlier months by article and business unit (types 2, 3; else none).
    budget::UnitSums getdofin(int type) const;
    // The central mode's plan of a row for the ticked quarters.
    double getplandorn(const budget::BudgetValues& row) const;
    // The calculation into bartmp for period type 1..6 ("с даты_" 6).
    bool arbd(int type);
    static QString stex(int column);
    void Button22Click();
    void Button19Click();
    void Button20Click();
    void CheckBox1Click();
    // --- quarter tables and plan loading (need right_edit_budget, but "Открыть" and "Фильтр") ---
    void Button6Click();
    void Button25Click();
    void Button5Click();
    void Button2Click();
    void Button26Click();
    void Button42Click();
    void Button41Click();   // "Ф.Бюд.": the budgeting system's load window for the open quarter
    void Button44Click();   // "Свернутый отчет": the execution report for the open quarter
    void Button28Click();
    void Button27Click();
    // --- plan loads and service operations of the central budget (need right_edit_budget) ---
    void Button10Click();
    void Button29Click();
    void Button30Click();
    void Button35Click();
    void Button24Click();
    void Button47Click();
    void Button48Click();
    void Button49Click();
    // --- reports, exports and the article statement ---
    // Report 1..6 of the shown rows: tmpbal, budget.txt and the form in the preview.
    void printbud(int report);
    void Button4Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button17Click();   // "В EXCEL"
    void Button33Click();   // "EXCEL-ЖУВ"
    void Button45Click();   // "Заявки"
    void rb1Click();        // the period group presets dts1 and dtp1
    void Button21Click();   // "Статья"
    // The year whose dictionaries (spr<yyyy>) the window reads and "ФинДеп" rebuilds.
    int dictionaryYear() const { return dictionaryYear_; }
    const budget::SelectionPeriod& selectionPeriod() const { return period_; }
    const budget::ExecutionDocuments& documents() const { return documents_; }
    // The reports' caption after a calculation; empty until one, cleared when the window is shown.
    const QString& reportCaption() const { return reportCaption_; }
    // The quarter table bartmp was calculated from (the year and quarter of the work copy on view).
    const QString& sourceTable() const { return sourceTable_; }
    // The quarter table on view: the source table while a calculation is shown.
    QString periodTable() const;
    // Set while the window is shown: the calculation reads the requests in work too.
    bool workDocuments = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void settleRows();
    ui::DataSource* budgetView() const;
    budget::BudgetValues rowValues(const ui::DataSource& view, int row) const;
    budget::ExecutionRules executionRules(int type) const;
    void setLevelEveryRow();
    std::optional<int> quarterBoxValue();
    QString quarterTableName(int quarterBox) const;
    void openQuarter(const QString& table);
    void appendRows(const std::vector<budget::BudgetValues>& rows);
    std::vector<budget::BudgetValues> viewRows(const ui::DataSource& view) const;
    std::optional<QString> pickPlanFile(const QString& folder);
    void importArticles(const QString& workbook);
    bool mayEditBudget();
    void rewriteRows(ui::DataSource& view, const std::map<int, budget::BudgetValues>& values);
    QPushButton* button(const char* name, const QString& caption, QWidget* into);
    void connectHandlers();
    void connectRowEvents();
    void refuseDeletingBookedRow(ui::DataSource& view);
    void applyVisibility();
    void applyPlanPageLayout();
    void applyEditRights();
    void openMode1();
    void openList(ui::DataSource* view);
    void openView(ui::DataSource* view, const budget::ViewQuery& query);
    void showView(ui::DataSource* view);
    void setColumnsFor(ui::DataSource* view);
    void fillFilterBoxes();
    void loadNames();
    budget::ViewQuery withCentralFilter(const budget::ViewQuery& query) const;
    ui::DataSource* workView() const;
    budget::PickedRow pickedRow(const ui::DataSource& view) const;
    void pointAtDatabase();
    void setTitle();
    bool central() const;

    budget::ShellLink* shell_ = nullptr;
    ui::DataSource* shown_ = nullptr;
    QString viewFolder_;
    QHash<ui::DataSource*, budget::ViewQuery> queries_;
    bool centralFilterOn_ = false;
    bool localCopy_ = false;
    bool searching_ = false;     // "Далее": the name search goes on from the current row
    bool hideEditable_ = false;  // "Редактируемые": the classic view hides the columns not typed in
    budget::SelectionPeriod period_;
    budget::ExecutionDocuments documents_;
    QString reportCaption_;
    QString sourceTable_;
    int dictionaryYear_ = 0;
    // Names by code: business units (bizp), departments (dep), the year's ЦФО, projects and activity kinds.
    QHash<QString, QString> unitNames_, departmentNames_, cfoNames_, projectNames_, activityNames_;
};
