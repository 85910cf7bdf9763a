// The statement window "загрузка выписки": the active accounts, the source of each account's statement (its
// file, or its row of the positional settings NVIP), and the load into the account's work tables.
#pragma once

#include "platform/dbf/table.h"
#include "statements/statement_source.h"
#include "ui/data_source.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
class Navigator;
}

class Twnd_vn : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_vn(ui::Workstation& ws);
    ~Twnd_vn() override;

    // --- tables and their data sources ---
    std::optional<dbf::Table> Tabacc;   // koracc, active accounts
    std::optional<dbf::Table> NVIP;     // settings of the account's format, open while the account uses them
    std::optional<dbf::Table> Tabv;     // <ACC>: the loaded lines
    std::optional<dbf::Table> Tabost;   // o<ACC>: the loaded balance row
    ui::DataSource* DataSource1;        // accounts
    ui::DataSource* DataSource2;        // NVIP
    ui::DataSource* DataSource3;        // lines
    ui::DataSource* DataSource4;        // balance row

    // --- widgets ---
    QLabel* Panel1;                     // heading: "  Выписка из банка по счету" + the account
    ui::Grid* DBGrid1;                  // accounts
    QFrame* Panel4;                     // settings panel
    ui::Grid* DBGrid2;                  // NVIP rows
    ui::Grid* DBGrid3;                  // statement lines
    ui::Navigator* DBNavigator1;        // lines: first, last, delete
    QLineEdit* DBEdit15;                // SIN "Вх.ост"
    QLineEdit* DBEdit16;                // SOUT "Исх.ост"
    QLineEdit* DBEdit17;                // DATA "Дата"
    QLineEdit* DBEdit18;                // the account's VIP, or NVIP.PATH
    QCheckBox* cb1;                     // "Вып. 1c только по этому счету"
    QLineEdit* Edit1;                   // receipts register file ("~/" is the home folder)
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7;
    QPushButton *Button1, *Button2, *Button3, *Button4;

    // --- handlers ---
    void FormShow() override;
    void FormHide() override;
    void DataSource1DataChange();
    void DBGrid1CellClick();
    void Button1Click();   // "Выход"
    void Button3Click();   // "Файл"
    void Button4Click();   // "Параметры текст.вып."
    void BitBtn1Click();   // "Добавить"
    void BitBtn2Click();   // "Удалить"
    void BitBtn3Click();   // "Сохранить настройки"
    void BitBtn4Click();   // "Загр.вып.из файла"
    void BitBtn5Click();   // "Сформировать вручную"
    void BitBtn6Click();   // "Открыть последнюю"
    void BitBtn7Click();   // "Обработать"
    void Button2Click();   // "Поступления ЕФ"
    void balanceLeft();    // leaving a balance field stores the balance row

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QString accountField(const char* field) const;   // trimmed; empty without a current account
    QString account() const;
    int accountCode() const;
    bool usesVip() const;
    void showSource();
    void storeSource();
    void closeSettings();
    bool findSettings();
    void openWorkTables();
    void closeWorkTables();
    void editLines();      // navigator shown, lines editable
    void newLineValues();  // the defaults of the statement a new line starts with
    std::optional<statements::FormatSettings> settings() const;

    bool linesEditable_ = true;   // the branch workstation's load shows the lines read-only
};

namespace statements {
inline constexpr char16_t kNoSettingsRow[] = u"Строка настройки не найдена";
inline constexpr char16_t kCheckDatesYourself[] =
    u"Для такого формата выписки Вы должны самостоятельно проверить и исправить даты проводки плат.документов "
    u"(второй столбец таблицы выписки)";
} // namespace statements
