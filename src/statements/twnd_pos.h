// The receipts window "Поступления" (wnd_pos): the receipts in work (docp) or one month of their archive
// (docp<yymm>); intake from the statement pool, classification by a receipts budget article, archiving, copies,
// search, the exchange files and the split by a register.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <QDate>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ui {
class DataSource;
class Grid;
class Lookup;
class Navigator;
class RadioGroup;
} // namespace ui

class Twnd_pos : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_pos(ui::Workstation& ws);
    ~Twnd_pos() override;

    // The table shown: docp, or the archive month of the archive view. The budget window's pick, the payers book
    // and the department directory write into its current record.
    ui::DataSource* Tabpos;
    std::optional<dbf::Table> table;
    QString tableName;   // "docp" or "docp<yymm>"

    QLabel* Panel1;        // title; a double click shows the hidden filter
    QLabel* countLabel;    // record count of the table shown
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QWidget* recordPanel;
    QLineEdit* rateEdit;   // KURS
    QFrame* Panel5;        // the last pick: ee4 article, ee5 name, Edit3..Edit8
    QLineEdit *ee4, *ee5, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QFrame* Panel6;        // central mode: the dimensions
    QComboBox *cb1, *cb2, *cb3, *cb4;
    ui::RadioGroup* dg2;   // form of receipt TO
    QWidget* activityPanel; // outside the central mode: VAYN as activity type
    QLineEdit* Edit2;      // search text
    QDateEdit *dtp1, *dtp2; // archive view: first and last day
    QWidget* filterPanel;
    QLineEdit *Edit9, *Edit10, *Edit11, *Edit12;   // hidden filter: project, activity kind, ЦФО, article

    QPushButton* Button1;    // "Выход"
    QPushButton* Button2;    // "Новые"
    QPushButton* Button3;    // "Статья бюджета"
    QPushButton* Button4;    // "Отправитель"
    QPushButton* Button5;    // "-"
    QPushButton* Button6;    // "Просмотр"
    QPushButton* Button7;    // "В текст.файл"
    QPushButton* Button8;    // "Поиск" / "Далее"
    QPushButton* Button9;    // "По умолчанию"
    QPushButton* Button10;   // "В АРХИВ"
    QPushButton* Button11;   // "Департамент"
    QPushButton* Button12;   // "В фин.деп."
    QPushButton* Button14;   // "-> ВИРС"
    QPushButton* Button15;   // "Замена"
    QPushButton* Button16;   // "Копия"
    QPushButton* Button17;   // "-> БУХ"
    QPushButton* Button18;   // "Реестр поступлений ЛЮМА"
    QPushButton* Button19;   // "Фильтр"

    void FormShow() override;
    void FormHide() override;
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
    void Button11Click();
    void Button12Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Panel1DblClick();

    // The receipts export for the target export_for_accounting (Twnd_pos.outsim1).
    void outsim1();

    // Opens `name` (docp or an archive month) with `filter`, goes to the last record and shows the count.
    void openTable(const QString& name, const QString& filter = {});
    QString currentFilter() const { return filter_; }
    // The first and last day of the records shown (the archive view's dates; the business month otherwise).
    QDate periodStart() const;
    QDate periodEnd() const;
    bool archiveView() const { return archive_; }

    // The record the cursor stands on once the row being edited is left (what was typed posted, an untouched new
    // row dropped); nothing when no record is left.
    std::optional<qint64> currentReceipt();
    // A row stands for a book to write its pick into: the receipt on view, or the new one being typed, left as it is.
    bool rowForPick() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildRecordPanel();
    QWidget* buildButtons();
    void applyVisibility();
    void setColumns(int dictionaryYear);
    void recordChanged();
    // Refuses to store the receipt, naming `field` (the keyboard goes there), once the locks are let go.
    [[noreturn]] void refuseStoring(const QString& field, const QString& text);
    void refuseBookingTyped();
    void refuseDeletingBooked();
    void reread(std::optional<qint64> stayOn = {});
    QString text(const char* field) const;

    bool archive_ = false;
    QString filter_;
    QDate businessDate_;
};
