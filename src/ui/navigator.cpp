// Navigator: one row of tool buttons driving a data source.
#include "ui/navigator.h"

#include "ui/field_link.h"
#include "ui/window.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {

// Turns button clicks into calls on a data source and keeps the buttons enabled to match its
// state. A click goes to press(), which runs act() and then emits the clicked signal inside
// runGuarded. updateButtons() works out the enabled state afresh from the source, after a press
// and on the source's own change signals. The Button value is the shared index into the looks, the
// widgets and the enabled flags.
struct ButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// Entry i describes Button(i): entry 4, "Insert", must stay at the place of Navigator::Insert, or
// a button would show one action and do another.
const ButtonLook kLooks[Navigator::buttonCount] = {
    {"First", "|◀", "Первая запись"},   {"Prior", "◀", "Предыдущая запись"},
    {"Next", "▶", "Следующая запись"},  {"Last", "▶|", "Последняя запись"},
    {"Insert", "+", "Добавить запись"}, {"Delete", "−", "Удалить запись"},
    {"Edit", "✎", "Изменить запись"},   {"Post", "✓", "Сохранить изменения"},
    {"Cancel", "✕", "Отменить изменения"}, {"Refresh", "⟳", "Обновить"},
};

} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < buttonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kLooks[i].name));
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromUtf8(kLooks[i].hint));
        // Without focus on click, the cell or field being edited keeps the keyboard while the bar
        // is used.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { press(Button(i)); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    layout->addStretch();
    updateButtons();
}

void Navigator::setDataSource(DataSource* source)
{
    // The old source may outlive this link; left connected, it would go on triggering updates
    // here.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &Navigator::updateButtons);
        connect(source, &DataSource::stateChanged, this, &Navigator::updateButtons);
        connect(source, &DataSource::rowsReset, this, &Navigator::updateButtons);
    }
    updateButtons();
}

void Navigator::setVisibleButtons(std::initializer_list<Button> shown)
{
    for (QToolButton* b : buttons_)
        b->setVisible(false);
    for (Button which : shown)
        buttons_[which]->setVisible(true);
}

void Navigator::press(Button which)
{
    if (!source_)
        return;
    // The signal follows act() within the same guarded call, so an action that throws is never
    // announced as done.
    runGuarded(this, [this, which] {
        act(which);
        emit clicked(which);
    });
    updateButtons();
}

void Navigator::act(Button which)
{
    // Relies on press() having checked source_ for null.
    DataSource& s = *source_;
    switch (which) {
    case First: s.first(); break;
    case Prior: s.prior(); break;
    case Next: s.next(); break;
    case Last: s.last(); break;
    case Insert: s.insert(); break;
    case Edit: s.edit(); break;
    case Post: s.settle(); break; // what was typed is stored; a new row nobody typed into is dropped
    case Cancel: s.cancel(); break;
    case Refresh: s.refresh(); break;
    case Delete: {
        auto* owner = qobject_cast<Window*>(window());
        // Declining throws Abort, which skips both remove() and the clicked signal.
        if (confirmDelete_ && owner && !owner->dialogs().confirm(QStringLiteral("Удалить запись?")))
            throw Abort();
        s.remove();
        break;
    }
    }
}

void Navigator::updateButtons()
{
    const bool active = source_ && source_->active();
    const bool browsing = active && !source_->editing();
    const int row = active ? source_->currentRow() : -1;
    const int rows = active ? source_->rowCount() : 0;
    const bool modify = active && source_->canModify();
    // Listed in Button order. With 3 rows and the cursor browsing row 0, First and Prior are off
    // (0 > 0 fails), Next and Last on (0 < 2). With no rows, Insert can still be on, but Delete
    // and Edit are off. During an edit Insert and Edit go off while Post and Cancel come on.
    const bool enabled[buttonCount] = {
        active && row > 0,          active && row > 0,
        active && row < rows - 1,   active && row < rows - 1,
        modify && browsing,         modify && rows > 0,
        modify && browsing && rows > 0, active && !browsing,
        active && !browsing,        active,
    };
    for (int i = 0; i < buttonCount; ++i)
        buttons_[i]->setEnabled(enabled[i]);
}

} // namespace ui
