// The shared working state of one running copy: folders, business date, the user, rights and modes, and the
// mode variables openers set before they show a window. Plain values; the shell fills them at start and login.
#pragma once

#include <QString>

namespace ui {

struct WorkingState {
    // Folders (set at start).
    QString db_path;          // database folder: the working folder's db (the working folder itself until then)
    QString out_sbud_dir;     // export folder out_sbud of the working folder
    QString tmp_dir;          // tmp of the database folder
    QString local_db_dir;     // work-table folder ~/qel/db of this machine
    QString inplan_dir;       // plan folder shared with the planning installation
    QString plan_db_path;     // database folder of the planning installation
    QString org_type_text;    // text of typeORG.txt

    // From the settings record.
    QString work_date;        // business date "dd.mm.yyyy"
    QString inout_dir;
    QString mail_dir;         // mail module folder, ends with the folder separator
    QString extra_values;
    QString kpp_code;
    QString virs_import_dir;
    QString exchange_dir;
    QString accounting_dir;
    QString scan_dir;

    // The user (set at login).
    QString user_fio;         // display name, at most 40 characters
    QString user_tag;         // display name as presence files are named
    QString user_deps;        // the user's department list
    int org_kind = -1;        // organisation variant
    bool org_kind_set = false;
    int bills_access = 0;
    int budget_scale = 1000;  // plan amounts are thousands of roubles; 1 in the regional-branch mode
    bool schedule_edit = true;

    // Working modes.
    bool dorn_mode = false;   // central company
    bool vayn_mode = false;   // regional branch
    bool luma_mode = false;   // engineering subsidiary

    // Rights.
    bool presence_on = false;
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
    bool right_send_accounting = false;
    bool right_budget_restrict = false;
    bool right_order_status = false;
    bool right_plan_input = false;
    bool right_fin_workstation = false;

    // Mode variables and picker selectors set by openers.
    int req_mode = 0;         // requests window: 0 entry, 2 acceptance, 3 payment, 4 archive, 5 deleted
    int bud_mode = 0;
    bool bud_receipts = false;
    bool bud_pick_allowed = false;
    bool bud_pick_for_tax = false;
    bool pos_archive = false;
    int ref_pick_mode = 0;
    int pick_caller = 0;
    int kbk_target = 0;
    bool collect_for_schedule = false;
    bool cpty_to_contract = false;
    bool cpty_to_recon = false;
    bool cpty_view_only = false;
    bool acc_edit = false;
    bool dgv_archive = false;
};

} // namespace ui
