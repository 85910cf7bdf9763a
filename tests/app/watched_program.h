// Programs run as separate processes, the workstation with the window watcher loaded (window_watcher.cpp) as a
// user starts it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace apptest {

// The environment of a watched run: offscreen, the watcher loaded, the fixed local folder ~/qel under `home`.
inline QProcessEnvironment watchedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZELTO_WATCHER_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zelto_window_watcher"));
    return env;
}

struct Run {
    bool ended = false; // within two minutes
    int exitCode = -1;  // -1 when it crashed
    QString output;
    QString errors;

    // The watcher's lines: "message: <text>", "window: <name>".
    QStringList seen() const { return output.split(u'\n', Qt::SkipEmptyParts); }
};

// Runs `program` in `folder` until it ends, with `input` as its standard input; a program that has not ended after
// two minutes is killed.
inline Run runProgram(const QString& program, const QStringList& args, const QString& folder,
                      const QProcessEnvironment& env, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    run.ended = process.waitForFinished(120000);
    if (!run.ended) {
        process.kill();
        process.waitForFinished();
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace apptest
