// The paper register "Векселя и депозитные сертификаты": one list of bills and deposit certificates (a type in a state,
// or an archive), the current paper's card, state steps, new papers, copies, search, sums and reference-book pickers.
#pragma once

#include "securities/bill_register.h"
#include "ui/window.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

class Twnd_vks : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_vks(ui::Workstation& ws);
    ~Twnd_vks() override;

    ui::DataSource* Qvv; // the list: vek<N> of one state, or veka<N>
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;

    ui::RadioGroup* rg1; // "Тип векселя / деп.сертификата"
    QFrame* Panel3;      // thin strip under the type choice
    QFrame* Panel4;      // button bar
    QPushButton *Button11, *Button12, *Button13, *Button14,
        *Button17; // Оформить, Выдать, В архив, Отмена, Контроль
    QPushButton *printDocButton, *Button25; // "Печать док.", "Справка"
    QPushButton *Button23, *Button24, *Button20, *Button21,
        *Button22;  // Невыдан, Просроч, Перечень, Депозитарий, Касса
    QFrame* Panel5; // editing area
    QPushButton *newButton, *copyButton, *searchButton;
    QLineEdit* Edit1;                  // search text
    QFrame* Panel10;                   // main data
    QFrame* Panel11;                   // issue data: payment date and bank
    QLabel* Panel7;                    // list heading
    QComboBox *cb1, *cb2, *cb10, *cb3; // kind, term, paper, location
    QCheckBox* cbbud;                  // receipts budget
    QDateEdit *dtp1, *dtp2, *dtp3, *dtp4, *dtp5, *dtp6, *dtp10, *dkk1, *dkk2, *dtppo, *dtpro, *DTPDSD, *DTPDED;
    QPushButton *issuerButton, *purposeButton, *bankButton, *depositoryButton, *departmentButton, *articleButton;
    QPushButton *interestButton, *discountButton,
        *saleButton; // "Сумма %", "Дисконт", "Сумма продажи"
    QLabel *orderLabel, *actLabel, *actDateLabel, *avalLabel;
    QLineEdit *DBEditNAKT, *DBEditDAKT, *DBEditDT2;
    QLabel *rateLabel, *interestLabel, *interestReceivedLabel, *discountLabel, *discountReceivedLabel;
    QLineEdit *DBEditPRST, *DBEditSPROC, *DBEditSPROP, *DBEditDELTA, *DBEditSDP;
    QPlainTextEdit* DBMemo1; // R1
    QPushButton* exitButton;

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void DataSource1DataChange();
    void QvvBeforePost();
    bool srokb();
    void Button11Click(); // "Оформить"
    void Button12Click(); // "Выдать"
    void Button13Click(); // "В архив"
    void Button14Click(); // "Отмена"
    void Button17Click(); // "Контроль"
    void cb1Change();
    void cb2Change();
    void cb10Change();
    void cb3Change();
    void cb3Exit();
    void newButtonClick();
    void copyButtonClick();
    void searchButtonClick();
    void issuerButtonClick();
    void purposeButtonClick();
    void bankButtonClick();
    void depositoryButtonClick();
    void departmentButtonClick();
    void articleButtonClick();
    void interestButtonClick();
    void discountButtonClick();
    void saleButtonClick();
    void Panel3DblClick();
    void exitButtonClick();

    // Reports: "Перечень" and its dialog, "Депозитарий", "Касса", "Невыдан", "Просроч", the information sheet
    // "Справка", the build of the chosen kind (ot6) and the cash statement.
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    // "Печать док.": the cash order window, shown beside the register.
    void printDocButtonClick();
    void ot6();
    void vip_kas();
    // Opens the saved statement workbook; tests replace it.
    std::function<void(const QString& path)> showWorkbook;

    // The list state this showing belongs to, and whether the list is open
    // read-only.
    int listState() const { return listState_; }
    bool listReadOnly() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildCard();
    QWidget* buildSumsPage();
    QWidget* buildMorePage();
    void connectHandlers();
    void openList();
    void closeList();
    void applyState();
    void applyType();
    // A change of the current paper made on the paper as stored, while it is in the state the list shows:
    // `check` gives the step's own refusal. True when written.
    bool writeOnList(const std::function<QString()>& check, const std::function<void()>& write,
                     ui::MessageKind kind = ui::MessageKind::Warning);
    // The refusal of a step of the list of state `state` on the paper as stored: the paper has left that state, or
    // `rule` refuses it ("" when the step may go on).
    QString stepRefusal(int state, const std::function<QString(const securities::BillField&)>& rule) const;
    bool hasPaper() const;
    QString text(const char* field) const;
    // The current paper's fields as the register's checks read them.
    std::function<QString(const QString&)> paper() const;
    void writeAndSave(const QString& field, const QVariant& value);
    void pickDate(QDateEdit* picker, const char* field);
    void showLocation();
    void openReferencePicker(int mode, const char* field);
    // Leaves the paper being edited (ui::DataSource::settle): a refusal stops the operation.
    void settlePaper();

    std::optional<QString> chooseIssuer(const QStringList& issuers);

    int listState_ = 0;
    int reportKind_ = 0;    // the report kind and its variant, from the choice to the build
    int reportVariant_ = 0;
    bool forcedEditable_ = false; // the hidden switch reopened the list editable
    bool quiet_ = false;          // pickers and boxes are being set by the window itself
};
