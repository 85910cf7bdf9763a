// The shared working state of one running copy: folders, business date, the user, rights and modes, and the
// mode variables openers set before they show a window. Plain values; the shell fills them at start and login.
#pragma once

#include <QString>

namespace ui {

// What a login sets from the user's record: the user, the working modes and the rights.
struct LoginState {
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
    bool right_send_orders = false;   // F18: rouble orders are sent to the bank-client system
    bool right_contracts = false;
    bool right_forecast_requests = false;
    bool right_send_accounting = false;
    bool right_budget_restrict = false;
    bool right_order_status = false;
    bool right_plan_input = false;
    bool right_fin_workstation = false;
    bool right_users = false;  // F14: user administration; also guards the renumbering of departments
};

struct WorkingState : LoginState {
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

    // The user (set at login, with the rights and modes of LoginState).
    QString user_login;       // login name KOD: the key to the user's own record

    // Mode variables and picker selectors set by openers.
    int req_mode = 0;         // requests window: 0 entry, 2 acceptance, 3 payment, 4 archive, 5 deleted
    int bud_mode = 0;               // budget window: 0 pick, 1 work, 2 posting choice (budget/twnd_bud.h)
    bool bud_receipts = false;
    bool bud_pick_allowed = false;
    bool bud_pick_for_tax = false;
    QString budget_table;           // quarter table of the document at hand, or set by an opener of the budget window
    QString bud_open_table;         // central mode: the table the budget window opens instead of budget_table
    QString bud_table_work;         // the table the budget window works on
    QString bud_search;             // article to position the budget window on when shown; the pick writes it back
    QString last_article;           // the article of the document at hand; the posting choice positions on it
    QString post_article;           // the article chosen in the budget window's posting choice, with its row's
    QString post_article_name;      // name, department (VAYN) and, in central mode, its classification
    QString post_dept;
    QString post_zfo;
    QString post_proekt;
    QString post_viddt;
    QString post_tipp;
    bool pos_archive = false;
    int ref_pick_mode = 0;
    int pick_caller = 0;
    int kbk_target = 0;             // KBK directory picks into: 0 order KBK (or the request), 1 template KBK,
                                    // 2 order OKATO, 3 template OKATO
    bool kbk_for_request = false;   // KBK directory opened from an "ЕСН" request: its pick writes the basis
    bool collect_for_schedule = false;
    bool cpty_to_contract = false;
    bool cpty_to_recon = false;
    bool cpty_view_only = false;
    bool cpty_to_request = false;   // counterparty book picks into the requests window
    bool cpty_to_order = false;     // counterparty book picks into the rouble order window
    bool req_payee_edit = false;    // the request's payee is being edited
    bool bank_to_cpty = false;      // bank book picks into the counterparty book (else the rouble order)
    bool acc_edit = false;
    bool dgv_archive = false;
    qint64 dgv_last_code = 0;       // contracts window: the contract shown when it was last hidden
    int dgv_last_filter = 0;        // and the register entry chosen then

    // Set by the main window's openers (see shell/main_window_openers.cpp).
    bool acc_pick_to_order = false; // accounts window writes the picked account into the rouble order
    bool dgv_for_request = false;   // contracts window picks for a request
    int vks_list_state = 0;         // bill lists: 0 unfinished, 1 finished, 2 unconfirmed, 3 archives
    bool from_plan_page = false;    // requests and budget windows opened from the page "Бюджет ДДС"
    int spr_kind = 0;               // department and currency book: what it shows (10 currencies)
    bool fc_receipts = false;       // branch processing of receipts (else expenses)
    QString mz_user_deps;           // department requests and plan input: the user's department
    QString mz_dep_no;              // the department chosen
    QString mz_dep_name;
    bool mz_reception = false;      // department requests opened by the treasury's reception
    bool plan_admin = false;        // plan input for every department
    int em_pick_target = 0;         // issuer book writes into: 0 the bill register's bill, 1 the deals window's deal

    // Department and currency book (wnd_spr) and the shared reference picker (s_v).
    QString spr_search;             // search text of the department list on its next showing
    bool dep_pick_to_note = false;  // a department picked for a request goes into its note R3
    // Standard texts window (w_prim): a standard text list (else the contract registers acrst), and which one.
    bool prim_standard = false;
    bool prim_to_note = false;      // notes (prim) into the request's R3 (else bases, prim1, into OSN)
    bool prim_to_return = false;    // return reasons (prim2) into the return dialog's reason
    bool ost_pick_first = false;    // the payment dialog's payment-currency button asked (else its request row)
    QString ref_pick_text;          // initial search text of the shared reference picker
    QString picked_dep_name;        // the department picked for the reconciliation window
    QString picked_dep_no;          // its business unit number R1
    QString post_org;               // business unit of the department or budget row picked last
    // Transfer to the accounting system and the export files of requests and receipts.
    QString transfer_file;          // full path of the file being sent
    bool export_for_accounting = false; // the export goes to the accounting system (else the finance exchange)
    QString exp_file;               // the file written, in the local folder (set by Twnd_main.nfilesim)
    QString exp_send_copy;          // its copy for the receiving system
    QString exp_archive_copy;       // its archive copy
    QString exp_message;            // completion text of the last export
    QString exp_status;             // status codes of its copies ("ОК бух ", "ERR арх " ...)
    // Budget posting (budget/posting.h) and the investment-limit check (contracts/limits.h).
    double post_overrun = 0;        // article overrun of the last posting, thousands, negative when exceeded
    bool inv_limit_found = false;   // the article is linked to a main investment article
    double inv_limit_plan = 0;      // plan and prepared totals of the articles that main article covers, roubles
    double inv_limit_prepared = 0;
    int ar_copy_counter = 0;        // corrections window's record-copy counter: 3 and more counts paid as used
    // The budget execution report's department and indicator choice (w_bqel), kept after it closes: every
    // later collection of kind 3 applies them, whichever window asks for it.
    int bqel_dep_no = -1;           // number of the department chosen, -1 for none
    QString bqel_dep_name;
    QString bqel_cfo;               // the codes of cb1000, cb1001, cb1002 (text before "/"), empty for any
    QString bqel_project;
    QString bqel_activity;
};

} // namespace ui
