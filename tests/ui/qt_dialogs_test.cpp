// The program's dialogs: Russian buttons, and each way out of a dialog gives the answer it should.
#include "support/gui_support.h"
#include "ui/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal dialog once it is up.
void whenShown(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

QStringList buttonTexts(QWidget* dialog)
{
    QStringList texts;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts << b->text();
    texts.sort();
    return texts;
}

void clickButton(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(QtDialogs, QuestionsWithRussianButtons)
{
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    struct Case {
        ui::AskButtons buttons;
        const char* press;   // nullptr: Esc
        QStringList expectedButtons;
        ui::Answer expected;
    };
    const Case cases[] = {
        {ui::AskButtons::YesNo, "Да", {"Да", "Нет"}, ui::Answer::Yes},
        {ui::AskButtons::YesNo, "Нет", {"Да", "Нет"}, ui::Answer::No},
        {ui::AskButtons::YesNo, nullptr, {"Да", "Нет"}, ui::Answer::No},
        {ui::AskButtons::YesNoCancel, "Нет", {"Да", "Нет", "Отмена"}, ui::Answer::No},
        {ui::AskButtons::YesNoCancel, nullptr, {"Да", "Нет", "Отмена"}, ui::Answer::Cancel},
    };
    for (const Case& c : cases) {
        QStringList seen;
        whenShown([&](QWidget* box) {
            seen = buttonTexts(box);
            if (c.press)
                clickButton(box, QString::fromUtf8(c.press));
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(dialogs.ask("Удаляем заявку ?", c.buttons), c.expected);
        EXPECT_EQ(seen, c.expectedButtons);
    }
}

TEST(QtDialogs, MessageAndInput)
{
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    QString shown;
    whenShown([&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        EXPECT_EQ(buttonTexts(box), QStringList{"ОК"});
        clickButton(box, "ОК");
    });
    dialogs.message("Неверный пароль", ui::MessageKind::Error);
    EXPECT_EQ(shown, "Неверный пароль");

    whenShown([](QWidget* dialog) {
        EXPECT_EQ(buttonTexts(dialog), QStringList({"ОК", "Отмена"}));
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), "1");
        edit->selectAll();
        testsupport::typeText(edit, "92,5");
        clickButton(dialog, "ОК");
    });
    EXPECT_EQ(dialogs.input("Курс", "Введите курс", "1"), QString("92,5"));

    whenShown([](QWidget* dialog) { clickButton(dialog, "Отмена"); });
    EXPECT_EQ(dialogs.input("Курс", "Введите курс", "1"), std::nullopt);
}

} // namespace
