// Lists that stand beside a field of the current record as pickers: a list shows the item that stands for the
// stored value, and no item when the value is blank or none of its items stands for it; it shows it anew on every
// move or change of the record and whenever its items are filled again, and only the user's choice writes.
//   ui::bindChoice(cb1, *Tabpos, "ZFO", ui::ItemValue::Code);
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QLineEdit;
class QObject;

namespace ui {

class DataSource;
class FieldLink;

// What an item of a list stands for in its field.
enum class ItemValue {
    Text,     // the item's text
    Code,     // the code of an item "code/name" (or "code | name"): the text before the first separator
    Position, // its position in the list, from 0
};

// The value item `index` stands for; empty for no item.
QString itemValue(const QComboBox& box, int index, ItemValue kind);

// The item that stands for `stored`: the same text, trailing blanks aside, or the same whole number ("1" and
// "01"). A blank value stands for `blankItem` (-1: none). -1 when no item stands for it.
int itemFor(const QComboBox& box, const QVariant& stored, ItemValue kind, int blankItem = -1);

// Shows that item, without signals; a list that takes typed text shows the stored text itself (and is left as it
// is when it already shows that text).
void showStored(QComboBox* box, const QVariant& stored, ItemValue kind = ItemValue::Text, int blankItem = -1);

// How a list bound to a field takes the user's choice.
struct Choice {
    Choice(ItemValue value = ItemValue::Text, int blankItem = -1, std::function<void()> chosen = {})
        : value(value), blankItem(blankItem), chosen(std::move(chosen))
    {
    }

    ItemValue value;
    int blankItem; // the item a blank field shows where a blank stands for one of them (see itemFor)
    // The window's handler of the choice (one that checks or writes more), run in place of writing the item's
    // value; the list then shows the stored value again, so a choice the handler refused does not stay shown.
    std::function<void()> chosen;
};

// Binds the list to `field` of the source: it shows the stored value as above, and the user's choice writes the
// chosen item's value into the current record and posts it (a refusal leaves the record as it was and shows it
// again); without a current record a choice writes nothing.
FieldLink* bindChoice(QComboBox* box, DataSource& source, const QString& field, const Choice& choice = {});

// Keeps the list showing the item that stands for what the edit holds (an edit the list writes its choice into),
// as the edit's text changes and whenever the list's items are filled again.
void followEdit(QComboBox* box, QLineEdit* edit, ItemValue kind = ItemValue::Text);

// Runs `show` whenever the list's items are filled again (a list filled from empty would otherwise show its first
// item), for as long as `context` lives.
void followItems(QComboBox* box, QObject* context, const std::function<void()>& show);

} // namespace ui
