// External programs started with an argument list, never through a shell; documents opened with xdg-open.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace files {

struct RunResult {
    bool started = false;  // false: the program is missing or cannot be executed
    bool finished = false; // the program ran to its end (only when waited for)
    int exitCode = -1;     // its exit code when it finished normally
    QByteArray output;     // what it wrote to its standard output and error, when asked to keep it
    bool succeeded() const { return finished && exitCode == 0; }
};

// Where a waited-for program's standard output and error go: through to ours, or kept in RunResult::output
// (a tool that must stay quiet when all is well and tell what went wrong when not).
enum class ProgramOutput { PassThrough, Keep };

// A Windows batch file (`rfc.bat`, `x.cmd`, any case) is the shell script of the same stem (`rfc.sh`) in the
// same folder; any other program is returned unchanged.
QString scriptForBatch(const QString& program);

// Starts `program` (a batch name is mapped to its script) with `arguments` in `workingFolder` (empty: the
// current folder). With `wait` the call returns when the program has ended, with its exit status; without,
// it returns once the program has started (its output then always passes through).
RunResult run(const QString& program, const QStringList& arguments, bool wait, const QString& workingFolder = QString(),
              ProgramOutput output = ProgramOutput::PassThrough);

// Hands a document, workbook, PDF or folder to the desktop's program for it (xdg-open, given the absolute path),
// without waiting for that program. `unopened` is called once, on this thread and possibly later, from its event
// loop, when nothing took the file: xdg-open is missing or cannot start, or it ends with an error (no program
// for the file's kind, or that program failed). The workstation's own batch files (rfc.bat, ARH.bat, ARH_IN.bat)
// are run instead; any other .bat or .cmd is opened as a document. The one routine every shown file goes through.
void openDocument(const QString& path, const std::function<void()>& unopened);

} // namespace files
