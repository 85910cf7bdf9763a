// "Уд" and "Восстановить": a department's request returned whole or not at all, its own request marked in the plan
// folder; ordinary deletion; deleted requests restored once.
#include "preparation_fixture.h"

#include "platform/text/clock.h"
#include "requests/request_return.h"
#include "requests/request_rules.h"
#include "requests/tw_k_v.h"
#include "requests/tw_prim.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Returns : preptest::PrepWindow, ::testing::Test {
    text::ScopedClock clock{QDate(2024, 3, 20)};
    QString plan = db; // the plan folder: the department's table is read and
                       // written by name there

    Returns()
    {
        tables::createTable(plan, tables::departmentRequestTemplate, tables::departmentRequests);
        tables::createTable(plan, QStringLiteral("docdpz27"), tables::departmentRequests);
        use();
        ws.create(ws.w_k_v);
        ws.create(ws.w_prim);
        add(QStringLiteral("prim2"), {{"PRIM", "Нет лимита по статье"}});
    }
    ~Returns() override { ws.w_k_v->hide(); }

    void use()
    {
        setMode(ws.state, {});
        ws.state.inplan_dir = plan;
    }

    // A position of department request 27/24/5 of department 27.
    qint64 position(const char* number, double amount, const preptest::Values& changes = {})
    {
        preptest::Values v = {{"N", number}, {"SUMZ", amount}, {"ZR3", "27/24/5"}, {"DOGFIN", "27"}, {"ZARB", "2"}};
        v.insert(v.end(), changes.begin(), changes.end());
        return addRequest(v);
    }
    qint64 departmentRequest(const char* nso = "")
    {
        return add(QStringLiteral("docdpz27"),
                   {{"NUM", "27/24/5"}, {"ND1", 27}, {"STAT", 4}, {"NSO", nso}, {"SUMZ", 1500.0}});
    }

    Twnd_z& entry()
    {
        ws.state.req_mode = 0;
        ws.wnd_z->hide();
        ws.wnd_z->show();
        return *ws.wnd_z;
    }

    // "Уд" on `rec` with the reason typed (nothing: the dialog cancelled).
    void remove(qint64 rec, std::optional<QString> reason, const QList<ui::Answer>& answers = {})
    {
        Twnd_z& w = entry();
        select(rec);
        dialogs.expectModal(QStringLiteral("w_k_v"), [reason](ui::Window& win) {
            auto& d = static_cast<Tw_k_v&>(win);
            EXPECT_EQ(d.windowTitle(), "Возврат заявки ");
            if (!reason) {
                d.Button3->click();
                return;
            }
            d.Edit1->setText(*reason);
            d.Button2->click();
        });
        for (const ui::Answer a : answers)
            dialogs.expectAsk(requests::deleteQuestion(QString()), a);
        w.BitBtn2->click();
    }

    int live(const QString& table) const
    {
        int n = 0;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next())
            n += t.isDeleted() ? 0 : 1;
        return n;
    }
};

TEST_F(Returns, WholeRequestReturned)
{
    struct Case {
        const char* nso;
        int stat;
    };
    for (const Case& c : {Case{"", 6}, Case{"12", 1}}) {
        SCOPED_TRACE(c.stat);
        const qint64 first = position("", 1000);
        position("", 500);
        const qint64 dept = departmentRequest(c.nso);
        remove(first, QStringLiteral("Нет лимита"), {ui::Answer::Yes, ui::Answer::Yes});
        EXPECT_EQ(dialogs.lastShown(), "Заявка удалена (возврат)");
        EXPECT_EQ(live(QStringLiteral("docz")), 0);
        dbf::Table docdel = dbf::Table::open(db, QStringLiteral("docdel"));
        docdel.last();
        EXPECT_EQ(docdel.field("OSN").asString(), "ВОЗВРАТ Нет лимита  Счет 12");
        EXPECT_EQ(docdel.field("R1").asString(), "--Петрова А.А.");
        EXPECT_EQ(value("docdpz27", dept, "STAT").toInt(), c.stat);
        EXPECT_EQ(field("docdpz27", dept, "SSOGL"), "(20.03.2024)Нет лимита");
        EXPECT_EQ(value("docdpz27", dept, "DO").toDate(), QDate(2024, 3, 20));
        // Out of the next case's way.
        dbf::Table d = dbf::Table::open(plan, QStringLiteral("docdpz27"));
        d.go(dept);
        d.remove();
    }
}

// Nothing changes when a position is missing or not new, a deletion question is answered No, the dialog is cancelled,
// the department number is no number or the department's request is held by its user.
TEST_F(Returns, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        preptest::Values first;  // over the position the return starts from
        preptest::Values second; // over the other position
        std::optional<QString> reason;
        int questions; // answered Yes but the last, answered No
    };
    const QString x = QStringLiteral("x");
    const Case cases[] = {
        {"one position not new", {}, {{"N", "50/24"}, {"KVIT", "А"}}, x, 0},
        {"ZARB no number", {{"ZARB", "два"}}, {}, x, 0},
        {"second question No", {}, {}, x, 2},
        {"dialog cancelled", {}, {}, std::nullopt, 0},
        {"department no number", {{"DOGFIN", "2A"}}, {}, x, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 first = position("", 1000, c.first);
        position("", 500, c.second);
        const qint64 dept = departmentRequest();
        QList<ui::Answer> answers;
        for (int i = 0; i < c.questions; ++i)
            answers << (i + 1 < c.questions ? ui::Answer::Yes : ui::Answer::No);
        remove(first, c.reason, answers);
        EXPECT_EQ(live(QStringLiteral("docz")), 2);
        EXPECT_EQ(live(QStringLiteral("docdel")), 0);
        EXPECT_EQ(value("docdpz27", dept, "STAT").toInt(), 4);
        EXPECT_EQ(field("docz", first, "OSN"), "Счет 12");
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        for (docz.first(); !docz.eof();) {
            if (docz.isDeleted())
                docz.next();
            else
                docz.remove();
        }
        dbf::Table d = dbf::Table::open(plan, QStringLiteral("docdpz27"));
        d.go(dept);
        d.remove();
    }
    // The count message names the request and its number of positions.
    const qint64 only = position("", 1000);
    remove(only, QStringLiteral("x"));
    EXPECT_EQ(dialogs.lastShown(), "Для возврата (удаления) Заявки 27/24/5 в "
                                   "НОВЫХ должны быть все ее части в "
                                   "количестве 2\r\nОперация отменяется");
}

TEST_F(Returns, ReasonRequiredAndPicked)
{
    const qint64 first = position("", 1000);
    Twnd_z& w = entry();
    select(first);
    dialogs.expectModal(QStringLiteral("w_k_v"), [this](ui::Window& win) {
        auto& d = static_cast<Tw_k_v&>(win);
        d.Button2->click();
        EXPECT_EQ(dialogs.lastShown(), "Укажите причину возврата");
        dialogs.expectModal(QStringLiteral("w_prim"),
                            [](ui::Window& prim) { static_cast<Tw_prim&>(prim).Button1->click(); });
        d.Button1->click();
        EXPECT_EQ(d.reason(), "Нет лимита по статье");
        d.Button3->click();
    });
    w.BitBtn2->click();
    EXPECT_EQ(live(QStringLiteral("docz")), 1);
}

// A department request that is not in the plan folder: the positions are returned all the same, with the message.
TEST_F(Returns, DepartmentRequestMissing)
{
    const qint64 first = position("", 1000);
    position("", 500);
    remove(first, QStringLiteral("Нет лимита"), {ui::Answer::Yes, ui::Answer::Yes});
    EXPECT_EQ(dialogs.lastShown(), requests::kDepartmentError);
    EXPECT_EQ(live(QStringLiteral("docz")), 0);
    EXPECT_EQ(live(QStringLiteral("docdel")), 2);
}

// A return done by another copy first: the second finds no positions and writes nothing.
TEST_F(Returns, ReturnDoneTwice)
{
    const qint64 first = position("", 1000);
    position("", 500);
    const qint64 dept = departmentRequest();
    const requests::ReturnRequest request{first, QStringLiteral("27/24/5"), QStringLiteral("27"), QStringLiteral("2")};
    const pid_t pid = fork();
    if (pid == 0) {
        ui::WorkingState st;
        setMode(st, {});
        st.inplan_dir = plan;
        ui::ScriptedDialogs yes([](const QString&) {});
        yes.expectAsk(requests::deleteQuestion(QString()), ui::Answer::Yes)
            .expectAsk(requests::deleteQuestion(QString()), ui::Answer::Yes);
        _exit(requests::returnDepartmentRequest(st, yes, request, QStringLiteral("первый")) ==
                      requests::ReturnOutcome::Returned
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(requests::returnDepartmentRequest(ws.state, dialogs, request, QStringLiteral("второй")),
              requests::ReturnOutcome::Refused);
    EXPECT_EQ(live(QStringLiteral("docdel")), 2);
    EXPECT_EQ(field("docdpz27", dept, "SSOGL"), "(20.03.2024)первый");
}

// A request that came from no department: a new one is deleted into docdel, one with a state is refused.
TEST_F(Returns, OrdinaryDeletion)
{
    const qint64 prepared = addRequest({{"N", "41/24"}, {"KVIT", "А"}});
    const qint64 fresh = addRequest({{"N", "42/24"}});
    Twnd_z& w = entry();
    w.rg1->setItemIndex(int(requests::RequestList::All));
    select(prepared);
    w.BitBtn2->click();
    EXPECT_EQ(dialogs.lastShown(), requests::kNotNewRefusal);
    select(fresh);
    dialogs.expectAsk(requests::deleteQuestion(QStringLiteral("42/24")), ui::Answer::Yes);
    w.BitBtn2->click();
    EXPECT_EQ(live(QStringLiteral("docz")), 1);
    EXPECT_EQ(live(QStringLiteral("docdel")), 1);
}

// "Восстановить": state and number kept, R1 "--" + user; a department's request outside the central mode is refused; a
// row restored by another copy first is not restored twice.
TEST_F(Returns, Restore)
{
    const qint64 own = add(QStringLiteral("docdel"), {{"N", "41/24"}, {"KVIT", "А"}, {"Z", "1"}, {"SUMZ", 10.0}});
    const qint64 returned = add(QStringLiteral("docdel"), {{"N", ""}, {"ZR3", "27/24/5"}, {"Z", "1"}});
    ws.state.req_mode = 5;
    ws.wnd_z->hide();
    ws.wnd_z->show();
    Twnd_z& w = *ws.wnd_z;
    ASSERT_TRUE(w.Button16->isVisibleTo(&w));
    select(returned);
    w.Button16->click();
    EXPECT_EQ(dialogs.lastShown(), "Восстановление заявки запрещено (она "
                                   "поступала из системы Заявок). Причины "
                                   "удаления приведены в поле ОСНОВАНИЕ");
    EXPECT_EQ(live(QStringLiteral("docz")), 0);

    const pid_t pid = fork();
    if (pid == 0) {
        ui::WorkingState st;
        setMode(st, {});
        ui::ScriptedDialogs quiet([](const QString&) {});
        _exit(requests::restoreDeleted(st, quiet, own) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(requests::restoreDeleted(ws.state, dialogs, own));
    EXPECT_EQ(live(QStringLiteral("docz")), 1);
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    docz.last();
    EXPECT_EQ(docz.field("N").asString(), "41/24");
    EXPECT_EQ(docz.field("KVIT").asString(), "А");
    EXPECT_EQ(docz.field("R1").asString(), "--Петрова А.А.");
}

} // namespace
