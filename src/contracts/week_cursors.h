// The cursors the schedule windows show the books of week periods and the schedule through: a row is stored only when
// no other record of its table holds its week (in the schedule, its week and centre), checked again at the moment it
// is stored, under a hold of the table's appends, so that two copies storing one week at once store it once, whatever
// each found when it began the row.
#pragma once

#include "ui/table_cursor.h"

#include <functional>
#include <memory>

namespace ui {
class Dialogs;
}

namespace contracts {

class OnceEachCursor : public ui::TableCursor {
public:
    // The key a record is held to by (blank: none, any number of such rows is stored), and the refusal of a row whose
    // key another record holds.
    struct Key {
        std::function<QString(const dbf::RecordView&)> of;
        std::function<QString(const dbf::RecordView& row)> refusal;
    };
    OnceEachCursor(dbf::Table&& table, Key key, ui::Dialogs& dialogs);

    // A new row, or a row whose key was changed, is stored unless another record holds its key; then the refusal is
    // shown, once the hold is let go, and ui::Abort thrown: the row stays in edit with what was typed, nothing written.
    void post() override;

private:
    bool heldElsewhere(const QString& key) const;

    Key key_;
    ui::Dialogs& dialogs_;
};

// A book of week periods (gppn): a week once.
std::unique_ptr<ui::Cursor> periodBookCursor(dbf::Table&& table, ui::Dialogs& dialogs);
// The schedule (gp): a week and centre once.
std::unique_ptr<ui::Cursor> scheduleCursor(dbf::Table&& table, ui::Dialogs& dialogs);

} // namespace contracts
