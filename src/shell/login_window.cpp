// The login dialog and the login run of the main window.
#include "shell/login_window.h"

#include "platform/files/paths.h"
#include "shell/password_window.h"
#include "shell/startup.h"
#include "shell/user_table.h"
#include "ui/workstation.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>

// Asks for a name and password once and, when they are good, prepares the shared state for that
// user. dostup drives the run: it converts old passwords, shows Twnd_p modally, has a first
// password set if one is needed and takes the presence file last. BitBtn1Click does the check and
// leaves its outcome in user_, settings_ and mustSetPassword_, to be read once the dialog has
// closed. A step that fails ends the run with false, or with the exception that caused it.
Twnd_p::Twnd_p(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_p"))
{
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("ZELTO"));
    Label2 = make<QLabel>(QStringLiteral("Label2"), QStringLiteral("Оперативная база"));
    Label3 = make<QLabel>(QStringLiteral("Label3"), QStringLiteral("платежных документов"));
    Label4 = make<QLabel>(QStringLiteral("Label4"), QStringLiteral("Пользователь"));
    Label5 = make<QLabel>(QStringLiteral("Label5"), QStringLiteral("Пароль"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    BitBtn1 = make<QPushButton>(QStringLiteral("BitBtn1"), QStringLiteral("OK"));
    BitBtn1->setDefault(true);

    QFont title = Label1->font();
    title.setPointSize(title.pointSize() * 2);
    title.setBold(true);
    Label1->setFont(title);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(60, 40, 60, 40);
    grid->addWidget(Label1, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(Label2, 1, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(Label3, 2, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Edit1, 3, 1);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(Edit2, 4, 1);
    grid->addWidget(BitBtn1, 5, 0, 1, 2, Qt::AlignCenter);
    resize(360, 260);

    setCloseOnEscape(true);
    on(BitBtn1, &QPushButton::clicked, &Twnd_p::BitBtn1Click);
    // Enter in the name field only moves on: checking here would spend the single attempt before a
    // password is typed.
    on(Edit1, &QLineEdit::returnPressed, [this] { Edit2->setFocus(); });
    on(Edit2, &QLineEdit::returnPressed, &Twnd_p::BitBtn1Click);
}

void Twnd_p::FormCreate()
{
    setWindowFlag(Qt::FramelessWindowHint);
}

// The mask is a fixed region that does not follow the widget's size, so the ellipse is cut anew
// from the current rect at each resize.
void Twnd_p::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    setMask(QRegion(rect(), QRegion::Ellipse));
}

void Twnd_p::BitBtn1Click()
{
    const QString password = Edit2->text();
    Edit2->clear(); // the password lives no longer than the check
    shell::LoginCheck check;
    try {
        check = shell::checkLogin(ws.state.db_path, Edit1->text(), password);
    } catch (...) {
        setModalResult(ui::ModalResult::Cancel); // a damaged user table ends the only attempt too
        throw;
    }
    if (check.status != shell::LoginCheck::Ok) {
        dialogs().message(check.message, ui::MessageKind::Warning);
        setModalResult(ui::ModalResult::Cancel);
        return;
    }
    user_ = check.user;
    mustSetPassword_ = check.mustSetPassword;
    // Both the settings and the shared state are filled before the Ok result, so whoever started
    // the dialog finds the rights in force when it returns.
    settings_ = shell::userSettings(user_);
    shell::applyUserSettings(ws.state, settings_);
    setModalResult(ui::ModalResult::Ok);
}

namespace shell {

namespace {

// The empty password is no secret: the user sets a real one before any work. False when none was set.
bool setFirstPassword(ui::Workstation& ws, const QString& kod)
{
    Twnd_pnew window(ws);
    if (ws.dialogs().runModal(window) != ui::ModalResult::Ok)
        return false;
    // A refused save means no entry, otherwise the account would go to work with its empty
    // password.
    if (!setUserPassword(ws.state.db_path, kod, window.password())) {
        ws.dialogs().message(QString::fromUtf16(kUserTableBusy), ui::MessageKind::Warning);
        return false;
    }
    return true;
}

} // namespace

bool dostup(ui::Workstation& ws, Twnd_p& wnd_p, Presence& presence)
{
    convertLegacyPasswords(ws.state.db_path);
    if (wnd_p.showModal() != ui::ModalResult::Ok)
        return false;
    if (wnd_p.mustSetPassword() && !setFirstPassword(ws, wnd_p.user().kod))
        return false;
    presence.reset(files::join(ws.state.db_path, QStringLiteral("logs")), ws.state.user_tag, ws.state.presence_on);
    try {
        // A password set above stays stored even when the presence file is refused and the program
        // ends.
        presence.logsin(0);
    } catch (const PresenceError& e) {
        ws.dialogs().message(e.message(), ui::MessageKind::Error);
        return false;
    }
    return true;
}

} // namespace shell
