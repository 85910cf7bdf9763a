// The tax and payroll register window: loads a register (dBase table, tab-separated text, the engineering
// subsidiary's and the parent company's workbooks) into the work table, shows it for correction and turns it
// into rouble payment orders.
#pragma once

#include "orders/register_runs.h"
#include "platform/dbf/table.h"
#include "ui/grid_columns.h"
#include "ui/window.h"

#include <optional>

class QDateEdit;
namespace ui {
class Grid;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Navigator;
} // namespace ui
namespace orders {
struct LoadedRegister;
}

class Twnd_n : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_n(ui::Workstation& ws);
    ~Twnd_n() override;

    std::optional<dbf::Table> reg; // the register loaded last
    QString registerPath;          // its file; empty while no register is open
    ui::DataSource* Tab;

    QLabel* Panel1; // "Загрузка налогового шаблона": a double click shows the payroll panel
    QPushButton *Button1, *Button2, *Button5, *Button9, *Button11, *Button4, *Button6, *Button3, *Button10, *Button12,
        *Button7, *Button8;
    QDateEdit* dtp1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11;
    QLineEdit* esum;
    QGroupBox* Panel7; // "Для ЛЮМА (з.п.)"
    QLineEdit *e1, *Edit12, *Edit13, *Edit14;
    QGroupBox* Panel9; // the engineering subsidiary's tax defaults
    QLineEdit *Edit15, *Edit16, *Edit17, *Edit18, *Edit19, *Edit20, *Edit21;
    QGroupBox* Panel10; // the parent company's defaults
    QLineEdit *Edit22, *Edit23, *Edit24, *Edit25, *Edit26, *Edit27;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;

    void FormShow() override;
    void FormHide() override;
    void Panel1DblClick();
    void Button1Click();
    void Button2Click();  // "Файл реестра"
    void Button5Click();  // "Из TXT"
    void Button7Click();  // "Загрузить EXCEL"
    void Button9Click();  // "Налоги ЛЮМА"
    void Button11Click(); // "Из EXCEL"
    void Button4Click();  // "Бюджет"
    void Button6Click();  // "Заявка №"
    void Button3Click();  // "Сформировать п.п. (ДОРН)"
    void Button10Click(); // "ПП ЛЮМА"
    void Button8Click();  // "П.П."
    void Button12Click(); // "Сформировать п.п. Ормида"

    // The folder registers are loaded from and into.
    QString registerFolder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFields();
    void connectHandlers();
    void openRegister(const QString& path);
    void closeRegister();
    std::optional<QString> chooseFile();
    // Loads the rows into the work table and opens it; shows what was loaded.
    void loadWorkTable(const orders::LoadedRegister& loaded);
    void hideColumns(std::initializer_list<const char*> fields);
    void relabel(const char* field, const QString& caption);
    void run(orders::RegisterRun kind);
    orders::RunSettings settings() const;
    QList<ui::Column> gridColumns_;
};
