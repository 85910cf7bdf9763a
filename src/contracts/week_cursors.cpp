// Rows of week periods and of the schedule stored once for each week (and centre), also by two copies at once.
#include "contracts/week_cursors.h"

#include "contracts/payment_schedule.h"
#include "platform/dbf/scan.h"
#include "ui/dialogs.h"
#include "ui/window.h"

#include <QScopeGuard>

namespace contracts {

namespace {

QString trimmedField(const dbf::RecordView& r, QStringView field)
{
    return r.string(r.layout().indexOf(field)).trimmed();
}

} // namespace

OnceEachCursor::OnceEachCursor(dbf::Table&& table, Key key, ui::Dialogs& dialogs)
    : TableCursor(std::move(table)), key_(std::move(key)), dialogs_(dialogs)
{
}

bool OnceEachCursor::heldElsewhere(const QString& key) const
{
    dbf::Table& t = table();
    const qint64 own = t.state() == dbf::State::Edit ? t.recNo() : 0;
    // Read under the hold: every record another copy appended before it is there to be seen.
    const dbf::Scan scan(t);
    bool held = false;
    scan.forEach([&](const dbf::RecordView& r) {
        held = r.recNo() != own && key_.of(r) == key;
        return !held;
    });
    return held;
}

void OnceEachCursor::post()
{
    dbf::Table& t = table();
    const dbf::State state = t.state();
    const QString key = state == dbf::State::Browse ? QString() : key_.of(t.current());
    // A row edited without a change of its key is no new row of that key (whatever the table held before).
    if (key.isEmpty() || (state == dbf::State::Edit && key_.of(dbf::Scan(t).record(t.recNo())) == key)) {
        TableCursor::post();
        return;
    }
    QString refusal;
    {
        t.holdAppends();
        const auto letGo = qScopeGuard([&t] { t.releaseAppends(); });
        if (heldElsewhere(key))
            refusal = key_.refusal(t.current());
        else
            TableCursor::post();
    }
    if (!refusal.isEmpty()) {
        dialogs_.message(refusal, ui::MessageKind::Warning);
        throw ui::Abort();
    }
}

std::unique_ptr<ui::Cursor> periodBookCursor(dbf::Table&& table, ui::Dialogs& dialogs)
{
    const auto week = [](const dbf::RecordView& r) { return trimmedField(r, u"PN"); };
    return std::make_unique<OnceEachCursor>(
        std::move(table),
        OnceEachCursor::Key{week, [week](const dbf::RecordView& r) { return weekInBookText(week(r)); }}, dialogs);
}

std::unique_ptr<ui::Cursor> scheduleCursor(dbf::Table&& table, ui::Dialogs& dialogs)
{
    const auto weekAndCentre = [](const dbf::RecordView& r) {
        const QString week = trimmedField(r, u"PN");
        return week.isEmpty() ? week : scheduleKey(week, trimmedField(r, u"KOD"));
    };
    const auto refusal = [](const dbf::RecordView& r) {
        return scheduleRowThereText(trimmedField(r, u"PN"), trimmedField(r, u"KOD"));
    };
    return std::make_unique<OnceEachCursor>(std::move(table), OnceEachCursor::Key{weekAndCentre, refusal}, dialogs);
}

} // namespace contracts
