// The transfer to the accounting system with a stand-in mail module, and the exchange-file services: export
// names, activity codes, the accounting extract and the export-mode dialog.
#include "main_window_fixture.h"

#include "shell/exchange_files.h"
#include "shell/export_mode_dialog.h"
#include "tables/names.h"
#include "ui/radio_group.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mainwindow_test;

namespace {

// Runs transfers through the main window with a shell script, rfc.sh, in place of the mail module.
// Starting a transfer launches the script and activates Tout; the script runs on its own and
// leaves rfs.log, whose size ToutTimer turns into success or failure. The tests wait for the log
// and call ToutTimer themselves. The remaining tests check exported names, codes, the extract and
// the dialog without any script. This helper returns a marker for a file it can't open, so a
// missing file differs from an empty one.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
}

// The ASSERT leaves only this helper when the file can't be opened; the calling test continues.
void writeTransferFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct TransferTest : ::testing::Test {
    TransferTest()
    {
        mail = bench.home.file(QStringLiteral("mail"));
        sbx = bench.home.file(QStringLiteral("sbx"));
        QDir().mkpath(mail);
        QDir().mkpath(sbx);
        // mail_dir ends with a slash, while accounting_dir does not. The missing-script message is
        // expected with a single slash between folder and script name.
        bench.ws->state.mail_dir = mail + u'/';
        bench.ws->state.accounting_dir = sbx;
    }

    // A mail module that records its argument and each start, then leaves a log of `logBytes` bytes.
    void writeScript(int logBytes)
    {
        // The log is built as rfs.tmp and then renamed, so it appears complete. Written in place,
        // a 2-byte log could be seen at 0 or 1 byte and pass for success. Eight characters are
        // piped into head, so logBytes can be at most 8.
        writeTransferFile(mail + QStringLiteral("/rfc.sh"),
                  QStringLiteral("printf '%s' \"$1\" > args.txt\necho run >> runs.txt\n"
                                 "printf 'xxxxxxxx' | head -c %1 > rfs.tmp\nmv rfs.tmp rfs.log\n")
                      .arg(logBytes)
                      .toUtf8());
    }

    QString sentFile(const QString& name)
    {
        const QString path = sbx + u'/' + name;
        writeTransferFile(path, "строка 1\r\n");
        return path;
    }

    bool waitForLog()
    {
        QElapsedTimer clock;
        clock.start();
        // Polls every 10 ms for at most 10 seconds. msleep blocks the thread without running the
        // event loop, so Tout can't fire here and the log is still unread when the test calls
        // ToutTimer.
        while (!QFile::exists(mail + QStringLiteral("/rfs.log")) && clock.elapsed() < 10000)
            QThread::msleep(10);
        return QFile::exists(mail + QStringLiteral("/rfs.log"));
    }

    QStringList logLines() { return mainwindow_test::logLines(bench.db); }

    Bench bench;
    QString mail;
    QString sbx;
};

TEST_F(TransferTest, ResultLogDecidesWhetherTheFileIsDeleted)
{
    // A log of 0 or 1 byte means success and the sent file is deleted; from the 2-byte case on it
    // is a failure and the file is kept.
    const struct {
        int logBytes;
        bool deleted;
        const char* note;
    } cases[] = {
        {0, true, "\n( переданный файл удален )"},
        {1, true, "\n( переданный файл удален )"},
        {2, false, "\n( ОШИБКА ПЕРЕДАЧИ ФАЙЛА )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logBytes);
        // Each pass rewrites the script on the same bench. The wait below is meaningful only
        // because a start removes an earlier rfs.log first; otherwise the previous pass's log
        // would end it at once.
        writeScript(c.logBytes);
        const QString file = sentFile(QStringLiteral("r%1.txt").arg(c.logBytes));
        bench.dialogs.expectOpenFile(file);
        bench.main->button(u"Button34")->click();
        ASSERT_TRUE(bench.main->Tout->isActive());
        EXPECT_EQ(bench.ws->state.transfer_file, file);
        ASSERT_TRUE(waitForLog());
        // Leaves only the result message for the comparison below.
        bench.dialogs.clearShown();
        bench.main->ToutTimer();
        EXPECT_FALSE(bench.main->Tout->isActive());
        EXPECT_EQ(QFile::exists(file), !c.deleted);
        EXPECT_EQ(bench.dialogs.shown(),
                  QStringList{QStringLiteral("Результат передачи файла - \n") + file + QString::fromUtf8(c.note)});
        const QString logged = c.deleted ? QStringLiteral(" удален  ") : QStringLiteral(" ФАЙЛА ) ");
        // "POST r3|" takes 8 characters and the logged text is cut to 75, so a long temporary path
        // loses its end. The expected line is cut the same way.
        EXPECT_EQ(logLines().last(), (QStringLiteral("POST r3|") + logged + file).left(8 + 75));
        EXPECT_EQ(readFile(mail + QStringLiteral("/args.txt")), file);
    }
}

TEST_F(TransferTest, NothingHappensUntilTheLogComes)
{
    // This script writes no log, so nothing but the old one could end the wait.
    writeTransferFile(mail + QStringLiteral("/rfc.sh"), "sleep 1\n");
    bench.ws->state.transfer_file = sentFile(QStringLiteral("a.txt"));
    // Longer than one byte, so if it survived the start, the next tick would report a failure for
    // a transfer that is still running.
    writeTransferFile(mail + QStringLiteral("/rfs.log"), "old failure\n");
    bench.main->outr3();
    EXPECT_FALSE(QFile::exists(mail + QStringLiteral("/rfs.log"))); // the old log is gone before the start
    // A tick without a log must change nothing: the timer stays active, no message appears and the
    // file to send is kept.
    bench.main->ToutTimer();
    EXPECT_TRUE(bench.main->Tout->isActive());
    EXPECT_TRUE(bench.dialogs.shown().isEmpty());
    EXPECT_TRUE(QFile::exists(bench.ws->state.transfer_file));
}

TEST_F(TransferTest, SecondTransferRefusedWhileOneIsAwaited)
{
    // No log is ever written, so the first transfer stays awaited for the whole test.
    writeTransferFile(mail + QStringLiteral("/rfc.sh"), "echo run >> runs.txt\n");
    const QString first = sentFile(QStringLiteral("first.txt"));
    bench.ws->state.transfer_file = first;
    bench.main->outr3();
    ASSERT_TRUE(bench.main->Tout->isActive());

    // The button asks for no file; a direct call changes nothing either.
    bench.main->button(u"Button53")->click();
    bench.ws->state.transfer_file = first;
    bench.main->outr3();
    const QString refusal = QStringLiteral("Передача файла %1 еще не завершена. Дождитесь ее результата").arg(first);
    EXPECT_EQ(bench.dialogs.shown(), (QStringList{refusal, refusal}));
    // Gives a wrongly started second script time to add its line; the check right after the call
    // could otherwise pass too early.
    QThread::msleep(300);
    EXPECT_EQ(readFile(mail + QStringLiteral("/runs.txt")), QStringLiteral("run\n"));
}

TEST_F(TransferTest, MissingScriptOrBusyLogStartsNothing)
{
    bench.ws->state.transfer_file = sentFile(QStringLiteral("a.txt"));
    bench.main->outr3();
    EXPECT_EQ(bench.dialogs.shown(),
              QStringList{QStringLiteral("Не найден модуль отправки файла %1/rfc.sh").arg(mail)});
    EXPECT_FALSE(bench.main->Tout->isActive());

    // A log that cannot be deleted (here a folder in its place).
    bench.dialogs.clearShown();
    // With the script now in place, the log is the only obstacle left.
    writeScript(0);
    QDir().mkpath(mail + QStringLiteral("/rfs.log/x"));
    bench.main->outr3();
    EXPECT_EQ(bench.dialogs.shown(), QStringList{"Ошибка отправки файла в систему БУ(занят файл протокола)"});
    EXPECT_FALSE(bench.main->Tout->isActive());
    // The script adds a line to runs.txt at every start, so its absence shows that the refusal
    // came before the launch.
    EXPECT_FALSE(QFile::exists(mail + QStringLiteral("/runs.txt")));
}

TEST_F(TransferTest, ShellCharactersArriveAsOneArgument)
{
    writeScript(0);
    // The name holds a space, both kinds of quotes and two command substitutions. If a shell
    // expanded it, the argument would be split or altered, and touch would leave a file named
    // pwned in one of the folders checked below.
    const QString file = sentFile(QStringLiteral("a b'c\";$(touch pwned) `id`.txt"));
    bench.ws->state.transfer_file = file;
    bench.main->outr3();
    ASSERT_TRUE(waitForLog());
    EXPECT_EQ(readFile(mail + QStringLiteral("/args.txt")), file);
    EXPECT_FALSE(QFile::exists(mail + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(sbx + QStringLiteral("/pwned")));
}

TEST(ExchangeFiles, ExportNames)
{
    // The accounting folder is passed with a trailing slash and the other without, and both join
    // with a single one. Backslashes become slashes, and forAccounting chooses the folder of both
    // copies: "\\arh\\p.txt" with false gives "/fin/arh/p.txt". The local file stays under "/l"
    // either way.
    const struct {
        bool forAccounting;
        const char* name;
        const char* archive;
        const char* file;
        const char* send;
        const char* archiveCopy;
    } cases[] = {
        {true, "\\zay.txt", "\\arh\\zay_1.txt", "/l/zay.txt", "/acc/zay.txt", "/acc/arh/zay_1.txt"},
        {false, "\\arh\\p.txt", "\\arh\\p_2.txt", "/l/arh/p.txt", "/fin/arh/p.txt", "/fin/arh/p_2.txt"},
    };
    for (const auto& c : cases) {
        const shell::ExportNames names = shell::exportNames(QStringLiteral("/l"), QStringLiteral("/acc/"),
                                                            QStringLiteral("/fin"), c.forAccounting,
                                                            QString::fromLatin1(c.name), QString::fromLatin1(c.archive));
        EXPECT_EQ(names.file, QString::fromLatin1(c.file));
        EXPECT_EQ(names.sendCopy, QString::fromLatin1(c.send));
        EXPECT_EQ(names.archiveCopy, QString::fromLatin1(c.archiveCopy));
    }
}

TEST(ExchangeFiles, ActivityCodes)
{
    // The flag turns on the replacement: "05" stays "05" without it and becomes "1005" with it. A
    // code without a replacement, such as "07", and an empty one come back unchanged.
    const struct {
        const char* code;
        bool flag;
        const char* result;
    } cases[] = {
        {"42", true, "1040"}, {"07", true, "07"}, {"05", false, "05"}, {"05", true, "1005"},
        {"06", true, "2606"}, {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::accountingActivityCode(QString::fromLatin1(c.code), c.flag), QString::fromLatin1(c.result))
            << c.code;
}

TEST(ExchangeFiles, NfilesimSetsTheExportState)
{
    Bench bench;
    auto& st = bench.ws->state;
    st.local_db_dir = QStringLiteral("/home/u/qel/db");
    st.accounting_dir = QStringLiteral("/srv/sbx");
    st.exchange_dir = QStringLiteral("/srv/sim");
    // Selects exchange_dir for both copies, so nothing below may point into accounting_dir.
    st.export_for_accounting = false;
    bench.main->nfilesim(QStringLiteral("\\zay0601.txt"), QStringLiteral("\\arh\\zay0601_1.txt"));
    EXPECT_EQ(st.exp_file, QStringLiteral("/home/u/qel/db/zay0601.txt"));
    EXPECT_EQ(st.exp_send_copy, QStringLiteral("/srv/sim/zay0601.txt"));
    EXPECT_EQ(st.exp_archive_copy, QStringLiteral("/srv/sim/arh/zay0601_1.txt"));
}

TEST(ExchangeFiles, AccountingExtractKeepsThePeriod)
{
    Bench bench;
    auto& st = bench.ws->state;
    st.local_db_dir = bench.home.file(QStringLiteral("qel/db"));
    QDir().mkpath(st.local_db_dir);
    tables::createTable(bench.db, QStringLiteral("etdoc"), tables::paydocRecord);
    tables::createTable(bench.db, QStringLiteral("doc0601"), tables::paydocRecord);
    const auto add = [&](const char* table, const char* n, QDate paid) {
        dbf::Table t = dbf::Table::open(bench.db, QString::fromLatin1(table));
        t.append();
        t.field("N").set(QString::fromLatin1(n));
        t.field("D3").set(paid);
        t.post();
    };
    // Dates on both sides of each limit: the 10th and the 20th belong to the period, the 9th and
    // the 21st do not, and a record without a date in D3 is left out.
    add("doc0601", "1", QDate(2006, 1, 9));
    add("doc0601", "2", QDate(2006, 1, 10));
    add("doc0601", "3", QDate(2006, 1, 20));
    add("doc0601", "4", QDate(2006, 1, 21));
    add("doc0601", "5", QDate());

    EXPECT_FALSE(bench.main->getdoc_sap(QDate(2006, 1, 10), QDate(2006, 1, 20)));
    // February's archive was read (and made, empty, by the archive list).
    EXPECT_TRUE(dbf::Table::exists(bench.db, QStringLiteral("doc0602")));
    ASSERT_TRUE(bench.main->Tsap1);
    QStringList numbers;
    for (bench.main->Tsap1->first(); !bench.main->Tsap1->eof(); bench.main->Tsap1->next())
        numbers << bench.main->Tsap1->field("N").asString();
    EXPECT_EQ(numbers, (QStringList{"2", "3"}));

    // A paid document filed in February's archive is in the period too; a second call starts a new extract.
    add("doc0602", "6", QDate(2006, 1, 15));
    // Three records are 2, 3 and the new 6. Adding to the earlier extract instead of starting
    // again would give five.
    bench.main->getdoc_sap(QDate(2006, 1, 10), QDate(2006, 1, 20));
    EXPECT_EQ(bench.main->Tsap1->recordCount(), 3);

    // Without etdoc the extract can't be created. The call reports it and leaves Tsap1 null, so
    // the previous extract is not mistaken for a new one.
    QFile::remove(bench.db + QStringLiteral("/etdoc.dbf"));
    bench.main->getdoc_sap(QDate(2006, 1, 10), QDate(2006, 1, 20));
    EXPECT_EQ(bench.dialogs.shown(), QStringList{"ошибка создания " + st.local_db_dir + "/doc_sap.dbf"});
    EXPECT_FALSE(bench.main->Tsap1);
}

TEST(ExportModeDialog, AskedOnlyForEveryDocument)
{
    Bench bench;
    Twnd_esim& esim = bench.ws->create(bench.ws->wnd_esim);
    EXPECT_EQ(esim.rg1->itemIndex(), 0);
    EXPECT_TRUE(esim.windowFlags() & Qt::WindowStaysOnTopHint);

    const auto click = [](QPushButton* Twnd_esim::*button) {
        // The button is looked up only when the dialog runs the handler. The cast is unchecked, so
        // the handler may be used only for a Twnd_esim.
        return [button](ui::Window& w) { (static_cast<Twnd_esim&>(w).*button)->click(); };
    };
    bench.dialogs.expectModal(QStringLiteral("wnd_esim"), click(&Twnd_esim::Button1));
    EXPECT_EQ(esim.showModal(), ui::ModalResult::Ok);

    // "все за период": No keeps the dialog open with its message, Yes closes it; the choice stays.
    bench.dialogs.expectModal(QStringLiteral("wnd_esim"), [&](ui::Window&) {
        esim.rg1->setItemIndex(1);
        esim.Button1->click();
        EXPECT_TRUE(esim.inModalRun() && esim.modalResult() == ui::ModalResult::None);
        esim.Button1->click();
    });
    // The handler above runs inside showModal, so answers registered here are still in time. They
    // are used in order: No for the first click, Yes for the second.
    bench.dialogs.expectAsk(QString::fromUtf16(shell::kExportAllQuestion), ui::Answer::No);
    bench.dialogs.expectAsk(QString::fromUtf16(shell::kExportAllQuestion), ui::Answer::Yes);
    EXPECT_EQ(esim.showModal(), ui::ModalResult::Ok);
    EXPECT_TRUE(bench.dialogs.shown().contains(QStringLiteral("Выгрузка документов отменена")));
    EXPECT_EQ(esim.rg1->itemIndex(), 1);

    // The choice for every document is still set, but no question is registered: Button2 cancels
    // without asking.
    bench.dialogs.expectModal(QStringLiteral("wnd_esim"), click(&Twnd_esim::Button2));
    EXPECT_EQ(esim.showModal(), ui::ModalResult::Cancel);
}

} // namespace
