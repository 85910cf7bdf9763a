// Helpers shared by the reference book windows.
#include "shell/book_tools.h"

#include "platform/text/dates.h"
#include "shell/currency_rates.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"
#include "ui/window.h"

namespace shell {

// Positions a reference list on typed text and installs checks that run before a row is stored.
// Both checks live in the source's beforePost event and share requireRate, which shows a message
// and throws ui::Abort to break off the store. One function sets its events on the source itself,
// the other returns them for the caller to set. The handlers hold the window and the source by
// reference, so both must outlive the events.
void locateNearest(ui::DataSource& list, const QString& text)
{
    auto* cursor = dynamic_cast<ui::TableCursor*>(list.cursor());
    if (!cursor)
        return;
    list.settle();
    dbf::Table& t = cursor->table();
    t.findNearest({text});
    if (t.eof())
        t.last();
    list.refresh();
}

namespace {

// Throws ui::Abort after the message when the rate in `field` is neither empty nor a number.
void requireRate(ui::Window& window, ui::DataSource& source, const QString& field)
{
    const QString rate = source.value(field).toString();
    // Only the absence of a result counts here: an empty rate yields an empty string, which is
    // still a value and passes.
    if (!correctedRate(rate, 0)) {
        window.dialogs().message(rateNotNumberText(rate), ui::MessageKind::Warning);
        throw ui::Abort();
    }
}

} // namespace

void refuseRateNotNumber(ui::Window& window, ui::DataSource& source, const QString& field)
{
    ui::DataEvents events;
    events.beforePost = [&window, &source, field] { requireRate(window, source, field); };
    source.setEvents(std::move(events));
}

ui::DataEvents dailyRateChecks(ui::Window& window, ui::DataSource& source)
{
    ui::DataEvents events;
    events.beforePost = [&window, &source] {
        requireRate(window, source, QStringLiteral("R3"));
        const QString typed = source.value(QStringLiteral("DATA")).toString().trimmed();
        if (typed.isEmpty())
            return;
        // The stored form is tried first, so a row already holding "24-03-05" can be posted again
        // unchanged.
        QDate date = text::parseDate(typed, u"yy-mm-dd");
        if (!date.isValid())
            date = text::parseDate(typed);
        if (!date.isValid()) {
            window.dialogs().message(QStringLiteral("Дата '%1' не является датой").arg(typed),
                                     ui::MessageKind::Warning);
            throw ui::Abort();
        }
        source.setValue(QStringLiteral("DATA"), text::formatDate(date, u"yy-mm-dd"));
    };
    return events;
}

} // namespace shell
