// Twnd_fc (wnd_fc, "обработка платежных документов"): the branch workstation's statement lines and ВИРС requests;
// its dialogs Twnd_fcc ("Разделение документа") and Twnd_fccc ("Выбор параметров БДДС ").
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
} // namespace ui

class Twnd_fcc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_fcc(ui::Workstation& ws);
    QLineEdit* Edit1; // "Сумма документа", preset by the caller
    QLineEdit* Edit2; // "Сумма части"
    QPushButton *Button1, *Button2;
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    // The part typed, once the dialog closed with OK.
    double part() const;
};

class Twnd_fccc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_fccc(ui::Workstation& ws);
    QPushButton* Button3;             // "Получить справочники БДДС"
    QComboBox *cb1, *cb2, *cb3, *cb4; // "Поиск статьи", "Проект", "Вид Дт", "ЦФО"
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *Button1, *Button2; // "Выбрать", "Отмена"
    void Button3Click();
    void Button1Click();
    void Button2Click();
    void pick(QComboBox* box, QLineEdit* target);
    // Empties the lists and the choice (the main window's show of Twnd_fc).
    void clearChoice();
};

class Twnd_fc : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_fc(ui::Workstation& ws);
    ~Twnd_fc() override;

    QFrame *Panel3, *Panel4, *Panel5, *Panel2;
    QLabel *statusPanel, *linesCount, *requestsCount;
    ui::DataSource* Tabv; // statement lines of the pool
    ui::DataSource* Tabz; // requests of docz
    ui::Grid *DBGrid1, *DBGrid2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button6, *Button7, *Button9, *Button8;

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Panel2DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openTables();
    void closeTables();
    void withTablesClosed(const std::function<void()>& work);
    void status(const QString& text);
    std::optional<qint64> currentLine();
    std::optional<qint64> currentRequest();
    std::optional<dbf::Table> lines_, requests_;
};
