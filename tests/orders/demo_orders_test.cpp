// The demo folder's orders as the demo user meets them: the new orders listed, the tax order completed and
// passing the checks, the blocked one refusing the books, the directories with codes to pick, an order of each
// bank-client account sent into its folder, and a register of every order made without a message.
#include "order_fixture.h"

#include "demo.h"
#include "installation.h"
#include "orders/tw_rpp.h"
#include "platform/text/dates.h"
#include "shell/user_table.h"
#include "ui/grid.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace {

// The demo folder made for today, and a workstation over it with the demo user logged in.
struct DemoWorkstation {
    testsupport::TempHome home;
    QString folder = home.file(QStringLiteral("demo"));
    QDate today = text::today();
    testsupport::TestDialogs dialogs;
    std::optional<ui::Workstation> ws;

    DemoWorkstation()
    {
        newdb::makeInstallation(folder, today, newdb::Existing::Refuse,
                                [] { return QString::fromLatin1(newdb::demoPassword); });
        newdb::addDemoData(folder, today);
        ws.emplace(folder, dialogs);
        ws->state.db_path = folder + QStringLiteral("/db");
        ws->state.work_date = text::formatDate(today);
        dbf::Table users = dbf::Table::open(ws->state.db_path, QStringLiteral("nms"));
        EXPECT_TRUE(shell::findUser(users, QString::fromLatin1(newdb::demoLogin)));
        static_cast<ui::LoginState&>(ws->state) = shell::userSettings(shell::readUser(users));
    }
};

} // namespace

TEST(DemoFolder, RoubleOrdersWorkForTheDemoUser)
{
    DemoWorkstation demo;
    ui::Workstation& ws = *demo.ws;
    testsupport::TestDialogs& dialogs = demo.dialogs;
    const QString& folder = demo.folder;
    Twnd_rpp& w = ws.create(ws.wnd_rpp);
    ws.create(ws.wnd_kbk);
    w.show();
    // The order from a request, the tax order, the blocked order, the blocked order marked for printing, and an
    // order from each of the accounts of the tagged text and of the bank's table.
    ASSERT_EQ(w.Tabp->rowCount(), 6);

    // The tax order: completed with the next number, then every check passes.
    w.Tabp->moveTo(1);
    ASSERT_EQ(w.Tabp->value("P101").toString(), "01");
    dbf::Table data = dbf::Table::open(ws.state.db_path, QStringLiteral("data"));
    data.first();
    const QString next = data.field("NUMPP2").asString();
    w.dispatch([&] { w.Button2Click(); });
    EXPECT_EQ(w.Tabp->value("NP").toString(), next) << dialogs.shown().join(u'\n').toStdString();
    bool passed = false;
    w.dispatch([&] { passed = w.checkpp(); });
    EXPECT_TRUE(passed) << dialogs.shown().join(u'\n').toStdString();

    // The blocked order keeps its details.
    w.Tabp->moveTo(2);
    EXPECT_FALSE(w.partiesPanel->isEnabled());
    dialogs.clearShown();
    w.dispatch([&] { w.BitBtn8Click(); });
    EXPECT_EQ(dialogs.lastShown(), "П.П. заблокировано.Доступ к справочнику запрещен.");

    ws.state.kbk_target = 0;
    ws.state.kbk_for_request = false;
    ws.wnd_kbk->show();
    EXPECT_GE(ws.wnd_kbk->DataSource1->rowCount(), 9);
    ws.wnd_kbk->hide();

    // The tax order (its purpose names no VAT) and the orders of the other two accounts, each into its folder.
    const QString send = QStringLiteral("Отправляем документ в систему Клиент-Банк ?");
    const std::pair<QString, QString> sent[] = {
        {next, QStringLiteral("bank/1c/klbank.txt")},
        {QStringLiteral("901"), QStringLiteral("bank/text/901.txt")},
        {QStringLiteral("902"), QStringLiteral("bank/dbf/work.dbf")},
    };
    for (const auto& [number, file] : sent) {
        int row = 0;
        while (row < w.Tabp->rowCount() && w.Tabp->value(row, w.Tabp->requireField("NP")).toString() != number)
            ++row;
        ASSERT_LT(row, w.Tabp->rowCount()) << number.toStdString();
        w.Tabp->moveTo(row);
        if (number == next)
            dialogs.expectAsk(QStringLiteral("В назначении платежа не указан НДС. Отменяем отправку?"), ui::Answer::No);
        dialogs.expectAsk(send, ui::Answer::Yes);
        dialogs.clearShown();
        w.dispatch([&] { w.BitBtn5Click(); });
        dialogs.verifyDone();
        EXPECT_TRUE(QFile::exists(folder + u'/' + file)) << dialogs.shown().join(u'\n').toStdString();
    }
    EXPECT_EQ(w.Tabp->rowCount(), 3);
    w.hide();
}

// The registers window as the demo user works it: every order of the folder chosen, of both organisations, a new
// number taken from the journal, which lists its rows without column titles, and the general register made. Every
// order's payer account is one of the company's accounts, so no message interrupts the register.
TEST(DemoFolder, RegisterOfEveryOrderIsMadeWithoutAMessage)
{
    DemoWorkstation demo;
    Tw_rpp* r = nullptr;
    demo.ws->create(r);
    r->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r));
    // On the round mark: a short caption leaves the middle of a wide button outside what a click takes.
    const auto click = [](ui::RadioGroup* group, const QString& item) {
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (b->text() == item)
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
    click(r->rg1, QStringLiteral("Все п.п.(вкл.отправленные)"));
    click(r->rg14, QStringLiteral("ВСЕ"));
    QTest::mouseClick(r->Button6, Qt::LeftButton);
    dbf::Table doc = dbf::Table::open(demo.ws->state.db_path, QStringLiteral("doc"));
    EXPECT_EQ(r->qvn->rowCount(), doc.recordCount());
    QTest::mouseClick(r->Button2, Qt::LeftButton);
    ASSERT_TRUE(r->cbe->isChecked());
    QTest::mouseClick(r->Button5, Qt::LeftButton);
    EXPECT_EQ(demo.dialogs.shown(), QStringList());
    EXPECT_EQ(demo.dialogs.filesShown().size(), 1);

    // The journal ends with the number just taken and who took it, without titles; the number five characters
    // wide, the name fifteen.
    EXPECT_TRUE(r->DBGrid1->horizontalHeader()->isHidden());
    const QAbstractItemModel* journal = r->DBGrid1->model();
    const int last = journal->rowCount() - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(journal->index(last, 0).data().toString().trimmed(), r->Edit1->text());
    EXPECT_EQ(journal->index(last, 1).data().toString().trimmed(), demo.ws->state.user_fio.left(25));
    const int digit = r->DBGrid1->fontMetrics().horizontalAdvance(u'0');
    for (const auto& [column, chars] : {std::pair{0, 5}, {1, 15}}) {
        EXPECT_GE(r->DBGrid1->columnWidth(column), chars * digit) << column;
        EXPECT_LT(r->DBGrid1->columnWidth(column), (chars + 2) * digit) << column;
    }
    r->hide();
}
