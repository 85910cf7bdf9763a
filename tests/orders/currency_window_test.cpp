// The currency order window as a user drives it: the list filters, marking and printing, sending with the payer's
// account checked, undoing a sending with its client-bank file, deletion refusals and the template.
#include "order_fixture.h"
#include "orders/currency_orders.h"
#include "orders/twnd_cpp.h"
#include "platform/files/error.h"
#include "platform/files/local_folder.h"
#include "shell/interrupted_work.h"
#include "support/played_links.h"
#include "support/recorded_steps.h"
#include "support/unfinished_text.h"
#include "ui/grid.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <optional>

using namespace ordertest;

namespace {

struct Currency : OrderFolder, ::testing::Test {
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_Cpp* w = nullptr;

    Currency()
    {
        ws.state.db_path = db;
        ws.state.work_date = QStringLiteral("15.03.2024");
        ws.state.user_fio = QString::fromUtf8(kUser);
        ws.create(w);
    }
    ~Currency() override { w->hide(); }

    qint64 addCurrency(const Values& changes = {})
    {
        Values values{{"Z", ""},    {"VAL", "USD"}, {"SUM", 250.0}, {"ACCPL", "40702840000000000001"},
                      {"NP", "15"}, {"R2", "1"}};
        values.insert(values.end(), changes.begin(), changes.end());
        return addOrder(values);
    }
    void open()
    {
        w->hide();
        w->show();
    }
    void select(qint64 rec)
    {
        for (int row = 0; row < w->Tabp->rowCount(); ++row) {
            w->Tabp->moveTo(row);
            if (w->doc->recNo() == rec)
                return;
        }
        ADD_FAILURE() << "record " << rec << " is not listed";
    }
    QStringList listed()
    {
        QStringList numbers;
        for (int row = 0; row < w->Tabp->rowCount(); ++row)
            numbers << w->Tabp->value(row, w->Tabp->requireField("N")).toString();
        return numbers;
    }
    void click(QPushButton* b) { b->click(); }
};

TEST_F(Currency, Filters)
{
    addCurrency({{"N", "1"}});
    addCurrency({{"N", "2"}, {"KVIT", "S"}});
    addCurrency({{"N", "3"}, {"PRINT", "X"}});
    addCurrency({{"N", "4"}, {"VAL", ""}});
    addOrder({{"N", "5"}}); // roubles
    addCurrency({{"N", "6"}, {"KVIT", "X"}});
    open();
    const std::pair<int, QStringList> cases[] = {{0, {"1", "2", "3"}}, {1, {"1", "3"}}, {2, {"3"}}, {3, {"2"}}};
    for (const auto& [item, numbers] : cases) {
        w->rg1->setItemIndex(item);
        EXPECT_EQ(listed(), numbers) << item;
        EXPECT_EQ(w->cpp_print_view, item == 2);
    }
}

TEST_F(Currency, MarkingAndPrinting)
{
    const qint64 a = addCurrency({{"N", "1"}});
    const qint64 b = addCurrency({{"N", "2"}, {"PRINT", "X"}, {"R1", "Другой"}});
    open();
    select(a);
    click(w->BitBtn6);
    EXPECT_EQ(text(a, "PRINT"), "X");
    EXPECT_EQ(text(a, "R1"), kUser);

    click(w->BitBtn7);
    ASSERT_NE(dialogs.lastPreview(), nullptr);
    EXPECT_EQ(text(a, "PRINT"), "");
    EXPECT_EQ(text(b, "PRINT"), ""); // every listed mark, whoever set it
    EXPECT_TRUE(w->cpp_edit_guard);

    // Marking in the print list takes the mark back.
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->PageControl1->setCurrentWidget(w->TabSheet1);
    const qint64 c = addCurrency({{"N", "3"}, {"PRINT", "X"}});
    w->rg1->setItemIndex(0);
    w->rg1->setItemIndex(2);
    select(c);
    click(w->BitBtn6);
    EXPECT_EQ(text(c, "PRINT"), "");
}

TEST_F(Currency, GuardOnTheOrderPage)
{
    const qint64 a = addCurrency({{"N", "1"}, {"KVIT", "S"}});
    open();
    select(a);
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    click(w->BitBtn6);
    EXPECT_EQ(dialogs.lastShown(), "П.п. отправлено в оплату или подготовлено к печати . Изменение запрещено");
    EXPECT_EQ(text(a, "PRINT"), "");
}

TEST_F(Currency, SendingNeedsTwentyCharacters)
{
    EXPECT_FALSE(orders::currencySendable(QString(19, u'4')));
    EXPECT_TRUE(orders::currencySendable(QString(20, u'4')));
    EXPECT_FALSE(orders::currencySendable(QString(21, u'4')));
    const qint64 short_ = addCurrency({{"N", "1"}, {"ACCPL", QString(19, u'4')}});
    const qint64 full = addCurrency({{"N", "2"}, {"ACCPL", "4070284000000000000Б"}});
    open();
    select(short_);
    click(w->BitBtn5);
    EXPECT_EQ(dialogs.lastShown(), "Укажите счет плательщика (20 знаков)");
    EXPECT_EQ(text(short_, "KVIT"), "O");
    select(full);
    click(w->BitBtn5);
    EXPECT_EQ(text(full, "KVIT"), "S");
}

TEST_F(Currency, UndoingASending)
{
    const QString folder = files::localFolder() + "/1";
    QDir().mkpath(folder);
    const QString warning = "отправка п.п. отменена , но оно уже загружено в программу клиент-банк. Удалите его и там ";
    struct Case {
        const char* np;
        const char* r2;
        bool filePresent;
        QString shown;
        QString kvit;
        bool printedBefore = false;   // printing leaves the edit guard on with the list in front
    } cases[] = {
        {"15", "1", true, {}, "O"},
        {"16", "1", false, warning, "O"},
        {"17", "2", false, {}, "O"},
        {"../x", "1", false, "Недопустимое имя файла: ../x", "S"},
        {"18", "2", false, {}, "O", true},
    };
    for (const Case& c : cases) {
        const qint64 rec = addCurrency({{"NP", c.np}, {"R2", c.r2}, {"KVIT", "S"}});
        const QString file = folder + "/" + c.np + ".txt";
        if (c.filePresent) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        if (QString(c.np).contains(u'/'))
            dialogs.expectError(c.shown);
        open();
        if (c.printedBefore) {
            click(w->BitBtn7);
            ASSERT_TRUE(w->cpp_edit_guard);
            w->rg1->setItemIndex(0);   // back to every order from the print list
        }
        select(rec);
        dialogs.clearShown();
        click(w->BitBtn12);
        EXPECT_EQ(dialogs.lastShown(), c.shown) << c.np;
        EXPECT_EQ(text(rec, "KVIT"), c.kvit) << c.np;
        EXPECT_FALSE(QFile::exists(file)) << c.np;
    }
}

// Taking back the sending of a currency order whose bank file waits in the local folder, through its button: the file
// is gone from its name on disk (its folder synced) before the journal of the undoing goes, or a power cut could leave
// it for the bank program with the order unsent, and a second sending would give the bank the order twice. Where the
// disk refuses that sync, the undoing is told not finished, naming the folder as a folder, the order stays sent with
// its file at its name, and the journal stays: the next start (or the first copy to open a table there) finishes it,
// the folder synced before the journal goes.
TEST_F(Currency, AFileTakenBackIsGoneOnDiskBeforeTheJournalGoes)
{
    const QString folder = files::localFolder() + "/1";
    QDir().mkpath(folder);
    struct Case {
        const char* np;
        bool syncRefused;
    } const cases[] = {{"15", false}, {"16", true}};
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.np);
            const qint64 rec = addCurrency({{"NP", c.np}, {"R2", "1"}, {"KVIT", "S"}});
            const QString file = folder + "/" + c.np + ".txt";
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("платеж") > 0);
            }
            const QString refusal = testsupport::unfinishedText(
                QString("Не удалось записать папку %1 на диск: диск не подтвердил запись (ошибка ввода-вывода)")
                    .arg(folder));
            open();
            select(rec);
            dialogs.clearShown();
            if (c.syncRefused)
                dialogs.expectError(refusal);
            std::vector<dbf::detail::IoPoint> seen;
            {
                std::optional<testsupport::FolderSyncRefused> failing;
                if (c.syncRefused)
                    failing.emplace(folder);
                const testsupport::StepsNoted steps;
                QTest::mouseClick(w->BitBtn12, Qt::LeftButton);
                seen = steps.seen;
            }
            dialogs.verifyDone();
            // Looked at before any table is opened: the first copy to open one finishes the journal.
            const QStringList journals = QDir(folder + "/journal").entryList({"*.jnl"}, QDir::Files);
            EXPECT_EQ(dialogs.shown(), c.syncRefused ? QStringList{refusal} : QStringList());
            EXPECT_EQ(QFile::exists(file), c.syncRefused);
            if (!c.syncRefused) {
                const QRegularExpression aside(QString("^%1/\\.%2\\.txt\\.~[0-9a-f]{16}-\\d+\\.old$")
                                                   .arg(QRegularExpression::escape(folder), c.np));
                EXPECT_EQ(testsupport::syncedBeforeTheJournalGoes(
                              seen, folder, [&](const QString& name) { return aside.match(name).hasMatch(); }),
                          "");
                EXPECT_EQ(journals, QStringList());
                EXPECT_EQ(text(rec, "KVIT"), "O");
                continue;
            }
            EXPECT_EQ(journals.size(), 1);
            {
                const testsupport::StepsNoted steps;
                EXPECT_EQ(shell::recoverInterruptedWork(ws.state), QStringList());
                seen = steps.seen;
            }
            EXPECT_EQ(testsupport::syncedBeforeTheJournalGoes(seen, folder, {}), "");
            EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk"}, QDir::Files), QStringList());
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QString(c.np) + ".txt"});
            EXPECT_EQ(text(rec, "KVIT"), "S");
        }
    });
}

TEST_F(Currency, DeletingAndTemplate)
{
    const qint64 sent = addCurrency({{"N", "1"}, {"KVIT", "S"}});
    const qint64 fromRequest = addCurrency({{"N", "2"}, {"Z", "1"}});
    const qint64 byHand = addCurrency({{"N", "3"}, {"OSN", "details"}, {"SUMPR", "intermediary"}});
    open();
    for (const qint64 rec : {sent, fromRequest}) {
        select(rec);
        click(w->BitBtn3);
        EXPECT_EQ(dialogs.lastShown(), "Невозможно удалить : п.п. отправлено или сформировано из заявки");
    }
    EXPECT_EQ(w->Tabp->rowCount(), 3);

    select(byHand);
    click(w->BitBtn2);
    dbf::Table sablon = dbf::Table::open(db, "sablon");
    sablon.first();
    EXPECT_DOUBLE_EQ(sablon.field("SUM").asDouble(), 250);
    EXPECT_EQ(sablon.field("ACCPL").asString(), "40702840000000000001");

    click(w->BitBtn3);
    EXPECT_EQ(dialogs.lastShown(), "Корректировку выполнения статей бюджета проведите вручную");
    EXPECT_EQ(listed(), QStringList({"1", "2"}));
}

// Taking back the sending of a currency order, refused through its button because the disk refuses the sync of the
// file's folder, the clerk on an order in the middle of the list: of every order, where the undoing marked it back as
// it stood, or of the sent ones, which it left when marked back and rejoined when the refusal undid that. The list
// stays on that order, shown as stored (sent), not on the first one nor as the undoing had marked it. Once the
// undoing's journal is finished, the same button clicked again takes back that very order with its file; the other
// orders stay sent with theirs.
TEST_F(Currency, ARefusedUndoingLeavesTheListOnTheOrderChosen)
{
    const QString folder = files::localFolder() + "/1";
    const QString refusal = testsupport::unfinishedText(
        QString("Не удалось записать папку %1 на диск: диск не подтвердил запись (ошибка ввода-вывода)").arg(folder));
    const std::pair<const char*, CurrencyList> lists[] = {{"every order", CurrencyList::All},
                                                          {"the sent orders", CurrencyList::Sent}};
    for (const auto& [name, list] : lists) {
        SCOPED_TRACE(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        changeOrders({{"KVIT", "X"}}); // the orders of the lists before out of every list
        std::vector<qint64> recs;
        for (const char* np : {"61", "62", "63"}) {
            QFile f(folder + "/" + np + ".txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(np) > 0);
            recs.push_back(addCurrency({{"NP", np}, {"KVIT", "S"}}));
        }
        const qint64 chosen = recs[1];
        open();
        w->rg1->setItemIndex(int(list));
        select(chosen);
        dialogs.clearShown();
        dialogs.expectError(refusal);
        {
            const testsupport::FolderSyncRefused failing(folder);
            QTest::mouseClick(w->BitBtn12, Qt::LeftButton);
        }
        dialogs.verifyDone();
        EXPECT_EQ(dialogs.shown(), QStringList{refusal});
        EXPECT_EQ(w->doc->recNo(), chosen);
        EXPECT_EQ(w->Tabp->rowCount(), 3);
        EXPECT_EQ(w->DBGrid1->currentIndex().row(), w->Tabp->currentRow());
        EXPECT_EQ(w->Tabp->value("NP").toString(), "62");
        EXPECT_EQ(w->Tabp->value("KVIT").toString(), "S");

        EXPECT_EQ(shell::recoverInterruptedWork(ws.state), QStringList());
        dialogs.clearShown();
        QTest::mouseClick(w->BitBtn12, Qt::LeftButton);
        EXPECT_EQ(dialogs.shown(), QStringList());
        for (const qint64 rec : recs)
            EXPECT_EQ(text(rec, "KVIT"), rec == chosen ? "O" : "S") << rec;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"61.txt", "63.txt"}));
    }
}

} // namespace
