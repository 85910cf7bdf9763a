// A user's record of the user table turned into the shared right flags, working modes and button states of a login.
#pragma once

#include "ui/working_state.h"

#include <QMap>
#include <QString>
#include <array>

namespace shell {

inline constexpr int kRightCount = 40;

// The fields of one nms record that the login reads.
struct UserRecord {
    int type = 0;                      // TYPE: organisation variant, 0 "ДОРН", 1 "ЛЮМА"
    QString kod;                       // KOD: login name
    QString fio;                       // FIO: display name
    QString vks;                       // VKS: bills access level; "9" is the payment-schedule viewer
    QString deps;                      // DEPS: the user's department
    std::array<bool, kRightCount> f{}; // F1..F40 at f[0]..f[39]
    bool right(int n) const { return f[size_t(n - 1)]; }
};

// Everything a login sets from the user record. Buttons are keyed "window.button" ("wnd_main.Button2",
// "wnd_rpp.BitBtn5"); a button without an entry keeps the state it was designed with.
struct UserSettings : ui::LoginState {
    QMap<QString, bool> visible;
    QMap<QString, bool> enabled;
};

// The settings of a login by this user (pure: no table, no window).
UserSettings userSettings(const UserRecord& user);

// The display name as the name of the user's presence files: blanks become "_", dots are dropped, and folder
// separators become "_" so that a name can never point outside the presence folder.
QString userTag(const QString& fio);

// Caption of right n (1..40) in the administration window; F40 reads "Сделки" for a central-company user outside
// the engineering-subsidiary mode.
QString rightCaption(int n, bool dornWithoutLuma = false);

} // namespace shell
