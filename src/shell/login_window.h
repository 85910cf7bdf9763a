// Twnd_p: the login dialog. One attempt: any failure shows its message and ends the run as cancelled.
#pragma once

#include "shell/presence.h"
#include "shell/user_rights.h"
#include "ui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Twnd_p : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_p(ui::Workstation& ws);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit1; // login name
    QLineEdit* Edit2; // password, shown as "*"
    QPushButton* BitBtn1;

    void FormCreate() override;
    void BitBtn1Click();

    // After a good login: the user's record and what the rights make of it (the main window lays out its
    // buttons from settings().visible and settings().enabled).
    const shell::UserRecord& user() const { return user_; }
    const shell::UserSettings& settings() const { return settings_; }
    // The login was made with the empty password: a password must be set before the work begins.
    bool mustSetPassword() const { return mustSetPassword_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    shell::UserRecord user_;
    shell::UserSettings settings_;
    bool mustSetPassword_ = false;
};

namespace shell {

// Twnd_main.DOSTUP: converts the passwords still in the legacy form (convertLegacyPasswords), runs the login
// modally; a user who logged in with the empty password then sets one (Twnd_pnew). On success the shared state
// holds the user and the rights, and the presence file of module 0 is taken (presence is set up for this user).
// False when the program must end: the login was cancelled or failed, no password was set, or the user already
// works in another copy (its message shown).
bool dostup(ui::Workstation& ws, Twnd_p& wnd_p, Presence& presence);

} // namespace shell
