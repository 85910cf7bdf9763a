// Targets of the pickers, found by instance name and component name.
#include "ui/pick_targets.h"

#include "ui/workstation.h"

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
    if (started)
        record.edit();
    bool written = false;
    try {
        write();
        written = true;
        if (post)
            record.post();
    } catch (...) {
        // Still in edit after the values were written: storing the row refused them.
        if (written && record.editing())
            ui::Window::pickRefused(record);
        // An edit this pick began is taken back, so the record stays as it was; an edit of the caller's stays.
        if (started && record.editing())
            record.cancel();
        throw;
    }
}

void refuse(const ui::Workstation& ws, const QString& text)
{
    ws.dialogs().message(text, ui::MessageKind::Warning);
    throw ui::Abort();
}

} // namespace ui
