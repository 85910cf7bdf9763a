// Scripted dialogs: prepared answers come back in order; any other prompt, an answer left over, or a box raised while
// this copy holds locks other copies wait for, fails.
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "support/temp_home.h"
#include "ui/scripted_dialogs.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <gtest/gtest.h>

namespace {

using ui::Answer;
using ui::AskButtons;
using ui::MessageKind;
using ui::ModalResult;

// Dialogs whose failures are collected for the test to look at, rather than failing it.
struct Recorded {
    // Declared before dialogs so that it is built first and destroyed last: the dialogs report
    // leftover answers from their destructor, and that report still needs this list.
    QStringList failures;
    ui::ScriptedDialogs dialogs{[this](const QString& f) { failures << f; }};
};

TEST(ScriptedDialogs, AnswersComeBackInOrder)
{
    Recorded r;
    // The expectations chain in the order the prompts must come. An empty optional stands for a
    // box the user cancelled, and input() and pickFolder() hand it back as it is.
    r.dialogs.expectAsk("Удаляем заявку ? Номер 12/26", Answer::Yes)
        .expectInput("Курс", QString("92,5000"))
        .expectAsk("Продолжить?", Answer::Cancel)
        .expectOpenFile(QString("/tmp/a.txt"))
        .expectInput("Номер", std::nullopt)
        .expectFolder(std::nullopt);

    EXPECT_EQ(r.dialogs.ask("Удаляем заявку ? Номер 12/26", AskButtons::YesNo), Answer::Yes);
    // An information message needs no prepared answer and uses none up: the input that follows
    // still gets its own.
    r.dialogs.message("Операция завершена", MessageKind::Information);
    EXPECT_EQ(r.dialogs.input("Ввод", "Курс", "1"), QString("92,5000"));
    EXPECT_EQ(r.dialogs.ask("Продолжить?", AskButtons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(r.dialogs.openFile("Выписка", "*.txt", "/tmp"), QString("/tmp/a.txt"));
    EXPECT_EQ(r.dialogs.input("Ввод", "Номер", ""), std::nullopt);
    EXPECT_EQ(r.dialogs.pickFolder("Папка", "/tmp"), std::nullopt);
    r.dialogs.verifyDone();

    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join("\n").toStdString();
    // The log holds question texts, messages and input labels in the order raised; the file and
    // folder pickers leave no entry, nor does the caption "Ввод".
    EXPECT_EQ(r.dialogs.shown(),
              QStringList({"Удаляем заявку ? Номер 12/26", "Операция завершена", "Курс", "Продолжить?", "Номер"}));
}

// Each case breaks the script in one way, and those that raise a prompt with a result also check
// it: No for a Yes/No box, Cancel for a three-way one, an empty optional for input and pickers. A
// prepared Yes for "Принять?" must not confirm "Удалить?", and a prepared Cancel cannot answer a
// box that has no such button.
TEST(ScriptedDialogs, UnexpectedPromptsFailAndAreAnsweredAsCancelled)
{
    struct Case {
        const char* name;
        std::function<void(ui::ScriptedDialogs&)> script;
        std::function<void(ui::ScriptedDialogs&)> run;
    };
    const Case cases[] = {
        {"question with nothing expected", [](auto&) {},
         [](auto& d) { EXPECT_EQ(d.ask("Удалить?", AskButtons::YesNo), Answer::No); }},
        {"three-way question with nothing expected", [](auto&) {},
         [](auto& d) { EXPECT_EQ(d.ask("Сохранить?", AskButtons::YesNoCancel), Answer::Cancel); }},
        {"other question than expected", [](auto& d) { d.expectAsk("Принять?", Answer::Yes); },
         [](auto& d) { EXPECT_EQ(d.ask("Удалить?", AskButtons::YesNo), Answer::No); }},
        {"input where a question is expected", [](auto& d) { d.expectAsk("Принять?", Answer::Yes); },
         [](auto& d) { EXPECT_EQ(d.input("", "Принять?", "x"), std::nullopt); }},
        {"Cancel prepared for a Yes/No question", [](auto& d) { d.expectAsk("Удалить?", Answer::Cancel); },
         [](auto& d) { EXPECT_EQ(d.ask("Удалить?", AskButtons::YesNo), Answer::No); }},
        {"error message nobody expected", [](auto&) {},
         [](auto& d) { d.message("Ошибка БД системы", MessageKind::Error); }},
        {"save picker where an open picker is expected", [](auto& d) { d.expectOpenFile(QString("/a")); },
         [](auto& d) { EXPECT_EQ(d.saveFile("", "", ""), std::nullopt); }},
        {"answer never used", [](auto& d) { d.expectAsk("Принять?", Answer::Yes); }, [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r;
        c.script(r.dialogs);
        c.run(r.dialogs);
        // Needed for the last case, which raises no prompt: its leftover answer is found only
        // here, before the list is looked at.
        r.dialogs.verifyDone();
        EXPECT_FALSE(r.failures.isEmpty());
    }
}

TEST(ScriptedDialogs, UnusedAnswersFailWhenTheDialogsGo)
{
    // Outlives the inner block, since the report comes from the destructor of dialogs, with no
    // verifyDone() called.
    QStringList failures;
    {
        ui::ScriptedDialogs dialogs([&](const QString& f) { failures << f; });
        dialogs.expectInput("Курс", QString("1"));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("Курс"));
}

TEST(ScriptedDialogs, ModalRunIsDrivenByItsActionAndMustEnd)
{
    Recorded r;
    ui::Workstation ws("/tmp", r.dialogs);
    ui::Window login(ws, "wnd_p");
    // The action runs inside showModal(), once the window is on view, and plays the user: the
    // result it sets is what showModal() returns after hiding the window.
    r.dialogs.expectModal("wnd_p", [](ui::Window& w) {
        EXPECT_TRUE(w.isVisible());
        w.setModalResult(ModalResult::Ok);
    });
    EXPECT_EQ(login.showModal(), ModalResult::Ok);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(r.failures.isEmpty());

    // This action sets no result, which would leave a real modal loop waiting. The scripted run
    // still ends, with Cancel, a hidden window and one failure.
    r.dialogs.expectModal("wnd_p", [](ui::Window&) {});
    EXPECT_EQ(login.showModal(), ModalResult::Cancel);
    EXPECT_FALSE(login.isVisible());
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].contains("left open"));

    // Emptied so that the count below is of the next run alone: nothing is expected for "wnd_d",
    // so showing it gives Cancel and one failure.
    r.failures.clear();
    ui::Window other(ws, "wnd_d");
    EXPECT_EQ(other.showModal(), ModalResult::Cancel);
    EXPECT_EQ(r.failures.size(), 1);
}

// Tables a and b of two records each.
struct TwoTables {
    testsupport::TempHome home;
    TwoTables()
    {
        for (const char* name : {"a", "b"}) {
            dbf::Table::create(home.path(), QString::fromLatin1(name), {{"N", 'N', 10, 0}});
            dbf::Table t = open(name);
            for (int n = 1; n <= 2; ++n) {
                t.append();
                t.field("N").set(n);
                t.post();
            }
        }
    }
    dbf::Table open(const char* name) const { return dbf::Table::open(home.path(), QString::fromLatin1(name)); }
};

// Takes the lock by starting an edit, so go() has to come first: edit() acts on the record the
// table stands on. Inside a transaction the lock outlasts post(), as the second case below shows.
void lockRecord(dbf::Table& t, qint64 rec)
{
    t.go(rec);
    t.edit();
}

// A box raised while a transaction of this copy holds more than the lock of the one record it acts on, or while a
// table's header is held for appends, fails the test and names the box and the locks; a message that waits for the
// locks is shown once the transaction has ended, committed or not.
TEST(ScriptedDialogs, ABoxRaisedWhileOtherCopiesWaitForOurLocksFails)
{
    const QString question = QStringLiteral("Продолжить?");
    const QString held = QStringLiteral("\"Продолжить?\" shown while this copy holds locks other copies wait for: ");
    struct Case {
        const char* what;
        std::function<void(TwoTables&, ui::ScriptedDialogs&)> run;
        QStringList failures;
    };
    const Case cases[] = {
        {"the one record acted on",
         [&](TwoTables& f, ui::ScriptedDialogs& d) {
             dbf::Transaction tx;
             dbf::Table a = f.open("a");
             lockRecord(a, 2);
             d.ask(question, AskButtons::YesNo);
         },
         {}},
        {"a record written and another",
         [&](TwoTables& f, ui::ScriptedDialogs& d) {
             dbf::Transaction tx;
             dbf::Table a = f.open("a");
             lockRecord(a, 1);
             // Posting ends the edit, but the transaction keeps record 1 locked, so two locks are
             // held when the box comes up.
             a.post();
             lockRecord(a, 2);
             d.ask(question, AskButtons::YesNo);
         },
         {held + QStringLiteral("a.dbf record 1, a.dbf record 2")}},
        {"a row of another table",
         [&](TwoTables& f, ui::ScriptedDialogs& d) {
             dbf::Transaction tx;
             dbf::Table a = f.open("a"), b = f.open("b");
             lockRecord(a, 1);
             // Locks are counted over the whole transaction, not per table: one in a and one in b
             // make two.
             lockRecord(b, 2);
             d.ask(question, AskButtons::YesNo);
         },
         {held + QStringLiteral("a.dbf record 1, b.dbf record 2")}},
        {"a header held for appends",
         [&](TwoTables& f, ui::ScriptedDialogs& d) {
             dbf::Table b = f.open("b");
             // No transaction is open here: a held header is enough by itself to fail the box.
             b.holdAppends();
             d.ask(question, AskButtons::YesNo);
         },
         {held + QStringLiteral("b.dbf header")}},
        {"header let go",
         [&](TwoTables& f, ui::ScriptedDialogs& d) {
             dbf::Table b = f.open("b");
             b.holdAppends();
             b.releaseAppends();
             d.ask(question, AskButtons::YesNo);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoTables f;
        Recorded r;
        // The question itself is expected, so a failure reported by the run can only be about the
        // locks.
        r.dialogs.expectAsk(question, Answer::Yes);
        c.run(f, r.dialogs);
        EXPECT_EQ(r.failures, c.failures);
    }

    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "rolled back");
        TwoTables f;
        Recorded r;
        {
            dbf::Transaction tx;
            dbf::Table a = f.open("a"), b = f.open("b");
            lockRecord(a, 1);
            lockRecord(b, 1);
            // Two records are locked, so a box raised at this point would be a failure; the
            // message is queued instead.
            r.dialogs.messageAfterLocks(QStringLiteral("Данные не изменились"));
            EXPECT_TRUE(r.dialogs.shown().isEmpty());
            a.post();
            b.post();
            // Without commit() the transaction ends in its destructor at the closing brace, and
            // that must bring the message up just as a commit does.
            if (committed)
                tx.commit();
        }
        EXPECT_EQ(r.dialogs.shown(), QStringList{QStringLiteral("Данные не изменились")});
        EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(u'\n').toStdString();
    }
}

} // namespace
