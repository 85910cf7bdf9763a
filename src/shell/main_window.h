// The main window `Twnd_main` (instance `wnd_main`): the application's menu of six pages of buttons, each
// opener setting its target window's mode variables before showing it, and the shared routines of the shell.
#pragma once

#include "budget/period_collection.h"
#include "shell/main_window_buttons.h"
#include "shell/presence.h"
#include "ui/window.h"

#include <QHash>
#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace dbf {
class Table;
class UnfinishedOperation;
}

class QFrame;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ui {
class DataSource;
}

class Twnd_main : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_main(ui::Workstation& ws);
    ~Twnd_main() override;

    // --- lifecycle: start-up, the one login and the page layout ---
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void DOSTUP();

    // Lays the pages out for the logged-in user; run once after the login. Openers whose target window is
    // not built are disabled.
    void layoutPages(const shell::UserRecord& user);

    // --- widgets, named as the rest of the program knows them ---
    QFrame* Panel1 = nullptr;       // header
    QLabel* Label1 = nullptr;       // title
    QLabel* Label2 = nullptr;       // business date
    QPlainTextEdit* Memo5 = nullptr;// organisation text
    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;// help of the plan page
    QPlainTextEdit* Memo4 = nullptr;// help of the branch page
    QLabel* Label4 = nullptr;       // "Дополнительные операции и настройки"
    QFrame* Panel2 = nullptr;       // bottom: exit and the user's name
    QLabel* userLabel = nullptr;
    QFrame* Panel4 = nullptr;       // bottom: fixed text
    QPushButton* button(QStringView name) const;
    QWidget* page(QStringView name) const;
    bool pageVisible(QStringView name) const;
    QString pageTitle(QStringView name) const;

    // --- button handlers ---
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button27Click();
    void Button28Click();
    void Button29Click();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button34Click();
    void Button35Click();
    void Button36Click();
    void Button37Click();
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void Button41Click();
    void Button42Click();
    void Button43Click();
    void Button44Click();
    void Button45Click();
    void Button46Click();
    void Button47Click();
    void Button48Click();
    void Button49Click();
    void Button50Click();
    void Button51Click();
    void Button52Click();
    void Button53Click();
    void Button54Click();
    void Button55Click();
    void Button56Click();
    void Button57Click();
    void Button58Click();
    void Button59Click();
    void Button60Click();
    void Button61Click();
    void Button62Click();
    void Button63Click();
    void Button64Click();
    void Button65Click();
    void Button66Click();
    void Button67Click();
    void Button68Click();
    void Button69Click();
    void Button70Click();

    // --- hidden switches: they reveal only what the user's rights allow ---
    void Panel1DblClick();
    void Panel4Click();
    void Label4DblClick();

    // --- shared routines other windows call ---
    // Operation log and presence files.
    void lgop(const QString& op, const QString& text);
    void logsin(int module);
    void logsout(int module);
    void logscheck();
    // Amount in words: reads words_amount and words_no_kopecks, writes words_result and rewrites
    // words_amount ("1234.50" -> "1234-50"). An amount beyond 999 999 999 999,99 is refused with a message
    // and ends the operation (ui::Abort).
    void propis();
    QString words_amount;
    bool words_no_kopecks = false;
    QString words_result;
    // Taxpayer numbers: INNall shows the messages of a wrong number.
    bool INNall(const QString& inn);
    bool INN10(const QString& inn) const;
    bool INN12(const QString& inn) const;
    // The control list of taxpayers: true when a payment to `inn` may go on (not on the list, or confirmed and
    // logged), false when the user declined.
    bool f_inn(const QString& inn);
    // Monthly archives: the table name with ".dbf" for a date "dd.mm.yyyy" (empty for an empty date), made
    // from its template when missing; an existing archive is never touched. A date that cannot be read
    // throws std::invalid_argument.
    QString varhiv(const QString& date);
    QString pvarhiv(const QString& date);
    // The archive list of a period (nine characters per table), making the missing tables.
    QString datsql(bool payments, const QDate& start, const QDate& end);
    // The end of an archive view: with `check`, cut to the start's month with a message.
    QDate dataar(bool check, const QDate& start, const QDate& end);
    // Appends the classifier items to the combo boxes of the window `kind` names (0 to 10); a window not
    // built yet is skipped. Throws dbf::Error when a classifier table is missing.
    void sbudp(int kind);

    // The generic dictionary table T: the budget dictionaries window opens a dictionary in it and binds its
    // grid to it, leaving out THiddenField(). On a branch workstation a new row of the indicator dictionaries
    // b20123 and bp20123 gets its fixed codes (TAfterInsert, run when T starts an insert).
    ui::DataSource* T = nullptr;
    // `order`: a field the rows are shown in the order of (the article lists by TPB).
    void openT(const QString& folder, const QString& table, const QString& order = {});
    void closeT();
    QString THiddenField() const;
    void TAfterInsert();

    // The text of the department picker's query (the picker's data source reads it).
    static QString departmentPickerQuery();

    // --- the period collection docot (budget/period_collection.h) ---
    // Expenses (kind 1), receipts (2) or both (3) of the days first..last, for one contract (and stage) or
    // any (-1), with the documents in work when `inWork`, the payer banks' marks when `bankMarks`.
    // `progress` follows the sources as they are read.
    void getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage, bool inWork,
                 bool bankMarks, const budget::CollectionProgress& progress = {});
    // From the archives only, kinds 1 to 3 and the payment schedule's 4 and 5, filtered by the report's choices.
    void getdoc(int kind, const QDate& first, const QDate& last, const budget::ReportFilter& filter = {},
                const budget::CollectionProgress& progress = {});
    // One source table into the collection being built.
    void gbdr(budget::CollectionBuilder& docot, const QString& table, const budget::Selection& selection, bool archive,
              bool bankMarks);
    void gbdp(budget::CollectionBuilder& docot, const QString& table, const budget::Selection& selection,
              bool bankMarks);
    // The number of the department named `name` in dep, or -1 after its message.
    int fgpx(const QString& name);

    // --- budget posting and limits (budget/posting.h, contracts/limits.h) ---
    // Books a document's amount into its budget article, contract and stage, and in the central mode consumes
    // the limits; kind "1" prepared, "2" paid, "3" both (any other text is a fault of the caller:
    // std::invalid_argument). True at once, with nothing booked, while the requests window's "Откл.бюджет" is
    // ticked. Leaves post_overrun in the shared state.
    bool addbddg(int month, const QString& table, int offset, int funds, int bills, const QString& article,
                 const QString& zfo, const QString& proekt, const QString& viddt, const QString& businessUnit,
                 const QString& contract, const QString& stage, const QString& kind, bool interactive,
                 double amount, double rate);
    // A missing article row of a quarter table for a correction; false when such rows exist.
    bool createst(const QString& table, const QString& quarter, const QString& article, const QString& zfo,
                  const QString& proekt, const QString& viddt, double amount, double rate);
    // The restricted users' classification rule: of the document's classification only the kind of activity and
    // the project are read.
    bool budluma(const QString& viddt, const QString& proekt);
    // Limit consumption of a booking (roubles: receipts positive, payments negative), then its warnings.
    void inlim(const QString& article, const QString& zfo, double amount, const QString& viddt,
               const QString& proekt);
    // The investment-limit check: sets inv_limit_found, inv_limit_plan, inv_limit_prepared; shows the
    // composition when `show`.
    void inlimin(bool show, const QString& table, const QString& article, const QString& zfo, const QString& proekt,
                 const QString& viddt);

    // --- exchange files and the transfer to the accounting system ---
    // Sets exp_file, exp_send_copy and exp_archive_copy for an export named `name` with the archive copy
    // `archiveName` (both begin with "\"), by export_for_accounting.
    void nfilesim(const QString& name, const QString& archiveName);
    // The accounting system's code of an activity kind when `forAccounting`, else the code unchanged.
    QString sap_vd0(const QString& code, bool forAccounting) const;
    // Fills doc_sap of the local folder with the documents paid from `start` to `end` and leaves it open in
    // Tsap1 (closed when it could not be made, after "ошибка создания " and its path). Always false.
    bool getdoc_sap(const QDate& start, const QDate& end);
    std::unique_ptr<dbf::Table> Tsap1;
    // Starts sending transfer_file through the mail module; Tout then waits for its result log.
    void outr3();
    void ToutTimer();
    QTimer* Tout = nullptr;

private:
    // The start ended on an interrupted operation it cannot finish now: told why, the program ends.
    [[noreturn]] void endStart(const dbf::UnfinishedOperation& e);
    struct ButtonGrid {
        int page;
        const char* group;
        QGridLayout* grid;
    };
    void buildWidgets();
    QWidget* buildPage(int index);
    QGridLayout* buttonGrid(int page, const char* group);
    void placeButtons(const ButtonGrid& g);
    void placeAllButtons();
    void connectButtons();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Openers.
    bool openerAvailable(const shell::MainButton& b) const;
    void renameAdministrationLabel();
    void showModuleButtons(const shell::UserRecord& user);
    ui::Window& target(QStringView buttonName) const;
    void open(QStringView buttonName);
    void openRequests(int mode);
    void openArchiveOfRequests();
    void openDeletedRequests();
    void openBudget(bool receipts);
    void openAccounts();
    void openBills(QStringView buttonName, int state);
    void openReceipts(bool archive);
    void openBranchProcessing(QStringView buttonName, bool receipts);
    void openExecutionReport(QStringView buttonName);
    void openDocument(const QString& fileName);
    void performanceTest();
    void removeLockFile();
    void planInput();
    void departmentRequests();
    // The user's department DEPS, found by the logged-in login (never by a display-name prefix, which can
    // hand one user another's departments); nothing when the user has no record.
    std::optional<QString> userDepartments() const;
    void reveal(const QStringList& names);
    void chooseTransferFile();
    bool transferAwaited();

    QHash<QString, QPushButton*> buttons_;
    QList<ButtonGrid> grids_;
    shell::Presence presence_;
    QString TTable_;
    bool shownOnce_ = false;
    shell::MainLayout layout_;
};
