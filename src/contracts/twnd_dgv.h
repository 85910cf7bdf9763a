// Twnd_dgv ("Договора", instance wnd_dgv): the register of contracts with the
// head card, the stage card, the search over every register, creation, copy and
// moves, the checks of sums and the pick into a request.
#pragma once

#include "contracts/contract_book.h"
#include "contracts/contract_statements.h"
#include "ui/window.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace dbf {
class Table;
}

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

namespace contracts {
class PeriodCollection;
class ShellLink;
} // namespace contracts

class Twnd_dgv : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_dgv(ui::Workstation& ws);
    ~Twnd_dgv() override;

    // The recomputes and the archive check collect documents through this link,
    // the presence file of module 5 goes through the shell link (src/app wires
    // both; they must outlive the window).
    void setPeriodCollection(contracts::PeriodCollection* link);
    void setShellLink(contracts::ShellLink* link);

    ui::DataSource* Tdg; // heads of the opened register table
    ui::DataSource* qet; // stages of the current head
    ui::DataSource* Tl;  // the register's limit (central mode)

    // Head card
    QPushButton* Button2;  // "Нов."
    QPushButton* Button31; // "Копия"
    ui::Navigator* DBNavigator1;
    QLineEdit* DBEdit1;    // COD
    QLineEdit* DBEdit2;    // KLT
    QLineEdit* DBEdit3;    // RNUM
    QLineEdit* DBEdit4;    // NDOG
    QDateEdit* dtp1;       // DED
    QComboBox* cb1;        // currency
    QLineEdit* DBEdit5;    // SPLAN
    QLineEdit* DBEdit6;    // SPOD
    QPushButton* Button25; // "?" of the head
    QLineEdit* DBEdit7;    // SOPL
    QPushButton* Button5;  // mode: "Полный" / "Упрощенный"
    QLineEdit* DBEdit8;    // DOP1
    QLineEdit* DBEdit9;    // DOP2
    QDateEdit* dtp2;       // DST
    QPushButton* Button6;  // "По": "до исп.обязат."
    QLineEdit* DBEdit10;   // R2
    QDateEdit* dtp3;       // R2 picker
    QPushButton* Button7;  // "Контрагент"
    QLineEdit* DBEdit11;   // R1
    QLineEdit* DBEdit12;   // NMPOL
    QPushButton* Button12; // "Вид работ"
    QLineEdit* DBEdit13;   // TIPD
    QPushButton* Button13; // "Куратор"
    QLineEdit* DBEdit14;   // FIOZ
    QLabel* curatorLabel;
    QLineEdit* DBEdit15;   // R3
    QLineEdit* DBEdit16;   // R4
    QLineEdit* DBEdit17;   // SRUR
    QPushButton* Button29; // "Огр.руб.сум." of the head
    QCheckBox* cb3;        // "Рассчитать сумму руб.покр.дог."

    // Stage card
    QTabWidget* cardTabs;   // the contract's card and its stage's card, one page each
    QWidget* stagePanel;
    QPushButton* Button3; // "Нов.этап"
    ui::Navigator* DBNavigator2;
    QLineEdit* DBEdit20;   // ET
    QPushButton* Button14; // stage name pick
    QLineEdit* DBEdit21;   // TIPD
    QLineEdit* DBEdit22;   // NDOG
    QDateEdit* dtp4;       // DST
    QDateEdit* dtp5;       // R2
    QLineEdit* DBEdit23;   // R2 as text
    QLineEdit* DBEdit24;   // SPLAN
    QLineEdit* DBEdit25;   // SPOD
    QPushButton* Button26; // "?" of the stage
    QLineEdit* DBEdit26;   // SOPL
    QLineEdit* DBEdit27;   // NMPOL
    QLabel* startMark;     // "Стартовый этап (док.в сист.отсутствуют)"
    QLineEdit* DBEdit28;   // KLT
    QLineEdit* DBEdit29;   // SRUR
    QPushButton* Button30; // "Огр.руб.сум." of the stage
    QCheckBox* cb4;        // "Рассчитать сумму руб.покр.эт. "

    // Tool panel
    QComboBox* cr1;        // registers
    QPushButton* Button15; // "Список"
    QPushButton* Button16; // "Текущ" / "Архив"
    QPushButton* Button17; // "Местонахождение"
    ui::RadioGroup* rg1;   // "Сортировка"
    QLineEdit* Edit1;      // search value
    QPushButton* Button1;  // "Поиск"
    QCheckBox* cb2;        // search over every register
    QPushButton* Button4;  // "Фильтр"
    QPushButton* Button10; // "В архив"
    QPushButton* Button9;  // "Контроль"
    QPushButton* Button24; // "Проверка по архиву"
    QPushButton* Button8;  // "Справка"
    QPushButton* Button18; // "Отчет"
    QPushButton* Button19; // "По ИНН"
    QPushButton* Button20; // "Опись"
    QPushButton* Button32; // "В файл"
    QPushButton* Button22; // "Календ.отч."
    QDateEdit* dtp10;      // statement period start
    QDateEdit* dtp11;      // statement period end
    QPushButton* Button11; // "Указать в заявке"
    QPushButton* Button21; // "ВЫХОД"
    QProgressBar* ProgressBar1;
    QLabel* Label1;    // "Итого ТЕКУЩ 12 шт."
    ui::Grid* DBGrid1; // heads
    ui::Grid* DBGrid2; // stages
    QWidget* limitPanel;
    QPushButton* Button27; // "ЛИМИТ"
    QLineEdit* DBEdit30;   // STEK
    QPushButton* Button28; // "?" of the limit

    void FormShow() override;
    void FormHide() override;

    // Opens the current register's table (current or archive) and, in the central
    // mode, its limit.
    void getbd();
    // Moves the current contract into `target` (journal: register `reg`); false
    // when refused. `refusal`, when given, decides on the contract as stored,
    // under the lock of the move ("" lets it move); `headChanges` are made on
    // the head with the move.
    bool bdc(const QString& target, int reg, const std::function<QString(dbf::Table& head)>& refusal = {},
             const tables::FieldChanges& headChanges = {});
    // A check a step of contract_book.h makes on the head it locked and read again; it throws to stop the step.
    using HeadCheck = std::function<void(dbf::Table& head)>;

    void Button1Click();   // "Поиск"
    void Button2Click();   // "Нов."
    void Button3Click();   // "Нов.этап"
    void Button4Click();   // "Фильтр"
    void Button5Click();   // accounting mode
    void Button6Click();   // "по": until the obligations are met
    void Button7Click();   // "Контрагент"
    void Button8Click();   // "Справка"
    void Button9Click();   // "Контроль"
    void Button10Click();  // "В архив" of the whole list
    void Button11Click();  // "Указать в заявке"
    void Button12Click();  // "Вид работ"
    void Button13Click();  // "Куратор"
    void Button14Click();  // stage name
    void Button15Click();  // "Список"
    void Button16Click();  // "Текущ" / "Архив"
    void Button17Click();  // "Местонахождение"
    void Button18Click();  // "Отчет"
    void Button19Click();  // "По ИНН"
    void Button20Click();  // "Опись"
    void Button22Click();  // "Календ.отч."
    void Button24Click();  // "Проверка по архиву"
    void Button25Click();  // "?" of the head
    void Button26Click();  // "?" of the stage
    void Button27Click();  // "ЛИМИТ"
    void Button28Click();  // "?" of the limit
    void Button29Click();  // "Огр.руб.сум." of the head
    void Button30Click();  // "Огр.руб.сум." of the stage
    void Button31Click();  // "Копия"
    void Button32Click();  // "В файл"
    void Action1Execute(); // Ctrl+A: exclusion mark of the stage

    // The register number shown, and the table of heads opened.
    int currentRegister() const;
    QString headTable() const { return headTable_; }
    QList<contracts::RegisterEntry> registers() const { return registers_; }
    contracts::SortKey sortKey() const;
    // The currency codes of the contract currency list, by position.
    QStringList currencyCodes() const;

private:
    void buildLayout();
    QWidget* buildHeadCard();
    QWidget* buildStageCard();
    QWidget* buildTools();
    void connectHandlers();
    void fillCurrencies();
    void fillRegisters();
    void headChanged();
    void openStages();
    void showCounter();
    void setArchiveShown(bool archive);
    void applySort();
    void locate();
    void locateCode(qint64 code);
    bool fullContract() const;
    qint64 headRec() const;
    QList<qint64> shownRecords(ui::DataSource* source) const;
    QList<qint64> shownStages() const;
    // Leaves the stage and the contract being edited (ui::DataSource::settle): a refusal stops the operation.
    void settle();
    // The same before a button acting on the current contract, or on its current stage: true when a stored one is
    // current (ui::DataSource::settleOnRecord).
    bool settleOnContract();
    bool settleOnStage();
    void refreshHeads();
    // Runs `step` with a check that asks `refusal` about the head as stored, under the lock the step takes: a
    // refusal ("" lets the step go on) stops it with nothing written and is shown. The heads are read again either
    // way. Returns the refusal.
    QString onStoredHead(const std::function<void(const HeadCheck& whenLocked)>& step,
                         const std::function<QString(dbf::Table& head)>& refusal);
    void collect(qint64 code, qint64 stage);
    void toggleEditable(QLineEdit* edit);
    void toggleStartStage();
    void refuseStageInsert();
    void writeDate(ui::DataSource* source, const char* field, const QDate& date);
    QString dataFolder() const;
    // The payment currencies of every contract over the statement period, after
    // the user agreed to the period; nothing when refused.
    std::optional<QHash<qint64, QStringList>> dogval();
    // The current contract with its stage list and the statement period.
    contracts::StatementRequest statementRequest() const;
    contracts::StatementHead statementHead() const;
    QString registerName(int number) const;
    // Heads of every register (or of `only`), current and/or archived, for the lists.
    QList<contracts::ListedContract> listRegisters(std::optional<int> only, bool current, bool archive,
                                                   const QString& innPrefix,
                                                   const QHash<qint64, QStringList>& paidIn);
    void previewList(const QString& title, const QList<contracts::ListedContract>& list);

    std::unique_ptr<dbf::Table> heads_;
    std::unique_ptr<dbf::Table> stages_;
    std::unique_ptr<dbf::Table> limit_;
    QString headTable_;
    QList<contracts::RegisterEntry> registers_;
    // The rouble-ceiling controls of head and stage with their captions, shown for currency contracts only.
    std::vector<QWidget*> ceilingControls_;
    contracts::PeriodCollection* collection_ = nullptr;
    contracts::ShellLink* shell_ = nullptr;
    bool filtered_ = false;
    bool loading_ = false;
};
