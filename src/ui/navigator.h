// The navigator bar of a data source: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
// Buttons are enabled by where the cursor stands and what it is doing; a window chooses which are shown.
#pragma once

#include "ui/data_source.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QToolButton;

namespace ui {

class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int buttonCount = 10;

    explicit Navigator(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    // Shows exactly these buttons.
    void setVisibleButtons(std::initializer_list<Button> buttons);
    // Delete asks "Удалить запись?" first (on by default).
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    QToolButton* button(Button which) const { return buttons_[which]; }
    // Does what the button does, through the window's dispatch.
    void press(Button which);

signals:
    // After a button's action succeeded.
    void clicked(ui::Navigator::Button button);

private:
    void act(Button which);
    void updateButtons();

    QPointer<DataSource> source_;
    std::array<QToolButton*, buttonCount> buttons_{};
    bool confirmDelete_ = true;
};

} // namespace ui
