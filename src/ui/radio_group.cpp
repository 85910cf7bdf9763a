// Radio group: buttons made from the item list, in one column or in the columns asked for.
#include "ui/radio_group.h"

#include "ui/data_source.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace ui {

// Keeps a set of radio buttons whose group ids are their item indexes, so index, text and value
// lookups share one number. A click and a programmatic check both arrive through idToggled, which
// records the new and the previous choice before changed is emitted. That one remembered step lets
// settleForChoice put the old choice back when the data source refuses to settle.
RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        chosenBefore_ = std::exchange(chosen_, id);
        emit changed(id);
    });
    setItems(items);
}

void RadioGroup::setItems(const QStringList& items)
{
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    items_ = items;
    // The choice is dropped without emitting changed; values_ stays as it was.
    chosen_ = chosenBefore_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        if (!inColumns_)
            layout()->addWidget(button);
    }
    if (inColumns_)
        placeInColumns();
}

void RadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    placeInColumns();
}

// The one-column layout gives way to a grid at the first call; the buttons stay children of the group.
void RadioGroup::placeInColumns()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        delete layout();
        grid = new QGridLayout(this);
        inColumns_ = true;
    }
    while (QLayoutItem* item = grid->takeAt(0))
        delete item;
    // Rounded up, filling column by column: 5 items in 2 columns give 3 rows, items 0-2 in the
    // first column and 3-4 in the second.
    const int rows = std::max<int>(1, (int(items_.size()) + columns_ - 1) / columns_);
    for (int i = 0; i < items_.size(); ++i)
        grid->addWidget(buttons_->button(i), i % rows, i / rows);
}

void RadioGroup::setValues(const QStringList& values)
{
    values_ = values;
}

QString RadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= items_.size())
        return {};
    // A values list shorter than the items leaves the rest standing for their own text.
    return index < values_.size() ? values_[index] : items_[index];
}

int RadioGroup::indexOfValue(const QString& value) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (valueOf(i) == value)
            return i;
    return -1;
}

int RadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    // An index without a button clears the group, as -1 does.
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: every button off (an exclusive group would keep one on).
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
    // The toggle handler ignores buttons going off, so clearing is recorded and announced here.
    chosenBefore_ = std::exchange(chosen_, -1);
    emit changed(-1);
}

void RadioGroup::undoChange()
{
    // Only the group's own changed is silenced; buttons_ still signals, so chosen_ follows. After
    // 0 then 2, undoing restores 0 and remembers 2.
    const QSignalBlocker quiet(this);
    setItemIndex(chosenBefore_);
}

void settleForChoice(DataSource& source, RadioGroup& group)
{
    try {
        source.settle();
    } catch (...) {
        group.undoChange();
        throw;
    }
}

} // namespace ui
