// Helpers shared by the reference book windows.
#include "shell/book_tools.h"

#include "shell/currency_rates.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"
#include "ui/window.h"

namespace shell {

void locateNearest(ui::DataSource& list, const QString& text)
{
    auto* cursor = dynamic_cast<ui::TableCursor*>(list.cursor());
    if (!cursor)
        return;
    if (list.editing())
        list.post();
    dbf::Table& t = cursor->table();
    t.findNearest({text});
    if (t.eof())
        t.last();
    list.refresh();
}

void refuseRateNotNumber(ui::Window& window, ui::DataSource& source, const QString& field)
{
    ui::DataEvents events;
    events.beforePost = [&window, &source, field] {
        const QString rate = source.value(field).toString();
        if (!correctedRate(rate, 0)) {
            window.dialogs().message(rateNotNumberText(rate), ui::MessageKind::Warning);
            throw ui::Abort();
        }
    };
    source.setEvents(std::move(events));
}

} // namespace shell
