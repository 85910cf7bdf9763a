// The demo folder's orders as the demo user meets them: the new orders listed, the tax order completed and
// passing the checks, the blocked one refusing the books, the directories with codes to pick, and an order of
// each bank-client account sent into its folder.
#include "order_fixture.h"

#include "demo.h"
#include "installation.h"
#include "platform/text/dates.h"
#include "shell/user_table.h"

#include <QFile>
#include <QPushButton>

TEST(DemoFolder, RoubleOrdersWorkForTheDemoUser)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("demo"));
    const QDate today = text::today();
    newdb::makeInstallation(folder, today, newdb::Existing::Refuse,
                            [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(folder, today);

    testsupport::TestDialogs dialogs;
    ui::Workstation ws(folder, dialogs);
    ws.state.db_path = folder + QStringLiteral("/db");
    ws.state.work_date = text::formatDate(today);
    {
        dbf::Table users = dbf::Table::open(ws.state.db_path, QStringLiteral("nms"));
        ASSERT_TRUE(shell::findUser(users, QString::fromLatin1(newdb::demoLogin)));
        static_cast<ui::LoginState&>(ws.state) = shell::userSettings(shell::readUser(users));
    }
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
