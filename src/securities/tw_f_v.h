// The second-generation bill register "Векселя": the list of bills by state, the current bill's card, new
// bills and copies, deletion, stage steps, search, maturity tests and the appendices.
#pragma once

#include "platform/dbf/table.h"
#include "securities/bill_register.h"
#include "securities/maturity.h"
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

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

class Tw_f_v : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_f_v(ui::Workstation& ws);
    ~Tw_f_v() override;

    std::optional<dbf::Table> Tv;     // vek_f, filtered by the chosen state
    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLabel* countLabel;               // number of bills listed

    ui::RadioGroup* rg1;              // "состояние"
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QPushButton *Button10, *Button11;
    QLineEdit* Edit1;                 // search text
    QDateEdit* dtp55;                 // date of the maturity test
    QComboBox *cb1, *cb2, *cb3, *cb4;
    QDateEdit *dt1, *dt2, *dt3, *dt4, *dt5;
    QFrame* Panel1;                   // main parameters
    QFrame* Panel2;                   // rate and income
    QFrame* Panel3;                   // taken on and off the books, pledge
    QFrame* Panel4;                   // bottom panel: a double click unlocks the stage buttons
    QLineEdit *DBEditD4, *DBEditD5, *DBEditR2;
    QPlainTextEdit *DBMemo1, *DBMemo2; // R3, R4

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void Button1Click();              // "Выход"
    void Button2Click();              // "Эмитент"
    void Button3Click();              // "Создать"
    void Button4Click();              // "Удалить"
    void Button5Click();              // "Копия"
    void Button6Click();              // "Отчеты"
    void Button7Click();              // "<- Этап"
    void Button8Click();              // "Этап ->"
    void Button9Click();              // "Поиск" / "Далее"
    void Button10Click();             // "Погашение в мес"
    void Button11Click();             // "Погашение в кв"
    void cb1Change();
    void cb2Change();
    void cb3Change();
    void cb4Change();
    void dt1Change();
    void dt2Change();
    void dt3Change();
    void dt4Change();
    void dt5Change();
    void Panel4DblClick();
    void DataSource1DataChange();

    // Maturity routines; with `show` their message is shown.
    securities::DueTest rusdatpog(bool show, const QString& condition, const QDate& start, const QDate& end,
                                  const QDate& first, const QDate& second, const securities::BillFacts& bill);
    securities::DueMonth rusdata(bool show, const QDate& date);
    securities::DueQuarter rusdatkv(bool show, const QDate& date);

    // The issuer book's choice: written into the current bill and posted.
    void setIssuer(const QString& issuer);
    bool unlocked() const { return unlocked_; }
    // Opens a finished appendix; the desktop's program by default.
    std::function<void(const QString& path)> showWorkbook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildCard();
    void openList();
    void closeList();
    // A list, calendar or picker writing into the current bill: into the panel of the main parameters or into
    // the booking rows, as the bill's state as stored allows.
    void writeField(const QString& field, const QVariant& value);
    void writeInPanel(bool mainParameters, const std::function<void()>& write);
    QString fieldText(const QString& field) const;
    securities::BillField bill() const;
    void applyStatePanels();
    // The maturity test of the current bill over [start, end], with its message.
    void testCurrentBill(const QDate& start, const QDate& end);
    QString newCode();

    bool unlocked_ = false;
    // The main parameters opened by the unlock whatever the current bill's state, until another bill is current or
    // the panels follow the state again.
    bool mainPanelUnlocked_ = false;
    bool listing_ = false;            // the list is being reopened: no handler writes
};
