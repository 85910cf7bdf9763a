// Starting programs through QProcess with explicit argument lists, so no text of a document or a table can
// ever become a shell command.
#include "platform/files/programs.h"

#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <utility>

namespace files {
namespace {

// A script without the executable bit still runs under /bin/sh, as a batch file runs without one.
void commandLine(const QString& program, const QStringList& arguments, QString* exe, QStringList* args)
{
    const QString target = scriptForBatch(program);
    const QFileInfo info(target);
    const bool script = target != program || info.suffix().compare(QLatin1String("sh"), Qt::CaseInsensitive) == 0;
    if (script && !info.isExecutable()) {
        *exe = QStringLiteral("/bin/sh");
        *args = QStringList{info.absoluteFilePath()} + arguments;
    } else {
        *exe = script ? info.absoluteFilePath() : target;
        *args = arguments;
    }
}

bool isBatch(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("bat") || suffix == QLatin1String("cmd");
}

// The batch files the workstation itself starts. Any other .bat or .cmd handed to openDocument (a name that
// came from table data) is only a document: running it would let the data choose a program.
bool isOwnBatch(const QString& path)
{
    static const QStringList names{QStringLiteral("rfc.bat"), QStringLiteral("arh.bat"), QStringLiteral("arh_in.bat")};
    return names.contains(QFileInfo(path).fileName().toLower());
}

} // namespace

QString scriptForBatch(const QString& program)
{
    if (!isBatch(program))
        return program;
    const QFileInfo info(program);
    const QString name = info.completeBaseName() + QStringLiteral(".sh");
    const QString folder = program.contains(QLatin1Char('/')) ? info.path() : QString();
    if (folder.isEmpty())
        return name;
    const QString found = resolve(folder, name);
    return found.isEmpty() ? join(folder, name) : found;
}

RunResult run(const QString& program, const QStringList& arguments, bool wait, const QString& workingFolder,
              ProgramOutput output)
{
    QString exe;
    QStringList args;
    commandLine(program, arguments, &exe, &args);
    RunResult result;
    if (!wait) {
        result.started = QProcess::startDetached(exe, args, workingFolder);
        return result;
    }
    QProcess process;
    process.setProgram(exe);
    process.setArguments(args);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(output == ProgramOutput::Keep ? QProcess::MergedChannels
                                                                : QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    result.started = process.waitForStarted(-1);
    if (!result.started)
        return result;
    process.waitForFinished(-1);
    if (output == ProgramOutput::Keep)
        result.output = process.readAll();
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = result.finished ? process.exitCode() : -1;
    return result;
}

void openDocument(const QString& path, const std::function<void()>& unopened)
{
    auto told = std::make_shared<bool>(false);
    const auto tell = [told, unopened] {
        if (!std::exchange(*told, true))
            unopened();
    };
    if (isOwnBatch(path)) {
        if (!run(path, {}, false).started)
            tell();
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return tell();
    // xdg-open may stay until the program it started ends; the process object lives as long and then goes.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    // An absolute path can never be taken for an option of xdg-open.
    process->setArguments({QFileInfo(path).absoluteFilePath()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            tell();
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            tell();
        process->deleteLater();
    });
    process->start();
}

} // namespace files
