// A titled group of radio buttons chosen by index, as list and mode selectors use them; a bound group
// stores the chosen item's value (its caption unless values are given).
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace ui {

class DataSource;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title = {}, const QStringList& items = {}, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    // Lays the items out in `columns` columns, filled top to bottom then left to right; one column by default.
    void setColumns(int columns);
    void setValues(const QStringList& values);
    QString valueOf(int index) const;
    int indexOfValue(const QString& value) const;   // -1 when no item has it

    int itemIndex() const;            // -1 when nothing is chosen
    // Emits changed() when the choice differs, as a click would.
    void setItemIndex(int index);
    // Shows the choice made before the last change again, without changed(): the change was refused.
    void undoChange();

signals:
    // The choice changed, by the user or by setItemIndex.
    void changed(int index);

private:
    void placeInColumns();

    QButtonGroup* buttons_;
    int columns_ = 1;
    bool inColumns_ = false;
    QStringList items_;
    QStringList values_;
    int chosen_ = -1;
    int chosenBefore_ = -1;
};

// Leaves the row being edited in `source` (DataSource::settle) before the list changes as the group's new choice
// says; a refusal puts the choice back and is thrown on.
void settleForChoice(DataSource& source, RadioGroup& group);

} // namespace ui
