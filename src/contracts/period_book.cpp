// Opening a book of week periods and adding a week to it.
#include "contracts/period_book.h"

#include "contracts/payment_schedule.h"
#include "contracts/week_cursors.h"
#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"

#include <QLineEdit>

namespace contracts {

void openPeriodBook(ui::DataSource& book, const QString& folder, QLineEdit* edit, ui::Dialogs& dialogs)
{
    book.close();
    book.open(periodBookCursor(dbf::Table::open(folder, kPeriodsTable), dialogs));
    book.last();
    if (book.currentRow() < 0)
        return;
    if (const auto w = parseWeekCode(book.value(QStringLiteral("PN")).toString()))
        edit->setText(w->next().text());
}

bool addBookWeek(ui::DataSource& book, const QString& folder, QLineEdit* edit, ui::Dialogs& dialogs)
{
    const QString code = edit->text().trimmed();
    // A week added before is stored first, so that the check below knows it; the week is checked again when it is
    // stored, for another copy may store the same one meanwhile.
    book.settle();
    const QString refusal = periodRefusal(folder, code);
    if (!refusal.isEmpty()) {
        dialogs.message(refusal, ui::MessageKind::Warning);
        return false;
    }
    // The week stays open in the book's last row for the user to complete; it is the user's week, stored however
    // the row is left (the navigator's post, another row, the book or the window closed, the next week added).
    book.append(
        [&] {
            for (const auto& [field, value] : periodFields(code))
                book.setValue(field, value);
        },
        ui::NewValues::Users);
    edit->setText(nextpn(code));
    return true;
}

} // namespace contracts
