// Lists beside a field of the current record: the item shown for a stored value, and the choice written.
#include "ui/choice_list.h"

#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/pick_targets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>

namespace ui {

namespace {

QString storedText(const QVariant& stored)
{
    return displayText(stored).trimmed();
}

bool sameValue(const QString& item, const QString& stored)
{
    bool itemNumber = false, storedNumber = false;
    const qlonglong a = item.toLongLong(&itemNumber), b = stored.toLongLong(&storedNumber);
    // Both flags are needed because a failed toLongLong gives 0: without them two different words
    // would match as 0 == 0. "01" and "1" match as numbers, "1a" matches only itself.
    return item == stored || (itemNumber && storedNumber && a == b);
}

} // namespace

QString itemValue(const QComboBox& box, int index, ItemValue kind)
{
    if (index < 0 || index >= box.count())
        return {};
    switch (kind) {
    case ItemValue::Code: {
        const QString text = box.itemText(index);
        qsizetype end = text.size();
        // The separator that stands first wins, whichever it is: in "12 | a/b" the slash is at 6
        // and " | " at 2, so the code is "12". Without a separator the whole text is the code.
        for (const QString& separator : {QStringLiteral("/"), QStringLiteral(" | ")})
            if (const qsizetype at = text.indexOf(separator); at >= 0)
                end = std::min(end, at);
        return text.left(end).trimmed();
    }
    case ItemValue::Position:
        return QString::number(index);
    default:
        return box.itemText(index);
    }
}

int itemFor(const QComboBox& box, const QVariant& stored, ItemValue kind, int blankItem)
{
    const QString value = storedText(stored);
    // A list not filled yet has no item 0 to show, so blankItem 0 gives -1 until items arrive.
    if (value.isEmpty())
        return blankItem < box.count() ? blankItem : -1;
    // The first match wins: with codes "01" and "1" both listed, a stored "1" shows the "01" item.
    for (int i = 0; i < box.count(); ++i)
        if (sameValue(itemValue(box, i, kind).trimmed(), value))
            return i;
    return -1;
}

void showStored(QComboBox* box, const QVariant& stored, ItemValue kind, int blankItem)
{
    const QSignalBlocker quiet(box);
    const QString text = storedText(stored);
    if (box->isEditable() && box->currentText() == text)
        return; // what the user is typing stays where the cursor is
    // Choosing an item puts its whole text into an editable list, so the stored text has to be set
    // after it: for "05/North" and a stored "05" the edit ends with "05".
    box->setCurrentIndex(itemFor(*box, stored, kind, blankItem));
    if (box->isEditable())
        box->setEditText(text);
}

void followItems(QComboBox* box, QObject* context, const std::function<void()>& show)
{
    // The model is taken once, here: a model set on the list later is not followed.
    QAbstractItemModel* items = box->model();
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(items, changed, context, show);
    QObject::connect(items, &QAbstractItemModel::modelReset, context, show);
}

void followEdit(QComboBox* box, QLineEdit* edit, ItemValue kind)
{
    const auto show = [box, edit, kind] { showStored(box, edit->text(), kind); };
    QObject::connect(edit, &QLineEdit::textChanged, box, show);
    // The edit is the context because `show` reads it: once it is destroyed, refilling the list no
    // longer calls `show`.
    followItems(box, edit, show);
    show();
}

FieldLink* bindChoice(QComboBox* box, DataSource& source, const QString& field, const Choice& choice)
{
    const ItemValue kind = choice.value;
    const int blankItem = choice.blankItem;
    // The first function turns the chosen item into the field's value, the second shows a stored
    // value. They copy `kind` and `blankItem`, since `choice` may be a temporary gone after this
    // call.
    auto* link = new FieldLink(
        box, source, field,
        [box, kind](const CursorField& f) { return parseInput(itemValue(*box, box->currentIndex(), kind), f); },
        [box, kind, blankItem](const QVariant& v, const CursorField&) { showStored(box, v, kind, blankItem); });
    followItems(box, link, [link] { link->load(); });
    // QComboBox emits activated only for the user's choice, not for setCurrentIndex, so showing a
    // stored value never writes it back.
    QObject::connect(box, &QComboBox::activated, link,
                     [box, link, kind, field, chosen = choice.chosen, record = QPointer(&source)] {
                         runGuarded(box, [&] {
                             if (chosen) {
                                 chosen();
                                 return;
                             }
                             if (!record || !record->active() || (record->currentRow() < 0 && !record->editing()))
                                 return;
                             const QVariant value = parseInput(itemValue(*box, box->currentIndex(), kind),
                                                               record->fields()[record->requireField(field)]);
                             // Named so that the bytes behind constData() live until writeRecord
                             // returns.
                             const QByteArray name = field.toLatin1();
                             writeRecord(*record, {{name.constData(), value}}, true);
                         });
                         link->load(); // a choice refused, or made without a record, shows the stored value again
                     });
    return link;
}

} // namespace ui
