// The modes of the shared reference picker (s_v): which list each mode shows and where a double click writes
// the chosen row, one routing per target. Targets are reached by instance and component name (pick_targets.h):
//   wnd_vks Qvv (the current paper)              wnd_kd  tv (the print record of cash orders)
//   wnd_bud Qvm1 / Qv11 / Qve1 (the row of the grid in use: central mode, receipts, expenses)
//   wnd_z   DataSource1 (the current request)    wnd_spr Tabd (the current department)
//   wnd_dgv Tdg (contract head), qet (stage): left in edit for that window to post
#pragma once

#include <QString>
#include <span>

namespace ui {
class Workstation;
}

namespace shell {

enum class RefList { Text, BusinessUnits, Departments };

// The row chosen: NAME and COM of a text list, NUM of a business unit, ND of a department.
struct RefRow {
    QString name, com, num, nd;
};

struct RefPickMode {
    int mode;
    const char* table;   // the text list of the mode; null for the business units and departments
    void (*write)(ui::Workstation&, const RefRow&);
};

// Every mode that writes, in mode order.
std::span<const RefPickMode> refPickModes();
const RefPickMode* findRefPickMode(int mode);

// Mode 30 lists the departments, 20 to 24 the business units, every other mode a text list.
RefList refListOf(int mode);
// The search box serves the text lists of modes up to 19; the comment column is hidden for 26 and 27.
inline bool refSearchShown(int mode) { return mode <= 19; }
inline bool refCommentShown(int mode) { return mode != 26 && mode != 27; }

// The double click of `mode`: writes `row` where the mode's caller wants it (modes without a routing write
// nothing). A closed or empty target is refused with a message (ui::Abort).
void refPick(ui::Workstation& ws, int mode, const RefRow& row);

} // namespace shell
