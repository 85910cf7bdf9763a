// Start-up of the main window, step by step.
#include "shell/startup.h"
#include "platform/text/clock.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "shell/settings_record.h"
#include "shell/startup_paths.h"

#include <QFile>

namespace shell {

std::optional<QString> readTextFile(const QString& folder, const QString& name)
{
    const QString path = files::resolve(folder, name);
    QFile f(path);
    // An empty path is tested first, so the file is not opened without a name. A file that exists
    // but is empty gives an empty text, not nothing.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString t = text::decode(f.readAll());
    // Windows line ends become plain ones: "a\r\nb" turns into "a\nb".
    t.remove(u'\r');
    return t;
}

QDate businessDate(const ui::WorkingState& state)
{
    const QDate d = text::parseDate(state.work_date);
    return d.isValid() ? d : text::today();
}

QString businessDateLabel(const QString& workDate)
{
    return QStringLiteral("Текущая бизнес-дата ") + workDate;
}

Startup startUp(ui::WorkingState& s, const QString& workDir, ui::Dialogs& dialogs, const QDate& today)
{
    // The folders are made before the state points to them, and the state is filled before the
    // texts are read, because the reads below take their folders from it.
    const StartupPaths paths = detectStartupPaths(workDir);
    makeWorkingFolders(paths);
    s.db_path = paths.dbPath;
    s.out_sbud_dir = paths.outSbudDir;
    s.inplan_dir = paths.inplanDir;
    s.tmp_dir = paths.tmpDir;
    s.plan_db_path = paths.planDbPath;
    s.dgv_archive = false;

    Startup r;
    r.planningInstallation = paths.planningInstallation;
    r.texts.helpGalt = readTextFile(s.inplan_dir, QStringLiteral("help_galt.txt"));
    r.texts.helpFil = readTextFile(s.db_path, QStringLiteral("help_fil.txt"));
    r.texts.typeOrg = readTextFile(s.db_path, QStringLiteral("typeORG.txt"));
    s.org_type_text = r.texts.typeOrg.value_or(QString());

    // Tested before the settings are read, so a missing table ends in a message and ok false,
    // while an unreadable one throws. The texts are already loaded in either case.
    if (!dbf::Table::exists(s.db_path, QStringLiteral("data"))) {
        dialogs.message(QString::fromUtf16(kNoDatabase), ui::MessageKind::Error);
        return r;
    }
    // Read whole into a local first: if this throws, none of the settings below has been changed.
    const SettingsAtStart settings = readSettingsAtStart(s.db_path);
    s.inout_dir = settings.sim;
    s.mail_dir = settings.srn;
    s.extra_values = settings.nrn;
    s.kpp_code = settings.kpp;
    s.virs_import_dir = settings.lastSim;
    // The date starts as today at each start; the DT stored by the settings window is not
    // consulted.
    s.work_date = text::formatDate(today);
    r.ok = true;
    return r;
}

void readShowSettings(ui::WorkingState& s)
{
    s.bud_pick_allowed = false;
    dbf::Table data = openSettings(s.db_path);
    s.exchange_dir = data.field("SIM").asString();
    // Falls back on the folder read just above when the last record of DATA has an empty SIM, so
    // exchange_dir must be set first.
    if (s.virs_import_dir.isEmpty())
        s.virs_import_dir = s.exchange_dir;
    s.accounting_dir = data.field("SBX").asString();
    s.local_db_dir = files::localDbFolder();
}

void applyUserSettings(ui::WorkingState& s, const UserSettings& u)
{
    // Assigns only the LoginState part of the state, so folders and dates kept outside it survive
    // a login.
    static_cast<ui::LoginState&>(s) = u;
}

void afterLogin(ui::WorkingState& s, ui::Dialogs& dialogs)
{
    // scan_dir must take exchange_dir before that is cleared, and readShowSettings must have
    // filled it earlier.
    if (!s.dorn_mode) {
        s.scan_dir = s.exchange_dir;
        s.inout_dir.clear();
        s.exchange_dir.clear();
        s.virs_import_dir.clear();
    }
    // An empty folder name would search the current folder, which is not the accounting folder.
    if (s.dorn_mode && s.right_send_accounting && !s.accounting_dir.isEmpty()
        && !files::findByMask(s.accounting_dir, QStringLiteral("*.*")).isEmpty())
        dialogs.message(QString::fromUtf16(kFilesNotSent), ui::MessageKind::Warning);
}

} // namespace shell
