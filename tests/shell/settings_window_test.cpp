// The settings window: setting the business date, storing counters (and refusing a text that is not a number),
// the register journal of a period, and what hiding leaves in the shared state.
#include "shell/settings_window.h"

#include "shell/settings_record.h"
#include "shell/work_folder.h"
#include "support/gui_support.h"
#include "ui/grid.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using shelltest::WorkFolder;

namespace {

// Fixture with one settings record (exchange folder, business date, NUM 41) and the window created
// over it. Members are built in declaration order, so dialogs has to stand before ws, which is
// constructed from it; db_path is set before the window is created.
struct SettingsWindowTest : ::testing::Test {
    SettingsWindowTest()
    {
        w.addSettings("/exchange", "01.11.2026", 41);
        ws.state.db_path = w.db;
        ws.create(wnd_d);
    }
    // Opens the table anew on each call, so the expectations check what was stored and not what
    // the window holds.
    dbf::Table settings() { return shell::openSettings(w.db); }

    WorkFolder w;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{"/tmp", dialogs};
    Twnd_d* wnd_d = nullptr;
};

// DT is set as plain text, which lets a test store a date that cannot be read.
void addJournalRow(const QString& db, const QString& numr, const QString& dt)
{
    dbf::Table t = dbf::Table::open(db, "tabnr");
    t.append();
    t.field("NUMR").set(numr);
    t.field("DT").set(dt);
    t.post();
}

TEST_F(SettingsWindowTest, ShowsTheRecordAndSetsTheDate)
{
    wnd_d->show();
    EXPECT_EQ(wnd_d->dtp1->date(), QDate(2026, 11, 1));
    EXPECT_EQ(wnd_d->Edit1->text(), "41");
    EXPECT_EQ(wnd_d->DBEdit1->text(), "/exchange");

    // The spy has to be connected before the click, or the signal would go uncounted.
    QSignalSpy spy(wnd_d, &Twnd_d::workDateSet);
    wnd_d->dtp1->setDate(QDate(2026, 12, 15));
    wnd_d->Button2->click();
    EXPECT_EQ(ws.state.work_date, "15.12.2026");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(settings().field("DT").asString(), "15.12.2026");
}

TEST_F(SettingsWindowTest, CounterStoredOrRefused)
{
    wnd_d->show();
    wnd_d->Edit3->setText("  700");
    wnd_d->Button5->click();
    EXPECT_EQ(settings().field("NUMPP2").asInt(), 700);

    // a counter raised by another copy meanwhile is not written back with its old value
    EXPECT_EQ(shell::raiseCounter(w.db, "R2"), 1);
    // Button4 stores Edit2 in NUMPP1. R2 was raised to 1 after the window had read the record, so
    // it must still be 1 afterwards.
    wnd_d->Edit2->setText("5");
    wnd_d->Button4->click();
    EXPECT_EQ(settings().field("R2").asString(), "1");
    EXPECT_EQ(settings().field("NUMPP1").asInt(), 5);

    // The trailing letter makes the text no number: the message quotes it and NUM stays 41.
    wnd_d->Edit1->setText("12а");
    wnd_d->Button3->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"'12а' не является целым числом. Значение не изменено"});
    EXPECT_EQ(settings().field("NUM").asInt(), 41);
}

TEST_F(SettingsWindowTest, JournalOfThePeriodAndHide)
{
    addJournalRow(w.db, "1", "30.11.2026");
    addJournalRow(w.db, "2", "01.12.2026");
    addJournalRow(w.db, "3", "bad");
    addJournalRow(w.db, "4", "03.12.2026");
    wnd_d->show();
    wnd_d->dt1->setDate(QDate(2026, 12, 1));
    wnd_d->dt2->setDate(QDate(2026, 12, 3));
    // Both ends of the period count: rows 2 and 4 lie on the limits and are listed, row 1 is a day
    // too early, and row 3 with its unreadable date is left out.
    wnd_d->Button6->click();
    ASSERT_EQ(wnd_d->Qr.rowCount(), 2);
    const int numr = wnd_d->Qr.fieldIndex("NUMR");
    EXPECT_EQ(wnd_d->Qr.value(0, numr).toString(), "2");
    EXPECT_EQ(wnd_d->Qr.value(1, numr).toString(), "4");

    wnd_d->DBEdit1->clear();
    testsupport::typeText(wnd_d->DBEdit1, "/new");
    // Leaving through Button1 closes the journal query and puts the typed folder both into the
    // shared state and into SIM of the record.
    wnd_d->Button1->click();
    EXPECT_FALSE(wnd_d->Qr.active());
    EXPECT_EQ(ws.state.exchange_dir, "/new");
    EXPECT_EQ(settings().field("SIM").asString(), "/new");
}

} // namespace
