// The main window's lifecycle and the services it offers every window: start-up, login, operation log,
// presence files and lock files. The work itself is the shell's start-up, login, log and presence code.
#include "shell/main_window.h"

#include "shell/interrupted_work.h"
#include "shell/lock_files.h"
#include "shell/login_window.h"
#include "shell/operation_log.h"
#include "shell/settings_window.h"
#include "shell/startup.h"
#include "shell/startup_paths.h"
#include "shell/users_window.h"
#include "ui/workstation.h"

#include <QLabel>
#include <QPlainTextEdit>

void Twnd_main::FormCreate()
{
    shell::Startup start;
    try {
        start = shell::startUp(ws.state, ws.workingFolder(), dialogs());
    } catch (const dbf::UnfinishedOperation& e) {
        endStart(e);
    } catch (...) {
        // A settings record that cannot be read leaves nothing to run on: the failure is shown, the program ends.
        showCurrentFailure();
        ws.quit(1);
        throw ui::Abort();
    }
    if (!start.ok) {
        ws.quit(0);
        return;
    }
    if (start.planningInstallation)
        Label1->setText(Label1->text() + QString::fromUtf16(shell::kPlanningTitleSuffix));
    Label2->setText(shell::businessDateLabel(ws.state.work_date));
    const std::pair<QPlainTextEdit*, const std::optional<QString>*> memos[] = {
        {Memo2, &start.texts.helpGalt}, {Memo4, &start.texts.helpFil}, {Memo5, &start.texts.typeOrg}};
    for (const auto& [memo, text] : memos)
        if (*text)
            memo->setPlainText(**text);
}

void Twnd_main::endStart(const dbf::UnfinishedOperation& e)
{
    dialogs().message(shell::unfinishedAtStartText(e), ui::MessageKind::Error);
    ws.quit(1);
    throw ui::Abort();
}

void Twnd_main::FormShow()
{
    // The login and the page layout happen once, when the window is first shown.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // No menu without a login: a failure anywhere before the pages are laid out for the user ends the program,
    // since the buttons as designed would otherwise stand open to whoever sits at the screen.
    try {
        shell::readShowSettings(ws.state);
        DOSTUP();
        if (ws.quitRequested())
            return;
        shell::afterLogin(ws.state, dialogs());
        if (ws.wnd_d)
            connect(ws.wnd_d, &Twnd_d::workDateSet, this,
                    [this](const QString& workDate) { Label2->setText(shell::businessDateLabel(workDate)); });
        layoutPages(ws.wnd_p->user());
    } catch (const dbf::UnfinishedOperation& e) {
        close();
        endStart(e);
    } catch (...) {
        showCurrentFailure();
        close();
        ws.quit(1);
        throw ui::Abort();
    }
}

// One login attempt; a failed or cancelled one closes the main window and so ends the program.
void Twnd_main::DOSTUP()
{
    if (!ws.wnd_p || !shell::dostup(ws, *ws.wnd_p, presence_)) {
        ws.quit(0);
        close();
        return;
    }
    ws.state.user_login = ws.wnd_p->user().kod;
    if (ws.wnd_padm)
        ws.wnd_padm->setLoggedInUser(ws.state.user_login);
    userLabel->setText(ws.state.user_fio);
}

void Twnd_main::FormClose()
{
    logsout(0);
}

void Twnd_main::lgop(const QString& op, const QString& text)
{
    shell::lgop(ws.state.db_path, ws.state.user_fio, op, text);
}

void Twnd_main::logsin(int module)
{
    presence_.logsin(module);
}

void Twnd_main::logsout(int module)
{
    presence_.logsout(module);
}

void Twnd_main::logscheck()
{
    shell::logscheck(ws.state.db_path, dialogs());
}

void Twnd_main::removeLockFile()
{
    shell::removeDbLock(ws.state.db_path, dialogs());
}
