// Opening a book of week periods and adding a week to it.
#include "contracts/period_book.h"

#include "contracts/payment_schedule.h"
#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"
#include "ui/table_cursor.h"

#include <QLineEdit>

namespace contracts {

void openPeriodBook(ui::DataSource& book, const QString& folder, QLineEdit* edit)
{
    book.close();
    book.open(std::make_unique<ui::TableCursor>(dbf::Table::open(folder, kPeriodsTable)));
    book.last();
    if (book.currentRow() < 0)
        return;
    if (const auto w = parseWeekCode(book.value(QStringLiteral("PN")).toString()))
        edit->setText(w->next().text());
}

bool addBookWeek(ui::DataSource& book, const QString& folder, QLineEdit* edit, ui::Dialogs& dialogs)
{
    const QString code = edit->text().trimmed();
    if (book.editing())
        book.post();
    const QString refusal = periodRefusal(folder, code);
    if (!refusal.isEmpty()) {
        dialogs.message(refusal, ui::MessageKind::Warning);
        return false;
    }
    // The week stays open in the book's last row for the navigator's post; left untouched, it is dropped.
    book.append([&] {
        for (const auto& [field, value] : periodFields(code))
            book.setValue(field, value);
    });
    edit->setText(nextpn(code));
    return true;
}

} // namespace contracts
