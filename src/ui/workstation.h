// One running copy of the program: the shared working state, the Dialogs in use and every window, each
// created once and living until the end. Windows reach each other through it: ws.wnd_main->lgop(...).
#pragma once

#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <memory>
#include <vector>

// Window classes live in the subsystem folders; a window not built yet simply has no member here.
// To add one: declare its class below (class Twnd_z;), add its member in the order of creation
// (Twnd_z* wnd_z = nullptr;), and add its line to app/create_windows.cpp.
class Twnd_main;
class Twnd_acc;
class Twnd_vn;
class Twnd_z;
class Twnd_d;
class Twnd_spr;
class Twnd_rpp;
class Twnd_p;
class Twnd_padm;
class Twnd_valdn;
class Twnd_vks;
class Ts_v;
class Twnd_bz1;
class Twnd_esim;
class Twnd_vp;
class Twnd_kbk;
class TW_bpp;
class Tw_ac;
class Tw_plan;
class Tw_bin;
class Tw_bqel;
class Tw_l;
class Tw_f_d;
class Tw_f_do;
class Tw_f_v;
class Tw_em;
class Tw_f_o;
class TWnd_k;
class Twnd_b;
class Twnd_bc;
class Tw_f_s;
class Twnd_pl;
class Tw_prim;
class Tw_nds;
class Tw_finn;
class Tw_pri;
class Tw_r;
class Twnd_ved;
class Twnd_dep;
class Twnd_bud;
class Twnd_bs;
class Twnd_rb;
class Tw_addst;
class TW_pb;
class Twnd_ost;
class Twnd_otk;
class Tw_k_v;
class Tw_gp;
class Tw_gpo;
class Tw_gpp;
class Tw_gpx;
class Tw_agdg;
class Twnd_vk_p;
class Tw_emit;
class Tw_epp;
class Twnd_dgv;
class Tw_mstg;
class Twnd_fdog;
class Tw_kd;
class Tw_vd;

namespace ui {

class Workstation {
public:
    // `workingFolder` is the folder the program was started in; `dialogs` must outlive the workstation.
    Workstation(const QString& workingFolder, Dialogs& dialogs);
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    WorkingState state;

    // Windows, in creation order, each null until created (or when the program stopped before it).
    Twnd_main* wnd_main = nullptr;
    Twnd_acc* wnd_acc = nullptr;
    Twnd_vn* wnd_vn = nullptr;
    Twnd_z* wnd_z = nullptr;
    Twnd_d* wnd_d = nullptr;
    TWnd_k* Wnd_k = nullptr;
    Twnd_b* wnd_b = nullptr;
    Twnd_spr* wnd_spr = nullptr;
    Twnd_rpp* wnd_rpp = nullptr;
    Twnd_p* wnd_p = nullptr;
    Twnd_padm* wnd_padm = nullptr;
    Twnd_valdn* wnd_valdn = nullptr;
    Twnd_vks* wnd_vks = nullptr;
    Ts_v* s_v = nullptr;
    Twnd_bz1* wnd_bz1 = nullptr;
    Twnd_esim* wnd_esim = nullptr;
    Twnd_vp* wnd_vp = nullptr;
    Twnd_kbk* wnd_kbk = nullptr;
    TW_bpp* W_bpp = nullptr;
    Tw_ac* w_ac = nullptr;
    Tw_plan* w_plan = nullptr;
    Tw_bin* w_bin = nullptr;
    Tw_bqel* w_bqel = nullptr;
    Tw_l* w_l = nullptr;
    Tw_f_d* w_f_d = nullptr;
    Tw_f_do* w_f_do = nullptr;
    Tw_f_v* w_f_v = nullptr;
    Tw_em* w_em = nullptr;
    Tw_f_o* w_f_o = nullptr;
    Twnd_bc* wnd_bc = nullptr;
    Tw_f_s* w_f_s = nullptr;
    Twnd_pl* wnd_pl = nullptr;
    Tw_prim* w_prim = nullptr;
    Tw_nds* w_nds = nullptr;
    Tw_finn* w_finn = nullptr;
    Tw_pri* w_pri = nullptr;
    Tw_r* w_r = nullptr;
    Twnd_ved* wnd_ved = nullptr;
    Twnd_dep* wnd_dep = nullptr;
    Twnd_bud* wnd_bud = nullptr;
    Twnd_bs* wnd_bs = nullptr;
    Twnd_rb* wnd_rb = nullptr;
    Tw_addst* w_addst = nullptr;
    TW_pb* W_pb = nullptr;
    Twnd_ost* wnd_ost = nullptr;
    Twnd_otk* wnd_otk = nullptr;
    Tw_k_v* w_k_v = nullptr;
    Tw_gp* w_gp = nullptr;
    Tw_gpo* w_gpo = nullptr;
    Tw_gpp* w_gpp = nullptr;
    Tw_gpx* w_gpx = nullptr;
    Tw_agdg* w_agdg = nullptr;
    Tw_epp* w_epp = nullptr;
    Twnd_vk_p* wnd_vk_p = nullptr;
    Tw_emit* w_emit = nullptr;
    Twnd_dgv* wnd_dgv = nullptr;
    Tw_mstg* w_mstg = nullptr;
    Twnd_fdog* wnd_fdog = nullptr;
    Tw_kd* w_kd = nullptr;
    Tw_vd* w_vd = nullptr;

    // The first window created: the main window, whose closing ends the program.
    Window* mainWindow() const { return windows_.empty() ? nullptr : windows_.front().get(); }
    // The window whose instance name is `name` (`wnd_z`), or null while no such window is built. Openers and
    // shared routines that reach a window of a later subsystem find it so, without including its header.
    Window* window(QStringView name) const;

    const QString& workingFolder() const { return workingFolder_; }
    Dialogs& dialogs() const { return dialogs_; }

    // The window whose handler runs now (the innermost one when a handler runs another window's), null between
    // handlers; kept by Window::dispatch.
    Window* runningHandler() const { return runningHandler_; }

    // Creates a window into its member and runs its FormCreate; a window is created only once.
    //   ws.create(ws.wnd_z);
    template <class W>
    W& create(W*& slot)
    {
        if (!slot) {
            auto window = std::make_unique<W>(*this);
            slot = window.get();
            windows_.push_back(std::move(window));
            slot->create();
        }
        return *slot;
    }

    // Ends the program with `code`: the event loop stops, and a start-up that is still creating windows
    // stops creating them. Tests read quitRequested() instead.
    void quit(int code = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    // The program sets this; tests never do, so a quitting window cannot end the test program.
    void setQuitsApplication(bool on) { quitsApplication_ = on; }

private:
    friend class Window;

    QString workingFolder_;
    Dialogs& dialogs_;
    std::vector<std::unique_ptr<Window>> windows_;
    Window* runningHandler_ = nullptr;
    bool quitRequested_ = false;
    bool quitsApplication_ = false;
    int exitCode_ = 0;
};

} // namespace ui
