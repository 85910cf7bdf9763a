// The start-up sequence over a working folder: a missing settings table, the business date, the settings read,
// the state a login leaves and the warning about files not sent to the accounting system.
#include "shell/startup.h"

#include "shell/startup_paths.h"
#include "shell/work_folder.h"
#include "support/gui_support.h"

#include <QFile>
#include <gtest/gtest.h>

using shelltest::WorkFolder;

namespace {

// Runs shell::startUp over a temporary working folder and reads the outcome from the WorkingState
// it fills. The login tests go on with the same state through readShowSettings, applyUserSettings
// and afterLogin, in that order. This helper's ASSERT returns only from the helper, so after a
// failed open the calling test still runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Startup, MissingSettingsTableEndsTheProgram)
{
    WorkFolder w;
    QFile::remove(w.db + "/data.dbf");
    testsupport::TestDialogs dialogs;
    dialogs.expectError("Нет доступа к Базам Данных.Работа программы завершена");
    ui::WorkingState s;
    EXPECT_FALSE(shell::startUp(s, w.work, dialogs).ok);
}

TEST(Startup, ReadsSettingsAndTakesTodayAsBusinessDate)
{
    WorkFolder w;
    w.addSettings("/exchange", "01.11.2026");
    // Record order matters: the first settings record supplies inout_dir, the second
    // virs_import_dir.
    w.addSettings("/virs");
    // The bytes are Windows-1251 with a CRLF break, while org_type_text is expected as Unicode
    // with a bare line feed.
    writeFile(w.db + "/TYPEORG.TXT", QByteArray("\xCF\xC0\xCE \xC6\xD3\xC2\r\n\xC4\xCE\xD0\xCD")); // ПАО ЖУВ / ДОРН
    testsupport::TestDialogs dialogs;
    ui::WorkingState s;
    const auto r = shell::startUp(s, w.work, dialogs, QDate(2026, 12, 14));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.planningInstallation);
    EXPECT_EQ(s.work_date, "14.12.2026");
    EXPECT_EQ(shell::businessDateLabel(s.work_date), "Текущая бизнес-дата 14.12.2026");
    EXPECT_EQ(s.db_path, w.db);
    EXPECT_EQ(s.inout_dir, "/exchange");
    EXPECT_EQ(s.virs_import_dir, "/virs");
    EXPECT_EQ(s.org_type_text, "ПАО ЖУВ\nДОРН");
    EXPECT_FALSE(r.texts.helpFil);
    EXPECT_TRUE(QFileInfo(w.db + "/logs").isDir());
    EXPECT_TRUE(QFileInfo(w.home.file("qel/tmp")).isDir());

    // The accounting folder and the local database folder are both expected beside the working
    // folder, not inside it.
    shell::readShowSettings(s);
    EXPECT_EQ(s.exchange_dir, "/exchange");
    EXPECT_EQ(s.accounting_dir, w.home.file("sbx"));
    EXPECT_EQ(s.local_db_dir, w.home.file("qel/db"));
}

TEST(Startup, LoginStateAndExchangeFolders)
{
    WorkFolder w;
    w.addSettings("/exchange");
    testsupport::TestDialogs dialogs;
    ui::WorkingState s;
    ASSERT_TRUE(shell::startUp(s, w.work, dialogs).ok);
    shell::readShowSettings(s);

    shell::UserRecord branch;
    branch.fio = "Петров П.П.";
    branch.f[30] = true; // F31
    shell::applyUserSettings(s, shell::userSettings(branch));
    shell::afterLogin(s, dialogs);
    EXPECT_EQ(s.budget_scale, 1);
    EXPECT_EQ(s.user_tag, "Петров_ПП");
    // For this user the exchange path moves to scan_dir, and the three folders it or the import
    // used before are emptied.
    EXPECT_EQ(s.scan_dir, "/exchange");
    EXPECT_TRUE(s.exchange_dir.isEmpty());
    EXPECT_TRUE(s.inout_dir.isEmpty());
    EXPECT_TRUE(s.virs_import_dir.isEmpty());
}

TEST(Startup, WarnsOfFilesNotSentToAccounting)
{
    WorkFolder w;
    w.addSettings("/exchange");
    QDir().mkpath(w.home.file("sbx"));
    testsupport::TestDialogs dialogs;
    shell::UserRecord central;
    central.f[20] = central.f[33] = true; // F21, F34
    // Right Fn sits at index n-1. The lambda below captures this record by reference, so changing
    // it later changes the next login.
    auto login = [&] {
        ui::WorkingState s;
        shell::startUp(s, w.work, dialogs);
        shell::readShowSettings(s);
        shell::applyUserSettings(s, shell::userSettings(central));
        // Drops whatever the earlier steps showed, so the returned list holds only the messages of
        // afterLogin.
        dialogs.clearShown();
        shell::afterLogin(s, dialogs);
        return dialogs.shown();
    };
    EXPECT_TRUE(login().isEmpty());
    writeFile(w.home.file("sbx/doc_sap.txt"), "x");
    EXPECT_EQ(login(), QStringList{QString::fromUtf16(shell::kFilesNotSent)});
    // The unsent file is still there; taking F34 away is enough to silence the warning.
    central.f[33] = false;
    EXPECT_TRUE(login().isEmpty());
}
