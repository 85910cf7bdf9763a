// newdb [--demo] [--add-missing] FOLDER: makes a new working folder of the workstation. The administrator's
// password is asked for, never given on the command line, where every user of the machine could read it.
// Beside the folder it writes FOLDER.desktop, the installed desktop entry with the folder as its Path=, for the
// site to give its workstations: the program takes the folder it is started in as its working folder.
#include "demo.h"
#include "installation.h"
#include "platform/dbf/error.h"
#include "platform/text/clock.h"
#include "tables/create.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// One line from the terminal without echo, or from standard input when it is not a terminal.
QString readSecret(const QString& prompt)
{
    static QTextStream in(stdin);
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        err() << prompt << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err() << Qt::endl;
    }
    return line;
}

QString askAdminPassword()
{
    const QString first = readSecret(QStringLiteral("Пароль администратора ADMIN: "));
    if (isatty(STDIN_FILENO) && readSecret(QStringLiteral("Повторите пароль: ")) != first)
        throw std::runtime_error("Пароли не совпадают");
    return first;
}

// A value of a desktop entry: backslash and line breaks escaped, and blanks at the end, which readers trim.
QString desktopValue(const QString& value)
{
    QString escaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u' ' && value.sliced(i).trimmed().isEmpty())
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

// Writes FOLDER.desktop beside the working folder, unless there is one already: the site may have edited it.
void writeDesktopEntry(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString entry = path + QStringLiteral(".desktop");
    if (QFileInfo::exists(entry)) {
        out() << "Ярлык " << entry << " уже есть, оставлен как был" << Qt::endl;
        return;
    }
    QFile installed(QStringLiteral(":/zelto.desktop"));
    installed.open(QIODevice::ReadOnly);
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(installed.readAll() + "Path=" + desktopValue(path).toUtf8() + '\n') < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Не удалось записать ярлык %1: %2").arg(entry, file.errorString()).toStdString());
    out() << "Ярлык для меню рабочих мест: " << entry << Qt::endl;
}

// What was in the working folder before newdb made it.
enum class Before { Missing, Empty, Used };

// The demo data of a folder made now; when a step fails, a folder that was missing or empty is put back so, and
// no half-made demo is taken for a ready one on the next run. Throws what the step threw.
void addDemoOrUndo(const QString& folder, const QDate& today, Before before)
{
    try {
        newdb::addDemoData(folder, today);
    } catch (...) {
        if (before != Before::Used) {
            QDir(folder).removeRecursively();
            if (before == Before::Empty)
                QDir().mkpath(folder);
        }
        throw;
    }
}

int usage()
{
    err() << "Использование: newdb [--demo] [--add-missing] ПАПКА" << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool demo = false;
    newdb::Existing existing = newdb::Existing::Refuse;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--demo"))
            demo = true;
        else if (option == QLatin1String("--add-missing"))
            existing = newdb::Existing::AddMissing;
        else
            return usage();
    }
    if (args.size() != 1)
        return usage();
    // The demo's steps run programs in folders of their own, where a relative name would mean something else.
    const QString folder = QFileInfo(args.first()).absoluteFilePath();
    const QDate today = text::today();

    try {
        const auto ask = [&] {
            if (demo)
                return QString::fromLatin1(newdb::demoPassword);
            return askAdminPassword();
        };
        const Before before = !QFileInfo::exists(folder) ? Before::Missing
                              : QDir(folder).isEmpty()   ? Before::Empty
                                                         : Before::Used;
        const newdb::Made made = newdb::makeInstallation(folder, today, existing, ask);
        const bool fresh = made.tables.size() == tables::installedTables(today.year()).size();
        if (demo && fresh)
            addDemoOrUndo(folder, today, before);
        out() << "Рабочая папка " << args.first() << ": создано таблиц " << made.tables.size() << Qt::endl;
        if (demo)
            out() << "Вход: " << newdb::demoLogin << ", пароль " << newdb::demoPassword << " (вне центрального режима "
                  << newdb::branchDemoLogin << ", филиала " << newdb::regionDemoLogin << ", АРМ филиала "
                  << newdb::workstationDemoLogin << ", ЛЮМА " << newdb::subsidiaryDemoLogin << ", департамента "
                  << newdb::departmentDemoLogin << ", согласующего департамента " << newdb::approverDemoLogin
                  << ", администратор " << newdb::adminLogin << ", тот же пароль)" << Qt::endl;
        else if (made.administrator)
            out() << "Администратор: " << newdb::adminLogin << Qt::endl;
        writeDesktopEntry(folder);
    } catch (const std::exception& e) {
        err() << "newdb: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
