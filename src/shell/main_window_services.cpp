// The main window's lifecycle and the services it offers every window: start-up, login, operation log,
// presence files and lock files. The work itself lives in the shell's start-up, login, log and presence code.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "ui/workstation.h"

#include <QDate>
#include <QLabel>

void Twnd_main::FormCreate()
{
    // SEAM(start-up): the shell's start-up makes the working folders and reads the settings record and the
    // help texts here; until it is merged only the database folder, the business date and the stop on a
    // missing settings record are set.
    auto& st = ws.state;
    st.db_path = files::join(ws.workingFolder(), QStringLiteral("db"));
    st.work_date = text::formatDate(QDate::currentDate());
    Label2->setText(QStringLiteral("Текущая бизнес-дата ") + st.work_date);
    if (!dbf::Table::exists(st.db_path, QStringLiteral("data"))) {
        dialogs().message(QStringLiteral("Нет доступа к Базам Данных.Работа программы завершена"),
                          ui::MessageKind::Error);
        ws.quit(0);
    }
}

// One login attempt through the login dialog wnd_p, which fills the user's part of the working state and ends
// with Ok; anything else closes the main window and so ends the program.
void Twnd_main::DOSTUP()
{
    ui::Window* login = ws.window(u"wnd_p");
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

void Twnd_main::logsin(int module)
{
    // SEAM(presence): takes the module's presence file through the shell's presence code once it is merged.
    Q_UNUSED(module);
}

void Twnd_main::logsout(int module)
{
    // SEAM(presence): as logsin.
    Q_UNUSED(module);
}

void Twnd_main::logscheck()
{
    // SEAM(presence): the list "Кто в системе" of the shell's presence code.
}

void Twnd_main::removeLockFile()
{
    // SEAM(lock files): the lock-file question and removal of the shell's lock-file code.
}
