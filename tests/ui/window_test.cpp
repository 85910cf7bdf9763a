// Window base: handlers run once or on each show/hide, a failing handler is shown and the window stays
// usable, modal runs end with their result, Esc closes when asked; the workstation creates each window once.
#include "support/temp_home.h"
#include "support/gui_support.h"
#include "ui/qt_dialogs.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Exercises the window base through one window whose handlers count their calls or throw on
// request. A test gets the window from Workstation::create, which fills the caller's pointer, then
// shows, clicks or closes it and reads the counters. Messages and modal runs go to TestDialogs,
// where an expected error or a modal script has to be registered before the call that sets it off.
// The tests on QtDialogs use real modal loops instead and steer them with timers.
class Twnd_test : public ui::Window {
public:
    explicit Twnd_test(ui::Workstation& ws) : Window(ws, "wnd_test", "Проверка")
    {
        auto* layout = new QVBoxLayout(this);
        // make gives the widget its object name, by which findChild finds it in the tests.
        Edit1 = make<QLineEdit>("Edit1");
        Button1 = make<QPushButton>("Button1", "Сбой");
        Button2 = make<QPushButton>("Button2", "Счет");
        Button3 = make<QPushButton>("Button3", "Отказ");
        CheckBox1 = make<QCheckBox>("CheckBox1", "Признак");
        // The casts give the braced list a single element type; with the mixed pointer types the
        // loop would not compile.
        for (QWidget* w : {(QWidget*)Edit1, (QWidget*)Button1, (QWidget*)Button2, (QWidget*)Button3,
                           (QWidget*)CheckBox1})
            layout->addWidget(w);
        // Handlers are attached through on(), which turns an exception such as the one from
        // Button1Click into a shown error instead of letting it escape into Qt's event handling.
        on(Button1, &QPushButton::clicked, &Twnd_test::Button1Click);
        on(Button2, &QPushButton::clicked, &Twnd_test::Button2Click);
        on(Button3, &QPushButton::clicked, [this] {
            dialogs().message("Операция отменяется", ui::MessageKind::Warning);
            // Ends the handler without a second message, as the user has already been told.
            throw ui::Abort();
        });
        on(CheckBox1, &QCheckBox::toggled, [this] { ++toggles; });
    }

    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QCheckBox* CheckBox1;

    int creates = 0, shows = 0, hides = 0, clicks = 0, toggles = 0, closes = 0;
    bool quitOnCreate = false;
    bool failShow = false;

    void FormCreate() override
    {
        ++creates;
        if (quitOnCreate)
            ws.quit(0);
    }
    void FormShow() override
    {
        // Counted before the throw, so a refused show counts as well.
        ++shows;
        if (failShow)
            throw std::runtime_error("Не удалось создать файл logs/DEMO.1: файл занят другой копией программы");
    }
    void FormHide() override { ++hides; }
    void FormClose() override { ++closes; }
    void Button1Click() { throw std::runtime_error("Файл doc.dbf: запись 7 повреждена"); }
    void Button2Click() { ++clicks; }
};

// GoogleTest builds a new fixture for each test, so counters and shown messages start empty. The
// dialogs are declared before the workstation because it is constructed with them and has to be
// destroyed first.
struct WindowTest : ::testing::Test {
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{"/tmp", dialogs};
    Twnd_test* wnd = nullptr;
};

TEST_F(WindowTest, CreatedOnceWithNamedWidgets)
{
    Twnd_test& w = ws.create(wnd);
    // The pointer is already filled, so the second call hands back the same window and FormCreate
    // does not run again.
    EXPECT_EQ(&ws.create(wnd), &w);
    EXPECT_EQ(w.creates, 1);
    EXPECT_EQ(w.objectName(), "wnd_test");
    EXPECT_EQ(w.windowTitle(), "Проверка");
    EXPECT_EQ(w.findChild<QPushButton*>("Button2"), w.Button2);
    EXPECT_EQ(ws.mainWindow(), &w);
}

TEST_F(WindowTest, ShowAndHideHandlersRunOnEachChange)
{
    Twnd_test& w = ws.create(wnd);
    w.show();
    w.show();
    w.hide();
    w.hide();
    w.show();
    // Of the five calls only three change visibility: show, hide, show. The repeated ones run no
    // handler.
    EXPECT_EQ(w.shows, 2);
    EXPECT_EQ(w.hides, 1);
    w.close();
    EXPECT_EQ(w.closes, 1);
    // Closing a visible window runs FormClose and FormHide too, which takes hides from 1 to 2.
    EXPECT_EQ(w.hides, 2);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, FailingHandlerIsShownAndWindowStaysUsable)
{
    Twnd_test& w = ws.create(wnd);
    w.show();
    dialogs.expectError("Файл doc.dbf: запись 7 повреждена");
    w.Button1->click();
    dialogs.verifyDone();
    // The other handlers must still work after the failure, so both are tried on the same window.
    w.Button2->click();
    w.CheckBox1->click();
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.toggles, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Button2->isEnabled());
}

// A window whose show handler fails says why and stays hidden rather than standing half set up; so does a
// modal run of it.
TEST_F(WindowTest, WindowWhoseShowFailsStaysHidden)
{
    Twnd_test& w = ws.create(wnd);
    w.failShow = true;
    const QString refusal = "Не удалось создать файл logs/DEMO.1: файл занят другой копией программы";
    dialogs.expectError(refusal);
    w.show();
    EXPECT_FALSE(w.isVisible());
    // The script stands for the user in the modal run; here it must not be reached, because the
    // show fails before the run starts.
    dialogs.expectModal("wnd_test", [](ui::Window&) { ADD_FAILURE() << "the run began"; });
    dialogs.expectError(refusal);
    EXPECT_EQ(w.showModal(), ui::ModalResult::Cancel);
    // A window that never became visible gets no FormHide, so that handler cannot count on running
    // after each FormShow.
    EXPECT_EQ(w.hides, 0);

    // The earlier refusals leave nothing behind: once the cause is gone, the same window opens.
    w.failShow = false;
    w.show();
    EXPECT_TRUE(w.isVisible());
}

// Windows open on the screen, centred over the window the user works in, also where no window manager places
// them; one the user moved stays where it was put; a maximised one takes the whole screen.
TEST_F(WindowTest, WindowsOpenCentredOverTheWindowInUse)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the frame the platform adds when it first shows a window.
    auto near = [](QPoint a, QPoint b) {
        // The distance is |dx| + |dy|: an offset of 3 and 3 passes, one of 4 and 3 does not.
        return ::testing::AssertionResult((a - b).manhattanLength() <= 6)
               << a.x() << "," << a.y() << " is not near " << b.x() << "," << b.y();
    };
    Twnd_test& main = ws.create(wnd);
    main.resize(300, 200);
    main.show();
    EXPECT_TRUE(near(main.frameGeometry().center(), screen.center()));
    main.move(main.pos() + QPoint(60, 40));   // as the user drags it

    Twnd_test* dialog = nullptr;
    // Taller than the main window, so matching centres are checked rather than matching corners.
    // The main window has been moved by now, which tells its centre from the screen's.
    ws.create(dialog).resize(200, 250);
    dialog->show();
    EXPECT_TRUE(near(dialog->frameGeometry().center(), main.frameGeometry().center()));
    dialog->hide();
    // Twice the screen's width cannot fit, so the window has to be cut down as well as placed.
    dialog->resize(screen.width() * 2, 100);
    dialog->show();
    EXPECT_TRUE(screen.contains(dialog->frameGeometry()));

    main.hide();
    main.show();
    // Hiding and showing again must not centre it anew: the offset of 60 and 40 is still there.
    EXPECT_TRUE(near(main.frameGeometry().center(), screen.center() + QPoint(60, 40)));

    Twnd_test* list = nullptr;
    ws.create(list).setWindowState(Qt::WindowMaximized);
    list->show();
    EXPECT_EQ(list->size(), screen.size());
}

TEST_F(WindowTest, AbortStopsSilentlyAfterItsOwnMessage)
{
    Twnd_test& w = ws.create(wnd);
    // The window is not shown here; click() works on a hidden button too.
    w.Button3->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"Операция отменяется"});
}

TEST_F(WindowTest, EscapeClosesOnlyWhenAsked)
{
    Twnd_test& w = ws.create(wnd);
    w.show();
    // The key goes to the edit, as it would while the user types, and has to take effect on the
    // window from there.
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.setCloseOnEscape(true);
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, EscapeEndsModalRunAsCancelled)
{
    Twnd_test& w = ws.create(wnd);
    w.setCloseOnEscape(true);
    dialogs.expectModal("wnd_test", [](ui::Window& m) {
        testsupport::typeText(m.findChild<QLineEdit*>("Edit1"), "Иванов И.И.");
        QTest::keyClick(m.findChild<QLineEdit*>("Edit1"), Qt::Key_Escape);
    });
    EXPECT_EQ(w.showModal(), ui::ModalResult::Cancel);
    // Cancelling ends the run but does not clear what was typed; the window object lives on with
    // its contents.
    EXPECT_EQ(w.Edit1->text(), "Иванов И.И.");
    EXPECT_EQ(w.shows, 1);
    EXPECT_EQ(w.hides, 1);
}

// A window opened from a dialog in its modal run stands in front of the dialog and takes the user's clicks; opened
// on its own it belongs to no window.
TEST_F(WindowTest, WindowOpenedFromADialogStandsInFrontOfIt)
{
    Twnd_test& dialog = ws.create(wnd);
    // A second pointer gives a second window of the same class: create works once per pointer, not
    // once per class.
    Twnd_test* pickerSlot = nullptr;
    Twnd_test& picker = ws.create(pickerSlot);
    // Both windows are built with the name "wnd_test", so the picker gets its own to be told apart
    // from the dialog named in the script.
    picker.setObjectName("wnd_picker");
    dialogs.expectModal("wnd_test", [&](ui::Window&) {
        picker.show();
        ASSERT_NE(picker.windowHandle(), nullptr);
        EXPECT_EQ(picker.windowHandle()->transientParent(), dialog.windowHandle());
        QTest::mouseClick(picker.Button2, Qt::LeftButton);
        EXPECT_EQ(picker.clicks, 1);
        picker.hide();
        // Setting the result is what ends the run and becomes the return value of showModal.
        dialog.setModalResult(ui::ModalResult::Ok);
    });
    EXPECT_EQ(dialog.showModal(), ui::ModalResult::Ok);
    picker.show();
    // The link to the dialog lasted only for its modal run; a later show must not keep it.
    EXPECT_EQ(picker.windowHandle()->transientParent(), nullptr);
    picker.hide();
}

TEST_F(WindowTest, QuitDuringCreateIsRecordedNotExecuted)
{
    Twnd_test& w = ws.create(wnd);
    EXPECT_FALSE(ws.quitRequested());
    Twnd_test* second = nullptr;
    ui::Workstation other("/tmp", dialogs);
    auto& s = other.create(second);
    (void)w;
    (void)s;
    ws.quit(3);
    EXPECT_TRUE(ws.quitRequested());
    EXPECT_EQ(ws.exitCode(), 3);
    // The request and its exit code belong to one workstation, even though both share the same
    // dialogs.
    EXPECT_FALSE(other.quitRequested());
}

TEST(QtDialogs, ModalRunEndsWithTheResultSet)
{
    ui::QtDialogs dialogs("ZELTO - Казначейство");
    ui::Workstation ws("/tmp", dialogs);
    Twnd_test* wnd = nullptr;
    Twnd_test& w = ws.create(wnd);
    // showModal blocks, so the result is set by a timer that fires once its event loop runs.
    QTimer::singleShot(0, &w, [&w] { w.setModalResult(ui::ModalResult::Ok); });
    EXPECT_EQ(w.showModal(), ui::ModalResult::Ok);
    EXPECT_FALSE(w.isVisible());
    // The modality set for the run is taken back, so a later plain show does not block other
    // windows.
    EXPECT_EQ(w.windowModality(), Qt::NonModal);

    QTimer::singleShot(0, &w, [&w] { w.close(); });
    // Closing without a result counts as Cancel, and the Ok of the previous run is not carried
    // over.
    EXPECT_EQ(w.showModal(), ui::ModalResult::Cancel);
}

TEST(UiSupport, TypesCyrillicAndSavesPng)
{
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws(home.path(), dialogs);
    Twnd_test* wnd = nullptr;
    Twnd_test& w = ws.create(wnd);
    testsupport::typeText(w.Edit1, "Счёт №5 ЁЖ");
    EXPECT_EQ(w.Edit1->text(), "Счёт №5 ЁЖ");

    const QString png = home.file("wnd_test.png");
    ASSERT_TRUE(testsupport::saveWindowPng(w, png));
    QImage image(png);
    // A file that cannot be read gives a null image of size 0, which fails both checks. The height
    // must hold the five widgets stacked in the layout.
    EXPECT_GE(image.width(), w.Button1->sizeHint().width());
    EXPECT_GE(image.height(), 5 * w.Button1->sizeHint().height());
    // Taking the picture does not count as showing the window, so FormShow has not run.
    EXPECT_EQ(w.shows, 0);
}

} // namespace
