// Where pickers write: the current record of a window found by its instance name and the named component that
// holds the record. A window of a later subsystem becomes a target by being built with that name and giving its
// data source (a ui::DataSource child) or edit box the name used here, so a picker below it needs no include.
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <utility>

namespace ui {

class Workstation;

// The window of instance `name`; throws std::logic_error when it is not built.
ui::Window& targetWindow(const ui::Workstation& ws, const QString& name);

// The component `name` of a window; throws std::logic_error naming both when the window has none.
template <class T = QWidget>
T& component(ui::Window& w, const QString& name)
{
    T* found = w.findChild<T*>(name);
    if (!found)
        throw std::logic_error(
            QStringLiteral("В окне %1 нет элемента %2").arg(w.objectName(), name).toStdString());
    return *found;
}

// The data source `source` of window `window`.
ui::DataSource& targetSource(const ui::Workstation& ws, const QString& window, const QString& source);

// The record a picker writes into: the source's current row. A closed or empty source is refused with a
// message (ui::Abort), so a pick never inserts a record of its own.
ui::DataSource& currentRecord(const ui::Workstation& ws, const QString& window, const QString& source);

// Field name and value, written in order.
using FieldValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Puts the current record in edit (when it is not already), writes the values and posts them when `post`.
// On a failure an edit begun here is cancelled, so the record stays as it was; an edit the user had begun stays,
// with what the pick wrote, for the user to correct or to take back with Esc. A write refused in a window other than
// the picker's (its edit, as a lock another copy holds refuses it, or its post) hands that window the keyboard once
// the pick is over (ui::Window::pickRefused).
void writeRecord(ui::DataSource& record, FieldValues values, bool post);
// The same where `write` sets the values (some of them after a question, or from a list of fields).
void writeRecord(ui::DataSource& record, const std::function<void()>& write, bool post);

// A pick that books money along with the record it writes (a receipt's or an offset's article, and its amount added
// into a budget row). In one dbf::Transaction: the record's edit (locked), then `book`, which checks the record as it
// stands under its lock and locks and writes the other records (refusing by throwing: its message with
// Dialogs::messageAfterLocks, then ui::Abort), then the values written into the record and its post; the transaction
// then commits. All of it or nothing: refused anywhere (a check, a text typed into the row, a lock another copy
// holds, a record it changed or removed), no record changes and the record's edit is as it was before the pick, one
// the pick began taken back, the user's holding again what was typed and none of the values picked. What a check
// tells waits for the transaction's end, so no box stands while a lock is held; the refusal then hands the record's
// window the keyboard (Window::pickRefused).
void writeBooked(ui::DataSource& record, FieldValues values, const std::function<void()>& book);

// A field of the record as the pick stored it (what was typed and the values picked).
using StoredFields = std::function<QVariant(const char* field)>;

// The same where the money booked is read from the record as stored: `check` runs under the record's lock before the
// values are written (the record as it stood), `book` after the record's post, inside the same transaction, with the
// record's fields as they were stored. A refusal of either leaves everything as writeBooked's does.
void writeBooked(ui::DataSource& record, FieldValues values, const std::function<void()>& check,
                 const std::function<void(const StoredFields&)>& book);

// A step that changes the current record, decided on the record as stored (writeBooked without a booking): in one
// dbf::Transaction the record is locked and read again (its edit), `step` checks what the step needs of it (the
// source's values are what is stored, the button having settled the row first), refusing with
// Dialogs::messageAfterLocks and ui::Abort, and sets what the step writes; the record is posted and the transaction
// commits. Refused or failed, nothing is written and the rows are read again, the record current while listed.
void writeStored(ui::DataSource& record, const std::function<void()>& step);

// The current record of `source` locked and read again, for `check` to decide on (the source's values are then what is
// stored; a row in edit is checked as it stands, its edit holding the lock); the window's own checks of an edit do not
// run. Nothing when no row is current. A step that deletes or changes the record
// calls it inside its dbf::Transaction just before it writes (a delete's DataEvents::beforeDelete runs in one), so that
// the lock keeps the record as checked to the write. `check` refuses by throwing (Dialogs::messageAfterLocks, then
// ui::Abort); a record another copy deleted, or holds locked, throws dbf::Error.
void checkStored(ui::DataSource& source, const std::function<void()>& check);

// Shows a refusal as a warning and stops the operation (ui::Abort).
[[noreturn]] void refuse(const ui::Workstation& ws, const QString& text);
// The refusal of a step that may hold locks: shown once its transaction has ended (Dialogs::messageAfterLocks), and
// the step stops (ui::Abort).
[[noreturn]] void refuseAfterLocks(ui::Dialogs& dialogs, const QString& text,
                                   ui::MessageKind kind = ui::MessageKind::Warning);

// The text every closed or empty target is refused with.
inline constexpr char16_t kNoTargetRecord[] = u"Нет текущей записи, в которую записывается выбранное значение";

} // namespace ui
