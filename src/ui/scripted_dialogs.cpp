// Scripted dialogs: expectations are matched in order; anything else fails the test and is answered as
// cancelled.
#include "ui/scripted_dialogs.h"

#include "platform/report/document.h"
#include "ui/window.h"

namespace ui {

namespace {

// Plays the user's part in tests: the expect calls queue prepared answers, and a prompt that needs
// an answer takes the front entry instead of opening a box. take() is where the two meet: it
// checks the held locks, compares kind and text, and removes the entry on a match. On a mismatch
// it calls failure_ and the prompt falls back to a cancelled answer. Entries still queued at the
// end are reported by verifyDone(), which the destructor runs too.
const char* kindName(int kind)
{
    static const char* names[] = {"error message", "question", "input", "open-file picker", "save-file picker",
                                  "folder picker", "modal window", "font dialog"};
    return names[kind];
}

} // namespace

ScriptedDialogs::ScriptedDialogs(Failure failure) : failure_(std::move(failure)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    verifyDone();
}

ScriptedDialogs& ScriptedDialogs::push(Kind kind, const QString& text, Answer answer, std::optional<QString> value,
                                       ModalAction action)
{
    queue_.push_back(Expected{kind, text, answer, std::move(value), std::move(action)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectError(const QString& text)
{
    return push(Kind::Error, text);
}

ScriptedDialogs& ScriptedDialogs::expectAsk(const QString& question, Answer answer)
{
    return push(Kind::Ask, question, answer);
}

// An empty `answer` plays a cancelled input box: input() hands it on as it is.
ScriptedDialogs& ScriptedDialogs::expectInput(const QString& prompt, std::optional<QString> answer)
{
    return push(Kind::Input, prompt, Answer::No, std::move(answer));
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(std::optional<QString> path)
{
    return push(Kind::OpenFile, {}, Answer::No, std::move(path));
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(std::optional<QString> path)
{
    return push(Kind::SaveFile, {}, Answer::No, std::move(path));
}

ScriptedDialogs& ScriptedDialogs::expectFolder(std::optional<QString> path)
{
    return push(Kind::Folder, {}, Answer::No, std::move(path));
}

ScriptedDialogs& ScriptedDialogs::expectModal(const QString& windowName, ModalAction action)
{
    return push(Kind::Modal, windowName, Answer::No, std::nullopt, std::move(action));
}

ScriptedDialogs& ScriptedDialogs::expectFont(std::optional<FontChoice> font)
{
    push(Kind::Font, {});
    // push() has no font parameter, so the font is put into the entry it has just added at the
    // back.
    queue_.back().font = std::move(font);
    return *this;
}

void ScriptedDialogs::verifyDone()
{
    for (const Expected& left : queue_)
        failure_(QStringLiteral("expected %1 never came: \"%2\"").arg(QLatin1String(kindName(int(left.kind))), left.text));
    // Emptied once reported, so that the destructor does not report the same entries again after a
    // test has called this itself.
    queue_.clear();
}

// Only reports: the box is still answered afterwards, so one prompt can give both a lock failure
// and a mismatch.
void ScriptedDialogs::checkLocks(const QString& box)
{
    const QStringList held = locksKeptWhileAsking();
    if (!held.isEmpty())
        failure_(QStringLiteral("\"%1\" shown while this copy holds locks other copies wait for: %2")
                     .arg(box, held.join(QStringLiteral(", "))));
}

std::optional<ScriptedDialogs::Expected> ScriptedDialogs::take(Kind kind, const QString& text)
{
    // The font dialog passes no text, so its report names the kind, "font dialog", instead.
    checkLocks(text.isEmpty() ? QString::fromLatin1(kindName(int(kind))) : text);
    // Pickers are matched by kind alone: their captions are the window's business, not the test's.
    const bool picker = kind == Kind::OpenFile || kind == Kind::SaveFile || kind == Kind::Folder || kind == Kind::Font;
    if (!queue_.empty() && queue_.front().kind == kind && (picker || queue_.front().text == text)) {
        // Moved out before pop_front() destroys the entry.
        Expected next = std::move(queue_.front());
        queue_.pop_front();
        return next;
    }
    // A mismatch leaves the front entry queued: with "A?" expected, a prompt "B?" fails, and a
    // later "A?" still gets its answer. If that never comes, verifyDone() reports the entry as
    // well.
    QString wanted = queue_.empty() ? QStringLiteral("nothing")
                                    : QStringLiteral("%1 \"%2\"").arg(QLatin1String(kindName(int(queue_.front().kind))),
                                                                      queue_.front().text);
    failure_(QStringLiteral("unexpected %1 \"%2\" (expected %3)").arg(QLatin1String(kindName(int(kind))), text, wanted));
    return std::nullopt;
}

void ScriptedDialogs::message(const QString& text, MessageKind kind)
{
    shown_.append(text);
    // An error has to be expected, and take() checks the locks for it; other messages get the lock
    // check alone. An error has no answer to give, so the entry taken is dropped.
    if (kind == MessageKind::Error)
        take(Kind::Error, text);
    else
        checkLocks(text);
}

Answer ScriptedDialogs::ask(const QString& question, AskButtons buttons)
{
    shown_.append(question);
    // What a cancelled box gives: No where the question offers no Cancel.
    const Answer fallback = buttons == AskButtons::YesNoCancel ? Answer::Cancel : Answer::No;
    std::optional<Expected> next = take(Kind::Ask, question);
    if (!next)
        return fallback;
    // A prepared Cancel could not be clicked on a Yes/No box. The entry is used up by then, and
    // the question is answered No.
    if (next->answer == Answer::Cancel && buttons == AskButtons::YesNo) {
        failure_(QStringLiteral("answer Cancel prepared for a Yes/No question \"%1\"").arg(question));
        return fallback;
    }
    return next->answer;
}

std::optional<QString> ScriptedDialogs::input(const QString&, const QString& prompt, const QString&)
{
    shown_.append(prompt);
    std::optional<Expected> next = take(Kind::Input, prompt);
    // Nothing comes back both for an unexpected prompt and for one scripted as cancelled; only the
    // first has called failure_.
    return next ? next->value : std::nullopt;
}

// The caption does not take part in the match; it only names the picker in a failure or lock
// report.
std::optional<QString> ScriptedDialogs::pick(Kind kind, const QString& caption)
{
    std::optional<Expected> next = take(kind, caption);
    return next ? next->value : std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&)
{
    return pick(Kind::OpenFile, caption);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&)
{
    return pick(Kind::SaveFile, caption);
}

std::optional<QString> ScriptedDialogs::pickFolder(const QString& caption, const QString&)
{
    return pick(Kind::Folder, caption);
}

// Runs the window without an event loop of its own: the scripted action does the user's work
// between beginModalRun() and endModalRun(). An unexpected window is never shown and gives Cancel.
ModalResult ScriptedDialogs::runModal(Window& window)
{
    std::optional<Expected> next = take(Kind::Modal, window.objectName());
    if (!next)
        return ModalResult::Cancel;
    window.beginModalRun();
    window.show();
    // show() can leave the window hidden, as when its FormShow fails. The action is then skipped,
    // and the run ends as Cancel unless a result was set.
    if (window.isVisible() && next->action)
        next->action(window);
    // Tested before endModalRun(), which hides the window itself and would cover up an action that
    // forgot to end the run.
    if (window.isVisible())
        failure_(QStringLiteral("modal window %1 was left open").arg(window.objectName()));
    return window.endModalRun();
}

void ScriptedDialogs::preview(const report::Document& document)
{
    checkLocks(QStringLiteral("preview"));
    // Keeps its own copy, so the test can read the report after the caller's document is gone.
    previews_.push_back(std::make_shared<const report::Document>(document));
}

void ScriptedDialogs::showFile(const QString& path, const QString& unopened)
{
    filesShown_ << path;
    // Told as information, so it needs no expectation but does appear in shown().
    if (noViewer_)
        message(unopened, MessageKind::Information);
}

// The current font is ignored; the result is the scripted one, or nothing when cancelled or
// unexpected.
std::optional<FontChoice> ScriptedDialogs::chooseFont(const FontChoice&)
{
    std::optional<Expected> next = take(Kind::Font, {});
    return next ? next->font : std::nullopt;
}

} // namespace ui
