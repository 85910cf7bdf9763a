// Openers of the report windows of budget reporting, which live above the
// budget and are reached by their instance names.
#pragma once

class QString;
class Twnd_bud;

namespace ui {
class Workstation;
}

namespace budget {

// "ВАЙН-бюд." (by the budget) and "ВАЙН-вд." (by projects): the variant, the
// title and the panels of w_vaynb set, then w_vaynb shown modally.
void openBranchReport(ui::Workstation& ws, bool byProjects);
// "Остатки": W_osvayn shown beside the budget window.
void openIndicatorBalances(ui::Workstation& ws);
// w_svo shown modally for the summary report (its grid on the recorded
// balances) or for the turnover statement (its grid on the turnover groups),
// with that report's button and the three labels.
void openSummaryReport(ui::Workstation& ws, bool turnover, const QString& title,
                       const QString& period, const QString& months);
// "Сводный отчет" of the budget window: refused without a month choice, else
// w_svo for the summary of the quarter on view.
void openBudgetSummary(Twnd_bud& window, ui::Workstation& ws);
// The year and quarter (yyyyq) of the table the budget window shows, or of the
// table a calculation was made from.
QString quarterOnView(const Twnd_bud& window);

} // namespace budget
