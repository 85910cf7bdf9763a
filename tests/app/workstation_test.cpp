// The whole workstation over a new working folder: the windows created in their order, and the main window's
// openers reaching the windows that exist.
#include "new_workstation.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "requests/twnd_z.h"
#include "shell/interrupted_work.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/recorded_steps.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/record_move.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

TEST(Workstation, MainWindowFirstAndItsOpenersFollowTheBuiltWindows)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    ASSERT_NE(ws.wnd_main, nullptr);
    EXPECT_EQ(ws.mainWindow(), ws.wnd_main);
    ws.wnd_main->layoutPages(rights({1, 4, 8, 9, 10, 12, 14, 21}));
    for (const char* built :
         {"Button2", "Button16", "Button14", "Button12", "Button10", "Button6", "Button7", "Button4", "Button5"})
        EXPECT_TRUE(ws.wnd_main->button(QString::fromLatin1(built))->isEnabled()) << built;
}

TEST(Workstation, AccountsAndStatementsOpenFromTheMainWindow)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    ws.wnd_main->layoutPages(rights({9, 10, 21}));
    ws.wnd_main->button(u"Button6")->click();
    ui::Window* accounts = ws.window(u"wnd_acc");
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(accounts->isVisible());
    EXPECT_TRUE(ws.state.acc_edit);
    ws.wnd_main->button(u"Button7")->click();
    EXPECT_TRUE(ws.window(u"wnd_vn")->isVisible());
    accounts->hide();
    ws.window(u"wnd_vn")->hide();
    EXPECT_FALSE(ws.state.acc_edit);
}

// "Рублевые п.п" opens the order window aimed at by the accounts' pick; the send button follows right F18 and the
// detail buttons whose books exist work.
TEST(Workstation, RoubleOrdersOpenFromTheMainWindow)
{
    for (const bool sending : {true, false}) {
        NewWorkstation station;
        ui::Workstation& ws = *station.ws;
        ws.wnd_main->layoutPages(sending ? rights({4, 18, 21}) : rights({4, 21}));
        ws.state.right_send_orders = sending;   // the login sets it from the same right
        ws.wnd_main->button(u"Button4")->click();
        ui::Window* orders = ws.window(u"wnd_rpp");
        ASSERT_NE(orders, nullptr);
        EXPECT_TRUE(orders->isVisible());
        EXPECT_TRUE(ws.state.acc_pick_to_order);
        EXPECT_EQ(orders->findChild<QPushButton*>(QStringLiteral("BitBtn5"))->isVisibleTo(orders), sending);
        for (const char* opener : {"Button3", "Button4", "BitBtn9", "Button17", "Button22", "Button24"})
            EXPECT_TRUE(orders->findChild<QPushButton*>(QString::fromLatin1(opener))->isEnabled()) << opener;
        orders->hide();
    }
}

// "Касса" opens the bill cash desk on the new acts; the paper register's "Печать док." opens the cash orders.
TEST(Workstation, CashDeskWindowsOpenFromTheirButtons)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    ws.wnd_main->layoutPages(rights({4, 21}));
    ASSERT_TRUE(ws.wnd_main->button(u"Button13")->isEnabled());
    ws.wnd_main->button(u"Button13")->click();
    ui::Window* desk = ws.window(u"wnd_vek");
    ASSERT_NE(desk, nullptr);
    EXPECT_TRUE(desk->isVisible());
    desk->hide();

    ui::Window* papers = ws.window(u"wnd_vks");
    ASSERT_NE(papers, nullptr);
    papers->show();
    auto* printDoc = papers->findChild<QPushButton*>(QStringLiteral("printDocButton"));
    ASSERT_TRUE(printDoc->isEnabled());
    printDoc->click();
    ui::Window* orders = ws.window(u"wnd_kd");
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->isVisible());
    EXPECT_TRUE(QFile::exists(QDir(ws.state.db_path).filePath(QStringLiteral("printvek.dbf"))));
    orders->hide();
    papers->hide();
}

TEST(Workstation, EntryOpensTheRequestsWindowInEntryMode)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    ws.state.dorn_mode = true;
    {
        dbf::Table units = dbf::Table::open(ws.state.db_path, QStringLiteral("bizp"));
        units.append();
        units.field("NUM").set("0101");
        units.field("NAME").set("Управление");
        units.post();
    }
    ws.wnd_main->layoutPages(rights({1, 21}));
    ws.wnd_main->button(u"Button2")->click();
    EXPECT_TRUE(ws.wnd_z->isVisible());
    EXPECT_EQ(ws.state.req_mode, 0);
    EXPECT_TRUE(ws.wnd_z->p1->isEnabled());
    // The requests window filled its classification lists through the main window.
    ASSERT_EQ(ws.wnd_z->ccb1->count(), 1);
    EXPECT_EQ(ws.wnd_z->ccb1->itemText(0), QStringLiteral("0101/Управление"));
}

TEST(Workstation, ScheduleOpensFromTheMainWindow)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    ws.state.dorn_mode = true;
    ws.wnd_main->layoutPages(rights({14, 21}));
    ws.wnd_main->button(u"Button47")->click();
    ui::Window* schedule = ws.window(u"w_gp");
    ASSERT_NE(schedule, nullptr);
    EXPECT_TRUE(schedule->isVisible());
    schedule->hide();
}

// A copy stopped in the middle of moving a request into doc (the document written, the request not yet deleted)
// leaves its journal; the next start rolls the move back before any window lists documents.
TEST(Workstation, StartRollsBackAnInterruptedMove)
{
    qint64 rec = 0;
    const auto journals = [](const QString& db) {
        return QDir(db + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl")}, QDir::Files);
    };
    NewWorkstation station([&](const QString& db) {
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        docz.append();
        docz.field("N").set(QStringLiteral("41/24"));
        docz.field("KVIT").set(QStringLiteral("П"));
        docz.post();
        rec = docz.recNo();
        const pid_t pid = fork();
        if (pid == 0) {
            dbf::Table source = dbf::Table::open(db, QStringLiteral("docz"));
            dbf::Table target = dbf::Table::open(db, QStringLiteral("doc"));
            source.go(rec);
            // Ended before the request's deletion mark: the document's record and count are written.
            int writes = 0;
            dbf::detail::ioHook = [&writes](dbf::detail::IoStep s) {
                if (s == dbf::detail::IoStep::TableWrite && ++writes == 3)
                    _exit(0);
            };
            tables::moveRecord(source, target, {{QStringLiteral("KVIT"), QStringLiteral("O")}});
            _exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(journals(db).size(), 1);
    });
    const QString db = station.ws->state.db_path;
    EXPECT_TRUE(journals(db).isEmpty());
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    docz.go(rec);
    EXPECT_FALSE(docz.isDeleted());
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    int live = 0;
    for (doc.first(); !doc.eof(); doc.next())
        live += doc.isDeleted() ? 0 : 1;
    EXPECT_EQ(live, 0);
}

// A copy that stops while sending an order into the bank's file `file`: stopped once the order is written into doc
// and the file taken aside, at the new file's first write. False when it did not stop there.
static bool stoppedWhileSending(const QString& db, const QString& file)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dbf::detail::ioHook = [](dbf::detail::IoStep s) {
            if (s == dbf::detail::IoStep::FileWrite)
                _exit(0);
        };
        dbf::Transaction tx;
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        doc.append();
        doc.field("NP").set(QStringLiteral("41"));
        doc.post();
        tx.writeFile(file, [](std::optional<std::string_view>, const auto& write) { write("после"); });
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy stopped in the middle of sending an order into the bank's file, and the next start finds that the disk does
// not confirm what undoing it writes (the bank's folder once the file is put back, or the table of orders): the start
// tells in Russian that the interrupted operation could not be finished and why, that the program closes so that no
// half-written data is shown, and to start it again once the disk or share is reachable; the program ends, and the
// journal stays for that next start, which finishes it.
TEST(Workstation, AStartThatCannotFinishAnInterruptedOperationSaysWhyAndEnds)
{
    const QString notConfirmed = QStringLiteral("диск не подтвердил запись (ошибка ввода-вывода)");
    struct Case {
        const char* name;
        bool bankFolder; // the bank's folder refused; otherwise the table of orders
    };
    for (const Case c : {Case{"bank folder", true}, Case{"table of orders", false}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        testsupport::TestDialogs dialogs;
        const QString db = home.file(QStringLiteral("db")), bank = home.file(QStringLiteral("bank"));
        installEmptyFolder(db);
        QDir().mkpath(bank);
        const QString file = bank + QStringLiteral("/klbank.txt");
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly) && before.write("до") == 4);
        before.close();
        ASSERT_TRUE(stoppedWhileSending(db, file));
        const QString cause =
            c.bankFolder
                ? QStringLiteral("Не удалось записать папку %1 на диск: %2").arg(bank, notConfirmed)
                : QStringLiteral("Не удалось записать таблицу на диск: %1 (таблица doc.dbf)").arg(notConfirmed);
        dialogs.expectError(QStringLiteral("Не удалось завершить операцию, прерванную при прошлой работе программы: "
                                           "%1.\nПрограмма закрывается, чтобы не показывать наполовину записанные "
                                           "данные. Запустите ее снова, когда диск или сетевая папка будут доступны.")
                                .arg(cause));
        ui::Workstation ws(home.path(), dialogs);
        {
            std::optional<testsupport::FolderSyncRefused> folderRefused;
            if (c.bankFolder)
                folderRefused.emplace(bank);
            else
                dbf::detail::diskRefuses = [](const dbf::detail::IoPoint& p) {
                    return p.step == dbf::detail::IoStep::TableSync ? EIO : 0;
                };
            app::createWindows(ws);
            dbf::detail::diskRefuses = nullptr;
        }
        dialogs.verifyDone();
        EXPECT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(ws.quitRequested());
        EXPECT_EQ(QDir(db + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl")}, QDir::Files).size(), 1);
        // The next start, the disk answering again, finishes it: the bank's file back, the order gone.
        EXPECT_EQ(shell::recoverInterruptedWork(ws.state), QStringList());
        EXPECT_EQ(QDir(db + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl")}, QDir::Files),
                  QStringList());
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), "до");
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        EXPECT_TRUE(doc.recordCount() == 0 || (doc.first(), doc.isDeleted()));
    }
}

// A copy stopped while the bank's file was taken aside, and another program made its own file at that name before
// the next start: the start keeps both (the other program's at the name, ours beside it), tells the user once which
// files and what to do, and every table of the folder opens.
TEST(Workstation, StartKeepsBesideOursAFileAnotherProgramMadeAtTheBanksFileName)
{
    QString bank, file;
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };
    NewWorkstation station([&](const QString& db) {
        bank = QFileInfo(db).path() + QStringLiteral("/bank");
        file = bank + QStringLiteral("/klbank.txt");
        QDir().mkpath(bank);
        put(file, "до");
        ASSERT_TRUE(stoppedWhileSending(db, file));
        ASSERT_FALSE(QFile::exists(file));
        put(file, "чужой");
    });
    QCoreApplication::processEvents();
    const QString kept = file + QStringLiteral(".1");
    EXPECT_EQ(station.dialogs.shown(),
              QStringList{QStringLiteral("Операция с файлом %1 отменена, но прежний файл не удалось вернуть на место: "
                                         "другая программа создала там новый файл.\nПрежний файл сохранен рядом под "
                                         "именем %2: документы из него банк еще не забрал. Когда новый файл klbank.txt "
                                         "будет забран банком или убран, верните сохраненному файлу имя klbank.txt.")
                              .arg(file, kept)});
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    EXPECT_EQ(bytes(file), "чужой");
    EXPECT_EQ(bytes(kept), "до");
    EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden), (QStringList{"klbank.txt", "klbank.txt.1"}));
    const QString db = station.ws->state.db_path;
    EXPECT_EQ(QDir(db + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl")}, QDir::Files), QStringList());
    for (const QString& table : QDir(db).entryList({QStringLiteral("*.dbf")}, QDir::Files))
        EXPECT_NO_THROW(dbf::Table::open(db, table)) << table.toStdString();
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("doc")).recordCount(), 0);
}
