// Targets of the pickers, found by instance name and component name.
#include "ui/pick_targets.h"

#include "platform/dbf/transaction.h"
#include "ui/workstation.h"

#include <optional>
#include <vector>

namespace ui {

ui::Window& targetWindow(const ui::Workstation& ws, const QString& name)
{
    ui::Window* w = ws.window(name);
    if (!w)
        throw std::logic_error(QStringLiteral("Окно %1 еще не построено").arg(name).toStdString());
    return *w;
}

ui::DataSource& targetSource(const ui::Workstation& ws, const QString& window, const QString& source)
{
    return component<ui::DataSource>(targetWindow(ws, window), source);
}

ui::DataSource& currentRecord(const ui::Workstation& ws, const QString& window, const QString& source)
{
    ui::DataSource& s = targetSource(ws, window, source);
    if (!s.active() || (s.isEmpty() && !s.editing()))
        refuse(ws, QString::fromUtf16(kNoTargetRecord));
    return s;
}

void writeRecord(ui::DataSource& record, FieldValues values, bool post)
{
    writeRecord(
        record,
        [&record, values] {
            for (const auto& [field, value] : values)
                record.setValue(QString::fromLatin1(field), value);
        },
        post);
}

void writeRecord(ui::DataSource& record, const std::function<void()>& write, bool post)
{
    const bool started = !record.editing();
    try {
        if (started)
            record.edit();
        write();
        if (post)
            record.post();
    } catch (...) {
        ui::Window::pickRefused(record);
        // An edit this pick began is taken back, so the record stays as it was; an edit of the caller's stays.
        if (started && record.editing())
            record.cancel();
        throw;
    }
}

namespace {

// Every value of the current row as it stands, an edit's typed values included.
std::vector<QVariant> rowValues(const ui::DataSource& record)
{
    std::vector<QVariant> values;
    for (int field = 0; field < record.fields().size(); ++field)
        values.push_back(record.value(field));
    return values;
}

// The user's edit holding `typed` again, in the row it stood in: begun anew (a new row inserted anew) when the
// transaction that stored it was rolled back.
void putBackTyped(ui::DataSource& record, EditState before, const std::vector<QVariant>& typed)
{
    const auto differing = [&] {
        for (int field = 0; field < int(typed.size()); ++field)
            if (record.value(field) != typed[size_t(field)])
                record.setValue(field, typed[size_t(field)]);
    };
    if (record.editing()) {
        differing();
        return;
    }
    if (before == EditState::Insert)
        record.insert(differing, NewValues::Users);
    else if (record.currentRow() >= 0)
        writeRecord(record, differing, false);
}

} // namespace

void writeBooked(ui::DataSource& record, FieldValues values, const std::function<void()>& book)
{
    writeBooked(record, values, book, {});
}

void writeBooked(ui::DataSource& record, FieldValues values, const std::function<void()>& check,
                 const std::function<void(const StoredFields&)>& book)
{
    EditState before = EditState::Browse;
    std::vector<QVariant> typed;
    bool stored = false;
    try {
        // Undone after the post (the disk refused the commit), the rows are read again as stored, on this record.
        record.writeKeepingRecord([&] {
            bool begun = false;
            std::optional<dbf::Transaction> tx;
            try {
                record.takeTyped();
                before = record.state();
                if (before != EditState::Browse)
                    typed = rowValues(record);
                tx.emplace();
                if (before == EditState::Browse) {
                    record.edit();
                    begun = true;
                }
                check();
                for (const auto& [field, value] : values)
                    record.setValue(QString::fromLatin1(field), value);
                const std::vector<QVariant> asStored = rowValues(record);
                record.post();
                stored = true;
                if (book)
                    book([&record, &asStored](const char* field) {
                        const int index = record.fieldIndex(QString::fromLatin1(field));
                        return index < 0 ? QVariant() : asStored[size_t(index)];
                    });
                tx->commit();
            } catch (...) {
                ui::Window::pickRefused(record);
                try {
                    if (record.editing() && !stored) {
                        if (begun)
                            record.cancel();
                        else if (!typed.empty())
                            putBackTyped(record, before, typed);
                    }
                } catch (...) {
                    // the refusal is the one to tell
                }
                throw; // the transaction rolled back, with what its checks told
            }
        });
    } catch (...) {
        // The user's edit, stored and undone with the transaction, holds what was typed again.
        if (stored && !typed.empty()) {
            try {
                putBackTyped(record, before, typed);
            } catch (...) {
            }
        }
        throw;
    }
}

void writeStored(ui::DataSource& record, const std::function<void()>& step)
{
    writeBooked(record, {}, step, {});
}

void checkStored(ui::DataSource& source, const std::function<void()>& check)
{
    if (source.editing()) {
        check();
        return;
    }
    // The cursor's own edit: no check of the window's edits runs, only the lock and the reading again.
    ui::Cursor* cursor = source.cursor();
    if (!cursor || cursor->currentRow() < 0)
        return;
    cursor->edit();
    try {
        check();
    } catch (...) {
        cursor->cancel();
        throw;
    }
    cursor->cancel();
}

void refuse(const ui::Workstation& ws, const QString& text)
{
    ws.dialogs().message(text, ui::MessageKind::Warning);
    throw ui::Abort();
}

void refuseAfterLocks(ui::Dialogs& dialogs, const QString& text, ui::MessageKind kind)
{
    dialogs.messageAfterLocks(text, kind);
    throw ui::Abort();
}

} // namespace ui
