// Dialogs for unattended runs of an operation (tests, the crash probe): every question is answered yes, every
// other dialog is cancelled and nothing is shown.
#pragma once

#include "ui/dialogs.h"

namespace ui {

class YesDialogs : public Dialogs {
public:
    void message(const QString&, MessageKind) override {}
    Answer ask(const QString&, AskButtons) override { return Answer::Yes; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return std::nullopt; }
    ModalResult runModal(Window&) override { return ModalResult::Cancel; }
    void preview(const report::Document&) override {}
    void showFile(const QString&, const QString&) override {}
};

} // namespace ui
