// The KBK and OKATO directory "Справочник КБК": an editable list of kbkf or okato, the selections by kind and
// type, the social-tax filter, the prefix search, the control sum, and the pick into the caller's record.
#pragma once

#include "platform/sql/query.h"
#include "ui/window.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
}

namespace orders {
struct KbkList;
}

class Twnd_kbk : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_kbk(ui::Workstation& ws);
    ~Twnd_kbk() override;

    std::optional<sql::Query> qkbk;
    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLineEdit* Edit1;              // search
    QPushButton* Button1;          // "Выход"
    QWidget* kbkPanel;             // shown for kbkf only
    ui::RadioGroup* rg1;           // "Вид"
    ui::RadioGroup* rg2;           // "Тип"
    QPushButton* Button2;          // "Весь справочник"
    QPushButton* Button3;          // "Контр.сумма"
    QWidget* requestPanel;         // shown in the request mode
    QComboBox* DBComboBox1;        // "Изменить тип КБК "
    ui::RadioGroup* re1;           // "Фильтр"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void kindOrTypeClick();
    void Button2Click();
    void Button3Click();
    void re1Click();
    void Edit1Change();
    void DBGrid1DblClick();

    // Whether the list is of kbkf (else okato).
    bool listsKbk() const { return listsKbk_; }

private:
    void openList(const orders::KbkList& list);
    void closeList();
    void beforeInsert();
    void afterInsert();

    bool listsKbk_ = true;
};
