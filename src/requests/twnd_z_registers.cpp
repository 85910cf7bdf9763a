// The requests window's register of requests ("Реестр"): the parameters dialog, the work tables reestr and r1,
// platzayv.txt, and the preview or the spreadsheet.
#include "requests/twnd_z.h"
#include "platform/text/clock.h"

#include "platform/dbf/scan.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/filter.h"
#include "requests/register_sheet.h"
#include "requests/report_values.h"
#include "requests/tw_r.h"
#include "tables/work_table.h"
#include "ui/report_rows.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Fills reestr with the rows as b1Click collected them, before any grouping: one record per row,
// in reading order. The row's key is what lands in NBAL, so a reader of reestr finds the grouping
// key there.
void writeReestr(dbf::Table& table, const std::vector<requests::RegisterRow>& rows)
{
    for (const requests::RegisterRow& r : rows) {
        table.append();
        table.field("SUMZ").set(r.sumz);
        table.field("SUM0").set(r.sum0);
        table.field("D2").set(r.d2);
        table.field("OSN").set(r.osn);
        table.field("N").set(r.n);
        table.field("NBAL").set(r.key);
        table.field("NMPOL").set(r.nmpol);
        table.field("GROUND").set(r.ground);
        table.field("R3").set(r.r3);
        table.field("srok").set(r.srok);
        table.post();
    }
}

// Fills r1 from the grouped result, which is what the preview prints. Unlike reestr it gets no
// NBAL, since the rows have been grouped by then.
void writeR1(dbf::Table& table, const requests::RegisterPrint& p)
{
    for (const requests::PrintRow& r : p.rows) {
        table.append();
        table.field("SUMZ").set(r.sumz);
        // A print row may carry no SUM0. The field is then left as append made it, which keeps a
        // missing amount apart from a real zero.
        if (r.sum0)
            table.field("SUM0").set(*r.sum0);
        table.field("D2").set(r.d2);
        table.field("OSN").set(r.osn);
        table.field("N").set(r.n);
        table.field("NMPOL").set(r.nmpol);
        table.field("GROUND").set(r.ground);
        table.field("R3").set(r.r3);
        table.field("srok").set(r.srok);
        table.post();
    }
}

} // namespace

void Twnd_z::connectRegisters()
{
    on(b1, &QPushButton::clicked, &Twnd_z::b1Click);
    connectPaidRegisters();
    connectStatement();
    connectUnitReports();
    connectExports();
    connectLists();
}

// Called from showForMode, so a date left in the dialog from an earlier opening goes back to the
// business date whenever the window is shown.
void Twnd_z::presetRegisterDate()
{
    if (ws.w_r)
        ws.w_r->dtr1->setDate(businessDate());
}

// Gathers the modes and the organisation choice into one value, so that filtering, grouping,
// labels and the sheet all work from the same snapshot within one run.
requests::RegisterContext Twnd_z::registerContext() const
{
    const ui::WorkingState& s = ws.state;
    requests::RegisterContext c;
    c.list = int(currentList());
    c.dorn = s.dorn_mode;
    c.luma = s.luma_mode;
    c.vayn = s.vayn_mode;
    c.orgKindSet = s.org_kind_set;
    c.organisation = rg14->itemIndex();
    // The scale must be positive: 0 or a negative value becomes 1000, while a set value such as 1
    // is kept.
    c.budgetScale = s.budget_scale > 0 ? s.budget_scale : 1000;
    return c;
}

// Runs the register in a fixed order: dialog, collected rows into reestr, grouped rows into r1,
// the text file, then either the spreadsheet or the preview.
void Twnd_z::b1Click()
{
    if (!Tabz || !ws.w_r)
        return;
    const ui::WorkingState& s = ws.state;
    if (s.dorn_mode && !s.luma_mode && currentList() == requests::RequestList::Prepared)
        dialogs().message(
            QStringLiteral("Внимание - Заявки на этапе ОФОРМЛЕНЫ еще не проверены по лимитам Графика Платежей"),
            ui::MessageKind::Warning);
    Tw_r& dialog = *ws.w_r;
    // The dialog must know the current list before it opens, because showModal returns only after
    // the user has finished with it.
    dialog.requestList = int(currentList());
    if (dialog.showModal() != ui::ModalResult::Ok)
        return;
    const requests::RegisterOptions o = dialog.options;
    const requests::RegisterContext c = registerContext();

    const QString folder = tables::workTableFolder(s.local_db_dir);
    dbf::Table reestr = tables::makeWorkTable(folder, QStringLiteral("reestr"), tables::registerRows);
    dbf::Table r1 = tables::makeWorkTable(folder, QStringLiteral("r1"), tables::registerPrint);

    // The window's table is read through a cursor of its own under the narrowed filter, so the list the
    // window shows (and its filter) never changes, whatever step fails.
    const QFileInfo file(Tabz->path());
    dbf::Table source = dbf::Table::open(file.absolutePath(), file.fileName());
    sql::setFilter(source, requests::registerFilter(filter_, o, c), sql::FilterOptions{true, true});
    std::vector<requests::RegisterRow> rows;
    // The filter narrows the records first and registerRow decides second; a record for which it
    // returns nothing is left out of the register.
    for (source.first(); !source.eof(); source.next())
        if (std::optional<requests::RegisterRow> row = requests::registerRow(requests::registerDocument(source.current()), o, c))
            rows.push_back(std::move(*row));
    writeReestr(reestr, rows);

    const bool toSheet = s.dorn_mode && o.excel;
    // The rows are moved into the grouping, so reestr has to be written before this line;
    // afterwards the vector has no dependable content.
    const requests::RegisterPrint print = requests::groupRegister(std::move(rows), o, c, toSheet);
    writeR1(r1, print);
    requests::writeWholeFile(files::join(s.db_path, QStringLiteral("platzayv.txt")), requests::registerText(print, o));

    const requests::RegisterLabels labels =
        requests::registerLabels(o, c, print, s.user_fio, text::now());
    // The refusal comes after the work tables and platzayv.txt are written, so these are renewed
    // even when the spreadsheet is turned down.
    if (o.excel && !s.dorn_mode) {
        dialogs().message(requests::kRegisterExcelRefusal, ui::MessageKind::Warning);
        return;
    }
    if (toSheet) {
        registerSheet(labels, print, o, c);
        return;
    }
    ui::TableRows printed(r1);
    dialogs().preview(report::buildDocument(requests::registerLayout(labels), printed));
}

void Twnd_z::registerSheet(const requests::RegisterLabels& labels, const requests::RegisterPrint& print,
                           const requests::RegisterOptions& o, const requests::RegisterContext& c)
{
    const QString out = files::join(files::makePath(files::localFolder()), requests::kRegisterSheetName);
    // The optional lets the workbook outlive the try block. Only a failure to open the template
    // becomes a message here; an error while filling or saving goes on to the caller.
    std::optional<sheet::Workbook> book;
    try {
        book.emplace(sheet::Workbook::openTemplate(files::join(ws.state.db_path, requests::kRegisterTemplate)));
    } catch (const std::exception& e) {
        dialogs().message(requests::kRegisterSheetRefusal + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                          ui::MessageKind::Warning);
        return;
    }
    requests::fillRegisterSheet(*book, labels, print, o, c, ws.state.user_fio);
    book->save(out);
    dialogs().showFile(sheet::xlsxPath(out));
}
