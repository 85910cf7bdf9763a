// The deals with bills "Сделки с векселями": the deal list by stage and type, the deal's card with its documents
// and twenty bill slots, new deals, attaching and detaching bills, stage steps and the deal's bill list.
#pragma once

#include "platform/dbf/table.h"
#include "securities/bill_register.h"
#include "securities/tw_em.h"
#include "ui/window.h"

#include <QDate>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

class Tw_f_s : public ui::Window, public securities::CounterpartyTarget {
    Q_OBJECT
public:
    explicit Tw_f_s(ui::Workstation& ws);
    ~Tw_f_s() override;

    std::optional<dbf::Table> Tv;       // vek_s, filtered by stage and type
    std::optional<dbf::Table> Tv2;      // vek_f: the bill list dg2
    ui::DataSource* DataSource1;
    ui::DataSource* DataSource2;
    ui::Grid* DBGrid1;
    ui::Grid* dg2;
    ui::Navigator* DBNavigator1;
    QLabel* ln;                          // number of deals listed

    ui::RadioGroup* rg1;                 // "состояние"
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QComboBox *cb3, *cb4;
    QDateEdit *dt1, *dt2, *dt21, *dt22, *dt23, *dt24, *dt3, *dt31;
    QLineEdit* DBEditSlot[20];           // DBEdit12 .. DBEdit31: the slots V1 .. V20
    QLineEdit *DBEditNF1, *DBEditDF1;
    QLabel* returnLabel;                 // "По", over the return fact
    QPlainTextEdit* DBMemo1;             // R3
    QFrame* Panel1;                      // header: type, counterparty, totals
    QFrame* Panel2;                      // documents
    QFrame* Panel3;                      // bills

    enum class ListMode { Pick, View };
    ListMode listMode() const { return listMode_; }

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void Button1Click();                 // "Выход"
    void Button2Click();                 // "Создать"
    void Button3Click();                 // "Удалить"
    void Button4Click();                 // "+ вексель"
    void Button5Click();                 // "<- Этап"
    void Button6Click();                 // "Этап ->"
    void Button7Click();                 // "Фильтр"
    void Button8Click();                 // "Векселя по сделке"
    void Button9Click();                 // "Контрагент"
    void cb3Change();
    // One routine for the twenty slot edits: DBEdit12 (slot V1) .. DBEdit31 (slot V20).
    void DBEditDblClick(int editNumber);
    void dg2DblClick();
    void DataSource1DataChange();
    // Opens the current deal's bills in the bill list; false (after its message) when no slot is filled.
    bool spvek();

    // The issuer book's choice for the current deal (em_pick_target 1).
    void setCounterparty(const QString& inn, const QString& name) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildCard();
    void openList(const QString& filter);
    void closeList();
    void openBillList(const QString& filter);
    void closeBillList();
    QString stateFilter() const;
    void chooseNewDeals();
    bool hasDeal() const;
    QString fieldText(const QString& field) const;
    // Runs a step of bill_deals.h on the current deal, then shows the deal and the bill list anew and the refusal;
    // true when the step was not refused.
    bool runStep(const std::function<QString(qint64 dealRec)>& step);
    // The current deal's fields as the checks read them.
    securities::BillField deal() const;
    // A calendar's date written into a document date of the deal, as stored.
    void writeDocumentDate(const QString& field, const QDate& date);
    void applyStagePanels();

    ListMode listMode_ = ListMode::View;
    QString billFilter_;                 // the bill list's last filter
    bool listing_ = false;               // calendars being set: nothing is written
};
