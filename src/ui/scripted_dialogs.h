// Dialogs for tests: a queue of expected prompts with prepared answers, and a record of every text shown.
// A prompt that is not the next one expected, or an answer left unused, is reported through the failure
// callback (the test support turns it into a test failure) and answered as cancelled, so nothing blocks.
// So is every box raised while this thread holds a lock other copies may wait for (locksKeptWhileAsking): a
// user who leaves a box open must never hold up the other copies.
#pragma once

#include "ui/dialogs.h"

#include <QStringList>
#include <deque>
#include <memory>
#include <vector>
#include <functional>

namespace ui {

class ScriptedDialogs : public Dialogs {
public:
    using Failure = std::function<void(const QString&)>;
    // Drives a window in its modal run: types, clicks, and ends the run (setModalResult or close).
    using ModalAction = std::function<void(Window&)>;

    explicit ScriptedDialogs(Failure failure);
    // Reports expectations left unused.
    ~ScriptedDialogs() override;

    // Expectations, answered in the order they are added. Information and warning messages need none;
    // an error message does, since it is how a handler's failure shows.
    ScriptedDialogs& expectError(const QString& text);
    ScriptedDialogs& expectAsk(const QString& question, Answer answer);
    ScriptedDialogs& expectInput(const QString& prompt, std::optional<QString> answer);
    ScriptedDialogs& expectOpenFile(std::optional<QString> path);
    ScriptedDialogs& expectSaveFile(std::optional<QString> path);
    ScriptedDialogs& expectFolder(std::optional<QString> path);
    // `windowName` is the window's instance name (`wnd_p`).
    ScriptedDialogs& expectModal(const QString& windowName, ModalAction action);
    // The font dialog's answer (nothing: cancelled).
    ScriptedDialogs& expectFont(std::optional<FontChoice> font);

    // Every message, question and input prompt shown, in order.
    const QStringList& shown() const { return shown_; }
    QString lastShown() const { return shown_.isEmpty() ? QString() : shown_.constLast(); }
    void clearShown() { shown_.clear(); }
    // Reports the expectations still waiting and forgets them.
    void verifyDone();

    // Every report previewed, in order: a preview needs no expectation, it is kept for the test to read.
    const std::vector<std::shared_ptr<const report::Document>>& previews() const { return previews_; }
    const report::Document* lastPreview() const { return previews_.empty() ? nullptr : previews_.back().get(); }
    void clearPreviews() { previews_.clear(); }
    // Every file handed to the desktop, in order: no program is started, and none needs an expectation.
    const QStringList& filesShown() const { return filesShown_; }
    // As on a machine without a viewer: each file handed over is also told as its `unopened` message.
    void setNoViewer(bool none) { noViewer_ = none; }

    void message(const QString& text, MessageKind kind) override;
    Answer ask(const QString& question, AskButtons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> saveFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> pickFolder(const QString& caption, const QString& folder) override;
    ModalResult runModal(Window& window) override;
    void preview(const report::Document& document) override;
    void showFile(const QString& path, const QString& unopened) override;
    using Dialogs::showFile;
    std::optional<FontChoice> chooseFont(const FontChoice& current) override;

private:
    enum class Kind { Error, Ask, Input, OpenFile, SaveFile, Folder, Modal, Font };
    struct Expected {
        Kind kind{};
        QString text{}; // message, question, prompt or window name; empty for pickers
        Answer answer = Answer::No;
        std::optional<QString> value{}; // input or picker answer
        ModalAction action{};
        std::optional<FontChoice> font{};
    };

    // Reports a box raised while locks others may wait for are held.
    void checkLocks(const QString& box);
    ScriptedDialogs& push(Kind kind, const QString& text, Answer answer = Answer::No,
                          std::optional<QString> value = std::nullopt, ModalAction action = {});
    // The next expectation when it is of `kind` with `text`; otherwise reports the prompt and returns nothing.
    std::optional<Expected> take(Kind kind, const QString& text);
    std::optional<QString> pick(Kind kind, const QString& caption);

    Failure failure_;
    std::deque<Expected> queue_;
    QStringList shown_;
    std::vector<std::shared_ptr<const report::Document>> previews_;
    QStringList filesShown_;
    bool noViewer_ = false;
};

} // namespace ui
