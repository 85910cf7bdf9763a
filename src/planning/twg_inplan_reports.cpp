// The plan input window's plan load ("Загрузить план квартала в Бюджет") and its two workbooks.
#include "planning/plan_load.h"
#include "planning/plan_reports.h"
#include "planning/twg_inplan.h"
#include "planning/twg_plan.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_package.h"
#include "platform/text/clock.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

// Carries out the window's three long operations on the open quarter table: loading the quarter's
// plan into the budget, and writing the quarter and year workbooks. The handlers return at once
// while openTable_ is empty and ask plan() for the parameters at the moment of the click. Both
// workbook handlers get their output path from reportPath before they read any entries, so a
// workbook held open elsewhere ends the click early. The quarter handlers call
// DataSource1->settle() first and keep the table open; the year handler closes it and leaves the
// window in its closed layout.
void Twg_inplan::Button13Click()
{
    if (!ws.state.plan_admin || openTable_.isEmpty())
        return;
    DataSource1->settle();
    Twg_plan& p = plan();
    planning::PlanLoad load(ws.state.db_path, ws.state.inplan_dir, p.year(), cb1->currentText().toInt(), p.receipts());
    // An empty question means there is nothing to ask and the load goes on; a declined one returns
    // before write() is called.
    const QString question = load.unblockedQuestion();
    if (!question.isEmpty() && !dialogs().confirm(question))
        return;
    load.write();
    for (const QString& m : load.notFound())
        dialogs().message(m, ui::MessageKind::Warning);
    dialogs().message(load.closingMessage());
}

QString Twg_inplan::reportPath(const QString& name)
{
    files::makeLocalFolders();
    const QString out = files::join(files::localFolder(), name + QStringLiteral(".xlsx"));
    try {
        // Only a file that already exists is probed. A sheet::Error is taken as a sign that
        // another program holds it; the user is told here, so callers just return on an empty
        // path.
        if (files::exists(out))
            sheet::checkWritable(out);
    } catch (const sheet::Error&) {
        dialogs().message(QStringLiteral("Файл отчета ") + out +
                              QStringLiteral(" открыт в другой программе. Закройте его и повторите."),
                          ui::MessageKind::Warning);
        return {};
    }
    return out;
}

void Twg_inplan::Button4Click()
{
    if (openTable_.isEmpty())
        return;
    DataSource1->settle();
    const QString out = reportPath(QStringLiteral("plan"));
    if (out.isEmpty())
        return;
    Twg_plan& p = plan();
    // The check box counts only together with plan_admin; otherwise the department number stays
    // the filter even when cball is checked. An empty number stands for all departments.
    const bool all = ws.state.plan_admin && cball->isChecked();
    const planning::Activity activity = planning::activityOf(cvd->currentText());
    QList<planning::PlanEntryLine> entries =
        planning::readPlanEntries(ws.state.inplan_dir, openTable_, all ? QString() : p.departmentNumber());
    // readPlanEntries is given no kind of activity, so the choice in cvd is applied here, entry by
    // entry, through r1.
    entries.removeIf([activity](const planning::PlanEntryLine& e) { return !planning::quarterTakes(activity, e.r1); });
    const QString b2 = all ? QStringLiteral("Документы Плана ")
                           : QStringLiteral("Документы Плана подразделения ") + departmentLine->text();
    const QString b3 = QStringLiteral("за ") + QString::number(p.year()) + QStringLiteral(" год ") +
                       cb1->currentText() + QStringLiteral(" квартал") + planning::activityCaption(cvd->currentText());
    planning::writeQuarterReport(files::join(ws.state.inplan_dir, QStringLiteral("plan.xls")), out, entries, b2, b3);
    DataSource1->last();
    dialogs().showFile(out);
}

void Twg_inplan::Button12Click()
{
    if (openTable_.isEmpty())
        return;
    const QString out = reportPath(QStringLiteral("pl_god"));
    if (out.isEmpty())
        return;
    Twg_plan& p = plan();
    const bool all = ws.state.plan_admin && cball->isChecked();
    const QString choice = cvd->currentText();
    closeTable();
    closedLayout();
    planning::YearPlanInput in;
    in.dbPath = ws.state.db_path;
    in.planDir = ws.state.inplan_dir;
    in.today = text::today();
    in.year = p.year();
    in.department = all ? QString() : p.departmentNumber();
    in.activity = planning::activityOf(choice);
    files::makeLocalFolders();
    const QList<planning::YearPlanRow> rows = planning::collectYearPlan(in, files::localDbFolder());
    const QString b2 = all ? QStringLiteral("План Бюджета всех структурных подразделений ")
                           : QStringLiteral("План Бюджета подразделения ") + departmentLine->text();
    const QString b3 =
        QStringLiteral("за ") + QString::number(p.year()) + QStringLiteral(" год") + planning::activityCaption(choice);
    planning::writeYearReport(files::join(ws.state.inplan_dir, QStringLiteral("pl_god.xls")), out, rows, b2, b3);
    dialogs().showFile(out);
}
