// The books of week periods as both schedule windows show them: opened on their last row with the following
// week offered, and "Добавить" of the week typed.
#pragma once

#include <QString>

class QLineEdit;
namespace ui {
class DataSource;
class Dialogs;
}

namespace contracts {

// Opens gppn of `folder` into `book` on its last row; when that row has a week code, `edit` is given the week
// after it. A week is stored once however many copies store it at once: the second is refused with its message
// through `dialogs` and stays in edit (periodBookCursor).
void openPeriodBook(ui::DataSource& book, const QString& folder, QLineEdit* edit, ui::Dialogs& dialogs);

// Adds the week in `edit` with its dates as a new row below the book's last, left open for the user to post (a week
// still open is posted first; one left untouched is dropped as any new row), and offers the week after it; a code
// that is malformed or already in the book is refused with its message. True when added.
bool addBookWeek(ui::DataSource& book, const QString& folder, QLineEdit* edit, ui::Dialogs& dialogs);

} // namespace contracts
