// Dialogs of the running program: Qt's standard dialogs with Russian button texts.
#pragma once

#include "ui/dialogs.h"

namespace ui {

// Puts the program's dialogs on screen with Qt, parenting each box to the visible innermost modal
// window or else to the active one. The calls returning an optional give nullopt when the user
// cancels.
class QtDialogs : public Dialogs {
public:
    // `title` captions message boxes and questions.
    explicit QtDialogs(const QString& title);

    void message(const QString& text, MessageKind kind) override;
    // Escape answers Cancel when that button is shown, otherwise No.
    Answer ask(const QString& question, AskButtons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> saveFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> pickFolder(const QString& caption, const QString& folder) override;
    // Runs a nested event loop until the window emits modalRunEnded; the loop is skipped if the
    // window is already hidden after show().
    ModalResult runModal(Window& window) override;
    void preview(const report::Document& document) override;
    void showFile(const QString& path, const QString& unopened) override;
    using Dialogs::showFile;
    std::optional<FontChoice> chooseFont(const FontChoice& current) override;

private:
    QString title_;
};

} // namespace ui
