// Programs get their arguments verbatim (no shell), batch names run their scripts, documents go to xdg-open and
// a document nothing opens is told.
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/files/programs.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace {

// A script that writes each argument on its own line into `out`, then exits with `code`.
void writeScript(const QString& path, const QString& out, int code, bool executable)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "$@" in quotes keeps each argument whole, spaces and empty ones included. The redirection
    // creates the output file even when there are no arguments, which the tests below use as the
    // sign that a script ran.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                .arg(out)
                .arg(code)
                .toUtf8());
    // The file has to be closed before it is run: the text may still be buffered, and Linux
    // refuses to execute a file that is open for writing.
    f.close();
    // Without this bit the system cannot start the file directly, so run() has to hand it to a
    // shell.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Waits for a detached program to leave its file; the deadline only guards against a hang.
QStringList linesOnceWritten(const QString& path)
{
    const QDeadlineTimer deadline(20000);
    QFile f(path);
    while (!deadline.hasExpired()) {
        // The shell creates the output empty before it writes, so existence alone is not enough.
        // Empty lines are dropped from the answer, and a script started with no arguments would
        // keep this waiting until the deadline.
        if (f.exists() && f.size() > 0 && f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QThread::msleep(20);
    }
    return {"<nothing written>"};
}

} // namespace

TEST(Programs, BatchNamesMapToScriptsOfTheSameStem)
{
    testsupport::TempHome home;
    writeScript(home.file("Rfc.sh"), "/dev/null", 0, false);
    struct Case { QString program; QString expected; };
    // An existing script is found whatever its case, so both spellings of rfc.bat give Rfc.sh.
    // Where none exists the stem is kept and the extension becomes .sh, a bare name stays bare,
    // and anything that is not .bat or .cmd comes back unchanged.
    for (const Case& c : {Case{home.file("rfc.bat"), home.file("Rfc.sh")},
                          Case{home.file("RFC.BAT"), home.file("Rfc.sh")},
                          Case{home.file("load.cmd"), home.file("load.sh")},
                          Case{"rfc.bat", "rfc.sh"},
                          Case{"/usr/bin/env", "/usr/bin/env"},
                          Case{home.file("doc.pdf"), home.file("doc.pdf")}})
        EXPECT_EQ(files::scriptForBatch(c.program), c.expected) << c.program.toStdString();
}

TEST(Programs, ArgumentsArriveVerbatimAndTheExitCodeIsReturned)
{
    testsupport::TempHome home;
    // A shell would split, expand or run each of the first four. The empty last one checks that an
    // empty argument is passed on and not dropped.
    const QStringList args{"a b", "it's", "$(touch pwned)", "; rm -rf x", "Платёж №1", ""};
    struct Case { QString program; bool executable; int code; };
    // Three ways to start: an executable script, a script without the execute bit, and a batch
    // name that run() has to map to its script itself. The differing codes show that the exit code
    // comes from the script.
    for (const Case& c : {Case{home.file("direct.sh"), true, 0}, Case{home.file("plain.sh"), false, 3},
                          Case{home.file("rfc.BAT"), false, 7}}) {
        const QString script = files::scriptForBatch(c.program);
        writeScript(script, home.file("args.txt"), c.code, c.executable);
        const files::RunResult r = files::run(c.program, args, true, home.path());
        EXPECT_TRUE(r.started && r.finished) << c.program.toStdString();
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.succeeded(), c.code == 0);
        QFile out(home.file("args.txt"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // Each argument ends in a newline, so the empty last one shows up as an empty line at the
        // end.
        EXPECT_EQ(QString::fromUtf8(out.readAll()), args.join('\n') + '\n');
        // The program runs in the home folder, so an expanded $(touch pwned) would leave its file
        // here.
        EXPECT_FALSE(QFile::exists(home.file("pwned")));
    }
}

// A kept output holds what the program wrote to both channels, in the order written; nothing passes through.
TEST(Programs, KeptOutputHoldsBothChannels)
{
    testsupport::TempHome home;
    QFile f(home.file("talk.sh"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // No #! line and no execute bit, so this too depends on being run through a shell. It writes
    // to standard output first and to the error channel second, and both must land in the one kept
    // output in that order.
    f.write("echo packed; echo \"Can't open $1\" >&2; exit 1\n");
    f.close();
    const files::RunResult r =
        files::run(home.file("talk.sh"), {"z12.arj"}, true, home.path(), files::ProgramOutput::Keep);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, QByteArray("packed\nCan't open z12.arj\n"));
}

TEST(Programs, MissingOrKilledProgramsAreReported)
{
    testsupport::TempHome home;
    const files::RunResult missing = files::run(home.file("absent"), {}, true);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());
    // Started without waiting, a missing program is still reported as not started.
    EXPECT_FALSE(files::run(home.file("absent"), {}, false).started);

    QFile f(home.file("crash.sh"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The shell kills itself with a signal, so the program started but never exited by itself:
    // started is true and finished is false. The exit code is not checked, as there is none to
    // speak of.
    f.write("kill -9 $$\n");
    f.close();
    const files::RunResult killed = files::run(home.file("crash.sh"), {}, true);
    EXPECT_TRUE(killed.started);
    EXPECT_FALSE(killed.finished);
    EXPECT_FALSE(killed.succeeded());
}

TEST(Programs, WithoutWaitingTheProgramStillRuns)
{
    testsupport::TempHome home;
    writeScript(home.file("bg.sh"), home.file("bg.txt"), 0, true);
    // Without waiting, started says only that the program was launched. Its output is then polled
    // for, since it may not be written yet.
    EXPECT_TRUE(files::run(home.file("bg.sh"), {"x y"}, false).started);
    EXPECT_EQ(linesOnceWritten(home.file("bg.txt")), QStringList{"x y"});
}

// Only the workstation's own batch files run; a batch name from table data is opened as a document.
TEST(Programs, DocumentsOpenWithXdgOpenByAbsolutePath)
{
    testsupport::TempHome home;
    QDir(home.path()).mkpath("bin");
    writeScript(home.file("bin/xdg-open"), home.file("opened.txt"), 0, true);
    const QByteArray oldPath = qgetenv("PATH");
    // The played xdg-open comes first in PATH, so it is found before one installed on the machine.
    // PATH and the current folder belong to the whole process and are put back at the end for the
    // tests that follow.
    qputenv("PATH", QFile::encodeName(home.file("bin")) + ':' + oldPath);
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(home.path());
    struct Case { QString document; QString ran; QStringList received; };
    // The names are relative and must reach the opener as absolute paths; "-отчёт.pdf" passed as
    // it stands would look like an option. An empty received list marks the names that run their
    // own script and do not go to xdg-open.
    const Case cases[] = {
        {"-отчёт.pdf", "opened.txt", {home.file("-отчёт.pdf")}},
        {"скан.bat", "opened.txt", {home.file("скан.bat")}},
        {"Load.CMD", "opened.txt", {home.file("Load.CMD")}},
        {"ARH.bat", "arh.txt", {}},
        {"arh_in.BAT", "arh_in.txt", {}},
    };
    // These scripts match the stems of "скан.bat" and "Load.CMD". Running either would create
    // "pwned", whose absence is checked last.
    writeScript(home.file("скан.sh"), home.file("pwned"), 0, true);
    writeScript(home.file("Load.sh"), home.file("pwned"), 0, true);
    writeScript(home.file("ARH.sh"), home.file("arh.txt"), 0, false);
    writeScript(home.file("arh_in.sh"), home.file("arh_in.txt"), 0, false);
    for (const Case& c : cases) {
        // Several cases share opened.txt, so a file left by the previous one would be taken for
        // this one's result.
        QFile::remove(home.file(c.ran));
        bool told = false;
        files::openDocument(c.document, [&told] { told = true; });
        // A script given no arguments still leaves its (empty) file: wait for the file itself.
        const QDeadlineTimer deadline(20000);
        while (!QFile::exists(home.file(c.ran)) && !deadline.hasExpired())
            QThread::msleep(20);
        // A script run without arguments leaves an empty file, on which linesOnceWritten would
        // wait out its whole deadline, so only existence is checked.
        if (c.received.isEmpty())
            EXPECT_TRUE(QFile::exists(home.file(c.ran))) << c.document.toStdString();
        else
            EXPECT_EQ(linesOnceWritten(home.file(c.ran)), c.received) << c.document.toStdString();
        EXPECT_FALSE(told) << c.document.toStdString();
    }
    QDir::setCurrent(oldCurrent);
    qputenv("PATH", oldPath);
    EXPECT_FALSE(QFile::exists(home.file("pwned")));
}

// A file no program takes is told once: the opener is missing, or it ends with an error (xdg-open's 3 and 4 when
// nothing handles the file's kind).
TEST(Programs, AFileNothingOpensIsToldOnce)
{
    testsupport::TempHome home;
    QDir(home.path()).mkpath("bin");
    const QByteArray oldPath = qgetenv("PATH");
    // PATH is replaced, not extended: with only the empty bin folder in it, an xdg-open installed
    // on the machine cannot be found.
    qputenv("PATH", QFile::encodeName(home.file("bin")));
    int told = 0;
    files::openDocument(home.file("report.xlsx"), [&told] { ++told; });
    EXPECT_EQ(told, 1);   // no xdg-open at all: told at once
    writeScript(home.file("bin/xdg-open"), home.file("asked.txt"), 3, true);
    told = 0;
    files::openDocument(home.file("report.xlsx"), [&told] { ++told; });
    const QDeadlineTimer deadline(20000);
    // The opener's exit is reported through the Qt event loop, so the wait has to process events;
    // sleeping alone would never let the callback run.
    while (told == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A few more turns of the loop give a second, unwanted call the chance to arrive before the
    // count is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(told, 1);
    // The opener was really started with this document, so the call came from its exit code 3 and
    // not from a failure to start.
    EXPECT_EQ(linesOnceWritten(home.file("asked.txt")), QStringList{home.file("report.xlsx")});
    qputenv("PATH", oldPath);
}

TEST(LocalFolder, QelWithDbAndTmpUnderHome)
{
    testsupport::TempHome home;
    EXPECT_EQ(files::localFolder(), home.file("qel"));
    EXPECT_EQ(files::localDbFolder(), home.file("qel/db"));
    EXPECT_EQ(files::localTmpFolder(), home.file("qel/tmp"));
    // Called twice on purpose: the second call finds the folders already there and must accept
    // them.
    files::makeLocalFolders();
    files::makeLocalFolders();
    EXPECT_TRUE(files::isFolder(home.file("qel/db")));
    EXPECT_TRUE(files::isFolder(home.file("qel/tmp")));
}
