// Twnd_bz1 ("Базы данных"): an administrator opens any table of the database folder exclusively, browses,
// edits, filters, empties and packs it, and runs the scheduled packing of the document tables.
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class Grid;
class Navigator;
}

class Twnd_bz1 : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_bz1(ui::Workstation& ws);

    ui::DataSource Tab;   // the table being maintained, open exclusively

    QLabel* Panel1;       // "Базы данных"
    QLabel* Label1;       // the table's name
    QLabel* Label2;       // its record count
    QLineEdit* Edit1;     // filter text
    QPlainTextEdit* Memo1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;

    void FormHide() override;
    void Button1Click(); // "ВЫХОД"
    void Button2Click(); // "Открыть"
    void Button3Click(); // "Упаковать"
    void Button4Click(); // "Индекс"
    void Button5Click(); // "Фильтр"
    void Button6Click(); // "Удалить все"
    void Button7Click(); // "РЕГЛ.УПАК."
    // Packs the open table; refused while an interrupted move points at its records.
    void pak();
    void TabAfterOpen();
    void TabAfterPost();

    // The folder and file name of the open table (empty when none was opened).
    const QString& tableFolder() const { return folder_; }
    const QString& tableName() const { return name_; }

private:
    // Opens the chosen table exclusively, filtered by `filter` (blank: no filter). A filter the parser refuses
    // leaves the table closed.
    void openTab(const QString& filter);
    void closeTab();
    bool isUserTable() const;

    QString folder_;
    QString name_;
    QString filter_;
};

namespace shell {
inline constexpr char16_t kDeleteAllQuestion[] = u"Удаляем все записи ?";
}
