// Parts, consolidated payments and taking back through the requests window: parts split off and given back to the
// kopeck, the parts check, the candidates and the merge and split of a consolidated payment, "Отм" in every mode and
// list, and merges that meet another copy or a stop half way.
#include "preparation_fixture.h"

#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "requests/request_parts.h"
#include "requests/twnd_ost.h"
#include "requests/twnd_otk.h"
#include "ui/grid.h"
#include "tables/archive_names.h"
#include "platform/dbf/transaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using requests::CancelAction;
using requests::RequestList;

// The requests window over tables of its own, with helpers that drive it as a user would and read
// the results back from the tables rather than from the window.
struct Parts : preptest::PrepWindow, ::testing::Test {
    // Holds today at 20 March 2024, which makes February the previous month whose archive the
    // parts check reads.
    text::ScopedClock clock{QDate(2024, 3, 20)};

    Parts()
    {
        setMode(ws.state, {});
        // The local tables get a directory inside the test's home, made here before a window can
        // need it.
        ws.state.local_db_dir = home.file(QStringLiteral("local"));
        QDir().mkpath(ws.state.local_db_dir);
        // Both dialogs must exist before the requests window opens them: wnd_ost for a part,
        // wnd_otk for merging, splitting and giving back.
        ws.create(ws.wnd_ost);
        ws.create(ws.wnd_otk);
    }
    // The dialogs are hidden while the members of this fixture still exist; the base classes are
    // destroyed only afterwards.
    ~Parts() override
    {
        ws.wnd_ost->hide();
        ws.wnd_otk->hide();
    }

    // Adds a request that is accepted and ready for payment, and returns its record number in
    // docz. The changes go after the defaults, so a field named in both ends with the caller's
    // value: accepted({{"N", "42/24"}}) is stored as 42/24, not 41/24.
    qint64 accepted(const preptest::Values& changes = {})
    {
        preptest::Values v = {{"N", "41/24"},
                              {"KVIT", "П"},
                              {"VAL", "RUR"},
                              {"D5", QDate(2024, 3, 12)},
                              {"ACCPOL", "40702810900000000001"},
                              {"FPROG", "01"}};
        v.insert(v.end(), changes.begin(), changes.end());
        return addRequest(v);
    }

    // The requests window in `mode` on `list`.
    Twnd_z& window(int mode, RequestList list)
    {
        ws.state.req_mode = mode;
        // Hidden and shown again so that the window starts afresh in the new mode and sees records
        // added or changed since it was last shown.
        ws.wnd_z->hide();
        ws.wnd_z->show();
        // The question belongs to the change to Ready. It is announced only when the list really
        // changes, since an expected question that is not asked would remain open.
        if (ws.wnd_z->currentList() != list) {
            if (list == RequestList::Ready)
                dialogs.expectAsk(requests::readyQuestion, ui::Answer::No);
            ws.wnd_z->rg1->setItemIndex(int(list));
        }
        return *ws.wnd_z;
    }

    // "Част" for `amount` on request `rec`.
    void splitOff(qint64 rec, const QString& amount)
    {
        Twnd_z& w = window(3, RequestList::ToPay);
        select(rec);
        // The handler is registered before the click, as the click does not return until the
        // dialog is closed. The amount is captured by value and typed as text, just as a user
        // enters it.
        dialogs.expectModal(QStringLiteral("wnd_ost"), [amount](ui::Window& win) {
            auto& ost = static_cast<Twnd_ost&>(win);
            EXPECT_EQ(ost.windowTitle(), "Частичная оплата");
            ost.Edit5->setText(amount);
            ost.Button1->click();
        });
        w.BitBtn12->click();
    }

    // "Отм" on part `part` with "Вернуть часть" in the dialog.
    void giveBack(qint64 part)
    {
        Twnd_z& w = window(3, RequestList::ToPay);
        select(part);
        dialogs.expectModal(QStringLiteral("wnd_otk"), [](ui::Window& win) {
            // The buttons on show tell which use of the shared dialog was opened: for a part,
            // Button2 gives it back and Button3, which merges, is hidden.
            auto& otk = static_cast<Twnd_otk&>(win);
            EXPECT_TRUE(otk.Button2->isVisibleTo(&otk));
            EXPECT_FALSE(otk.Button3->isVisibleTo(&otk));
            otk.Button2->click();
        });
        w.BitBtn6->click();
    }

    // Live records of `table` whose N is `number`.
    QList<qint64> withNumber(const QString& table, const QString& number) const
    {
        // Opens the table anew on each call, so changes made by the window or by another process
        // are seen. Deleted records are skipped because a DBF table keeps them, only marked, and
        // the number is trimmed because character fields are padded with blanks.
        QList<qint64> out;
        dbf::Table t = dbf::Table::open(db, table);
        for (t.first(); !t.eof(); t.next())
            if (!t.isDeleted() && t.field("N").asString().trimmed() == number)
                out << t.recNo();
        return out;
    }
    bool live(const QString& table, qint64 rec) const
    {
        // A deleted record keeps its number, so a number noted before the operation still leads to
        // the same record afterwards.
        dbf::Table t = dbf::Table::open(db, table);
        t.go(rec);
        return !t.isDeleted();
    }
};

// Parts split off and given back: the parent's remainder follows to the kopeck, and once every part is back the request
// is whole again.
TEST_F(Parts, PartsSplitOffAndGivenBack)
{
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        double left;
    };
    // The first case leaves 1000 - 300 - 200 = 500, the second 1000 - 0.1 - 0.2 = 999.7. Tenths
    // have no exact binary form, so the second shows whether subtracting twice lets the remainder
    // drift.
    for (const Case& c : {Case{"300 and 200 of 1000", "300", "200", 500}, Case{"kopecks", "0,1", "0,2", 999.7}}) {
        SCOPED_TRACE(c.what);
        // NP and NOMDOC are filled in so that the part can be seen to take the one and not the
        // other.
        const qint64 parent = accepted({{"NP", "17"}, {"KBK", ""}, {"NOMDOC", "A-1"}});
        splitOff(parent, c.first);
        splitOff(parent, c.second);
        // "Д" marks the parent paid in parts and "Ч" the part itself. SUM0 of the parent holds
        // what is still unpaid, while its SUMZ remains the full amount.
        EXPECT_EQ(field("docz", parent, "TPOPL"), "Д");
        EXPECT_DOUBLE_EQ(number("docz", parent, "SUM0"), c.left);
        // Both parts carry the same number, the parent's with "-ч", so they can be told apart only
        // by record number.
        const QList<qint64> parts = withNumber(QStringLiteral("docz"), QStringLiteral("41/24-ч"));
        ASSERT_EQ(parts.size(), 2);
        const qint64 part = parts[0];
        EXPECT_EQ(field("docz", part, "KVIT"), "П");
        EXPECT_EQ(field("docz", part, "TPOPL"), "Ч");
        EXPECT_EQ(field("docz", part, "OPL"), "5");
        EXPECT_EQ(field("docz", part, "VPL"), "ЭЛЕКТРОННО");
        EXPECT_EQ(field("docz", part, "GROUND"), "Счет 12");
        EXPECT_EQ(field("docz", part, "NOMDOC"), "A-1");
        EXPECT_EQ(field("docz", part, "FIOKV"), "Петрова А.А.");
        EXPECT_TRUE(value("docz", part, "NP").isNull()); // not among the fields a part takes
        // A part stores its amount as a negative: 300 split off becomes SUMZ = -300.
        EXPECT_DOUBLE_EQ(number("docz", part, "SUMZ"), -text::parseNumber(QString::fromUtf8(c.first)).value());

        giveBack(parts[0]);
        // One part is still out, so the parent must not yet count as whole.
        EXPECT_EQ(field("docz", parent, "TPOPL"), "Д");
        giveBack(parts[1]);
        EXPECT_EQ(dialogs.lastShown(), "Заявка полностью восстановлена");
        // With the last part back the remainder is emptied, not set to the full amount: an empty
        // SUM0 is what distinguishes a request that is not divided.
        EXPECT_EQ(field("docz", parent, "TPOPL"), "П");
        EXPECT_TRUE(value("docz", parent, "SUM0").isNull());
        EXPECT_TRUE(withNumber(QStringLiteral("docz"), QStringLiteral("41/24-ч")).isEmpty());
        // The next case creates another request with the same number 41/24, so this one has to
        // leave the list first.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.go(parent);
        t.edit();
        t.field("KVIT").set("Z"); // out of the lists of the next case
        t.post();
    }
}

TEST_F(Parts, PartRefusals)
{
    struct Case {
        const char* number;
        const char* message;
    };
    // The ending of the number decides the first two refusals. The third number has no ending, but
    // its ten characters leave no room to add one, and a shortened number would no longer lead
    // back to the parent.
    for (const Case& c : {Case{"41/24-C", "Эта заявка сводная.Ее делить нельзя"},
                          Case{"41/24-ч", "Эта заявка уже частичная.Ее делить нельзя"},
                          Case{"12345/2024", "Номер заявки 12345/2024 не вмещает окончание -ч. "
                                             "Операция отменяется"}}) {
        SCOPED_TRACE(c.number);
        const qint64 rec = accepted({{"N", c.number}});
        Twnd_z& w = window(3, RequestList::ToPay);
        select(rec);
        // No dialog is announced, so the refusal has to come before the amount is asked for.
        w.BitBtn12->click();
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.message));
        // A refusal leaves no trace: there is no second record with this number, and the request
        // has not become a parent.
        EXPECT_EQ(withNumber(QStringLiteral("docz"), QString::fromUtf8(c.number)).size(), 1);
        EXPECT_TRUE(value("docz", rec, "SUM0").isNull());
    }
}

// "?": a part prepared in docz and one paid in last month's archive; the remainder is right, then wrong.
TEST_F(Parts, PartsCheck)
{
    // The stored remainder agrees with the parts: 1000 - 300 - 200 = 500.
    const qint64 parent = accepted({{"TPOPL", "Д"}, {"SUM0", 500.0}, {"D1", QDate(2024, 2, 10)}});
    accepted({{"N", "41/24-ч"}, {"TPOPL", "Ч"}, {"SUMZ", -300.0}, {"D1", QDate(2024, 2, 10)}});
    // The name is derived from the kind and the month, so the test follows the naming rule instead
    // of repeating it.
    const QString archive = tables::archiveTableBase(tables::ArchiveKind::Payments, QDate(2024, 2, 1));
    tables::createTable(db, archive, tables::paydocRecord);
    // Written straight into the archive as a paid document, KVIT "S". Like a part in docz, it
    // holds its amount as a negative, and the message shows it without the sign.
    add(archive, {{"N", "41/24-ч"},
                  {"KVIT", "S"},
                  {"SUMZ", -200.0},
                  {"D3", QDate(2024, 2, 20)},
                  {"Z", "1"},
                  {"NBAL", preptest::kArticle},
                  {"VALZ", "RUR"},
                  {"KURSZ", "1"},
                  {"TPOPL", "Ч"}});
    const QString head = QStringLiteral("Всего частичных оплат 2 на сумму 500,00\nВ т.ч. "
                                        "подготовлено част.оплат 1 на "
                                        "сумму 300,00\nВ т.ч. оплачено част.пл.поруч. 1 на сумму "
                                        "200,00\nОстаток ");
    // Only SUM0 changes between the two passes. The message repeats the stored remainder and
    // judges it: 450 is wrong because the parts leave 500.
    for (const auto& [sum0, expected] : {std::pair{500.0, "500,00 правильный"}, std::pair{450.0, "450,00 НЕВЕРНЫЙ"}}) {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.go(parent);
        t.edit();
        t.field("SUM0").set(sum0);
        t.post();
        // The window is shown again after the direct change to the table, so that the check works
        // on the new remainder.
        Twnd_z& w = window(3, RequestList::ToPay);
        select(parent);
        ASSERT_TRUE(w.Button45->isVisibleTo(&w));
        w.Button45->click();
        EXPECT_EQ(dialogs.lastShown(), head + QString::fromUtf8(expected));
    }
}

// The candidates of a consolidated payment: the same payee account, currency and document, accepted roubles only;
// parts, parents paid in parts and other heads stay out.
TEST_F(Parts, MergeCandidates)
{
    // Each of the requests that follow 42/24 differs from the head in one respect, so a condition
    // that was dropped would raise the count above 1 and name itself by the sum.
    const qint64 head = accepted({{"SUMZ", 1000.0}});
    accepted({{"N", "42/24"}, {"SUMZ", 200.0}});
    accepted({{"N", "43/24"}, {"ACCPOL", "40702810900000000099"}});
    accepted({{"N", "44/24"}, {"INNPOL", "7701000000"}});
    accepted({{"N", "45/24"}, {"VALZ", "USD"}});
    accepted({{"N", "46/24"}, {"VAL", "USD"}});
    accepted({{"N", "47/24-ч"}, {"TPOPL", "Ч"}});
    accepted({{"N", "48/24"}, {"TPOPL", "Д"}});
    accepted({{"N", "49/24-C"}, {"KBK", "SV"}});
    accepted({{"N", "50/24"}, {"NOMDOC", "Б-2"}});
    accepted({{"N", "51/24"}, {"KVIT", "А"}});
    Twnd_z& w = window(3, RequestList::ToPay);
    select(head);
    dialogs.expectModal(QStringLiteral("wnd_otk"), [](ui::Window& win) {
        auto& otk = static_cast<Twnd_otk&>(win);
        EXPECT_EQ(otk.Label1->text(), "Объединение заявок в сводный платеж");
        // The head is not counted among its own candidates; otherwise there would be 2 for 1
        // 200,00.
        EXPECT_EQ(otk.Label2->text(), "1 шт. на сумму 200,00");
        EXPECT_EQ(otk.DataSource1->value(QStringLiteral("N")).toString().trimmed(), "42/24");
        // Button5, which merges all candidates, is offered here; Button4, which splits a head, is
        // not.
        EXPECT_TRUE(otk.Button5->isVisibleTo(&otk));
        EXPECT_FALSE(otk.Button4->isVisibleTo(&otk));
        // The list is for choosing: an amount typed into it goes nowhere.
        const QModelIndex amount = otk.DBGrid1->model()->index(0, otk.DBGrid1->gridModel()->columnOf("SUMZ"));
        // The click makes the amount cell current first, so the typed digits go to a cell that
        // would take them if the grid could be edited.
        QTest::mouseClick(otk.DBGrid1->viewport(), Qt::LeftButton, {}, otk.DBGrid1->visualRect(amount).center());
        testsupport::typeText(otk.DBGrid1, QStringLiteral("999"));
        QTest::keyClick(otk.DBGrid1, Qt::Key_Return);
        EXPECT_FALSE(otk.DataSource1->editing());
        // Leaves the dialog without merging, which the unchanged number of the head confirms
        // below.
        otk.Button1->click();
    });
    w.Button12->click();
    EXPECT_EQ(field("docz", head, "N"), "41/24");
    // Record 2 is 42/24, the second request added. Its amount is read from the table, since the
    // grid alone would not show whether 999 had been stored.
    EXPECT_EQ(value("docz", 2, "SUMZ").toDouble(), 200.0);

    // A parent paid in parts, or a payment in another currency, is no head.
    for (const auto& [changes, message] : {std::pair{preptest::Values{{"N", "60/24"}, {"TPOPL", "Д"}},
                                                     "Это частичная заявка, объединять с ней другие заявки запрещено"},
                                           std::pair{preptest::Values{{"N", "61/24"}, {"VAL", "USD"}},
                                                     "Для объединения заявок в сводную предварительно укажите в "
                                                     "заявках валюту оплаты РУБЛИ"}}) {
        const qint64 rec = accepted(changes);
        // Shows the window again to bring the new request into the list. The reference w stays
        // good because the helper returns the same window each time.
        window(3, RequestList::ToPay);
        select(rec);
        w.Button12->click();
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(message));
    }
}

// Two members merged into a head ("-C" once, the total, the head's own amount kept) and split back one by one until the
// head has its number and amount again.
TEST_F(Parts, MergeAndSplitBack)
{
    // The amounts have kopecks, so the total of 1000 + 200.1 + 300.2 = 1500.3 and the way back to
    // exactly 1000 both test the arithmetic.
    const qint64 head = accepted({{"SUMZ", 1000.0}});
    accepted({{"N", "42/24"}, {"SUMZ", 200.1}});
    accepted({{"N", "43/24"}, {"SUMZ", 300.2}});
    Twnd_z& w = window(3, RequestList::ToPay);
    select(head);
    dialogs.expectModal(QStringLiteral("wnd_otk"),
                        [](ui::Window& win) { static_cast<Twnd_otk&>(win).Button5->click(); });
    w.Button12->click();
    EXPECT_EQ(field("docz", head, "N"), "41/24-C");
    EXPECT_EQ(field("docz", head, "KBK"), "SV");
    // The head's own amount is put aside in SUM0 while SUMZ becomes the total; without it the
    // split could not restore the head.
    EXPECT_DOUBLE_EQ(number("docz", head, "SUM0"), 1000);
    EXPECT_DOUBLE_EQ(number("docz", head, "SUMZ"), 1500.3);
    EXPECT_EQ(w.DataSource1->value(QStringLiteral("N")).toString().trimmed(),
              "41/24-C"); // the list on the head
    // A merged member leaves docz for doc, where "-S" on the number and "SVV" in KBK mark it.
    // OKATO holds the number of the head and is the link by which the split finds its members.
    for (const char* member : {"42/24-S", "43/24-S"}) {
        const QList<qint64> docs = withNumber(QStringLiteral("doc"), QString::fromUtf8(member));
        ASSERT_EQ(docs.size(), 1) << member;
        EXPECT_EQ(field("doc", docs[0], "KVIT"), "S");
        EXPECT_EQ(field("doc", docs[0], "KBK"), "SVV");
        EXPECT_EQ(field("doc", docs[0], "OKATO"), "41/24-C");
        EXPECT_EQ(field("doc", docs[0], "NP"), "-1");
    }
    EXPECT_TRUE(withNumber(QStringLiteral("docz"), QStringLiteral("42/24")).isEmpty());

    // Each pass gives back one member, so two members need two passes. The head keeps its ending
    // until the second, and only then does the closing message appear.
    for (int i = 0; i < 2; ++i) {
        // Shown again on each pass because the first split changed the head's record.
        window(3, RequestList::ToPay);
        select(head);
        dialogs.expectModal(QStringLiteral("wnd_otk"), [](ui::Window& win) {
            auto& otk = static_cast<Twnd_otk&>(win);
            EXPECT_EQ(otk.Label1->text(), "Отмена сводной оплаты");
            otk.Button4->click();
        });
        w.BitBtn6->click();
    }
    EXPECT_EQ(dialogs.lastShown(), "Сводная заявка полностью разъединена");
    EXPECT_EQ(field("docz", head, "N"), "41/24");
    // The marks of a head have to be emptied, not just the number restored, or the request would
    // still be treated as consolidated.
    EXPECT_TRUE(value("docz", head, "KBK").isNull());
    EXPECT_TRUE(value("docz", head, "SUM0").isNull());
    EXPECT_DOUBLE_EQ(number("docz", head, "SUMZ"), 1000);
    for (const char* member : {"42/24", "43/24"}) {
        const QList<qint64> back = withNumber(QStringLiteral("docz"), QString::fromUtf8(member));
        ASSERT_EQ(back.size(), 1) << member;
        EXPECT_EQ(field("docz", back[0], "KVIT"), "П");
        // The returned member is an ordinary accepted request again: the rate is set and the link
        // to the head in OKATO is gone.
        EXPECT_EQ(field("docz", back[0], "KURSO"), "1");
        EXPECT_TRUE(value("docz", back[0], "OKATO").isNull());
    }
    EXPECT_TRUE(withNumber(QStringLiteral("doc"), QStringLiteral("42/24-S")).isEmpty());
}

// A member that another copy changed after the list was read is no candidate any more: the merge is refused and
// the head and the member stay as they were.
TEST_F(Parts, MemberNoLongerACandidateIsNotMerged)
{
    // Each change breaks a single condition of a candidate: the currency of the request, the
    // currency of payment, the whole payment or the document.
    const preptest::Values changes[] = {{{"VALZ", "USD"}}, {{"VAL", "USD"}}, {{"TPOPL", "Д"}}, {{"NOMDOC", "Б-2"}}};
    int n = 0;
    for (const preptest::Values& change : changes) {
        SCOPED_TRACE(change.front().first);
        // Head and member of a pass share the digit n, which goes up only in the member's number:
        // 50/24 with 60/24, then 51/24 with 61/24. Requests of earlier passes therefore do not
        // clash.
        const qint64 head = accepted({{"N", QStringLiteral("5%1/24").arg(n)}, {"SUMZ", 1000.0}});
        const qint64 member = accepted({{"N", QStringLiteral("6%1/24").arg(n++)}, {"SUMZ", 200.0}});
        // Written past the window, as another copy would do it after this one had read its list.
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.go(member);
        t.edit();
        for (const auto& [f, v] : change)
            t.field(QString::fromLatin1(f)).set(v);
        t.post();
        // Taken after the change and before the merge, so the comparison covers whatever the merge
        // itself might write.
        const QByteArray before = records(QStringLiteral("docz"));
        // Called directly because the dialog would no longer offer this member; the check must be
        // made again in the merge itself, on the stored record.
        EXPECT_FALSE(requests::mergeMember(ws.state, dialogs, head, member));
        EXPECT_EQ(dialogs.lastShown(), "Не найдена исходная заявка .Объединить нельзя");
        EXPECT_EQ(records(QStringLiteral("docz")), before);
        // The member must not reach doc either, or it would exist in both tables.
        EXPECT_EQ(dbf::Table::open(db, QStringLiteral("doc")).recordCount(), 0);
    }
}

// Different priorities: Yes to "cancel the merge" changes nothing and keeps the dialog open.
TEST_F(Parts, DifferentPriorityAsked)
{
    const qint64 head = accepted({{"SUMZ", 1000.0}});
    // Only the priority differs, 03 against the default 01. That does not bar the request from the
    // candidates; it just raises a question.
    const qint64 member = accepted({{"N", "42/24"}, {"SUMZ", 200.0}, {"FPROG", "03"}});
    Twnd_z& w = window(3, RequestList::ToPay);
    select(head);
    dialogs.expectModal(QStringLiteral("wnd_otk"), [this](ui::Window& win) {
        auto& otk = static_cast<Twnd_otk&>(win);
        // Announced inside the handler because the question comes from Button3, while the dialog
        // is open. Yes here means giving up the merge.
        dialogs.expectAsk(QStringLiteral("Приоритеты заявок различны 01 и 03 Отменить сведение ?"), ui::Answer::Yes);
        otk.Button3->click();
        EXPECT_TRUE(otk.isVisible());
        otk.Button1->click();
    });
    w.Button12->click();
    EXPECT_TRUE(live(QStringLiteral("docz"), member));
    EXPECT_EQ(field("docz", head, "N"), "41/24");
}

// A member merged by one copy is gone for the next: "Не найдена …" and the second head unchanged.
TEST_F(Parts, MemberMergedIntoTwoHeads)
{
    const qint64 first = accepted({{"SUMZ", 1000.0}});
    const qint64 second = accepted({{"N", "44/24"}, {"SUMZ", 700.0}});
    const qint64 member = accepted({{"N", "42/24"}, {"SUMZ", 200.0}});
    // The child process stands for the other copy, with its own state and dialogs over the same
    // tables. It leaves by _exit, so the fixture's destructors and the rest of the test run do not
    // happen a second time.
    const pid_t pid = fork();
    if (pid == 0) {
        ui::WorkingState st;
        setMode(st, {});
        ui::ScriptedDialogs quiet([](const QString&) {});
        // The exit status is the only way the result of the merge gets back to this process: 0 for
        // success.
        _exit(requests::mergeMember(st, quiet, first, member) ? 0 : 1);
    }
    int status = 0;
    // Waiting makes the order certain: the first merge is complete before the second begins.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(requests::mergeMember(ws.state, dialogs, second, member));
    EXPECT_EQ(dialogs.lastShown(), "Не найдена исходная заявка .Объединить нельзя");
    EXPECT_EQ(field("docz", second, "N"), "44/24");
    EXPECT_DOUBLE_EQ(number("docz", second, "SUMZ"), 700);
    // The member is counted once, in the first head: 1000 + 200 = 1200, while the second keeps its
    // 700.
    EXPECT_DOUBLE_EQ(number("docz", first, "SUMZ"), 1200);
    EXPECT_EQ(withNumber(QStringLiteral("doc"), QStringLiteral("42/24-S")).size(), 1);
}

// A copy ended once the head is stored and the member reached doc, before the member leaves docz: the next copy finds
// the head unchanged and the member in docz, and the merge repeated ends with one member and the head's total counted
// once.
TEST_F(Parts, MergeRepeatedAfterAStop)
{
    const qint64 head = accepted({{"SUMZ", 1000.0}});
    const qint64 member = accepted({{"N", "42/24"}, {"SUMZ", 200.0}});
    const pid_t pid = fork();
    if (pid == 0) {
        ui::WorkingState st;
        setMode(st, {});
        ui::ScriptedDialogs quiet([](const QString&) {});
        // The writes: the head (record, header date), the member in doc (record, count), its deletion mark in docz.
        int writes = 0;
        // The hook is set in the child alone; after fork the parent has its own copy of the
        // variable, so the repeated merge below runs undisturbed. The count depends on the order
        // of writes: a change in what a merge writes, or in which order, moves the stop elsewhere
        // and this number has to follow.
        dbf::detail::ioHook = [&writes](dbf::detail::IoStep s) {
            if (s == dbf::detail::IoStep::TableWrite && ++writes == 5)
                _exit(0);
        };
        requests::mergeMember(st, quiet, head, member);
        // Reached only if the merge ended before a fifth write; the status 1 then fails the test
        // instead of passing without a stop.
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The head had already been written, yet 1000 is read: the unfinished merge is undone as a
    // whole when the tables are next used.
    EXPECT_DOUBLE_EQ(number("docz", head, "SUMZ"), 1000);
    EXPECT_TRUE(live(QStringLiteral("docz"), member));

    EXPECT_TRUE(requests::mergeMember(ws.state, dialogs, head, member));
    // Had the first attempt left its sum behind, the total would now be 1400 instead of 1200.
    EXPECT_DOUBLE_EQ(number("docz", head, "SUMZ"), 1200);
    EXPECT_EQ(field("docz", head, "N"), "41/24-C");
    EXPECT_FALSE(live(QStringLiteral("docz"), member));
    EXPECT_EQ(withNumber(QStringLiteral("doc"), QStringLiteral("42/24-S")).size(), 1);
    // The finished merge leaves no journal that names docz, so a later opening has nothing to
    // undo.
    EXPECT_FALSE(dbf::namedByJournal(db, QStringLiteral("docz")));
}

// One parent split by two copies from the same remainder: the second split is checked against the remainder the
// first one left, under the parent's lock.
TEST_F(Parts, ParentSplitTwice)
{
    const qint64 parent = accepted({{"SUMZ", 1000.0}});
    // Taken twice from the same 1000: the first split leaves 400, and a second 600 no longer fits.
    // Both calls get the same choice, as if both copies had been filled in before either was
    // confirmed.
    const requests::PaymentChoice sixHundred{"1", "600", "RUR", "1", "", false};
    const pid_t pid = fork();
    if (pid == 0) {
        ui::WorkingState st;
        setMode(st, {});
        ui::ScriptedDialogs quiet([](const QString&) {});
        _exit(requests::splitPart(st, quiet, parent, sixHundred) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(requests::splitPart(ws.state, dialogs, parent, sixHundred));
    EXPECT_EQ(dialogs.lastShown(), "Указана неверная сумма Частичной оплаты");
    // Still the remainder of the first split; a refused one neither lowers it nor adds a part.
    EXPECT_DOUBLE_EQ(number("docz", parent, "SUM0"), 400);
    EXPECT_EQ(withNumber(QStringLiteral("docz"), QStringLiteral("41/24-ч")).size(), 1);
}

// Tests the decision alone, without window or tables: the mode, the list and five values of the
// record determine what "Отм" does.
TEST_F(Parts, CancelDecisions)
{
    struct Case {
        int mode;
        RequestList list;
        requests::CancelRecord record;
        CancelAction action;
    };
    // The values are the number, KVIT, TPOPL, KBK and ID, in that order.
    const requests::CancelRecord plain{"41/24", "П", "", "", ""};
    // Mode 2 only takes back preparation and acceptance, and refuses whatever mode 3 has built on
    // them: heads, parts and parents in parts. Mode 3 can split a head and return a part, but
    // refuses a parent until its parts are back. In Ready a document goes back only while it is
    // neither paid nor blocked, and a merged member is refused as a member, although its KVIT "S"
    // also reads as paid.
    const Case cases[] = {
        {0, RequestList::ToPay, plain, CancelAction::None},
        {2, RequestList::New, plain, CancelAction::None},
        {2, RequestList::Prepared, {"41/24", "А", "", "", ""}, CancelAction::UndoPreparation},
        {2, RequestList::ToPay, plain, CancelAction::UndoAcceptance},
        {2, RequestList::ToPay, {"41/24-S", "П", "", "", ""}, CancelAction::RefuseMember},
        {2, RequestList::ToPay, {"41/24-C", "П", "", "SV", ""}, CancelAction::RefuseHead},
        {2, RequestList::Prepared, {"41/24-C", "А", "", "SV", ""}, CancelAction::RefuseHead},
        {2, RequestList::ToPay, {"41/24", "П", "Д", "", ""}, CancelAction::RefuseParentInParts},
        {2, RequestList::ToPay, {"41/24-ч", "П", "Ч", "", ""}, CancelAction::RefusePart},
        {3, RequestList::Prepared, plain, CancelAction::None},
        {3, RequestList::ToPay, plain, CancelAction::UndoPaymentChoice},
        {3, RequestList::ToPay, {"41/24", "П", "Д", "", ""}, CancelAction::RefuseParentInParts},
        {3, RequestList::ToPay, {"41/24-ч", "П", "Ч", "", ""}, CancelAction::ReturnPart},
        {3, RequestList::ToPay, {"41/24-C", "П", "", "SV", ""}, CancelAction::SplitHead},
        {3, RequestList::Ready, {"41/24", "O", "П", "", ""}, CancelAction::DocumentBack},
        {3, RequestList::Ready, {"41/24", "O", "П", "", "V"}, CancelAction::RefuseBlocked},
        {3, RequestList::Ready, {"41/24", "S", "П", "", ""}, CancelAction::RefusePaid},
        {3, RequestList::Ready, {"41/24", "V", "П", "", ""}, CancelAction::RefusePaid},
        {3, RequestList::Ready, {"42/24-S", "S", "", "SVV", ""}, CancelAction::RefuseMember},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.list) << " " << c.record.number.toStdString() << " "
                                        << c.record.kvit.toStdString());
        EXPECT_EQ(requests::cancelAction(c.mode, c.list, c.record), c.action);
    }
}

// "Отм" through the window: the acceptance and the payment choice taken back, documents back into docz with their
// payment kind mended, and the refusals that change nothing.
TEST_F(Parts, CancelThroughTheWindow)
{
    {
        // The record has traces of both steps, acceptance in D5 and payment choice in TPOPL and
        // SUM, so it shows which of them each mode removes.
        const qint64 rec = accepted({{"D4", QDate(2024, 3, 12)}, {"TPOPL", "П"}, {"SUM", 1000.0}});
        Twnd_z& w = window(2, RequestList::ToPay);
        select(rec);
        w.BitBtn6->click();
        EXPECT_EQ(field("docz", rec, "KVIT"), "А");
        EXPECT_TRUE(value("docz", rec, "D5").isNull());
        EXPECT_TRUE(value("docz", rec, "D4").isNull());
        EXPECT_EQ(field("docz", rec, "TPOPL"), "П"); // kept by the acceptance mode
    }
    {
        const qint64 rec = accepted({{"N", "42/24"}, {"D4", QDate(2024, 3, 12)}, {"TPOPL", "П"}, {"SUM", 1000.0}});
        Twnd_z& w = window(3, RequestList::ToPay);
        select(rec);
        w.BitBtn6->click();
        EXPECT_EQ(field("docz", rec, "KVIT"), "А");
        // The acceptance date survives here, the reverse of mode 2: this mode clears the payment
        // kind and the sum instead.
        EXPECT_FALSE(value("docz", rec, "D5").isNull());
        EXPECT_TRUE(value("docz", rec, "TPOPL").isNull());
        EXPECT_DOUBLE_EQ(number("docz", rec, "SUM"), 0);
    }

    // A document as it lies in doc, and the TPOPL and SUM0 expected once it is back in docz.
    struct Back {
        const char* what;
        const char* kvit;
        const char* tpopl;
        double sum0;
        const char* tpoplAfter;
        double sum0After;
    };
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    int n = 0;
    // The remainder of a parent is marked "Ф" with a negative SUM0 and must return as a parent,
    // "Д" with 250, or its parts would lose it. A part stays a part. A whole order gets "-" in
    // place of "П", while an offset, KVIT "X", keeps its kind.
    for (const Back& b : {Back{"paid remainder", "O", "Ф", -250, "Д", 250}, Back{"part by bills", "B", "Ч", 0, "Ч", 0},
                          Back{"whole order", "O", "П", 0, "-", 0}, Back{"offset", "X", "П", 0, "П", 0}}) {
        SCOPED_TRACE(b.what);
        const QString docNumber = QStringLiteral("7%1/24").arg(++n);
        const preptest::Values values = {{"N", docNumber},
                                         {"Z", "1"},
                                         {"KVIT", b.kvit},
                                         {"TPOPL", QString::fromUtf8(b.tpopl)},
                                         {"SUMZ", 1000.0},
                                         {"SUM", 250.0},
                                         {"NP", "12"},
                                         {"D2", QDate(2024, 3, 15)},
                                         {"D4", QDate(2024, 3, 15)},
                                         {"ZZ", QByteArray(b.kvit) == "X" ? 1 : 0}};
        doc.append();
        for (const auto& [f, v] : values)
            doc.field(QString::fromLatin1(f)).set(v);
        // For a zero the field is left empty, as in a request that was not divided.
        if (b.sum0 != 0)
            doc.field("SUM0").set(b.sum0);
        doc.post();
        // Noted after post and before the window works, to find the same record in doc again once
        // it is marked deleted.
        const qint64 rec = doc.recNo();
        Twnd_z& w = window(3, RequestList::Ready);
        select(rec);
        w.BitBtn6->click();
        // The document moves rather than being copied: deleted in doc, and exactly one live record
        // with its number in docz.
        EXPECT_FALSE(live(QStringLiteral("doc"), rec));
        const QList<qint64> back = withNumber(QStringLiteral("docz"), docNumber);
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(field("docz", back[0], "KVIT"), "П");
        EXPECT_EQ(field("docz", back[0], "TPOPL"), QString::fromUtf8(b.tpoplAfter));
        EXPECT_DOUBLE_EQ(number("docz", back[0], "SUM0"), b.sum0After);
        // The sum and dates of the payment go with the order; only the request remains.
        EXPECT_DOUBLE_EQ(number("docz", back[0], "SUM"), 0);
        EXPECT_TRUE(value("docz", back[0], "D4").isNull());
        EXPECT_TRUE(value("docz", back[0], "D2").isNull());
    }

    // A blocked order stays where it is.
    doc.append();
    doc.field("N").set("80/24");
    doc.field("Z").set("1");
    doc.field("KVIT").set("O");
    // The "V" in ID is what blocks the order: its KVIT "O" alone would allow it to be taken back.
    doc.field("ID").set("V");
    doc.post();
    const qint64 blocked = doc.recNo();
    Twnd_z& w = window(3, RequestList::Ready);
    select(blocked);
    w.BitBtn6->click();
    EXPECT_EQ(dialogs.lastShown(), "П.П. заблокировано. Отмена запрещена");
    EXPECT_TRUE(live(QStringLiteral("doc"), blocked));
}

} // namespace
