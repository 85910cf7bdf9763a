// The rouble payment-order window "Оформление руб.пп": the list of orders in preparation and sent, the order
// page with its details, the completion "Сумма пр." with the numbering, the order checks, deletion, blocking,
// the searches and the turnover with a bank.
#pragma once

#include "platform/dbf/table.h"
#include "requests/kvartal.h"
#include "ui/window.h"

#include <QDate>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

class Twnd_rpp : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_rpp(ui::Workstation& ws);
    ~Twnd_rpp() override;

    // --- state of the window ---
    bool rpp_print_view = false;   // the list shows the orders marked for printing
    bool rpp_edit_guard = false;   // the order page was entered last: sent or marked orders may not change
    bool tpl_purpose_mode = false; // the templates window fills the current order's purpose (else a new order)

    // --- data: the payment documents doc, always filtered ---
    std::optional<dbf::Table> doc;
    ui::DataSource* Tabp;          // the pickers of the books write into its current record

    // --- heading and top row ---
    QLabel* Panel1;                // "Оформление рублевых п.п." (a click reveals Button23)
    QLabel* Label1;                // number of orders listed
    QPlainTextEdit* Memo1;         // typeORG.txt
    QPushButton *Button1, *Button23, *BitBtn5, *BitBtn13, *Button25, *Button24, *Button27, *BitBtn6, *BitBtn7;
    QCheckBox* ccb2;               // "3": short printed numbers
    QCheckBox* cyin;               // "Код" of the 1C bank-client text

    // --- left panel ---
    ui::RadioGroup* rg1;           // "Фильтр"
    ui::RadioGroup* rg14;          // "организация"
    ui::RadioGroup* rg2;           // "Поиск"
    QLineEdit* Edit1;
    QPushButton *Button8, *BitBtn16, *Button19, *BitBtn15, *BitBtn14;
    ui::Grid* DBGrid2;

    // --- pages ---
    QTabWidget* PageControl1;
    QWidget* TabSheet1;            // "Список"
    QWidget* TabSheet2;            // "Пл.поручение"
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QComboBox* cbf;
    QLineEdit* eEf;
    QPushButton *Button26, *Button18, *BitBtn12, *BitBtn11, *Button15, *Button28, *BitBtn3;

    // --- order page (three panels: number, date and amount; payer and payee; tax fields and purpose) ---
    QFrame *numberPanel, *partiesPanel, *taxPanel;
    QLabel* Label5;                // "Сумма": a click makes the amount editable
    QLineEdit* sumEdit;
    QLabel* Label12;               // "Код (УИН) - 25!": a double click enables cyin
    QLineEdit* p109Edit;
    QPushButton *Button2, *Button3, *Button7, *Button4, *BitBtn8, *BitBtn9, *Button20, *Button21, *Button17,
        *Button22;
    QPushButton *Button5, *Button13, *Button29, *Button6, *Button16, *Button11, *Button12, *BitBtn2, *BitBtn10,
        *Button10, *Button14;
    QComboBox *cb1, *cbst, *cb106, *cb1071, *cb1072, *cb1073, *cb110, *ccb1;
    QCheckBox* cnd;                // "Налог.дт.": the mask of the tax document date
    QCheckBox* cch1;               // "только получат.": a tax template gives the payee only
    ui::RadioGroup* rv;            // "свой", "чужой"

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void ff14();
    void pageChanged();
    void Button1Click();
    void Button2Click();           // "Сумма пр."
    void BitBtn3Click();           // "Удалить"
    void Button18Click();          // "Блокировка п.п." (BitBtn16 the same)
    void Button19Click();          // "Разблокировать"
    void Button8Click();           // search panel
    void Button26Click();          // column search
    void Button27Click();          // "Оборот"
    void Button28Click();          // "Шрифт"
    void Button23Click();          // "инн"
    void Button24Click();          // " Банки"
    void Panel1Click();
    void Label5Click();
    void Label12DblClick();
    void TabpDataChange();
    // Order details.
    void Button3Click();           // "Плательщик"
    void Button7Click();           // "По умолчанию"
    void Button4Click();           // "Получатель"
    void BitBtn8Click();           // "Спр. корреспондентов"
    void BitBtn9Click();           // "Спр.банков"
    void Button20Click();          // "Р.сч"
    void Button21Click();          // "БИК"
    void Button17Click();          // "КБК"
    void Button22Click();          // "ОКТМО"
    void vatClick(int rate);       // "20", "18", "10"
    void Button6Click();           // "НДС не обл"
    void Button16Click();          // "Без НДС"
    void Button14Click();          // "Вексель"
    void taxBoxChosen(QComboBox* box, const QString& field);
    void cbstChosen();
    void cndClick();
    // Printing.
    void BitBtn6Click();           // "Пометить для печати"
    void BitBtn7Click();           // "Печать"
    void BitBtn11Click();          // "Отменить печать" (BitBtn14 the same)
    // Templates.
    void BitBtn2Click();           // "Сохранить как шаблон"
    void BitBtn10Click();          // "Взять шаблон"
    void Button10Click();          // "Назначение "
    void Button11Click();          // "Шаблоны налогов"
    void Button12Click();          // "Записать в нал.шаб."
    void BitBtn13Click();          // "Реестры П.П."
    void Button25Click();          // "Реестр Ормида": the daily register
    // Sending to the bank-client system.
    void BitBtn5Click();           // "Отправить (Выгрузить в Кл-Банк)"
    void BitBtn12Click();          // "Отменить отправку" (BitBtn15 the same)

    // --- operations other windows call ---
    // The order checks; true when the order may be marked for printing or sent. May move D4 (subsidiary).
    bool checkpp();
    bool kppqel();
    static QString getaccount(const QString& bic3, const QString& account);
    static int mlrazr(QChar c, int weight);
    requests::Quarter kvartal(const QDate& date) const;
    static QString newnum(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* newButton(const char* name, const QString& caption);
    QComboBox* newBox(const char* name, const QStringList& items, bool editable);
    static void inOneLine(ui::RadioGroup* group);
    void buildTop(QVBoxLayout* root);
    QWidget* buildLeftPanel();
    QWidget* buildListPage();
    QWidget* buildOrderPage();
    QWidget* buildNumberPanel();
    QWidget* buildPartiesPanel();
    QWidget* buildTaxPanel();
    void connectHandlers();
    void setupGrids();
    void openOrders(const QString& filter);
    void closeOrders();
    void guardEdit();
    void refuseDeleting();
    QString field(const char* name) const;
    bool hasOrder() const;
    void writeOrder(std::initializer_list<std::pair<const char*, QVariant>> values, bool post);
    void refuseLocked(const QString& message);
    void setOrderPanelsEnabled(bool on);
    void setPayeeControlsEnabled(bool on);
    void showBoxValues();
    void unguarded(const std::function<void()>& edit);
    void writeUnguarded(std::initializer_list<std::pair<const char*, QVariant>> values);
    QString ownMarksFilter() const;
    void showTemplates(bool purpose);

    int presenceModule_ = 0;
    bool searchAgain_ = false;
    bool columnSearchAgain_ = false;
};
