// The workstation as the demo users meet it: each user logs in on the demo folder and presses every enabled
// button of the main window that opens a window, and the buttons of those windows that open further ones. No
// push button of a window shown may stand without a handler, and every window created at start must open so for
// some user; the tables below name the few exceptions with their reasons.
#include "app/create_windows.h"
#include "demo.h"
#include "installation.h"
#include "platform/text/clock.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

const char* const kUsers[] = {"DEMO", "DEMO2", "DEMO3", "DEMO4", "DEP2", "ADMIN"};

// Buttons that are shown with no handler, by window and button name.
struct InertButton {
    const char* window;
    const char* button;
    const char* reason;
};
const InertButton kInertButtons[] = {
    {"wnd_bud", "enterButton", "\"Ввод\" is shown disabled in the central mode; nothing opens from it"},
    {"wnd_z", "accountsButton", "\"Счета\" is shown in the central mode; no operation is given to it"},
    {"w_felk", "Button5", "\"Загрузить данные по итогам работы\" of the receiving side has no operation"},
    {"w_sap", "Button10", "\"договора сап\" has no operation"},
};

// Windows created at start that no button opens.
struct Unopened {
    const char* window;
    const char* reason;
};
const Unopened kNotOpenedByButton[] = {
    {"wnd_main", "the main window, shown at start"},
    {"wnd_p", "the login, shown at start"},
    {"w_plan", "its launcher \"План из EXCEL\" in the budget window is hidden on every show"},
    // Opened only on a record of a kind, or with a choice made, that the sweep does not reach (it makes no records
    // and types nothing), or by other means than a button.
    {"w_virs", "the requests window's \"Замена ВИРС\", on a rouble document chosen in the archive list"},
    {"w_sr", "Ctrl+S on the requests list, the term of a request; no button"},
    {"w_addst", "\"Добавить статью\" of the budget window, in the article pick of a receipt chosen"},
    {"w_inrst", "the receipts window's split, on a receipt with a department and no article"},
    {"w_ksim", "the corrections window asks for the ВИРС code in the course of a correction"},
    {"wnd_fdog", "the contracts window's search, once it has found contracts"},
    {"w_ac", "a double click on an account of the accounts lists"},
    {"w_io", "the department requests window, on showing, when the approval mailbox holds requests"},
};

// Windows that a window opens, by the button pressed in it, in order; each is pressed wherever a user meets it
// enabled. A button inside a panel of its own (a navigator's) is named "panel/button", the n-th item of a radio
// group "group/n"; a step that opens nothing readies the window for the buttons after it (a new record makes the
// card's pickers live).
struct Opener {
    const char* window;
    const char* button;
    const char* opens;   // nullptr for a step that readies the window
    bool confirmed = false;   // the questions it asks are answered Yes
};
const Opener kOpeners[] = {
    // The budget window: its reports, the roll-up, the article dictionaries and the plan load.
    {"wnd_bud", "Button37", "w_vaynb"},
    {"wnd_bud", "Button38", "w_vaynb"},
    {"wnd_bud", "Button40", "W_osvayn"},
    {"wnd_bud", "Button44", "w_bqel"},
    {"wnd_bud", "Button41", "w_bin"},
    {"wnd_bud", "Button3", "wnd_rb"},
    {"wnd_bud", "Button45", "W_pb"},
    // The requests window: payment, refusals, registers, files, pickers of the card.
    {"wnd_z", "BitBtn11", "wnd_ost"},
    {"wnd_z", "Button12", "wnd_otk"},
    {"wnd_z", "Button5", "wnd_sel"},
    {"wnd_z", "Button7", "wnd_doc"},
    {"wnd_z", "Button13", "wnd_valdn"},
    {"wnd_z", "Button14", "wnd_esim"},
    {"wnd_z", "b1", "w_r"},
    {"wnd_z", "Button28", "wg_dep"},
    {"wnd_z", "budgetArticleButton", "wnd_bs"},
    {"wnd_z", "noteButton", "w_prim"},
    {"wnd_z", "Button36", "w_svo"},
    {"wnd_z", "Button25", "wnd_dep", true},
    {"wnd_z", "Button11", "wnd_ved", true},
    {"wnd_z", "BitBtn2", "w_k_v"},
    // The rouble orders window: templates, tax and payroll registers, banks, registers of orders.
    {"wnd_rpp", "Button5", "w_nds"},
    {"wnd_rpp", "Button10", "wnd_s"},
    {"wnd_rpp", "Button15", "wnd_n"},
    {"wnd_rpp", "Button17", "wnd_kbk"},
    {"wnd_rpp", "Button24", "wnd_bc"},
    {"wnd_rpp", "Button25", "w_galt"},
    {"wnd_rpp", "BitBtn13", "w_rpp"},
    {"wnd_rpp", "DBNavigator1/First", nullptr},
    {"wnd_rpp", "Button11", "wnd_nal"},
    {"wnd_rpp", "DBNavigator1/Next", nullptr},
    {"wnd_rpp", "Button11", "wnd_nal"},
    // Statements, receipts and the branch workstation.
    {"wnd_pos", "Button4", "wnd_pl"},
    {"wnd_pos", "Button15", "wnd_ar"},
    {"wnd_fc", "Button1", "wnd_fcc"},
    {"wnd_fc", "Button2", "wnd_fccc"},
    // Reference books.
    {"Wnd_k", "Button14", "wnd_b"},
    {"wnd_spr", "Button3", "s_v"},
    // Contracts and payment schedules.
    {"wnd_dgv", "Button17", "w_mstg"},
    {"wnd_dgv", "Button20", "w_vd"},
    {"wnd_dgv", "Button22", "w_agdg"},
    {"wnd_dgv", "Button24", "w_kd"},
    {"w_gp", "Button4", "w_gpo"},
    {"w_gp", "Button5", "w_gpp"},
    {"w_gpx", "Button1", "w_epp"},
    // Department requests.
    {"w_mz", "Button15", nullptr},
    {"w_mz", "Button2", "wg_d"},
    {"w_mz", "Button24", "wg_s"},
    {"w_mz", "Button19", "W_zi"},
    // Securities.
    {"w_f_s", "Button9", "w_em"},
    {"w_f_v", "Button6", "w_f_o"},
    {"w_f_d", "Button8", "w_f_do"},
    {"wnd_vks", "rg1/0", nullptr},
    {"wnd_vks", "Button20", "wnd_vk_p"},
    {"wnd_vks", "printDocButton", "wnd_kd"},
    {"wnd_vks", "interestButton", "wnd_vp"},
};

// Modal windows the user answers so as to go on to the window they lead to; every other one is cancelled.
struct ModalAnswer {
    const char* window;
    std::function<void(ui::Window&, const QString& user)> answer;
};
const ModalAnswer kModalAnswers[] = {
    {"wnd_p",
     [](ui::Window& w, const QString& user) {
         auto& login = static_cast<Twnd_p&>(w);
         login.Edit1->setText(user);
         login.Edit2->setText(QString::fromLatin1(newdb::demoPassword));
         login.BitBtn1->click();
     }},
    // The plan's department and period chosen, the plan entries open.
    {"wg_plan", [](ui::Window& w, const QString&) { w.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }},
    // The papers' cash statement chosen among the lists, it asks for the issuer.
    {"wnd_vk_p",
     [](ui::Window& w, const QString&) {
         w.findChild<ui::RadioGroup*>(QStringLiteral("rg1"))->setItemIndex(8);
         w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
     }},
};

// Whether a signal of `sender` has receivers: QObject keeps that to itself and its subclasses, and a pointer to
// the member taken through a subclass reads it.
struct Receivers : QObject {
    static bool any(const QObject* sender, const QMetaMethod& signal)
    {
        return (sender->*&Receivers::isSignalConnected)(signal);
    }
};

bool hasHandler(const QPushButton* b)
{
    if (b->menu())
        return true;
    for (const QMetaMethod& signal :
         {QMetaMethod::fromSignal(&QAbstractButton::clicked), QMetaMethod::fromSignal(&QAbstractButton::pressed),
          QMetaMethod::fromSignal(&QAbstractButton::released), QMetaMethod::fromSignal(&QAbstractButton::toggled)})
        if (Receivers::any(b, signal))
            return true;
    if (const QButtonGroup* group = b->group())
        for (const QMetaMethod& signal :
             {QMetaMethod::fromSignal(&QButtonGroup::buttonClicked), QMetaMethod::fromSignal(&QButtonGroup::idClicked),
              QMetaMethod::fromSignal(&QButtonGroup::buttonToggled), QMetaMethod::fromSignal(&QButtonGroup::idToggled)})
            if (Receivers::any(group, signal))
                return true;
    return false;
}

// A button the user sees once the window is on view: neither it nor a panel it sits on is hidden (the pages of a
// tab or stacked widget count as shown, they are one click away).
bool shownIn(const QWidget* b, const QWidget* window)
{
    for (const QWidget* w = b; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

QString nameOf(const QObject* o)
{
    return o->objectName();
}

QList<ui::Window*> visibleWindows()
{
    QList<ui::Window*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ui::Window*>(w); window && window->isVisible())
            list << window;
    return list;
}

QStringList windowNames()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ui::Window*>(w))
            names << window->objectName();
    return names;
}


// What every user's sweep found.
struct Findings {
    QStringList created;                          // the windows created at start
    std::map<QString, QStringList> reached;       // window -> "user: window.button" that opened it
    std::map<QString, QStringList> deadButtons;   // "window.button" -> users who met it
    std::set<QString> openersPressed;             // "window.button" of kOpeners pressed at least once
    std::map<QString, QSize> needs;               // window -> the least size its layout allows, as shown
    QStringList errors;                           // error messages shown while windows opened
};

class Sweep;

// The user at the screen: answers every question No, cancels every input and file choice, and runs a window
// shown modally by exploring it and then closing it, unless the window needs an answer to go on.
class DemoUser : public ui::Dialogs {
public:
    explicit DemoUser(Sweep& sweep) : sweep_(sweep) {}
    void message(const QString& text, ui::MessageKind kind) override;
    ui::Answer ask(const QString&, ui::AskButtons buttons) override;
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return std::nullopt; }
    ui::ModalResult runModal(ui::Window& window) override;
    void preview(const report::Document&) override {}
    void showFile(const QString&, const QString&) override {}

private:
    Sweep& sweep_;
};

class Sweep : public QObject {
public:
    Sweep(const QString& demoFolder, const QString& user, Findings& findings)
        : user_(user), findings_(findings), dialogs_(*this)
    {
        testsupport::copyFolder(demoFolder, home_.file(QStringLiteral("demo")));
        ws_ = std::make_unique<ui::Workstation>(home_.file(QStringLiteral("demo")), dialogs_);
        qApp->installEventFilter(this);
        app::createWindows(*ws_);
        if (findings_.created.isEmpty())
            findings_.created = windowNames();
    }
    ~Sweep() override
    {
        qApp->removeEventFilter(this);
        for (ui::Window* w : visibleWindows())
            w->hide();
    }

    void run()
    {
        Twnd_main& main = *ws_->wnd_main;
        main.show();
        ASSERT_TRUE(main.isVisible()) << user_.toStdString() << ": no login";
        // The hidden switches of the main window reveal what the user's rights allow.
        QTest::mouseDClick(main.Panel1, Qt::LeftButton);
        QTest::mouseClick(main.Panel4, Qt::LeftButton);
        QTest::mouseDClick(main.Label4, Qt::LeftButton);
        for (const shell::MainButton& b : shell::mainButtons()) {
            if (b.opening != shell::Opening::Show && b.opening != shell::Opening::Modal)
                continue;
            QPushButton* button = main.button(QString::fromLatin1(b.name));
            if (b.page >= 0) {
                const QString page = QString::fromLatin1(shell::kMainPages[size_t(b.page)]);
                if (!main.pageVisible(page))
                    continue;
                main.PageControl1->setCurrentWidget(main.page(page));
            }
            if (!shownIn(button, &main) || !button->isEnabled())
                continue;
            press(button, main);
        }
    }

    // Runs a window shown modally: explores it, then closes it as the user would go on.
    ui::ModalResult runModal(ui::Window& window)
    {
        window.beginModalRun();
        window.show();
        if (window.isVisible()) {
            explore(window);
            answer(window);
            if (window.isVisible())
                window.setModalResult(ui::ModalResult::Cancel);
        }
        return window.endModalRun();
    }

    // Whether the button being pressed is one whose questions are answered Yes.
    bool confirming() const { return confirming_; }

    void error(const QString& text)
    {
        findings_.errors << user_ + u' ' + (pressing_.isEmpty() ? QStringLiteral("start") : pressing_.constLast()) +
                                QStringLiteral(": ") + text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !pressing_.isEmpty())
            if (auto* window = qobject_cast<ui::Window*>(watched); window && window->isWindow())
                findings_.reached[window->objectName()] << user_ + QStringLiteral(": ") + pressing_.constLast();
        return false;
    }

private:
    void answer(ui::Window& window)
    {
        for (const ModalAnswer& a : kModalAnswers)
            if (nameOf(&window) == QLatin1String(a.window))
                a.answer(window, user_);
    }

    // The button named by an opener's path from the window.
    static QAbstractButton* buttonAt(QObject& window, const QString& path)
    {
        QObject* at = &window;
        for (const QString& name : path.split(u'/')) {
            if (!at)
                break;
            bool isIndex = false;
            const int index = name.toInt(&isIndex);
            at = isIndex ? at->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).value(index)
                         : at->findChild<QObject*>(name);
        }
        return qobject_cast<QAbstractButton*>(at);
    }

    void press(QAbstractButton* button, ui::Window& in)
    {
        const QList<ui::Window*> before = visibleWindows();
        pressing_ << in.objectName() + u'.' + button->objectName();
        button->click();
        pressing_.removeLast();
        QList<ui::Window*> opened;
        for (ui::Window* w : visibleWindows())
            if (!before.contains(w))
                opened << w;
        for (ui::Window* w : opened)
            explore(*w);
        for (auto it = opened.crbegin(); it != opened.crend(); ++it)
            if ((*it)->isVisible())
                (*it)->hide();
    }

    void explore(ui::Window& window)
    {
        if (exploring_.contains(&window))
            return;
        exploring_ << &window;
        QSize& need = findings_.needs[nameOf(&window)];
        need = need.expandedTo(window.minimumSizeHint().expandedTo(window.minimumSize()));
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (shownIn(b, &window) && !hasHandler(b))
                findings_.deadButtons[nameOf(&window) + u'.' + nameOf(b)] << user_;
        for (const Opener& o : kOpeners) {
            if (nameOf(&window) != QLatin1String(o.window) || !window.isVisible())
                continue;
            QAbstractButton* b = buttonAt(window, QString::fromLatin1(o.button));
            if (!b) {
                ADD_FAILURE() << o.window << " has no button " << o.button;
                continue;
            }
            if (!shownIn(b, &window) || !b->isEnabled())
                continue;
            findings_.openersPressed.insert(QString::fromLatin1(o.window) + u'.' + QString::fromLatin1(o.button));
            const bool confirming = confirming_;
            confirming_ = o.confirmed;
            press(b, window);
            confirming_ = confirming;
        }
        exploring_.removeOne(&window);
    }

    testsupport::TempHome home_;
    QString user_;
    Findings& findings_;
    DemoUser dialogs_;
    std::unique_ptr<ui::Workstation> ws_;
    QStringList pressing_;
    QList<ui::Window*> exploring_;
    bool confirming_ = false;
};

ui::Answer DemoUser::ask(const QString&, ui::AskButtons buttons)
{
    if (sweep_.confirming())
        return ui::Answer::Yes;
    return buttons == ui::AskButtons::YesNo ? ui::Answer::No : ui::Answer::Cancel;
}

void DemoUser::message(const QString& text, ui::MessageKind kind)
{
    if (kind == ui::MessageKind::Error)
        sweep_.error(text);
}

ui::ModalResult DemoUser::runModal(ui::Window& window)
{
    return sweep_.runModal(window);
}

// Every demo user's sweep, made once for the tests below.
const Findings& findings()
{
    static const Findings all = [] {
        Findings f;
        testsupport::TempHome home;
        const QString folder = home.file(QStringLiteral("demo"));
        const QDate today = text::today();
        newdb::makeInstallation(folder, today, newdb::Existing::Refuse,
                                [] { return QString::fromLatin1(newdb::demoPassword); });
        newdb::addDemoData(folder, today);
        for (const char* user : kUsers) {
            Sweep sweep(folder, QString::fromLatin1(user), f);
            sweep.run();
        }
        return f;
    }();
    return all;
}

} // namespace

TEST(Reachability, EveryButtonOfTheWindowsShownHasItsHandler)
{
    const Findings& f = findings();
    std::set<QString> inert;
    for (const InertButton& b : kInertButtons)
        inert.insert(QString::fromLatin1(b.window) + u'.' + QString::fromLatin1(b.button));
    for (const auto& [button, users] : f.deadButtons)
        EXPECT_TRUE(inert.count(button)) << button.toStdString() << " has no handler (met by "
                                         << users.join(u' ').toStdString() << ")";
    for (const QString& button : inert)
        EXPECT_TRUE(f.deadButtons.count(button)) << button.toStdString() << " is named inert but no user met it so";
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

TEST(Reachability, EveryWindowCreatedAtStartOpensThroughEnabledButtons)
{
    const Findings& f = findings();
    ASSERT_FALSE(f.created.isEmpty());
    std::set<QString> excused;
    for (const Unopened& u : kNotOpenedByButton)
        excused.insert(QString::fromLatin1(u.window));
    for (const QString& window : f.created) {
        const bool reached = f.reached.count(window) > 0;
        EXPECT_TRUE(reached || excused.count(window)) << window.toStdString() << " opens through no enabled button";
        EXPECT_FALSE(reached && excused.count(window))
            << window.toStdString() << " is named as opened by no button, yet "
            << f.reached.at(window).constFirst().toStdString();
    }
}

TEST(Reachability, EachOpenerIsEnabledForSomeUserAndOpensItsWindow)
{
    const Findings& f = findings();
    for (const Opener& o : kOpeners) {
        const QString button = QString::fromLatin1(o.window) + u'.' + QString::fromLatin1(o.button);
        EXPECT_TRUE(f.openersPressed.count(button)) << button.toStdString() << " is enabled for no demo user";
        if (!o.opens)
            continue;
        const auto it = f.reached.find(QString::fromLatin1(o.opens));
        EXPECT_TRUE(it != f.reached.end() && it->second.filter(button).size() > 0)
            << button.toStdString() << " does not open " << o.opens;
    }
}

// The smaller of the two screens users have is 1024 by 768; the window manager's frame and title take some of it.
TEST(Reachability, EveryWindowShownFitsTheSmallerScreen)
{
    const QSize screen(1024 - 16, 768 - 40);
    for (const auto& [window, need] : findings().needs)
        EXPECT_TRUE(need.width() <= screen.width() && need.height() <= screen.height())
            << window.toStdString() << " needs " << need.width() << "x" << need.height();
}
