// The requests window's spreadsheet reports over paid documents: "Сводная" (business units), "АКТ ЛЮМА" (act of
// transfer) and "Проверка" (remarks on primary documents).
#include "requests/twnd_z.h"

#include "budget/period_collection.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "requests/salary_summary.h"
#include "requests/twnd_dep.h"
#include "requests/unit_reports.h"
#include "tables/work_table.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A report's working copy of its template in ~/qel: the template opened (a missing one names itself).
sheet::Workbook openTemplate(const QString& dbPath, const QString& name)
{
    return sheet::Workbook::openTemplate(files::join(dbPath, name));
}

// Joins the template's own name to the local folder, so the filled report is saved apart from its
// template in the database folder, and a later run of the same report saves to the same path.
QString localCopy(const QString& name)
{
    return files::join(files::makePath(files::localFolder()), name);
}

} // namespace

void Twnd_z::connectUnitReports()
{
    on(Button25, &QPushButton::clicked, &Twnd_z::Button25Click);
    on(Button42, &QPushButton::clicked, &Twnd_z::Button42Click);
    on(Button43, &QPushButton::clicked, &Twnd_z::Button43Click);
    connectSalarySummaries();
}

// Declining the question or closing the department window without Ok ends the run before anything
// is read or written. The callback given to writeUnitSummary shows its message once the payments
// are collected and before the template is opened.
void Twnd_z::Button25Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    // The department window is tested first, so without it the handler returns before asking the
    // question.
    if (!ws.wnd_dep || !dialogs().confirm(requests::unitSummaryQuestion(start, end)))
        return;
    if (ws.wnd_dep->showModal() != ui::ModalResult::Ok)
        return;
    // Leaving the box blank gives an empty list, which the summary takes as no limit on
    // departments.
    const QStringList departments = requests::departmentList(ws.wnd_dep->Edit1->text());
    requests::writeUnitSummary(s.db_path, tables::workTableFolder(s.local_db_dir), start, end, departments,
                               [this] { dialogs().message(requests::kCloseExcelWaitText); });
    dialogs().message(requests::kSummaryDoneText);
}

void Twnd_z::Button42Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    if (!dialogs().confirm(requests::actQuestion(start, end)))
        return;
    tables::workTableFolder(s.local_db_dir);   // the collection's folder, made when missing
    // The collection has to run before fillAct, which reads its rows back from the collection's
    // folder.
    budget::getdocd(s, dialogs(), 3, -1, start, end, -1, false, true);
    sheet::Workbook book = openTemplate(s.db_path, requests::kActTemplate);
    requests::fillAct(book, budget::collectionFolder(s), start, end, text::today());
    const QString path = localCopy(requests::kActTemplate);
    book.save(path);
    dialogs().showFile(sheet::xlsxPath(path));
}

// There is no question to decline here and no collection to run: fillCheck reads the payment
// archives directly.
void Twnd_z::Button43Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    dialogs().message(requests::checkMessage(start, end));
    sheet::Workbook book = openTemplate(s.db_path, requests::kCheckTemplate);
    requests::fillCheck(book, s.db_path, start, end, text::today());
    const QString path = localCopy(requests::kCheckTemplate);
    book.save(path);
    dialogs().showFile(sheet::xlsxPath(path));
}

void Twnd_z::connectSalarySummaries()
{
    on(Button32, &QPushButton::clicked, &Twnd_z::Button32Click);
    on(Button35, &QPushButton::clicked, &Twnd_z::Button35Click);
}

// The callback shows what was left out, then the request to close Excel, while salarySummary is
// still at work; the summary's own messages follow after it returns.
void Twnd_z::sprst(const QString& kind)
{
    const requests::SalarySummary summary = requests::salarySummary(
        ws.state.db_path, kind, text::today(), [this](const QStringList& leftOut) {
            for (const QString& m : leftOut)
                dialogs().message(m, ui::MessageKind::Warning);
            dialogs().message(requests::kCloseExcelText);
        });
    // An empty path means there is no workbook to show, so the same messages then appear as
    // warnings and no file is opened.
    for (const QString& m : summary.messages)
        dialogs().message(m, summary.path.isEmpty() ? ui::MessageKind::Warning : ui::MessageKind::Information);
    if (!summary.path.isEmpty())
        dialogs().showFile(summary.path);
}
