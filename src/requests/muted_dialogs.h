// Dialogs that show nothing: a booking that only gives back an earlier one collects what it would say, and the
// caller shows it only when giving back fails.
#pragma once

#include "ui/dialogs.h"

#include <QStringList>

namespace requests {

class MutedDialogs : public ui::Dialogs {
public:
    QStringList shown;
    void message(const QString& text, ui::MessageKind) override { shown << text; }
    ui::Answer ask(const QString& question, ui::AskButtons) override
    {
        shown << question;
        return ui::Answer::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return std::nullopt; }
    ui::ModalResult runModal(ui::Window&) override { return ui::ModalResult::Cancel; }
    void preview(const report::Document&) override {}
    void showFile(const QString&, const QString&) override {}
};

} // namespace requests
