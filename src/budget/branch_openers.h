// The budget window's openers of the regional branch's report windows, which
// live above the budget and are reached by their instance names.
#pragma once

namespace ui {
class Workstation;
}

namespace budget {

// "ВАЙН-бюд." (by the budget) and "ВАЙН-вд." (by projects): the variant, the
// title and the panels of w_vaynb set, then w_vaynb shown modally.
void openBranchReport(ui::Workstation& ws, bool byProjects);
// "Остатки": W_osvayn shown beside the budget window.
void openIndicatorBalances(ui::Workstation& ws);

} // namespace budget
