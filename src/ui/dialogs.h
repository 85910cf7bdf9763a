// How a window talks to the user: messages, questions, text input, file and folder pickers and modal runs.
// The program uses QtDialogs; tests use ScriptedDialogs, so no handler ever calls QMessageBox itself.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace report {
struct Document;
}

namespace ui {

class Window;

enum class MessageKind { Information, Warning, Error };
enum class Answer { Yes, No, Cancel };
enum class AskButtons { YesNo, YesNoCancel };
// The result a modal run ends with; None while the window is still open.
enum class ModalResult { None, Ok, Cancel, Yes, No };

// A font as the font dialog hands it over: family name and size in points.
struct FontChoice {
    QString family;
    int pointSize = 0;
    bool operator==(const FontChoice&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void message(const QString& text, MessageKind kind = MessageKind::Information) = 0;
    // Closing the question without choosing answers No (Yes/No) or Cancel (Yes/No/Cancel).
    virtual Answer ask(const QString& question, AskButtons buttons = AskButtons::YesNo) = 0;
    // The typed text, or nothing when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& value = {}) = 0;
    // Filters are Qt's form: "Таблицы (*.dbf);;Все файлы (*)". Nothing when cancelled.
    virtual std::optional<QString> openFile(const QString& caption, const QString& filter,
                                            const QString& folder) = 0;
    // A name typed without the suffix of the chosen filter's one kind of file gets it ("Документ PDF (*.pdf)":
    // "order902" is saved as "order902.pdf").
    virtual std::optional<QString> saveFile(const QString& caption, const QString& filter,
                                            const QString& folder) = 0;
    virtual std::optional<QString> pickFolder(const QString& caption, const QString& folder) = 0;
    // Shows the window modally and returns when it closes, with its modal result.
    virtual ModalResult runModal(Window& window) = 0;
    // Shows a laid-out report in the preview (pages, zoom, print, save as PDF); returns when it is closed.
    virtual void preview(const report::Document& document) = 0;
    // Hands a produced or stored file (workbook, document, PDF, scan) to the desktop's program for it and goes on;
    // when no program takes it the user is told `unopened` once (by default where the produced file is:
    // "Файл сохранен: " + path).
    virtual void showFile(const QString& path, const QString& unopened) = 0;
    void showFile(const QString& path) { showFile(path, savedFileText(path)); }
    static QString savedFileText(const QString& path) { return QStringLiteral("Файл сохранен: ") + path; }
    // The font dialog, starting from `current`; nothing when cancelled. Dialogs that cannot show one answer as
    // cancelled.
    virtual std::optional<FontChoice> chooseFont(const FontChoice& current)
    {
        (void)current;
        return std::nullopt;
    }

    bool confirm(const QString& question) { return ask(question) == Answer::Yes; }

    // A refusal or a notice of a step that may run inside a transaction: shown once the outermost transaction of
    // this thread has ended, committed or rolled back (at once outside one), so no copy waits on our locks while the
    // user reads it.
    void messageAfterLocks(const QString& text, MessageKind kind = MessageKind::Warning);
};

// The locks other copies may wait for that this thread holds now, one line each ("docz.dbf record 3"); empty when
// none. One record lock held alone, that of the record the step acts on, may stay while the user is asked about it.
QStringList locksKeptWhileAsking();

} // namespace ui
