// The demo folder's prepared requests accept against the schedule of the current quarter, and its accepted requests
// pay, for the demo user as the login sets him up: what a new user tries after the entry must work there.
#include "contracts/payment_schedule.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "requests/request_acceptance.h"
#include "requests/request_payment.h"
#include "shell/user_table.h"
#include "support/gui_support.h"
#include "support/temp_home.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The demo user confirms the payees on the control list and keeps an overrun of a week's schedule.
class DemoUser : public testsupport::TestDialogs {
public:
    ui::Answer ask(const QString& question, ui::AskButtons) override
    {
        asked << question;
        return question.startsWith(u"Перерасход") ? ui::Answer::No : ui::Answer::Yes;
    }
    QStringList asked;
};

} // namespace

TEST(DemoFolder, PreparedRequestsAcceptAndAcceptedPay)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("demo"));
    const QDate today = QDate::currentDate();
    newdb::makeInstallation(folder, today, newdb::Existing::Refuse,
                            [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(folder, today);

    ui::WorkingState st;
    st.db_path = folder + QStringLiteral("/db");
    st.work_date = today.toString(QStringLiteral("dd.MM.yyyy"));
    {
        dbf::Table users = dbf::Table::open(st.db_path, QStringLiteral("nms"));
        ASSERT_TRUE(shell::findUser(users, QString::fromLatin1(newdb::demoLogin)));
        static_cast<ui::LoginState&>(st) = shell::userSettings(shell::readUser(users));
    }
    DemoUser dialogs;
    // The week of today is in the schedule's book, with a row for every centre.
    const QString week = contracts::weekOf(today).text();
    EXPECT_EQ(contracts::weekOfRequest(st.db_path, today), week);
    EXPECT_EQ(contracts::scheduleRows(st.db_path, week, QStringLiteral("13020000")).size(), 1);

    QList<qint64> prepared, accepted;
    {
        dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
        for (docz.first(); !docz.eof(); docz.next()) {
            const QString state = docz.field("KVIT").asString().trimmed();
            if (state == u"А")
                prepared << docz.recNo();
            else if (state == u"П")
                accepted << docz.recNo();
        }
    }
    ASSERT_GE(prepared.size(), 1);
    ASSERT_GE(accepted.size(), 1);
    for (qint64 rec : prepared) {
        EXPECT_TRUE(requests::acceptRequest(st, dialogs, rec)) << dialogs.shown().join(u'\n').toStdString();
        accepted << rec;
    }
    for (qint64 rec : accepted) {
        dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
        docz.go(rec);
        // What the payment dialog asks for: the remainder of a request paid in parts, else the request's amount.
        const bool inParts = docz.field("TPOPL").asString().trimmed() == u"Д";
        const QString amount =
            text::formatNumber(std::abs(docz.field(inParts ? "SUM0" : "SUMZ").asDouble()), u"0.00");
        const std::optional<QString> paid = requests::payRequest(
            st, dialogs, rec, {QStringLiteral("1"), amount, QStringLiteral("RUR"), QStringLiteral("1"), amount, false});
        EXPECT_TRUE(paid) << dialogs.shown().join(u'\n').toStdString();
    }
}
