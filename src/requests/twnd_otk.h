// Twnd_otk (instance wnd_otk): the dialog of consolidated payments and of parts taken back. The requests window fills
// its list (the candidates of a merge, the members of a head, the parent of a part) and shows only the buttons of the
// operation at hand.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QLabel;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
}

class Twnd_otk : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_otk(ui::Workstation& ws);
    ~Twnd_otk() override;

    QLabel* Label1; // title
    QLabel* Label2; // count panel
    ui::Grid* DBGrid1;
    ui::DataSource* DataSource1;
    std::optional<dbf::Table> Tb1; // docz or doc, as the caller chose and filtered it
    QPushButton* Button3;          // "Объединить"
    QPushButton* Button5;          // "Объединить все"
    QPushButton* Button4;          // "Разъединить"
    QPushButton* Button2;          // "Вернуть часть"
    QPushButton* Button1;          // "Отмена"

    // The record of docz the operation is about: the head of a merge or split, the part taken back.
    qint64 otk_head_mark = 0;
    QString otk_head_priority; // the head's FPROG

    // Lists the records of `table` that `filter` accepts, under `title`, with the buttons given.
    void setList(const QString& table, const QString& filter, const QString& title,
                 std::initializer_list<QPushButton*> buttons);

    void FormShow() override;
    void FormHide() override;
    void Button3Click();
    void Button5Click();
    void Button4Click();
    void Button2Click();
    void Button1Click();

private:
    qint64 currentRec() const;
    bool samePriorityOrGoOn(const QString& memberPriority);
    void finish(ui::ModalResult result);
    QString table_, filter_;
};
