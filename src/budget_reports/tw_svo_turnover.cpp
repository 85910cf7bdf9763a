// "Сформировать спр.об.": the turnover statement of the requests window's period, grouped over docot in the
// grid and written into the reference workbook (receipts on its second sheet, payments on its third).
#include "budget/period_collection.h"
#include "budget_reports/summary_report.h"
#include "budget_reports/tw_svo.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "ui/data_source.h"
#include "ui/query_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>

// Collects the documents of the requests window's period, groups them with one query and uses the
// result twice, for the grid and for the workbook. The groups are copied into a vector first,
// because the query itself is then handed over to the grid's cursor. Without the requests window
// or either of its date fields the method returns silently.
void Tw_svo::Button3Click()
{
    ui::Window* requests = ws.window(u"wnd_z");
    auto* dp1 = requests ? requests->findChild<QDateEdit*>(QStringLiteral("dp1")) : nullptr;
    auto* dp2 = requests ? requests->findChild<QDateEdit*>(QStringLiteral("dp2")) : nullptr;
    if (!dp1 || !dp2)
        return;
    dialogs().message(QStringLiteral("Сначала закройте все таблицы в EXCEL !"));
    ws.wnd_main->getdoc(3, dp1->date(), dp2->date());
    DataSource1->close();
    // The query reads what getdoc has just collected, so it must follow it. Two documents of 100
    // and 250 with equal nbalkr, pr and rvz become one row with the sum 350 and KOL 2.
    sql::Query qc(budget::collectionFolder(ws.state),
                  QStringLiteral("select rvz as V_OPL,pr as TIP,nbalkr as STATIA ,sum(sumrur)as SUMMA_ZA_PERIOD , "
                                 "count(*) as KOL from docot group by nbalkr,pr,rvz"));
    std::vector<budget_reports::TurnoverGroup> groups;
    for (qc.first(); !qc.eof(); qc.next())
        groups.push_back({qc.field("V_OPL").asString(), qc.field("TIP").asString(), qc.field("STATIA").asString(),
                          qc.field("SUMMA_ZA_PERIOD").asDouble()});
    // The copying loop leaves the query at its end; rewinding lets the grid start on the first
    // group. After the move below qc must not be used.
    qc.first();
    DataSource1->open(std::make_unique<ui::QueryCursor>(std::move(qc)));

    const QString name = QStringLiteral("справка.xls");
    sheet::Workbook book = reportTemplate(name);
    const double total = budget_reports::writeTurnover(book.sheet(2), book.sheet(3), groups);
    const QString path = outputPath(name);
    book.save(path);
    showWorkbook(path);
    dialogs().message(QStringLiteral("Сводный отчет сформирован в файле EXCEL (") + QDir::toNativeSeparators(path) +
                      QStringLiteral(").Найдено документов на общую сумму ") + u'\n' +
                      text::formatNumber(total, u"#,#.00"));
}
