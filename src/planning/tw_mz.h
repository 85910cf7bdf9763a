// Tw_mz ("Заявки на платеж", instance w_mz): a department's payment requests docdpz<ND> of the plan folder,
// in department mode (entry, checks, sending to the treasury) or in the treasury's reception mode.
#pragma once

#include "planning/department_requests.h"
#include "ui/window.h"

#include <QColor>
#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Twg_d;
class Twg_dep;
class Twg_s;
class Tw_io;

namespace dbf {
class Table;
}

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

namespace planning {

// What the window shows for the current request: the state label and its colour, which panels take input and
// which buttons are offered.
enum class Action {
    New, Delete, Send, Cancel, Copy, Print, Defer, Renew, TotalPaid, Return, Accept, Include, Register, Approval
};
struct Look {
    QString label;
    QString colour;            // a named colour
    bool editPanels = true;    // head, amounts and positions
    bool statePanel = false;   // dates, payment data and the comment
    bool statePanelOlive = false;
    QList<Action> actions;
    bool offers(Action a) const { return actions.contains(a); }
};

// The layout for a request in state `stat` (nothing: no current request).
struct LookInput {
    std::optional<int> stat;
    bool reception = false;
    bool sentForApproval = false;   // DO set
    bool comment = false;           // SSOGL set
    bool paymentOrder = false;      // NUMPP set
    bool paidWithoutRequest = false;// SSOGL is "ОПЛАЧЕНО БЕЗ ЭЛ.ЗАЯВКИ"
};
Look windowLook(const LookInput& in);

} // namespace planning

class Tw_mz : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_mz(ui::Workstation& ws);

    ui::DataSource* DataSource1;   // Tzd: docdpz<ND>

    // Top bar and list.
    QLabel* ln;
    ui::RadioGroup* rgz;
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    // Actions.
    QPushButton* Button15;   // "Новая"
    QPushButton* Button16;   // "Удалить"
    QPushButton* Button18;   // "Отправить"
    QPushButton* Button17;   // "Копия"
    QPushButton* Button4;    // "Печать"
    QPushButton* Button20;   // "Отмена"
    QPushButton* Button27;   // "На соглас."
    QPushButton* Button5;    // "Возврат"
    QPushButton* Button6;    // "Принять"
    QPushButton* Button34;   // "Отложить"
    QPushButton* Button35;   // "В новые"
    QPushButton* Button21;   // "Вкл/Искл"
    QPushButton* Button22;   // "Реестр"
    QPushButton* Button19;   // "Бюджет"
    QPushButton* Button11;   // "Акт"
    QPushButton* Button12;   // "Сч,сч-ф"
    QPushButton* Button13;   // "АКТ ->"
    QPushButton* Button14;   // "Сч,сч-ф ->"
    QPushButton* Button1;    // "Выход"
    // Head, amounts and positions.
    QGroupBox* Panel1;
    QGroupBox* Panel2;
    QGroupBox* Panel3;
    QPushButton* Button2;    // "Руководитель"
    QPushButton* Button3;    // "Исполнитель"
    QPushButton* Button24;   // "Инн и Получ."
    QPushButton* Button25;   // "Основание"
    QPushButton* Button26;   // "Договор"
    QDateEdit* dtp1;
    QLineEdit* DBEdit4;      // DS
    QLineEdit* DBEdit9;      // SUMZ
    QComboBox* dbc1;         // VALZ
    QLabel* LabelPaid;       // "Итого опл,руб"
    QLineEdit* EditPaid;     // SUMO
    QPushButton* positionButton[planning::kPositions];   // "Осн.бюджет", "Бюд.2" .. "Бюд.10"
    // The state panel.
    QGroupBox* Panel10;
    QLabel* LabelState;
    QLineEdit* DBEdit2;      // ORG, shown only when the window is unlocked
    // Search and filter.
    QComboBox* cbp;
    QLineEdit* Edit1;
    QLabel* LabelField;
    QPushButton* Button23;   // "Поиск" / "Далее"
    QPushButton* Button36;   // "Фильтр"

    // Window variables set at each showing.
    int mz_cur_dep = 0;
    QString mz_cur_dep_text;
    QString mz_cur_dep_name;

    void FormShow() override;
    void FormHide() override;
    void DataSource1DataChange();
    void TzdBeforeEdit();
    void rgzClick();
    void Button1Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button20Click();
    void Button34Click();
    void Button35Click();
    void Button2Click();
    void Button3Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void positionClick(int position);   // Button7..Button10, Button28..Button33
    void dtp1Change();
    void DBEdit9Exit();
    void DBEdit9DblClick();
    void dbc1Change();
    void clearOnDoubleClick(const QString& field);
    void Button23Click();
    void cbpChange();
    void Button36Click();
    // Print and scans.
    void Button4Click();
    void Button11Click();   // "Акт"
    void Button12Click();   // "Сч,сч-ф"
    void Button13Click();   // "АКТ ->"
    void Button14Click();   // "Сч,сч-ф ->"
    void DBEdit2DblClick();
    // Approval: "На соглас." and the intake of the requests the mailbox holds for this department.
    void Button27Click();
    void addsog();
    // The budget-execution report.
    void Button19Click();
    // The treasury's reception and the register.
    void Button6Click();    // "Принять"
    void Button5Click();    // "Возврат"
    void lnDblClick();
    void Button21Click();   // "Вкл/Искл"
    void Button22Click();   // "Реестр"
    // The fields of the treasury request of position k of n made from request r.
    QList<std::pair<QString, QVariant>> treasuryRequest(const planning::Request& r, int k, int n) const;
    // Tests stop "Принять" before position k is appended (0: after the appends, before the request is marked).
    std::function<void(int k)> acceptStep;

    // The window opened for editing past the usual states (the count label's double-click): "На соглас." then
    // skips the completeness check.
    bool editUnlocked = false;

    // The completeness check with its messages; true when the request may leave.
    bool checkz();
    // The overrun check with its messages and log; true when no position overruns.
    bool pere();

    // The pickers, found by their instance names.
    Twg_dep& wg_dep() const;
    Twg_d& wg_d() const;
    Twg_s& wg_s() const;
    Tw_io* w_io() const;

private:
    void buildLayout();
    void buildHead(QWidget* parent);
    void buildAmounts(QWidget* parent);
    void buildPositions(QWidget* parent);
    QWidget* buildRight();
    void connectHandlers();

    dbf::Table& table() const;
    QString tableName() const;
    // Opens the department table under the filter in force, on its last record; shows the count.
    void openList();
    void showAll();
    // The current request locked and read again; another state than one of `states` (or a request gone)
    // refuses with a message and refreshes the list. The table is left in edit.
    dbf::Table& lockCurrent(std::initializer_list<int> states);
    [[noreturn]] void stateChanged();
    void writeAndRefresh(dbf::Table& t);
    planning::Request current() const;
    planning::RequestNumber takeNumber();
    void log(const QString& op, const QString& text);
    static QString moveLogText(const planning::Request& r);
    void logMove(const QString& op, const planning::Request& r);
    // Stores the request in edit and writes its log line in one transaction (both or neither), then refreshes.
    void writeLoggedAndRefresh(dbf::Table& t, const QString& op, const QString& text);
    void setField(const QString& field, const QVariant& value);
    void showScan(char kind);
    void storeScan(char kind);

    QString searchField_ = QStringLiteral("NUM");   // the grid column search and "Фильтр" work on
    QString stateFilter_;                     // of the state filter or the reception
    QList<std::pair<QString, QString>> prefixFilters_;   // "Фильтр": field and typed prefix
    bool inLayout_ = false;
    bool opening_ = false;   // the list is being opened: the grid's column is not the user's choice
};
