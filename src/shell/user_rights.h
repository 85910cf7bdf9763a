// A user's record of the user table turned into the shared right flags, working modes and button states of a login.
#pragma once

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
struct UserSettings {
    QString user_fio;
    QString user_tag;
    QString user_deps;
    bool dorn_mode = false;
    bool vayn_mode = false;
    bool luma_mode = false;
    bool right_simple_control = false;
    bool right_delete_requests = false;
    bool right_edit_budget = false;
    bool right_budget_overrun = false;
    bool no_summary_payee = false;
    bool right_budget_dims = false;
    bool right_archive_replace = false;
    bool old_sim_format = false;
    bool right_articles_0305 = false;
    bool right_unblock_orders = false;
    bool right_contracts = false;
    bool right_forecast_requests = false;
    bool presence_on = false;
    bool right_send_accounting = false;
    bool right_budget_restrict = false;
    bool right_order_status = false;
    bool right_plan_input = false;
    bool right_fin_workstation = false;
    bool schedule_edit = true;
    int budget_scale = 1000;
    int bills_access = 0;
    int org_kind = -1;
    bool org_kind_set = false;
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
