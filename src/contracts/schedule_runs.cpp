// The schedule windows' report and calculation runs: the options dialog, then the plain routines.
#include "contracts/schedule_runs.h"

#include "contracts/payment_schedule.h"
#include "contracts/period_collection_link.h"
#include "contracts/schedule_report.h"
#include "contracts/tw_gpo.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "ui/progress.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>

namespace contracts {

// Runs the report and the calculation of actual amounts from one shared options dialog. Each run
// presets the dialog's controls, does nothing further unless it is closed with Yes, copies the
// choices into a plain options struct and passes that to fillScheduleReport or calculateActuals.
// Because both use the same dialog, each sets the enabled state of the boxes that the other one
// switches. Progress goes to the caller's bar, and refusals come back as text shown in a warning.
void runScheduleReport(ui::Workstation& ws, const QString& centre, bool holding, QProgressBar* bar)
{
    Tw_gpo& o = ws.create(ws.w_gpo);
    o.e3->setText(centre);
    for (QWidget* w : {static_cast<QWidget*>(o.cb3), static_cast<QWidget*>(o.cb4), static_cast<QWidget*>(o.cb5)})
        w->setEnabled(true);
    o.cb10->setEnabled(false);
    if (o.showModal() != ui::ModalResult::Yes)
        return;
    ScheduleReportOptions opt;
    opt.from = o.e1->text().trimmed();
    opt.to = o.e2->text().trimmed();
    // Without the tick, or with a blank centre, the key stays empty and the report takes the rows
    // of every centre.
    if (o.cb5->isChecked() && !centre.trimmed().isEmpty())
        opt.key = centreKey(centre, !holding);
    opt.expenses = o.cb1->isChecked();
    opt.receipts = o.cb2->isChecked();
    opt.totals = o.cb3->isChecked();
    opt.dropEmpty = o.cb4->isChecked();
    opt.holding = holding;
    opt.bookedPlan = holding && o.rg1->itemIndex() == 1;
    opt.redFill = !holding || ws.state.dorn_mode;
    opt.now = text::now();

    const QString db = ws.state.db_path;
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(db, QStringLiteral("gp.xls")));
    bar->setValue(0);
    const ScheduleReportResult r = fillScheduleReport(book.sheet(1), db, opt, ui::barProgress(bar));
    bar->setValue(0);
    // Returning before save drops the partly filled workbook, and a report saved earlier is left
    // as it was.
    if (!r.stop.isEmpty()) {
        ws.dialogs().message(r.stop, ui::MessageKind::Warning);
        return;
    }
    QDir().mkpath(files::localFolder());
    const QString out = sheet::xlsxPath(files::join(files::localFolder(), QStringLiteral("gp_1.xls")));
    book.save(out);
    // A mismatch is only a warning: the file is already saved and is still opened afterwards.
    if (!r.mismatch.isEmpty())
        ws.dialogs().message(r.mismatch, ui::MessageKind::Warning);
    ws.dialogs().showFile(out);
}

void runScheduleCalculation(ui::Workstation& ws, PeriodCollection& collection, QProgressBar* bar,
                            const CalculationRun& run)
{
    Tw_gpo& o = ws.create(ws.w_gpo);
    o.cb1->setChecked(false);
    o.cb2->setChecked(false);
    for (QWidget* w : {o.cb3, o.cb4, o.cb5})
        w->setEnabled(false);
    o.cb10->setEnabled(true);
    if (o.showModal() != ui::ModalResult::Yes)
        return;
    // Equal means both ticked or both clear. Past this point exactly one is ticked, so cb2 alone
    // tells the side.
    if (o.cb1->isChecked() == o.cb2->isChecked()) {
        ws.dialogs().message(QStringLiteral("Расчет прерван : выберите расчет либо расходов либо поступлений"),
                             ui::MessageKind::Warning);
        return;
    }
    const bool receipts = o.cb2->isChecked();
    const bool budgetOnly = o.cb10->isChecked();
    Calculation c;
    c.from = o.e1->text().trimmed();
    c.to = o.e2->text().trimmed();
    c.receipts = receipts;
    c.today = text::today();
    c.periodsFolder = run.periodsFolder;
    c.rowName = run.rowName;
    // The lambda holds references to this function's locals and parameters, so the Calculation
    // must not outlive the call.
    c.collect = [&](const QDate& first, const QDate& last) {
        // Outside the central company mode the collection then carries each document's department.
        struct Mark {
            bool& flag;
            bool set;
            Mark(bool& f, bool s) : flag(f), set(s)
            {
                if (set)
                    flag = true;
            }
            ~Mark()
            {
                if (set)
                    flag = false;
            }
        } mark(ws.state.collect_for_schedule, run.byDepartment);
        // The collection is the long part: the bar follows its tables, then shows the weeks calculated.
        const CollectionProgressShown shown(collection, ui::barProgress(bar));
        collection.getdoc(receipts ? 5 : 4, first, last, budgetOnly);
        return collection.folder();
    };
    bar->setValue(0);
    const CalculationResult r = calculateActuals(ws.state.db_path, c);
    // The collections may have given the bar another range, so it is set again before the week
    // count is shown. After a refusal or too long a range the bar keeps that count; only a
    // completed run returns it to 0.
    bar->setRange(0, kCalculationWeeks);
    bar->setValue(r.weeks);
    if (!r.refusal.isEmpty()) {
        ws.dialogs().message(r.refusal, ui::MessageKind::Warning);
        return;
    }
    if (r.tooLong) {
        ws.dialogs().message(QStringLiteral("Неверно указан диапазон периодов.операция прервана"),
                             ui::MessageKind::Warning);
        return;
    }
    bar->setValue(0);
}

} // namespace contracts
