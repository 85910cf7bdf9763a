// TWnd_k: the counterparty book "Справочник контрагентов" over kl and its archive kla: payees with their bank
// details, searched by taxpayer number or comment, picked into requests, orders, reconciliation and contracts.
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

#include <QDate>
#include <optional>

#include "platform/dbf/table.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class Grid;
class RadioGroup;
}

namespace shell {
struct Counterparty;
}

class TWnd_k : public ui::Window {
    Q_OBJECT
public:
    explicit TWnd_k(ui::Workstation& ws);
    ~TWnd_k() override;

    // --- state kept between showings ---
    bool cpty_archive_view = false;   // the grid shows kla
    QString cpty_search_text;

    // --- data ---
    std::optional<dbf::Table> shown;  // kl, or kla in the archive view
    ui::DataSource* Tabk;             // over `shown`

    // --- controls ---
    QLabel* Panel1;                   // heading with the count
    ui::Grid* DBGrid1;
    QLineEdit* Edit1;                 // search box
    ui::RadioGroup* RadioGroup1;      // "Поиск": по инн, по коммент
    QPushButton* Button1;             // "Поиск" / "Далее"
    ui::RadioGroup* RadioGroup2;      // "Вид контрагента": все, заблокировано
    ui::RadioGroup* RadioGroup3;      // state: действующий, заблокированный
    QPushButton* Button2;             // "БД Архив" / "БД Действ."
    QPushButton* Button3;             // "В Архив" / "Восстановить"
    QPushButton* Button4;             // "Копия"
    QLabel* Panel2;                   // a click shows "КОММЕНТАРИЙ"
    QPushButton* Button5;             // "КОММЕНТАРИЙ"
    QPushButton* Button6;             // "Проверка ИНН"
    QPushButton* Button7;             // "ИНН по списку"
    QLabel* Panel3;                   // a click shows "БД"
    QPushButton* Button8;             // "БД"
    QPushButton* Button9;             // "Контрольная сумма"
    QLineEdit* DBEdit1;               // control sum R3
    QLabel* Panel4;                   // a double click shows the search for unused counterparties
    QPushButton* Button10;            // "Поиск неиспользуемых"
    QDateEdit* DateTimePicker1;       // last use before this date
    QCheckBox* CheckBox1;             // "Сброс в архив"
    QPushButton* Button11;            // "Новый"
    QPushButton* Button12;            // "Удалить"
    QPushButton* Button13;            // "Выход"
    QPushButton* Button14;            // "Спр.банков"

    // --- handlers ---
    void FormShow() override;
    void FormHide() override;
    void DBGrid1DblClick();           // the pick
    void Edit1KeyUp();                // nearest match on the current index
    void Button1Click();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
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
    void Button13Click();
    void Button14Click();

    // The account key check of the book (see shell/account_key.h).
    static QString getaccount(const QString& account, const QString& bic3);
    static int mlrazr(QChar c, int weight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void openShown();
    void closeShown();
    void applyOrder();
    void applyKindFilter();
    void showArchiveView();
    void updateHeading();
    void findNearest(const QString& text);
    shell::Counterparty current() const;
    QString currentField(const char* field) const;
    bool unusedBefore(const QDate& limit) const;
    QString tableName(bool archive) const;
};
