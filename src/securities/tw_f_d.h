// The deposit deals "Сделки" (heading "Учет сделок"): the deal list by stage, the deal's card by stage, new deals
// and copies, planned interest, stage steps, the search in the list, and the operations of the monthly archives
// that fill the deal's payment orders.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <functional>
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

class Tw_f_d : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_f_d(ui::Workstation& ws);
    ~Tw_f_d() override;

    std::optional<dbf::Table> Tq;     // depo, filtered by stage
    std::optional<dbf::Table> Ttop;   // top: the operations found
    ui::DataSource* DataSource1;
    ui::DataSource* DataSource2;
    ui::Grid* DBGrid1;
    ui::Grid* DBGrid2;
    ui::Navigator* DBNavigator1;
    QLabel* Label14;                  // number of deals listed
    QLabel* Panel1;                   // the heading "Учет сделок"

    ui::RadioGroup* rg1;              // "состояние сделки"
    ui::RadioGroup* drg1;             // day-count basis
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QPushButton* Button10;
    QComboBox *cb1, *cb2, *cb3, *cb4;
    QLineEdit* e1;
    QDateEdit *dtp1, *dtp2, *dtp3, *dtp4, *dtp5, *dtp6;
    QPlainTextEdit* DBMemo1;          // COM
    QFrame* PanelMain;                // type, bank, comment
    QFrame* PanelTerms;               // amount, dates, days, rates and interest
    QFrame* PanelOrders;              // the three payment orders
    QFrame* Panel4;                   // the operation search

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void Button1Click();              // "Выход"
    void Button2Click();              // "Создать"
    void Button3Click();              // "Удалить"
    void Button4Click();              // "Копия"
    void Button5Click();              // "Поиск" / "Далее"
    void Button6Click();              // "Поиск расчетных операций"
    void Button7Click();              // "Сумма план %"
    void Button8Click();              // "Отчет"
    void Button9Click();              // "<- Этап"
    void Button10Click();             // "Этап ->"
    void etap();
    void cb1Change();
    void typeOrBankChange();
    void dtp1Change();
    void dtp2Change();
    void DBGrid2DblClick();
    void Panel1DblClick();
    void Panel4DblClick();
    void DataSource1DataChange();

    // The hidden switch: every later report shows its filter first.
    bool showsReportFilter() const { return showReportFilter_; }
    // Opens a finished report; the desktop's program by default.
    std::function<void(const QString& path)> showWorkbook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildCard();
    QWidget* buildSearch();
    void openList();
    void closeList();
    void closeOperations();
    void chooseNewDeals();
    bool hasDeal() const;
    QString fieldText(const QString& field) const;
    // The stage of the current deal (as stored, once its edit has read it again).
    int storedStage() const;
    // Why the panel editable up to `lastStage` takes no change at the deal's stage ("" when it does).
    QString panelRefusal(int lastStage) const;
    // `write` on the deal as stored, when its stage is `lastStage` or earlier.
    void writeOnStage(int lastStage, const std::function<void()>& write);
    void appendDeal(const QList<std::pair<QString, QVariant>>& values);
    void applyStagePanels();

    bool showReportFilter_ = false;
    bool listing_ = false;            // calendars being set: nothing is written
};
