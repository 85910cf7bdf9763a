// The main window's widgets, its page layout by the user's rights, the hidden switches and its lifecycle.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Builds the menu window from the tables mainButtons and kMainPages and fits it to the rights of
// the user who logs in. The constructor makes the buttons once, puts them in per-page grids and
// connects their handlers. layoutPages later shows, hides and disables them by layout_, and
// placeAllButtons then refills the grids without gaps. The name lists kept in layout_ also feed
// the three mouse switches caught by eventFilter, which bring hidden buttons and pages back
// through reveal. buttons_ and grids_ tie these steps together, so buildWidgets has to run before
// the others.
constexpr int kButtonColumns = 3;

QPlainTextEdit* readOnlyMemo(ui::Window& w, const char* name)
{
    auto* memo = w.make<QPlainTextEdit>(QString::fromLatin1(name));
    memo->setReadOnly(true);
    return memo;
}

} // namespace

Twnd_main::Twnd_main(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("wnd_main"), QStringLiteral("ZELTO - Казначейство"))
{
    buildWidgets();
    connectButtons();
    T = new ui::DataSource(this);
    T->setObjectName(QStringLiteral("T"));
    T->setEvents({.newRecord = [this] { TAfterInsert(); }});
    Tout = new QTimer(this);
    Tout->setObjectName(QStringLiteral("Tout"));
    Tout->setInterval(5000);
    connect(Tout, &QTimer::timeout, this, [this] { dispatch([this] { ToutTimer(); }); });
    setWindowState(Qt::WindowMaximized);
}

// Defined here, where the table header is included, because the unique_ptr Tsap1 needs the
// complete dbf::Table to delete it.
Twnd_main::~Twnd_main() = default;

// Buttons and the two help memos come before the pages, because buildPage looks them up while it
// fills its grids; Label4 is made by buildPage itself, so its event filter can only be installed
// after the page loop.
void Twnd_main::buildWidgets()
{
    for (const shell::MainButton& b : shell::mainButtons()) {
        auto* button = make<QPushButton>(QString::fromLatin1(b.name), QString::fromUtf8(b.caption));
        button->setMinimumHeight(36);
        buttons_.insert(QString::fromLatin1(b.name), button);
    }

    Panel1 = make<QFrame>(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("ZELTO - Казначейство"));
    Label1->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Memo5 = readOnlyMemo(*this, "Memo5");
    Memo5->setMaximumHeight(48);
    Memo5->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    auto* header = new QHBoxLayout(Panel1);
    auto* titles = new QVBoxLayout;
    titles->addWidget(Label1);
    titles->addWidget(Label2);
    header->addLayout(titles, 1);
    header->addWidget(Memo5, 1);

    PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
    Memo2 = readOnlyMemo(*this, "Memo2");
    Memo4 = readOnlyMemo(*this, "Memo4");
    for (int i = 0; i < int(shell::kMainPages.size()); ++i)
        PageControl1->addTab(buildPage(i), QString::fromUtf8(shell::kMainPageTitles[size_t(i)]));

    Panel2 = make<QFrame>(QStringLiteral("Panel2"));
    userLabel = make<QLabel>(QStringLiteral("userLabel"));
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->addWidget(button(u"Button1"));
    bottom->addWidget(userLabel, 1);
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    auto* fixed = new QHBoxLayout(Panel4);
    fixed->addWidget(new QLabel(QStringLiteral("Платежи, выписки, бюджет ДДС"), Panel4));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(PageControl1, 1);
    auto* bottoms = new QHBoxLayout;
    bottoms->addWidget(Panel2, 2);
    bottoms->addWidget(Panel4, 1);
    layout->addLayout(bottoms);

    Panel1->installEventFilter(this);
    Panel4->installEventFilter(this);
    Label4->installEventFilter(this);
}

QWidget* Twnd_main::buildPage(int index)
{
    auto* page = make<QWidget>(QString::fromLatin1(shell::kMainPages[size_t(index)]));
    auto* layout = new QVBoxLayout(page);
    // Pages are told apart by index: 5 has two button groups and Memo4, 4 has Memo2 under its
    // buttons. Reordering kMainPages would move these parts to other pages.
    if (index == 5) {
        auto* main = new QGroupBox(QStringLiteral("Основные операции"), page);
        main->setLayout(buttonGrid(index, "main"));
        Label4 = make<QLabel>(QStringLiteral("Label4"), QStringLiteral("Дополнительные операции и настройки"));
        auto* extra = new QFrame(page);
        extra->setFrameShape(QFrame::StyledPanel);
        auto* extraLayout = new QVBoxLayout(extra);
        extraLayout->addWidget(Label4);
        extraLayout->addLayout(buttonGrid(index, "extra"));
        layout->addWidget(main);
        layout->addWidget(extra);
        layout->addWidget(Memo4, 1);
    } else {
        layout->addLayout(buttonGrid(index, ""), 1);
        if (index == 4)
            layout->addWidget(Memo2, 1);
    }
    return page;
}

QGridLayout* Twnd_main::buttonGrid(int page, const char* group)
{
    auto* grid = new QGridLayout;
    // The grid is remembered with its page and group so that placeAllButtons can refill it; the
    // group pointer is kept uncopied, which holds for the string literals buildPage passes.
    grids_.append({page, group, grid});
    placeButtons(grids_.last());
    return grid;
}

// The visible buttons of one page (and group) in table order, a few to a row, with no gaps where others hide.
void Twnd_main::placeButtons(const ButtonGrid& g)
{
    // Deleting the layout items leaves the buttons themselves alive as children of their page.
    while (g.grid->count() > 0)
        delete g.grid->takeAt(0);
    int placed = 0;
    for (const shell::MainButton& b : shell::mainButtons()) {
        QPushButton* w = button(QString::fromLatin1(b.name));
        // isHidden is asked rather than isVisible, since buttons on a tab that is not in front are
        // not visible either and would lose their places.
        if (b.page != g.page || qstrcmp(b.group, g.group) != 0 || w->isHidden())
            continue;
        // The fifth button has placed = 4, which gives row 4 / 3 = 1 and column 4 % 3 = 1.
        g.grid->addWidget(w, placed / kButtonColumns, placed % kButtonColumns);
        ++placed;
    }
    // rowCount does not shrink when the grid is emptied, so a stretch from an earlier pass is
    // cleared first; the one stretched row below the buttons then pushes them to the top.
    for (int row = 0; row < g.grid->rowCount(); ++row)
        g.grid->setRowStretch(row, 0);
    g.grid->setRowStretch(g.grid->rowCount(), 1);
}

void Twnd_main::placeAllButtons()
{
    for (const ButtonGrid& g : grids_)
        placeButtons(g);
    // A memo without text gives its room to the buttons; the text is looked at only during this
    // call.
    for (QPlainTextEdit* memo : {Memo2, Memo4, Memo5})
        memo->setVisible(!memo->toPlainText().isEmpty());
}

// Gives null for a name that is not in the button table; reveal uses that to tell buttons from
// pages.
QPushButton* Twnd_main::button(QStringView name) const
{
    return buttons_.value(name.toString());
}

// The search is recursive because the tab widget keeps its pages inside an inner stack, not as
// direct children.
QWidget* Twnd_main::page(QStringView name) const
{
    return PageControl1->findChild<QWidget*>(name.toString());
}

// An unknown page gives index -1, for which Qt answers false here and an empty title in pageTitle.
bool Twnd_main::pageVisible(QStringView name) const
{
    return PageControl1->isTabVisible(PageControl1->indexOf(page(name)));
}

QString Twnd_main::pageTitle(QStringView name) const
{
    return PageControl1->tabText(PageControl1->indexOf(page(name)));
}

void Twnd_main::connectButtons()
{
    using Handler = void (Twnd_main::*)();
    // Each name must also be in the mainButtons table, as button() gives null for others. There is
    // no Button11 here.
    static const std::pair<const char*, Handler> handlers[] = {
        {"Button1", &Twnd_main::Button1Click},
        {"Button2", &Twnd_main::Button2Click},
        {"Button3", &Twnd_main::Button3Click},
        {"Button4", &Twnd_main::Button4Click},
        {"Button5", &Twnd_main::Button5Click},
        {"Button6", &Twnd_main::Button6Click},
        {"Button7", &Twnd_main::Button7Click},
        {"Button8", &Twnd_main::Button8Click},
        {"Button9", &Twnd_main::Button9Click},
        {"Button10", &Twnd_main::Button10Click},
        {"Button12", &Twnd_main::Button12Click},
        {"Button13", &Twnd_main::Button13Click},
        {"Button14", &Twnd_main::Button14Click},
        {"Button15", &Twnd_main::Button15Click},
        {"Button16", &Twnd_main::Button16Click},
        {"Button17", &Twnd_main::Button17Click},
        {"Button18", &Twnd_main::Button18Click},
        {"Button19", &Twnd_main::Button19Click},
        {"Button20", &Twnd_main::Button20Click},
        {"Button21", &Twnd_main::Button21Click},
        {"Button22", &Twnd_main::Button22Click},
        {"Button23", &Twnd_main::Button23Click},
        {"Button24", &Twnd_main::Button24Click},
        {"Button25", &Twnd_main::Button25Click},
        {"Button26", &Twnd_main::Button26Click},
        {"Button27", &Twnd_main::Button27Click},
        {"Button28", &Twnd_main::Button28Click},
        {"Button29", &Twnd_main::Button29Click},
        {"Button30", &Twnd_main::Button30Click},
        {"Button31", &Twnd_main::Button31Click},
        {"Button32", &Twnd_main::Button32Click},
        {"Button33", &Twnd_main::Button33Click},
        {"Button34", &Twnd_main::Button34Click},
        {"Button35", &Twnd_main::Button35Click},
        {"Button36", &Twnd_main::Button36Click},
        {"Button37", &Twnd_main::Button37Click},
        {"Button38", &Twnd_main::Button38Click},
        {"Button39", &Twnd_main::Button39Click},
        {"Button40", &Twnd_main::Button40Click},
        {"Button41", &Twnd_main::Button41Click},
        {"Button42", &Twnd_main::Button42Click},
        {"Button43", &Twnd_main::Button43Click},
        {"Button44", &Twnd_main::Button44Click},
        {"Button45", &Twnd_main::Button45Click},
        {"Button46", &Twnd_main::Button46Click},
        {"Button47", &Twnd_main::Button47Click},
        {"Button48", &Twnd_main::Button48Click},
        {"Button49", &Twnd_main::Button49Click},
        {"Button50", &Twnd_main::Button50Click},
        {"Button51", &Twnd_main::Button51Click},
        {"Button52", &Twnd_main::Button52Click},
        {"Button53", &Twnd_main::Button53Click},
        {"Button54", &Twnd_main::Button54Click},
        {"Button55", &Twnd_main::Button55Click},
        {"Button56", &Twnd_main::Button56Click},
        {"Button57", &Twnd_main::Button57Click},
        {"Button58", &Twnd_main::Button58Click},
        {"Button59", &Twnd_main::Button59Click},
        {"Button60", &Twnd_main::Button60Click},
        {"Button61", &Twnd_main::Button61Click},
        {"Button62", &Twnd_main::Button62Click},
        {"Button63", &Twnd_main::Button63Click},
        {"Button64", &Twnd_main::Button64Click},
        {"Button65", &Twnd_main::Button65Click},
        {"Button66", &Twnd_main::Button66Click},
        {"Button67", &Twnd_main::Button67Click},
        {"Button68", &Twnd_main::Button68Click},
        {"Button69", &Twnd_main::Button69Click},
        {"Button70", &Twnd_main::Button70Click},
    };
    for (const auto& [name, handler] : handlers)
        on(button(QString::fromLatin1(name)), &QPushButton::clicked, handler);
}

// The order matters: button visibility first, then the tabs, then the placing, because
// placeButtons reads which buttons are hidden. layout_ is kept, as the hidden switches later take
// their names from it.
void Twnd_main::layoutPages(const shell::UserRecord& user)
{
    layout_ = shell::mainLayout(user);
    for (const shell::MainButton& b : shell::mainButtons()) {
        const QString name = QString::fromLatin1(b.name);
        QPushButton* w = button(name);
        w->setVisible(layout_.visible.contains(name));
        // The rights and the presence of the target window both have to allow it. reveal does not
        // look again, so an opener disabled here is still disabled when a switch shows it.
        w->setEnabled(!layout_.disabled.contains(name) && openerAvailable(b));
    }
    for (const char* name : shell::kMainPages)
        PageControl1->setTabVisible(PageControl1->indexOf(page(QString::fromLatin1(name))),
                                    layout_.visible.contains(QString::fromLatin1(name)));
    PageControl1->setTabText(PageControl1->indexOf(page(u"TabSheet3")), layout_.settingsPageTitle);
    // Chosen after the tabs are shown and hidden, since Qt moves to another tab when the current
    // one is hidden.
    PageControl1->setCurrentWidget(page(layout_.activePage));
    if (layout_.branch)
        renameAdministrationLabel();
    placeAllButtons();
    showModuleButtons(user);
}

// The buttons of module windows that rights show (the rouble orders' send, the reconciliation's archive move).
// A window not built yet has nothing to show; a built one without its button would leave a right unchecked.
void Twnd_main::showModuleButtons(const shell::UserRecord& user)
{
    const shell::UserSettings settings = shell::userSettings(user);
    for (auto it = settings.visible.cbegin(); it != settings.visible.cend(); ++it) {
        // A key such as "wnd_main.Button2" splits at the first dot into window and button; the
        // main window's own keys are skipped because layoutPages has already set its buttons.
        const QString window = it.key().section(u'.', 0, 0);
        if (window == u"wnd_main")
            continue;
        ui::Window* w = ws.window(window);
        if (!w)
            continue;
        QWidget* button = w->findChild<QWidget*>(it.key().section(u'.', 1));
        if (!button)
            throw std::logic_error(
                QStringLiteral("В окне %1 нет кнопки %2").arg(window, it.key().section(u'.', 1)).toStdString());
        button->setVisible(it.value());
    }
}

bool Twnd_main::openerAvailable(const shell::MainButton& b) const
{
    switch (b.opening) {
    case shell::Opening::Action:
        return true;
    case shell::Opening::Later:
        return false;
    default:
        // A target may name several windows joined by "+", and the opener counts as available only
        // when all of them are built.
        for (const QString& name : QString::fromLatin1(b.target).split(u'+'))
            if (!ws.window(name))
                return false;
        return true;
    }
}

// On a branch workstation the administration window's department field names the branch.
void Twnd_main::renameAdministrationLabel()
{
    ui::Window* padm = ws.window(u"wnd_padm");
    if (!padm)
        return;
    // The label is found by its caption, not its name; once renamed it no longer matches, so a
    // second run changes nothing.
    for (QLabel* label : padm->findChildren<QLabel*>())
        if (label->text() == u"Доступ к плану Департамента")
            label->setText(QStringLiteral("АРМ филиала"));
}

// Shows buttons and pages from one mixed list, trying each name as a button first and ignoring
// names that are neither. The grids are refilled once at the end, so that revealed buttons take
// their table-order places.
void Twnd_main::reveal(const QStringList& names)
{
    for (const QString& name : names) {
        if (QPushButton* b = button(name)) {
            b->setVisible(true);
            layout_.visible.insert(name);
        } else if (QWidget* p = page(name)) {
            PageControl1->setTabVisible(PageControl1->indexOf(p), true);
            layout_.visible.insert(name);
        }
    }
    placeAllButtons();
}

void Twnd_main::Panel1DblClick()
{
    const auto& st = ws.state;
    dialogs().message(st.db_path + u'\n' + st.inplan_dir + u'\n' + st.org_type_text);
    reveal(layout_.headerReveals);
}

void Twnd_main::Panel4Click()
{
    reveal(layout_.panel4Reveals);
}

void Twnd_main::Label4DblClick()
{
    reveal(layout_.label4Reveals);
}

// Frames and labels emit no click signal, so the switches listen to raw mouse events and then pass
// the event on. A double click on Panel4 brings two releases and so two calls, the second
// revealing nothing new.
bool Twnd_main::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == Panel1 && type == QEvent::MouseButtonDblClick)
        dispatch([this] { Panel1DblClick(); });
    else if (watched == Label4 && type == QEvent::MouseButtonDblClick)
        dispatch([this] { Label4DblClick(); });
    else if (watched == Panel4 && type == QEvent::MouseButtonRelease)
        dispatch([this] { Panel4Click(); });
    return ui::Window::eventFilter(watched, event);
}
