// The main window's period collection methods, over the collection of budget/period_collection.
#include "shell/main_window.h"

#include "ui/workstation.h"

// Hands period collection to the budget routines, adding the workstation's state and dialogs that
// callers need not know about. The two collecting methods start a run, while gbdr and gbdp add
// payments or receipts to a builder the caller owns.
void Twnd_main::getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage, bool inWork,
                        bool bankMarks, const budget::CollectionProgress& progress)
{
    budget::getdocd(ws.state, dialogs(), kind, contract, first, last, stage, inWork, bankMarks, progress);
}

void Twnd_main::getdoc(int kind, const QDate& first, const QDate& last, const budget::ReportFilter& filter,
                       const budget::CollectionProgress& progress)
{
    // Other kinds use the caller's filter untouched.
    if (kind != 3) {
        budget::getdoc(ws.state, dialogs(), kind, first, last, filter, progress);
        return;
    }
    // Kind 3 takes the execution report's department and indicators, as that window left them.
    budget::ReportFilter chosen = filter;
    // Here -1 means no department, leaving the number empty; 12 becomes "12", and 0 still counts
    // as a department. Fields not assigned below keep the caller's values.
    chosen.department = ws.state.bqel_dep_no != -1;
    chosen.departmentNumber = chosen.department ? QString::number(ws.state.bqel_dep_no) : QString();
    chosen.departmentName = ws.state.bqel_dep_name;
    chosen.cfo = ws.state.bqel_cfo;
    chosen.project = ws.state.bqel_project;
    chosen.activity = ws.state.bqel_activity;
    budget::getdoc(ws.state, dialogs(), kind, first, last, chosen, progress);
}

void Twnd_main::gbdr(budget::CollectionBuilder& docot, const QString& table, const budget::Selection& selection,
                     bool archive, bool bankMarks)
{
    docot.addPayments(table, selection, archive, bankMarks);
}

void Twnd_main::gbdp(budget::CollectionBuilder& docot, const QString& table, const budget::Selection& selection,
                     bool bankMarks)
{
    docot.addReceipts(table, selection, bankMarks);
}

int Twnd_main::fgpx(const QString& name)
{
    // The department list is constructed anew from the database path on each call, which matters
    // if names are looked up in a loop.
    return budget::departmentNumber(budget::Departments(ws.state.db_path), name, dialogs());
}
