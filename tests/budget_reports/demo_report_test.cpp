// The demo folder lets a new user run the annual execution report: the earlier
// quarters of the year are there, with a business unit numbered above 9 and
// payments in those quarters.
#include "budget_reports/tw_bqel.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(DemoFolder, AnnualExecutionReportRunsOverTheEarlierQuarters)
{
    const QDate today(2026, 12, 14);
    text::ScopedClock clock{today};
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("demo"));
    newdb::makeInstallation(folder, today, newdb::Existing::Refuse,
                            [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(folder, today);

    testsupport::TestDialogs dialogs;
    ui::Workstation ws(folder, dialogs);
    ws.create(ws.wnd_main);
    ws.state.work_date = QStringLiteral("14.12.2026");
    Tw_bqel& w = ws.create(ws.w_bqel);
    QStringList shown;
    w.showWorkbook = [&](const QString& path) { shown << path; };
    w.FormShow();
    w.cb10->setCurrentIndex(0);
    w.edit2->setEditText(QStringLiteral("20264"));
    w.edit3->setCurrentIndex(w.edit3->findText(QStringLiteral("год")));
    w.dt1->setDate(QDate(2026, 1, 1));
    w.dt2->setDate(today);
    w.Button2Click();

    for (const QString& m : dialogs.shown())
        EXPECT_FALSE(m.startsWith(QStringLiteral("Не найден бюджет"))) << m.toStdString();
    ASSERT_EQ(shown.size(), 1);

    // The branch's leaf: planned and paid in the earlier quarters.
    w.DataSource1->close();
    dbf::Table t = dbf::Table::open(files::localDbFolder(), QStringLiteral("zbqel"));
    bool found = false;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("nbal").asString().trimmed() != QStringLiteral("20202000000000000") ||
            t.field("be").asString().trimmed() != QStringLiteral("12"))
            continue;
        found = true;
        EXPECT_GT(t.field("S2DR").asDouble(), 0);
        EXPECT_GT(t.field("SM1T").asDouble(), 0);
    }
    EXPECT_TRUE(found);
}

} // namespace
