// The requests window's files for the departments and the computing centre: "В подр." (payment marks in the
// departments' request tables), "Расход" and "Поступл" (cash-flow tables) and "ФинДеп" (the finance file).
#include "requests/department_files.h"
#include "requests/twnd_z.h"
#include "shell/export_mode_dialog.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QPushButton>

// Runs the export buttons, which the requests:: functions do the real work for. Work on the listed
// documents follows one path: the grid's data source is settled, listedDocuments opens a second
// cursor on the same table under the list's filter, and that cursor is handed over. The cash-flow
// pair shares one routine, told apart by a flag, and passes no cursor. Payment marks and cash-flow
// export take their period from dp1 and dp2, and both end by rereading the list.
void Twnd_z::connectDepartmentFiles()
{
    on(Button29, &QPushButton::clicked, &Twnd_z::Button29Click);
    on(Button14, &QPushButton::clicked, &Twnd_z::Button14Click);
    on(Button15, &QPushButton::clicked, &Twnd_z::Button15Click);
    on(Button21, &QPushButton::clicked, &Twnd_z::Button21Click);
}

void Twnd_z::Button29Click()
{
    if (!Tabz) {
        dialogs().message(requests::kSelectDocumentsFirst);
        return;
    }
    DataSource1->settle();
    // Taken before the write, because keepRowAfterWrite refreshes the list and falls back on this
    // row, clamped to the new row count, when the refresh leaves no current row.
    const int row = DataSource1->currentRow();
    dbf::Table source = listedDocuments();
    requests::markDepartmentPayments(ws.state, dialogs(), source, dp1->date(), dp2->date());
    keepRowAfterWrite(row);
}

void Twnd_z::cashFlowFile(bool receipts)
{
    const requests::CashFlowKind kind = receipts ? requests::CashFlowKind::Receipts : requests::CashFlowKind::Payments;
    const ui::WorkingState& s = ws.state;
    // Checked before the mode dialog, so a file still waiting in out_sbud_dir ends the action
    // before a new one is written.
    if (const std::optional<QString> waiting = requests::waitingCashFlowFile(s.out_sbud_dir, kind, s.dorn_mode)) {
        dialogs().message(requests::waitingCashFlowMessage(s.out_sbud_dir, *waiting), ui::MessageKind::Warning);
        return;
    }
    if (!ws.wnd_esim || ws.wnd_esim->showModal() != ui::ModalResult::Ok)
        return;
    const bool onlyNew = ws.wnd_esim->rg1->itemIndex() == 0;
    requests::writeCashFlowFile(ws.state, dialogs(), kind, onlyNew, dp1->date(), dp2->date());
    // The export runs without an open list, so the reread depends on there being one.
    if (Tabz && DataSource1->active())
        keepRowAfterWrite(DataSource1->currentRow());
}

void Twnd_z::Button14Click()
{
    cashFlowFile(false);
}

void Twnd_z::Button15Click()
{
    cashFlowFile(true);
}

void Twnd_z::Button21Click()
{
    if (!Tabz)
        return;
    DataSource1->settle();
    dbf::Table source = listedDocuments();
    requests::appendToFinanceFile(ws.state, dialogs(), source);
}
