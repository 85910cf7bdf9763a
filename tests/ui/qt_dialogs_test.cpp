// The program's dialogs: Russian buttons, and each way out of a dialog gives the answer it should.
#include "platform/report/document.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QTest>
#include <QTimer>
#include <QToolButton>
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

// A box belongs to the window running modally, whichever window the window manager made active meanwhile: one
// parented to another would open beneath a modal window kept on top, where the user does not see it.
TEST(QtDialogs, ABoxOpensOverTheWindowRunningModally)
{
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    QWidget opener;
    opener.show();
    QWidget modal;
    modal.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::setActiveWindow(&opener);
    struct Seen {
        QWidget* parent = nullptr;
        bool onTop = false;
    };
    const auto look = [](Seen& seen, const char* press) {
        whenShown([&seen, press](QWidget* box) {
            seen = {box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
            clickButton(box, press);
        });
    };
    Seen message, question;
    look(message, "ОК");
    dialogs.message("Статья в бюджете не найдена.Операция отменена", ui::MessageKind::Warning);
    look(question, "Нет");
    dialogs.ask("Удаляем заявку ?", ui::AskButtons::YesNo);
    for (const Seen& seen : {message, question}) {
        EXPECT_EQ(seen.parent, &modal);
        EXPECT_TRUE(seen.onTop);
    }
}

// Types `name` into the file dialog and presses "Сохранить"; a dialog still open after that (a replacement refused)
// is cancelled.
void saveAs(QWidget* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (edit) {
        edit->setText(name);
        clickButton(dialog, "Сохранить");
    } else {
        ADD_FAILURE() << "no file name to type";
    }
    if (dialog->isVisible())
        static_cast<QDialog*>(dialog)->reject();
}

// The save dialog gives a name typed without the suffix of the kind of file chosen that suffix, so the desktop opens
// the file by its kind, and keeps one typed with it in any letter case. Before it replaces a file of the name so made,
// it asks; No keeps the dialog open.
TEST(QtDialogs, ASavedFileGetsTheSuffixOfItsKind)
{
    testsupport::TempHome home;
    QFile taken(home.file("old.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    struct Case {
        const char* typed;
        const char* saved; // nullptr: cancelled
        QMessageBox::StandardButton replace = QMessageBox::NoButton;
    };
    const Case cases[] = {
        {"order902", "order902.pdf"},
        {"x.PDF", "x.PDF"},
        {"отчет.2024", "отчет.2024.pdf"},
        {"old", "old.pdf", QMessageBox::Yes},
        {"old", nullptr, QMessageBox::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString asked;
        whenShown([&](QWidget* dialog) {
            if (c.replace != QMessageBox::NoButton)
                whenShown([&](QWidget* box) {
                    asked = static_cast<QMessageBox*>(box)->text();
                    static_cast<QMessageBox*>(box)->button(c.replace)->click();
                });
            saveAs(dialog, QString::fromUtf8(c.typed));
        });
        const QString saved =
            dialogs.saveFile("Сохранить отчет", "Документ PDF (*.pdf)", home.path()).value_or("(cancelled)");
        EXPECT_EQ(saved.toStdString(),
                  (c.saved ? home.file(QString::fromUtf8(c.saved)) : QString("(cancelled)")).toStdString());
        EXPECT_EQ(asked.contains("old.pdf"), c.replace != QMessageBox::NoButton) << asked.toStdString();
    }
}

// "Сохранить PDF" of a report's preview asks for the name through that dialog: a printed order saved as "order902" is
// the PDF file order902.pdf.
TEST(QtDialogs, APreviewSavesItsPdfUnderTheSuffix)
{
    testsupport::TempHome home;
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    report::Document document;
    document.title = "Платежное поручение";
    document.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    document.pages.resize(1);
    whenShown([&](QWidget* preview) {
        whenShown([&](QWidget* dialog) { saveAs(dialog, home.file("order902")); });
        preview->findChild<QToolButton*>("savePdf")->click();
        preview->findChild<QToolButton*>("close")->click();
    });
    dialogs.preview(document);
    QFile pdf(home.file("order902.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_FALSE(QFile::exists(home.file("order902")));
}

} // namespace
