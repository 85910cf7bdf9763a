// The budget window's "Статья": the statement of the current row's article for
// the chosen period.
#include "budget/article_statement.h"
#include "budget/budget_reports.h"
#include "budget/twnd_bud.h"
#include "platform/files/whole_file.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>

// Goes from the current row to a previewed statement: the period is chosen and confirmed, getstr
// rebuilds tmpdoc for the article, and its documents are read back, summed and set against the
// row's plan. A missing period, a missing row or a No returns before tmpdoc is touched.
void Twnd_bud::Button21Click()
{
    const auto& st = ws.state;
    ui::DataSource* view = budgetView();
    const bool onRow = view->settleOnRecord();
    settleRows();
    dts1->setDate(dts1->date().addDays(-1));
    // Item 5 stands for the free date range, the one period the central mode uses here.
    if (central())
        rb1->setItemIndex(5);
    const int item = rb1->itemIndex();
    if (item < 0) {
        dialogs().message(QStringLiteral("Предварительно укажите период"));
        return;
    }
    if (!onRow)
        return;
    const budget::BudgetValues row = rowValues(*view, view->currentRow());
    // Names are looked up in capitals, so "zpd" finds "ZPD". A field the row lacks gives an empty
    // text here and 0 in amount, not an error.
    const auto field = [&row](const char* name) {
        const auto it = row.find(QString::fromLatin1(name).toUpper());
        return it == row.end() ? QString() : it->second.toString().trimmed();
    };
    const auto amount = [&row](const char* name) {
        const auto it = row.find(QString::fromLatin1(name).toUpper());
        return it == row.end() ? 0.0 : it->second.toDouble();
    };
    const QString code = field("TPB");
    const QString itemText = rb1->items().value(item);
    const bool fromDate = item == 5;
    const QString question =
        fromDate ? QStringLiteral("ФОРМИРУЕМ Справку по статье ") + code + QStringLiteral(" ЗА ") +
                       QStringLiteral(" за период  . Выбор заявок c ") + text::formatDate(dts1->date()) +
                       QStringLiteral(" по - ") + text::formatDate(dtp1->date()) + QStringLiteral(" .ВЫ УВЕРЕНЫ? ")
                 : QStringLiteral("ФОРМИРУЕМ Справку по статье ") + code + QStringLiteral(" ЗА ") + periodTable() +
                       QStringLiteral(" квартал . Выбор заявок за ") + itemText + QStringLiteral(" месяц по - ") +
                       text::formatDate(dtp1->date()) + QStringLiteral(" .ВЫ УВЕРЕНЫ?");
    // Asked before period_ is set and getstr runs, so a No leaves both the period and tmpdoc as
    // they were.
    if (!dialogs().confirm(question))
        return;
    // Radio items count from 0, while getdates and getdofin take them from 1: item 3 is passed on
    // as 4.
    if (fromDate)
        period_ = {dts1->date(), dtp1->date()};
    else if (!getdates(item + 1))
        return;
    // A failed rebuild stops here with its message: nothing is printed from what
    // tmpdoc held before.
    getstr(code);

    const QString folder = tables::workTableFolder(st.local_db_dir);
    const std::vector<budget::StatementRow> rows =
        budget::withGroupRows(budget::readStatementDocuments(folder), st.bud_receipts);

    budget::StatementPlans plans;
    static const char* const current[3] = {"SM1T", "SM2T", "SM3T"};
    static const char* const debt[3] = {"SM1Z", "SM2Z", "SM3Z"};
    // One row per radio item, one column per month of the quarter: items 0 to 2 take a single
    // month, 3 the first two, 4 all three. Item 3 with SM1T 10, SM2T 5 and SM3T 7 gives cp 15.
    // Item 5 has no row, so the fromDate guard below also keeps the index in range; cp and zp then
    // stay 0.
    static const bool months[5][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}, {true, true, true}};
    double cp = 0, zp = 0;
    if (!fromDate)
        for (int m = 0; m < 3; ++m)
            if (months[item][m]) {
                cp += amount(current[m]);
                zp += amount(debt[m]);
            }
    // The row's amounts are multiplied by 1000 to bring them to the unit of the sums paid. One
    // plan line can be fed from different fields: ot takes the chosen months of SM1Z to SM3Z for
    // receipts, but ZPT for expenses.
    if (central()) {
        plans.cp = getplandorn(row) * 1000;
    } else if (st.bud_receipts) {
        plans.cp = cp * 1000;
        plans.ot = zp * 1000;
        plans.dp = amount("SB") * 1000;
        plans.od = amount("SB1") * 1000;
    } else {
        plans.cp = cp * 1000;
        plans.zp = zp * 1000;
        if (!fromDate) {
            const budget::UnitSums paid = getdofin(item + 1);
            // The sums are keyed by article and unit as encoded bytes, so both are encoded before
            // the search. With SO 12 and 4500 found, dp is 12000 - 4500 = 7500; without an entry
            // nothing is taken off.
            const auto it = paid.find({text::encode(code).toStdString(), text::encode(field("DEP")).toStdString()});
            plans.dp = amount("SO") * 1000 - (it == paid.end() ? 0.0 : it->second);
        }
        plans.od = amount("zpd") * 1000;
        plans.ot = amount("zpt") * 1000;
        plans.oz = amount("zpz") * 1000;
    }
    const std::vector<budget::SummaryLine> summary =
        budget::summaryLines(plans, budget::statementSums(rows), central());

    budget::StatementCaptions captions;
    captions.receipts = st.bud_receipts;
    captions.title = st.bud_receipts ? QStringLiteral("Справка о поступлениях") : QStringLiteral("Справка о платежах");
    captions.article = central() ? QStringLiteral(" По бюджету -  ЦФО ") + field("ZFO") + QStringLiteral(" Проект ") +
                                       field("PROEKT") + QStringLiteral(" Вид ") + field("VIDDT") +
                                       QStringLiteral(" Статья ") + code + u' ' + field("NMB")
                                 : QStringLiteral("Статья бюджета - ") + code + u' ' + field("NMB");
    QString period;
    if (!central()) {
        // The organisation of the classic view's current row; none while that view
        // is closed.
        const QString unit =
            Qve1->active() && !Qve1->isEmpty() ? Qve1->value(QStringLiteral("DEP")).toString().trimmed() : QString();
        period = (unit.isEmpty() ? QString() : unitNames_.value(unit)) + QStringLiteral(". ");
    }
    if (fromDate) {
        period += QStringLiteral("Период         - Док. с ") + text::formatDate(dts1->date()) + QStringLiteral(" по ") +
                  text::formatDate(dtp1->date());
        if (central()) {
            period += QStringLiteral(" .План за ");
            for (QCheckBox* box : quarterChecks)
                if (box->isChecked())
                    period += u' ' + box->text();
        }
    } else {
        period += QStringLiteral("Период         - ") + itemText + QStringLiteral(" месяц по -") +
                  text::formatDate(dtp1->date());
    }
    captions.period = period;
    captions.userFio = st.user_fio;
    captions.printed = text::now();

    // The rows also go out as text, under a fixed name in the database folder, before the preview
    // opens.
    files::saveFile(QDir(st.db_path).filePath(QStringLiteral("spravka.txt")), budget::statementText(rows));
    // Each list has to hold its values in the order of statementFields(), so a column added there
    // needs its value in statementValues too.
    std::vector<QVariantList> values;
    for (const budget::StatementRow& r : rows)
        values.push_back(budget::statementValues(r));
    report::MemoryRowSource source(budget::statementFields(), std::move(values));
    dialogs().preview(report::buildDocument(budget::statementLayout(captions, summary), source));
}
