// The start-up order of the windows. The main window comes first: its create handler sets the folders every
// other window points its tables at, and may end the program before any other window exists.
#include "app/create_windows.h"

#include "budget/period_collection.h"
#include "budget/shell_link.h"
#include "budget/tw_addst.h"
#include "budget/tw_pb.h"
#include "budget/twnd_bs.h"
#include "budget/twnd_bud.h"
#include "budget/twnd_rb.h"
#include "budget_reports/tw_bin.h"
#include "budget_reports/tw_bqel.h"
#include "budget_reports/tw_svo.h"
#include "budget_reports/tw_osvayn.h"
#include "budget_reports/tw_vaynb.h"
#include "budget_reports/tw_plan.h"
#include "contracts/period_collection_link.h"
#include "contracts/contract_dialogs.h"
#include "contracts/shell_link.h"
#include "contracts/tw_epp.h"
#include "contracts/tw_gp.h"
#include "contracts/tw_gpo.h"
#include "contracts/tw_gpp.h"
#include "contracts/tw_agdg.h"
#include "contracts/tw_gpx.h"
#include "contracts/tw_kd.h"
#include "contracts/tw_l.h"
#include "contracts/twnd_dgv.h"
#include "orders/tw_nds.h"
#include "planning/approval.h"
#include "planning/pickers.h"
#include "planning/report_dialog.h"
#include "planning/tw_mz.h"
#include "planning/tw_felk.h"
#include "planning/tw_sap.h"
#include "planning/tw_virs.h"
#include "planning/twg_ac.h"
#include "planning/twg_inplan.h"
#include "planning/twg_plan.h"
#include "orders/twnd_cpp.h"
#include "orders/twnd_kbk.h"
#include "orders/twnd_n.h"
#include "orders/tw_galt.h"
#include "orders/tw_rpp.h"
#include "orders/twnd_nal.h"
#include "orders/twnd_rpp.h"
#include "orders/twnd_s.h"
#include "requests/shell_link.h"
#include "requests/tw_k_v.h"
#include "requests/tw_prim.h"
#include "requests/tw_r.h"
#include "requests/tw_ksim.h"
#include "requests/twnd_dep.h"
#include "requests/twnd_doc.h"
#include "requests/twnd_ost.h"
#include "requests/twnd_otk.h"
#include "requests/twnd_ved.h"
#include "requests/twnd_z.h"
#include "securities/tw_em.h"
#include "securities/tw_emit.h"
#include "securities/tw_f_d.h"
#include "securities/tw_f_do.h"
#include "securities/tw_f_o.h"
#include "securities/tw_f_s.h"
#include "securities/tw_f_v.h"
#include "securities/twnd_kd.h"
#include "securities/twnd_vek.h"
#include "securities/twnd_vk_p.h"
#include "securities/twnd_vks.h"
#include "securities/twnd_vp.h"
#include "shell/export_mode_dialog.h"
#include "shell/interrupted_work.h"
#include "shell/lock_files.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/maintenance_window.h"
#include "shell/settings_window.h"
#include "shell/tw_finn.h"
#include "shell/tw_pri.h"
#include "shell/ts_v.h"
#include "shell/tw_bpp.h"
#include "shell/twnd_b.h"
#include "shell/twnd_bc.h"
#include "shell/twnd_k.h"
#include "shell/twnd_pl.h"
#include "shell/twnd_spr.h"
#include "shell/twnd_valdn.h"
#include "shell/users_window.h"
#include "statements/tw_ac.h"
#include "statements/twnd_acc.h"
#include "statements/twnd_kv.h"
#include "statements/tw_inrst.h"
#include "statements/twnd_ar.h"
#include "statements/twnd_fc.h"
#include "statements/twnd_pos.h"
#include "statements/twnd_vn.h"
#include "statements/twnd_zz.h"

#include <QObject>
#include <memory>

namespace app {
namespace {

// The requests window reaches the main window's presence files and classifier lists through this link; it is
// a child of the main window, which is taken down after every other window.
class RequestsShellLink : public QObject, public requests::ShellLink {
public:
    explicit RequestsShellLink(Twnd_main& main) : QObject(&main), main_(main) {}
    void logsin(int module) override { main_.logsin(module); }
    void logsout(int module) override { main_.logsout(module); }
    void sbudp(int kind) override { main_.sbudp(kind); }

private:
    Twnd_main& main_;
};

// The contracts windows collect a period through the main window; the link is a child of the main window too.
class CollectionLink : public QObject, public contracts::PeriodCollection {
public:
    explicit CollectionLink(Twnd_main& main) : QObject(&main), main_(main) {}
    void getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage,
                 bool inWork) override
    {
        main_.getdocd(kind, contract, first, last, stage, inWork, false, progress());
    }
    void getdoc(int kind, const QDate& first, const QDate& last, bool budgetOnly) override
    {
        budget::ReportFilter filter;
        filter.budgetOnly = budgetOnly;
        main_.getdoc(kind, first, last, filter, progress());
    }
    QString folder() const override { return budget::collectionFolder(main_.ws.state); }

private:
    Twnd_main& main_;
};

// The contracts window takes the presence file of its module through the main window.
class ContractsShellLink : public QObject, public contracts::ShellLink {
public:
    explicit ContractsShellLink(Twnd_main& main) : QObject(&main), main_(main) {}
    void logsin(int module) override { main_.logsin(module); }
    void logsout(int module) override { main_.logsout(module); }

private:
    Twnd_main& main_;
};

// The budget window reaches the presence file of its module, the lock-file question and the request window's
// dictionaries the same way.
class BudgetShellLink : public QObject, public budget::ShellLink {
public:
    explicit BudgetShellLink(Twnd_main& main) : QObject(&main), main_(main) {}
    void logsout(int module) override { main_.logsout(module); }
    void removeLockFile() override { shell::removeDbLock(main_.ws.state.db_path, main_.dialogs()); }
    void dictionaryYear(int year) override
    {
        if (main_.ws.wnd_z)
            main_.ws.wnd_z->pointDictionaries(year);
    }

private:
    Twnd_main& main_;
};

// Operations that a stop left half-written (a copy killed, the machine or the network share gone) are rolled
// back before any window lists documents, so that each of them happened whole or not at all, in every folder
// they may have written; tables it was making are cleared away. A journal that cannot be rolled back now because a
// record is held elsewhere stays for the next copy that opens its tables, and the rest of the start goes on. One
// whose rollback the disk or the share refuses stays too, but the program ends, saying why: its windows would show
// the operation's half-written data.
void rollBackInterruptedOperations(ui::Workstation& ws)
{
    try {
        for (const QString& failure : shell::recoverInterruptedWork(ws.state))
            ws.dialogs().message(QStringLiteral("Не удалось отменить прерванную операцию: ") + failure,
                                 ui::MessageKind::Warning);
    } catch (const dbf::UnfinishedOperation& e) {
        ws.dialogs().message(shell::unfinishedAtStartText(e), ui::MessageKind::Error);
        ws.quit(1);
    }
}

} // namespace

void createWindows(ui::Workstation& ws)
{
    // Set before the main window is made, since its first tables may be the ones whose opening undoes a stopped
    // copy's operation; what is told goes with the main window, so nothing is told once the workstation is gone.
    std::unique_ptr<QObject> teller = shell::tellKeptFilesLater(ws.dialogs());
    // One line per window, in start-up order; the main window may end the program before the others exist.
    ws.create(ws.wnd_main);
    teller.release()->setParent(ws.wnd_main);
    if (ws.quitRequested())
        return;
    rollBackInterruptedOperations(ws);
    if (ws.quitRequested())
        return;
    shell::tellKeptFiles(ws.state, ws.dialogs());
    ws.create(ws.wnd_acc);
    ws.create(ws.wnd_vn);
    ws.create(ws.wnd_z).setShellLink(new RequestsShellLink(*ws.wnd_main));
    ws.create(ws.wnd_d);
    Twnd_Cpp* wnd_Cpp = nullptr;   // reached by its instance name, ws.window(u"wnd_Cpp")
    ws.create(wnd_Cpp);
    ws.create(ws.Wnd_k);
    ws.create(ws.wnd_b);
    Twnd_s* wnd_s = nullptr;   // reached by its instance name, ws.window(u"wnd_s")
    ws.create(wnd_s);
    ws.create(ws.wnd_spr);
    Twnd_vek* wnd_vek = nullptr;   // reached by its instance name, ws.window(u"wnd_vek")
    ws.create(wnd_vek);
    Twnd_kv* wnd_kv = nullptr;   // reached by its instance name, ws.window(u"wnd_kv")
    ws.create(wnd_kv);
    ws.create(ws.wnd_rpp);
    ws.create(ws.wnd_p);
    ws.create(ws.wnd_padm);
    ws.create(ws.wnd_valdn);
    Twnd_nal* wnd_nal = nullptr;   // reached by its instance name, ws.window(u"wnd_nal")
    ws.create(wnd_nal);
    ws.create(ws.wnd_vks);
    ws.create(ws.s_v);
    Twnd_kd* wnd_kd = nullptr;   // reached by its instance name, ws.window(u"wnd_kd")
    ws.create(wnd_kd);
    Twnd_n* wnd_n = nullptr;   // reached by its instance name, ws.window(u"wnd_n")
    ws.create(wnd_n);
    ws.create(ws.wnd_bz1);
    ws.create(ws.wnd_esim);
    ws.create(ws.wnd_vp);
    ws.create(ws.wnd_kbk);
    Tw_svo* w_svo = nullptr;   // reached by its instance name, ws.window(u"w_svo")
    ws.create(w_svo);
    Tw_vaynb* w_vaynb = nullptr;   // reached by its instance name, ws.window(u"w_vaynb")
    ws.create(w_vaynb);
    ws.create(ws.W_bpp);
    ws.create(ws.w_ac);
    TW_osvayn* W_osvayn = nullptr;   // reached by its instance name, ws.window(u"W_osvayn")
    ws.create(W_osvayn);
    ws.create(ws.w_plan);
    ws.create(ws.w_bin);
    ws.create(ws.w_bqel);
    ws.create(ws.w_l).setPeriodCollection(new CollectionLink(*ws.wnd_main));
    Tw_rpp* w_rpp = nullptr;   // reached by its instance name, ws.window(u"w_rpp")
    ws.create(w_rpp);
    Tw_galt* w_galt = nullptr; // ws.window(u"w_galt")
    ws.create(w_galt);
    ws.create(ws.w_f_d);
    ws.create(ws.w_f_do);
    ws.create(ws.w_f_v);
    ws.create(ws.w_em);
    ws.create(ws.w_f_o);
    ws.create(ws.wnd_bc);
    ws.create(ws.w_f_s);
    ws.create(ws.wnd_pl);
    ws.create(ws.w_prim);
    ws.create(ws.w_nds);
    ws.create(ws.w_finn);
    ws.create(ws.w_pri);
    ws.create(ws.w_r);
    ws.create(ws.wnd_ved);
    Twnd_zz* wnd_zz = nullptr;   // reached by its instance name, ws.window(u"wnd_zz")
    ws.create(wnd_zz);
    Twnd_pos* wnd_pos = nullptr;   // reached by its instance name, ws.window(u"wnd_pos")
    ws.create(wnd_pos);
    Tw_inrst* w_inrst = nullptr;   // reached by its instance name, ws.window(u"w_inrst")
    ws.create(w_inrst);
    ws.create(ws.wnd_bud).setShellLink(new BudgetShellLink(*ws.wnd_main));
    ws.create(ws.wnd_bs);
    ws.create(ws.wnd_rb);
    ws.create(ws.wnd_vk_p);
    ws.create(ws.w_emit);
    ws.create(ws.w_addst);
    ws.create(ws.W_pb);
    ws.create(ws.wnd_dep);
    Twnd_doc* wnd_doc = nullptr;   // reached by its instance name, ws.window(u"wnd_doc")
    ws.create(wnd_doc);
    Twnd_sel* wnd_sel = nullptr;   // reached by its instance name, ws.window(u"wnd_sel")
    ws.create(wnd_sel);
    Tw_ksim* w_ksim = nullptr;     // reached by its instance name, ws.window(u"w_ksim")
    ws.create(w_ksim);
    Twnd_ar* wnd_ar = nullptr;     // reached by its instance name, ws.window(u"wnd_ar")
    ws.create(wnd_ar);
    Twnd_fc* wnd_fc = nullptr;     // reached by their instance names, ws.window(u"wnd_fc") and the dialogs'
    ws.create(wnd_fc);
    Twnd_fcc* wnd_fcc = nullptr;
    ws.create(wnd_fcc);
    Twnd_fccc* wnd_fccc = nullptr;
    ws.create(wnd_fccc);
    ws.create(ws.wnd_ost);
    ws.create(ws.wnd_otk);
    ws.create(ws.w_k_v);
    ws.create(ws.w_gp).setPeriodCollection(new CollectionLink(*ws.wnd_main));
    ws.create(ws.w_gpo);
    ws.create(ws.w_gpp);
    ws.create(ws.w_epp);
    ws.create(ws.w_agdg);
    ws.create(ws.w_gpx).setPeriodCollection(new CollectionLink(*ws.wnd_main));
    Twnd_dgv& contracts = ws.create(ws.wnd_dgv);
    contracts.setPeriodCollection(new CollectionLink(*ws.wnd_main));
    contracts.setShellLink(new ContractsShellLink(*ws.wnd_main));
    ws.create(ws.w_mstg);
    ws.create(ws.wnd_fdog);
    ws.create(ws.w_kd);
    ws.create(ws.w_vd);
    // The department requests window and its pickers are reached by their instance names.
    Tw_mz* w_mz = nullptr;
    Twg_dep* wg_dep = nullptr;
    Twg_d* wg_d = nullptr;
    Twg_s* wg_s = nullptr;
    Tw_io* w_io = nullptr;
    TW_zi* W_zi = nullptr;
    Twg_plan* wg_plan = nullptr;
    Twg_inplan* wg_inplan = nullptr;
    ws.create(w_mz);
    ws.create(wg_dep);
    ws.create(wg_d);
    ws.create(wg_s);
    ws.create(w_io);
    ws.create(W_zi);
    ws.create(wg_plan);
    ws.create(wg_inplan);
    // The branch exchange, the settlement accounts list, the accounting-data preparation and the ВИРС
    // correction are reached by their instance names too.
    Tw_felk* w_felk = nullptr;
    Twg_ac* wg_ac = nullptr;
    ws.create(w_felk);
    ws.create(wg_ac);
    Tw_sap* w_sap = nullptr;
    ws.create(w_sap);
    Tw_virs* w_virs = nullptr;
    ws.create(w_virs);
}

} // namespace app
