// The start-up sequence of the main window: folders and the settings record before any other window exists,
// the settings read when it is first shown, and the state a login leaves.
#pragma once

#include "shell/user_rights.h"
#include "platform/text/clock.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDate>
#include <QString>
#include <optional>

namespace shell {

inline constexpr char16_t kNoDatabase[] = u"Нет доступа к Базам Данных.Работа программы завершена";
inline constexpr char16_t kFilesNotSent[] =
    u"Внимание ! Есть файлы , не переданные в бухгалтерию !\nВыполните операцию ПЕРЕДАЧА ФАЙЛА В БУ";

// Texts read at start, each only when its file exists.
struct StartupTexts {
    std::optional<QString> helpGalt; // help_galt.txt of the plan folder: Memo2
    std::optional<QString> helpFil;  // help_fil.txt of the database folder: Memo4
    std::optional<QString> typeOrg;  // typeORG.txt of the database folder: Memo5 and org_type_text
};

struct Startup {
    bool ok = false;                   // false: data.dbf is missing, the program ends (code 0)
    bool planningInstallation = false; // the title takes kPlanningTitleSuffix
    StartupTexts texts;
};

// A text file of code page 1251 in `folder` (name in any letter case) as a memo shows it, without carriage
// returns; nothing when the file is missing or unreadable.
std::optional<QString> readTextFile(const QString& folder, const QString& name);

// The business date of `state` (work_date), or today while none is set.
QDate businessDate(const ui::WorkingState& state);

// The header label of the business date.
QString businessDateLabel(const QString& workDate);

// Twnd_main.FormCreate: makes the missing folders, sets the folders of the state, loads the texts and reads the
// settings record; work_date becomes today. When data.dbf is missing shows kNoDatabase and returns ok false.
// Throws dbf::Error when data.dbf is there but cannot be read.
Startup startUp(ui::WorkingState& state, const QString& workDir, ui::Dialogs& dialogs,
                const QDate& today = text::today());

// Twnd_main.FormShow before the login: exchange_dir, accounting_dir and local_db_dir from the settings record.
void readShowSettings(ui::WorkingState& state);

// The login's settings into the shared state (the button states stay with the main window).
void applyUserSettings(ui::WorkingState& state, const UserSettings& settings);

// Twnd_main.FormShow after the login: exchange folders of a user outside the central company mode, and the warning
// about files not sent to the accounting system.
void afterLogin(ui::WorkingState& state, ui::Dialogs& dialogs);

} // namespace shell
