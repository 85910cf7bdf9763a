// The budget window's printed reports "1".."4": the shown rows into tmpbal and
// budget.txt, then the report's form in the preview.
#include "budget/budget_reports.h"
#include "budget/twnd_bud.h"
#include "platform/files/whole_file.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/text/clock.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

void Twnd_bud::printbud(int report)
{
    auto& st = ws.state;
    const bool receipts = st.bud_receipts;
    ui::DataSource* view = receipts ? Qv11 : Qve1;
    if (!view->active())
        return;
    // The zero rows leave the classic view for the report and after it.
    if (!receipts && noZerosBox->isChecked() && !Edit7->text().trimmed().isEmpty()) {
        openView(Qve1, budget::withoutZeroRows(queries_.value(Qve1)));
        dialogs().message(budget::kZeroRowsNotice);
    }
    const QString level = rg1->items().value(rg1->itemIndex());

    std::vector<budget::ReportRow> rows;
    for (int row = 0; row < view->rowCount(); ++row) {
        const budget::BudgetValues values = rowValues(*view, row);
        const auto type = values.find(QStringLiteral("T"));
        if (type != values.end() && type->second.toInt() == 9)
            continue;
        rows.push_back(budget::reportRow(values, receipts));
    }
    budget::writeReportTable(tables::workTableFolder(st.local_db_dir), rows);
    files::saveFile(QDir(st.db_path).filePath(QStringLiteral("budget.txt")), budget::budgetText(report, rows));

    // Year and quarter of the level line: the last row's quarter, the year of the
    // table (of the source table while a calculation is shown).
    const QString table = reportCaption_.isEmpty() ? st.bud_table_work : sourceTable_;
    const QString quarter =
        view->isEmpty()
            ? QString()
            : view->value(view->rowCount() - 1, view->fieldIndex(QStringLiteral("KV"))).toString().trimmed();
    budget::ReportCaptions captions;
    captions.calculationCaption = reportCaption_;
    captions.levelLine = budget::levelLine(level, reportCaption_, quarter, table.mid(receipts ? 2 : 1, 4));
    captions.userFio = st.user_fio;
    captions.printed = text::now();
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const budget::ReportRow& r : rows)
        values.push_back(budget::reportValues(r));
    report::MemoryRowSource source(budget::reportFields(), std::move(values));
    dialogs().preview(report::buildDocument(budget::reportLayout(report, captions), source));
}

void Twnd_bud::Button4Click()
{
    printbud(budget::reportNumber(1, ws.state.bud_receipts));
}

void Twnd_bud::Button7Click()
{
    printbud(budget::reportNumber(2, ws.state.bud_receipts));
}

void Twnd_bud::Button8Click()
{
    printbud(3);
}

void Twnd_bud::Button9Click()
{
    printbud(4);
}
