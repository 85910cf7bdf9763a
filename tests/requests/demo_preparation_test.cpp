// The demo folder's new requests prepare for the demo user as the login sets him up, and "Отмена" takes each
// back: what a new user tries first must work there.
#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "requests/request_preparation.h"
#include "shell/user_table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

// Builds a demo installation in a temporary home, loads the demo user's settings from the nms
// table into the working state, then prepares and undoes the docz requests whose KVIT is empty.
// Their record numbers are collected first, so the scan is over before a request is prepared, and
// at least three must turn up.
TEST(DemoFolder, NewRequestsPrepareForTheDemoUser)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("demo"));
    const QDate today = QDate::currentDate();
    newdb::makeInstallation(folder, today, newdb::Existing::Refuse, [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(folder, today);

    ui::WorkingState st;
    st.db_path = folder + QStringLiteral("/db");
    st.work_date = today.toString(QStringLiteral("dd.MM.yyyy"));
    {
        dbf::Table users = dbf::Table::open(st.db_path, QStringLiteral("nms"));
        ASSERT_TRUE(shell::findUser(users, QString::fromLatin1(newdb::demoLogin)));
        // Assigns just the LoginState base of the working state; members that WorkingState
        // declares itself are left alone.
        static_cast<ui::LoginState&>(st) = shell::userSettings(shell::readUser(users));
    }
    ASSERT_TRUE(st.dorn_mode);
    testsupport::TestDialogs dialogs;
    dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
    QList<qint64> fresh;
    for (docz.first(); !docz.eof(); docz.next())
        if (docz.field("KVIT").asString().isEmpty())
            fresh << docz.recNo();
    ASSERT_GE(fresh.size(), 3);
    for (qint64 rec : fresh) {
        const requests::PreparationResult r = requests::prepareRequest(st, dialogs, rec);
        EXPECT_TRUE(r.prepared) << dialogs.shown().join(u'\n').toStdString();
        // The undo follows in the same pass, so one request is taken back before the next is
        // prepared.
        EXPECT_TRUE(requests::undoPreparation(st, dialogs, rec)) << dialogs.shown().join(u'\n').toStdString();
    }
}
