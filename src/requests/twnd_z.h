// The requests window "Заявки": requests in work, payment documents, the archives and deleted requests in
// one grid with a detail panel, in the five modes the main window opens it in.
#pragma once

#include "platform/dbf/table.h"
#include "requests/kvartal.h"
#include "requests/request_lists.h"
#include "requests/request_rules.h"
#include "requests/shell_link.h"
#include "tables/record_move.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/window.h"

#include <QHash>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class Tw_sr;
namespace requests {
struct RegisterContext;
struct RegisterLabels;
struct RegisterOptions;
struct RegisterPrint;
struct DepartmentSums;
}

class Twnd_z : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_z(ui::Workstation& ws);
    ~Twnd_z() override;

    // --- shared with the main window and other windows ---
    void setShellLink(requests::ShellLink* link) { shell_ = link; }
    // The dictionaries of ЦФО, projects and activity kinds read from spr<year> (the budget window's "Открыть").
    void pointDictionaries(int year) { loadDictionaries(year); }
    int req_silent_delete = 0;        // deletions without question or copy (restore, refused ВИРС request)
    int req_confirm_delete = 1;       // cleared by the operations that move or merge records
    // Results of the last kvartal().
    QString cur_quarter;
    int quarter_month = 0;
    int kvartal_month = 0;
    QString budget_table;
    requests::Quarter kvartal(const QDate& date);

    // --- tables and data ---
    std::optional<dbf::Table> Tabz;   // the window's table: docz, doc, docdel or an archive
    std::optional<dbf::Table> tabzb;  // the second table, for moves: doc, or docz while Tabz is doc
    ui::DataSource* DataSource1;
    ui::Grid* DBGrid2;
    ui::Grid* DBGrid1;                // department grid (its report fills it)

    // --- selectors, panels, edits ---
    ui::RadioGroup* rg1;
    ui::RadioGroup* rg14;
    QFrame* Panel1;
    QLabel* titleLabel;
    QPlainTextEdit* Memo1;
    QFrame* Panel3;
    QFrame* Panel4;
    QFrame* Panel6;
    QFrame* Panel8;
    QFrame* Panel9;
    QFrame* Panel11;
    QFrame* Panel12;
    QFrame* p1;
    QLabel* Label25;
    QLabel* labelCfo;                 // "Код ЦФО ГАЛЬТ"
    QLabel* labelDogfin;              // the same field's caption in central company mode
    QLineEdit* Edit1;
    QComboBox* cbf;
    QDateEdit* dp1;
    QDateEdit* dp2;
    QDateEdit* termPicker;            // payment term picker
    QLabel* termLabel;                // "Срок к опл."
    QComboBox* ccb1;
    QComboBox* ccb2;
    QComboBox* ccb3;
    QComboBox* ccb4;
    QTabWidget* tabs;
    QLineEdit* DBEdit54;              // the forecast mark field
    QLabel* sumzCaption;
    QLabel* sum0Caption;
    ui::RadioGroup* tbudGroup;
    ui::RadioGroup* zzGroup;
    ui::RadioGroup* zr1Group;
    QComboBox* kprogBox;
    QCheckBox* cbb;                   // "Откл.бюджет": while ticked the budget posting books nothing; never shown
    ui::Navigator* DBNavigator1;      // archive panel
    ui::Navigator* DBNavigator2;      // entry row
    ui::Navigator* DBNavigator3;      // acceptance row
    ui::Navigator* DBNavigator4;      // deleted requests

    // --- buttons ---
    QPushButton *BitBtn1, *BitBtn16, *BitBtn17, *BitBtn2, *BitBtn3, *Button31;
    QPushButton *BitBtn5, *BitBtn11, *BitBtn12, *BitBtn6, *Button12, *Button45, *markButton, *b1;
    QPushButton *Button2, *Button6, *BitBtn14, *BitBtn15, *Button11, *Button25, *Button42, *Button43, *Button7;
    QPushButton *Button10, *Button5, *Button20, *Button36, *Button26, *Button41, *Button21;
    QPushButton *Button4, *Button16, *Button22, *Button28, *Button23, *Button19, *Button24, *Button47, *Button29;
    QPushButton *Button14, *Button15, *Button32, *Button35, *Button13, *accountsButton, *Button1, *Button49;
    QPushButton *Button30, *Button37, *Button46, *vdButton;
    QPushButton *budgetArticleButton, *departmentButton, *requestCurrencyButton, *paymentCurrencyButton;
    QPushButton *payeeButton, *contractButton, *noteButton, *basisButton;

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void ff14();
    void rg1Click() { ff14(); }
    void rg14Click() { ff14(); }
    void DataSource1DataChange();
    void TabzAfterOpen();
    void TabzAfterClose();
    void TabzBeforePost();
    // A list of requests of one state edits requests of that state only: one another copy moved on meanwhile (its
    // budget or its schedule booked on what it held then) keeps what it holds. Run on the request as stored, once its
    // edit has read it again.
    void refuseEditingElsewhereChanged();
    // Deletes the current row of Tabz by the deletion rule, whoever asks (navigator, "Уд", "Возв.ВИРС"): what forbids
    // it is checked on the request as stored before the question, and again under the request's lock after the
    // answer, the deletion (into docdel, or `removeRow`, the cursor's own removal) following under that lock. False
    // when the row left the table by a move, the rows then to be read again. Throws ui::Abort when refused (after the
    // message) or answered No, leaving the row.
    bool TabzBeforeDelete(const std::function<void()>& removeRow);
    void Button1Click();
    void BitBtn3Click();
    void Button4Click();
    void Button2Click();
    void Action3Execute();            // register mark
    void Pnotp();                     // forecast mark
    void DBEdit54Click() { Pnotp(); }
    void Action5Execute();            // every mark of the list cleared
    void Action4Execute();            // payment term dialog
    void Button30Click();
    void Button37Click();
    void Button49Click();
    void Button41Click();
    void Button26Click();          // "Замена": the corrections window on the archived document
    void Button36Click();             // "Сводка": the turnover statement of the period in w_svo
    void Button46Click();             // "Шрифт": the font of the list
    void termPickerChange();
    void termLabelDblClick();
    void classificationFieldDblClick(const QString& field);
    void labelCfoDblClick();
    void titleDblClick();
    void hintDblClick(const QString& field, int length);
    // The reference books of the shell: daily rates, the shared picker for the business unit, the department
    // and currency book for the current request.
    void Button13Click();
    void vdButtonClick();
    void departmentButtonClick();
    void requestCurrencyButtonClick();
    void paymentCurrencyButtonClick();
    // "Ст.бюдж.": the budget window picks the article in the central mode, the restricted picker elsewhere.
    void BitBtn8Click();
    void getbudqel();
    void payeeButtonClick();          // "Получатель": the counterparty book picks into the request
    // Entry and preparation (twnd_z_entry.cpp).
    void BitBtn1Click();              // a new request
    void BitBtn16Click() { oform(); } // "Оформить"
    bool oform();                     // true when the request was prepared
    void BitBtn17Click();             // "Отмена": the prepared request back to new
    void Button31Click();             // "Копия"
    void Button28Click();             // "Оп.План.": a department's requests taken in (twnd_z_plan.cpp)
    // The payment priority of the current request into FPROG; with `show` the rows found are listed first.
    bool fpri(bool show);
    void noteButtonClick();
    void basisButtonClick();
    void contractButtonClick();       // "Договор": the contracts window picks for the request
    void contractViewClick();         // Ctrl+D: the contracts window without picking
    void requestTypeLeft();           // the salary department into a typed request
    QLineEdit* timeBox = nullptr;     // time the last preparation took (central company mode)
    // Acceptance and payment (twnd_z_accept.cpp).
    void BitBtn5Click();              // "Принять"
    void BitBtn11Click();             // "Оплата"
    // The schedule week of the current request for `date` into sched_week; false when the month's periods are
    // not defined (after the message).
    bool getpn(const QDate& date);
    // The schedule check and booking of the current request: 1 books, -1 takes back; false when refused.
    bool inpn(int sign);
    QString sched_week;
    // Parts, consolidated payments, taking back, return and restore (twnd_z_parts.cpp).
    void BitBtn12Click();             // "Част"
    void Button45Click();             // "?": the parts of a request paid in parts
    void Button12Click();             // "Свод"
    void BitBtn6Click();              // "Отм"
    void BitBtn2Click();              // "Уд": deletion, or the return of a department's request
    void Button16Click();             // "Восстановить"
    void Button22Click();             // "ВИРС": requests from a ВИРС file
    // Registers and reports of requests (twnd_z_registers.cpp and the files beside it).
    void b1Click();
    void BitBtn14Click();             // "полный"
    void BitBtn15Click();             // "общий"
    void printarc();
    bool paid_register_full = true;
    void Button6Click();              // "Заявки": the full list of requests
    void Button11Click();             // "Ведомость": the daily statement
    void Button25Click();             // "Сводная"
    void Button42Click();             // "АКТ ЛЮМА"
    void Button43Click();             // "Проверка"
    void Button32Click() { sprst(QStringLiteral("ЗАРПЛАТА")); }   // "Реестр ЗП"
    void Button35Click() { sprst(QStringLiteral("ЕСН")); }        // "Реестр ЕСН"
    void sprst(const QString& kind);
    // Exchange files of the listed documents (twnd_z_exports.cpp, twnd_z_department_files.cpp).
    void Button23Click();             // "-> ВИРС"
    void Button19Click();             // "-> БУХ"
    void outsimr3();
    void Button24Click();             // "Возв.ВИРС"
    void Button29Click();             // "В подр."
    void Button14Click();             // "Расход"
    void Button15Click();             // "Поступл"
    void Button21Click();             // "ФинДеп"
    // Period lists, journal of orders and department lists (twnd_z_lists.cpp, twnd_z_journal.cpp).
    void Button7Click();              // "Документы"
    void spisok();
    void Button10Click();             // "Журнал пп"
    void Button5Click();              // "Департам"
    void DBGrid1DblClick();
    void Button20Click();             // "Деп-EXCEL"
    // The department of DBGrid1's current row and its sums in RUR, USD and EUR (departmentSelection());
    // false with none.
    bool sel_dep();
    ui::DataSource* DataSource4() const;   // DBGrid1: the departments of the last "Департам"
    // dep_name, dep_sum_rur, dep_sum_usd and dep_sum_eur of the department last selected.
    requests::DepartmentSums departmentSelection() const;

    // The list the selector shows, and the filter last applied (for tests and the show-filter switch).
    requests::RequestList currentList() const;
    QString filterText() const { return filter_; }
    Tw_sr& w_sr() { return *w_sr_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildDetail();
    void fitDetailPanel();
    int addDetailFields(QGridLayout* grid);   // returns the number of lines used
    void addTermLine(QGridLayout* grid, int row);
    void addTextsAndPickers(QGridLayout* grid, int row);
    void addMoneyAndCentralLines(QGridLayout* grid, int row);
    static void layInOneLine(ui::RadioGroup* group);
    QLabel* captionOf(QWidget* widget, const char* caption);
    void buildShortcuts();
    void connectReferenceBooks();
    void connectEntry();
    void connectAcceptance();
    void connectParts();
    QString currentText(const char* field) const;   // the current record's field, trimmed
    bool settleCurrent();                            // the edit left first (DataSource::settleOnRecord)
    void reopenAt(qint64 rec);
    void showTimeBox();
    void keepRowAfterWrite(int row);
    void connectRegisters();
    void connectPaidRegisters();
    void connectStatement();
    void connectUnitReports();
    void connectSalarySummaries();
    void connectExports();
    void connectLists();
    void connectJournal();
    void showDepartments(int row);
    void connectDepartmentFiles();
    void cashFlowFile(bool receipts);
    // A cursor of its own over the documents the window lists (its table under its filter).
    dbf::Table listedDocuments();
    void presetRegisterDate();
    requests::RegisterContext registerContext() const;
    void registerSheet(const requests::RegisterLabels& labels, const requests::RegisterPrint& print,
                       const requests::RegisterOptions& o, const requests::RegisterContext& c);
    void connectBudgetPicker();
    void setupGrid();
    void openTable(const QString& name, const QString& filter);
    void closeTable();
    void showModeLayout();
    void showForMode();
    void leaveModule();
    void applyEditRights();
    void chooseList();
    void searchReset();
    void loadDictionaries(int year);
    QString userFio() const;
    QDate businessDate() const;
    dbf::Table& table();

    requests::ShellLink* shell_ = nullptr;
    QSplitter* splitter_ = nullptr;   // the grid over the detail panel
    QScrollArea* detailArea_ = nullptr;
    bool splitterMoved_ = false;      // by the user since the window was shown: keep the sizes they chose
    QString filter_;
    bool showFilter_ = false;
    // What the button deleting the current request asks of it beyond the deletion rule: the refusal when the request
    // as stored has a state letter (empty: none asked), and what it writes under the request's lock just before
    // the deletion (the ВИРС refusal notice).
    struct DeletionNeeds {
        QString refusalUnlessNew;
        std::function<void()> beforeRemoval;
    };
    DeletionNeeds deletionNeeds_;
    std::optional<QString> deleteRefusal(dbf::Table& request, const DeletionNeeds& needs) const;
    std::optional<QString> storedDeleteRefusal(const DeletionNeeds& needs);
    requests::DeletePlan deletePlan(dbf::Table& request) const;
    void deleteWith(DeletionNeeds needs);
    // Appends to docz a copy of the current record as stored now, with the changes `changesOf` gives for it.
    void copyStored(const std::function<tables::FieldChanges(dbf::Table&)>& changesOf);
    bool planPageSeen_ = false;       // opened from the plan page at least once this run
    int presenceModule_ = 0;
    QString tableName_;
    QList<QWidget*> guarded_;         // read-only unless the mode allows editing the detail panel
    QList<QPushButton*> pickers_;     // picker buttons, disabled with the detail panel
    QLineEdit* numberEdit = nullptr;
    QLineEdit* dogfinEdit = nullptr;
    QLineEdit* osnEdit = nullptr;
    QLineEdit* r3Edit = nullptr;
    QLineEdit* stateEdit = nullptr;
    QHash<QWidget*, QString> clearOnDblClick_;
    QHash<QString, QHash<QString, QString>> names_;   // business units and the year's dictionaries by code
    std::unique_ptr<Tw_sr> w_sr_;
    bool filling_ = false;
};
