// The main window's lifecycle and the services it offers every window: start-up, login, operation log,
// presence files and lock files. The work itself lives in the shell's start-up, login, log and presence code.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "shell/lock_files.h"
#include "shell/presence.h"
#include "shell/startup_paths.h"
#include "ui/workstation.h"

#include <QDate>
#include <QDir>
#include <QLabel>

void Twnd_main::FormCreate()
{
    auto& st = ws.state;
    const shell::StartupPaths paths = shell::detectStartupPaths(ws.workingFolder(), QDir::homePath());
    shell::makeWorkingFolders(paths);
    st.db_path = paths.dbPath;
    st.out_sbud_dir = paths.outSbudDir;
    st.tmp_dir = paths.tmpDir;
    st.inplan_dir = paths.inplanDir;
    st.plan_db_path = paths.planDbPath;
    st.local_db_dir = paths.localDbDir;
    if (paths.planningInstallation)
        Label1->setText(Label1->text() + QString::fromUtf16(shell::kPlanningTitleSuffix));
    st.work_date = text::formatDate(QDate::currentDate());
    Label2->setText(QStringLiteral("Текущая бизнес-дата ") + st.work_date);
    if (!dbf::Table::exists(st.db_path, QStringLiteral("data"))) {
        dialogs().message(QStringLiteral("Нет доступа к Базам Данных.Работа программы завершена"),
                          ui::MessageKind::Error);
        ws.quit(0);
        return;
    }
    // SEAM(start-up): the settings record DATA and the help texts (help_galt.txt, help_fil.txt, typeORG.txt)
    // are read by the shell's start-up code once it is merged.
}

// One login attempt through the login dialog wnd_p, which fills the user's part of the working state and ends
// with Ok; anything else closes the main window and so ends the program.
void Twnd_main::DOSTUP()
{
    ui::Window* login = ws.window(u"wnd_p");
    if (!login)
        dialogs().message(QStringLiteral("Вход в систему невозможен: нет окна входа. Работа программы завершена"),
                          ui::MessageKind::Error);
    if (!login || login->showModal() != ui::ModalResult::Ok) {
        ws.quit(0);
        close();
        return;
    }
    userLabel->setText(ws.state.user_fio);
}

void Twnd_main::FormClose()
{
    logsout(0);
}

void Twnd_main::lgop(const QString& op, const QString& text)
{
    // SEAM(operation log): appends to lg<yymm> through the shell's operation log once it is merged.
    Q_UNUSED(op);
    Q_UNUSED(text);
}

// The presence file is named after the user, so it is taken once the login has set the user's name.
shell::Presence& Twnd_main::presence()
{
    if (!presence_)
        presence_ = std::make_unique<shell::Presence>(files::join(ws.state.db_path, QStringLiteral("logs")),
                                                      ws.state.user_tag, ws.state.presence_on);
    return *presence_;
}

void Twnd_main::logsin(int module)
{
    presence().logsin(module);
}

void Twnd_main::logsout(int module)
{
    presence().logsout(module);
}

void Twnd_main::logscheck()
{
    dialogs().message(shell::whoIsIn(files::join(ws.state.db_path, QStringLiteral("logs"))));
}

void Twnd_main::removeLockFile()
{
    const QString& db = ws.state.db_path;
    const std::optional<QString> lock = shell::firstLockFile(db);
    if (!lock || !dialogs().confirm(shell::lockFileQuestion(db, *lock)))
        return;
    if (!files::removeFile(files::join(db, *lock)))
        dialogs().message(QString::fromUtf16(shell::kLockFileNotDeleted), ui::MessageKind::Warning);
}
