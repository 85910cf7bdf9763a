// Scripted dialogs: prepared answers come back in order; any other prompt, or an answer left over, fails.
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
    QStringList failures;
    ui::ScriptedDialogs dialogs{[this](const QString& f) { failures << f; }};
};

TEST(ScriptedDialogs, AnswersComeBackInOrder)
{
    Recorded r;
    r.dialogs.expectAsk("Удаляем заявку ? Номер 12/26", Answer::Yes)
        .expectInput("Курс", QString("92,5000"))
        .expectAsk("Продолжить?", Answer::Cancel)
        .expectOpenFile(QString("/tmp/a.txt"))
        .expectInput("Номер", std::nullopt)
        .expectFolder(std::nullopt);

    EXPECT_EQ(r.dialogs.ask("Удаляем заявку ? Номер 12/26", AskButtons::YesNo), Answer::Yes);
    r.dialogs.message("Операция завершена", MessageKind::Information);
    EXPECT_EQ(r.dialogs.input("Ввод", "Курс", "1"), QString("92,5000"));
    EXPECT_EQ(r.dialogs.ask("Продолжить?", AskButtons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(r.dialogs.openFile("Выписка", "*.txt", "/tmp"), QString("/tmp/a.txt"));
    EXPECT_EQ(r.dialogs.input("Ввод", "Номер", ""), std::nullopt);
    EXPECT_EQ(r.dialogs.pickFolder("Папка", "/tmp"), std::nullopt);
    r.dialogs.verifyDone();

    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join("\n").toStdString();
    EXPECT_EQ(r.dialogs.shown(),
              QStringList({"Удаляем заявку ? Номер 12/26", "Операция завершена", "Курс", "Продолжить?", "Номер"}));
}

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
        r.dialogs.verifyDone();
        EXPECT_FALSE(r.failures.isEmpty());
    }
}

TEST(ScriptedDialogs, UnusedAnswersFailWhenTheDialogsGo)
{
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
    r.dialogs.expectModal("wnd_p", [](ui::Window& w) {
        EXPECT_TRUE(w.isVisible());
        w.setModalResult(ModalResult::Ok);
    });
    EXPECT_EQ(login.showModal(), ModalResult::Ok);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(r.failures.isEmpty());

    r.dialogs.expectModal("wnd_p", [](ui::Window&) {});
    EXPECT_EQ(login.showModal(), ModalResult::Cancel);
    EXPECT_FALSE(login.isVisible());
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].contains("left open"));

    r.failures.clear();
    ui::Window other(ws, "wnd_d");
    EXPECT_EQ(other.showModal(), ModalResult::Cancel);
    EXPECT_EQ(r.failures.size(), 1);
}

} // namespace
