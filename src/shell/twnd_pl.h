// Twnd_pl: "Справочник плательщиков" (spl), the senders of receipts. The receipts window shows it to pick the
// sender of its current receipt; the comment of the row last left is the search text of the next showing.
#pragma once

#include "ui/window.h"

class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Twnd_pl : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_pl(ui::Workstation& ws);
    ~Twnd_pl() override;

    ui::DataSource* Tabpl;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLineEdit* Edit1;        // "Комментарий (поиск)"
    QPushButton* Button1;    // "Поиск" / "Далее"
    QPushButton* Button2;    // "Выход"
    QString payer_search;    // comment of the row current when the book was last hidden

    void FormShow() override;
    void FormHide() override;
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void DBGrid1DblClick();
};
