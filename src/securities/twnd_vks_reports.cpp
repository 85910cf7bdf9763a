// The paper register's reports: the list dialog "Перечень", the report buttons,
// the build and preview of a list, the information sheet of the current paper
// and the cash statement.
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "securities/paper_cash_statement.h"
#include "securities/paper_layouts.h"
#include "securities/tw_emit.h"
#include "securities/twnd_vk_p.h"
#include "securities/twnd_vks.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDateEdit>

namespace {

// Runs the list reports, the information sheet and the cash statement behind the window's buttons.
// Button20Click asks for a list in a dialog, then refuses it, hands over to vip_kas, or stores the
// kind and variant of the report and calls ot6; Button21Click to Button24Click store a fixed kind
// and call ot6 at once. ot6 takes no arguments and reads reportKind_ and reportVariant_, so both
// must be set before the call. ot6 and vip_kas take their period from the date fields of wnd_vk_p
// and pass chooseIssuer to the builder as a callback. Button25Click stands apart and works from
// the current record of Qvv.
void previewAt70(ui::Workstation& ws, const report::Layout& layout, report::RowSource& rows)
{
    report::Document doc = report::buildDocument(layout, rows);
    doc.zoom = securities::kPaperPreviewZoom;
    ws.dialogs().preview(doc);
}

} // namespace

// Returns no value on any result but Yes, so the builder can tell a dismissed choice from a
// selected issuer.
std::optional<QString> Twnd_vks::chooseIssuer(const QStringList& issuers)
{
    Tw_emit& w = *ws.w_emit;
    w.prepare(issuers);
    if (ws.dialogs().runModal(w) != ui::ModalResult::Yes)
        return std::nullopt;
    return w.selectedIssuer();
}

void Twnd_vks::ot6()
{
    const int type = rg1->itemIndex();
    // A negative index means no paper type is selected, and then nothing is built.
    if (type < 0)
        return;
    settlePaper();
    securities::PaperReportRun run;
    run.kind = reportKind_;
    run.variant = reportVariant_;
    run.type = type;
    run.archiveList = listState_ == securities::paperListArchive;
    run.dbPath = ws.state.db_path;
    run.workFolder = tables::workTableFolder(ws.state.local_db_dir);
    run.d1 = ws.wnd_vk_p->dtp1->date();
    run.d2 = ws.wnd_vk_p->dtp2->date();
    run.workDate = text::parseDate(ws.state.work_date);
    // The callback holds a pointer to this window, so it must not be kept beyond the window's
    // life.
    run.chooseIssuer = [this](const QStringList& issuers) { return chooseIssuer(issuers); };
    const securities::PaperReport report = securities::buildPaperReport(run);
    dialogs().message(report.message);
    report::MemoryRowSource rows(report.fields, report.rows);
    previewAt70(ws, securities::paperListLayout(report.labels, text::now()), rows);
}

// Does not check the type itself: Button20Click has already returned on a negative index before it
// calls here.
void Twnd_vks::vip_kas()
{
    securities::CashStatementRun run;
    run.type = rg1->itemIndex();
    run.dbPath = ws.state.db_path;
    run.workFolder = tables::workTableFolder(ws.state.local_db_dir);
    run.d1 = ws.wnd_vk_p->dtp1->date();
    run.d2 = ws.wnd_vk_p->dtp2->date();
    run.chooseIssuer = [this](const QStringList& issuers) { return chooseIssuer(issuers); };
    const QString path = securities::buildCashStatement(run);
    // The hook is optional; without it the statement is still built, just not shown.
    if (showWorkbook)
        showWorkbook(path);
}

void Twnd_vks::Button20Click()
{
    const int type = rg1->itemIndex();
    if (type < 0)
        return;
    dialogs().message(securities::paperListNotice(listState_ == securities::paperListArchive));
    Twnd_vk_p& dialog = *ws.wnd_vk_p;
    dialog.prepare(text::today());
    if (ws.dialogs().runModal(dialog) != ui::ModalResult::Ok)
        return;
    // The outcome depends on two selections: the list picked in the dialog and the paper type
    // selected in this window.
    const securities::PaperListChoice choice = securities::paperListChoice(dialog.rg1->itemIndex(), type);
    switch (choice.outcome) {
    case securities::PaperListChoice::Outcome::Refused:
        dialogs().message(securities::kOwnListsOnly);
        return;
    case securities::PaperListChoice::Outcome::CashStatement:
        vip_kas();
        return;
    case securities::PaperListChoice::Outcome::Report:
        reportKind_ = choice.kind;
        reportVariant_ = choice.variant;
        ot6();
        return;
    }
}

// Opens no dialog, so the period is whatever the date fields of wnd_vk_p hold at that moment; the
// same goes for the three buttons below.
void Twnd_vks::Button21Click()
{
    reportKind_ = securities::Depository;
    reportVariant_ = 0;
    ot6();
}

void Twnd_vks::Button22Click()
{
    reportKind_ = securities::CashDesk;
    reportVariant_ = 0;
    ot6();
}

void Twnd_vks::Button23Click()
{
    reportKind_ = securities::PaidNotIssued;
    reportVariant_ = 0;
    ot6();
}

void Twnd_vks::Button24Click()
{
    reportKind_ = securities::Overdue;
    reportVariant_ = 0;
    ot6();
}

void Twnd_vks::Button25Click()
{
    if (!Qvv->settleOnRecord())
        return;
    QVariantMap paper;
    // Names go in as capitals, so a lookup in the map does not depend on how the table spells its
    // fields.
    for (const ui::CursorField& f : Qvv->fields())
        paper.insert(f.name.toUpper(), Qvv->value(f.name));
    // The sheet's data is already in the layout through the map, so the source supplies a single
    // row without columns.
    report::MemoryRowSource once({}, {QVariantList{}});
    ws.dialogs().preview(report::buildDocument(securities::paperSheetLayout(paper), once));
}
