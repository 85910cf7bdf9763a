// What the two schedule windows share around their options dialog: the report and the calculation of actual
// amounts, each run from its button.
#pragma once

#include <QString>
#include <functional>

class QProgressBar;

namespace ui {
class Workstation;
}

namespace contracts {

class PeriodCollection;

// "Отчеты": presets and shows the options dialog w_gpo with `centre` (the centre or department chosen in the
// window), fills gp.xlsx of the database folder, saves it as ~/qel/gp_1.xlsx and opens it. A report that stops
// writes no file.
void runScheduleReport(ui::Workstation& ws, const QString& centre, bool holding, QProgressBar* bar);

// The calculation of one side's actual amounts through the options dialog.
struct CalculationRun {
    QString periodsFolder;                              // the book of week periods
    std::function<QString(const QString& key)> rowName; // ZFO of a row the calculation adds
    bool byDepartment = false; // collect_for_schedule is set while the period collection is rebuilt
};
void runScheduleCalculation(ui::Workstation& ws, PeriodCollection& collection, QProgressBar* bar,
                            const CalculationRun& run);

} // namespace contracts
