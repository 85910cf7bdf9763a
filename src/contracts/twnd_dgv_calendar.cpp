// "Календ.отч." of the contracts window: the calendar report of the contracts shown, written to excel/AGDG.xlsx of
// the database folder.
#include "contracts/calendar_report.h"
#include "contracts/tw_agdg.h"
#include "contracts/twnd_dgv.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "tables/archive_names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>

// Builds the calendar payments report for the contracts listed in the heads grid and saves it as a
// workbook. The dialog supplies the period and four filter texts; the period selects the payment
// archives, and the grid's records select the contracts. Nothing is created on disk until the user
// has confirmed and the period has been accepted. Payments are then gathered per contract code and
// written, with the contracts, into a copy of the template. Each refusal returns before the
// template is opened.
void Twnd_dgv::Button22Click()
{
    if (!Tdg->active())
        return;
    // Leaves any edit in progress first; a refusal there stops the report before the dialog opens.
    settle();
    Tw_agdg& d = ws.create(ws.w_agdg);
    if (d.showModal() != ui::ModalResult::Ok)
        return;
    const QDate from = d.dtp1->date(), to = d.dtp2->date();
    const QString db = dataFolder();
    const auto kind = tables::ArchiveKind::Payments;
    const QString list = tables::archiveList(kind, from, to);
    if (!dialogs().confirm(QStringLiteral("ФОРМИРУЕМ отчет по агентским договорам ?  Выбор документов за период по "
                                          "дате ОПЛАТЫ \r\n") +
                           list + QStringLiteral("\r\n .ВЫ УВЕРЕНЫ? (закройте EXCEL)")))
        return;
    const QString refusal = contracts::calendarPeriodRefusal(from, to);
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    // A month without its archive yet reads as an empty one; the tables are made once the period is accepted.
    for (const QString& base : tables::archiveListNames(list))
        tables::ensureArchiveTable(db, tables::archiveTemplate(kind), base);
    const QList<contracts::CalendarContract> shown = contracts::calendarContracts(db, headTable(), shownRecords(Tdg));
    const QString tooMany = contracts::tooManyStages(shown);
    if (!tooMany.isEmpty()) {
        dialogs().message(tooMany, ui::MessageKind::Warning);
        return;
    }
    contracts::CalendarFilter filter{d.Edit1->text(), d.Edit2->text(), d.Edit3->text(), d.Edit4->text()};
    const QStringList archives = contracts::calendarArchives(tables::archiveListNames(list), from);
    QSet<qint64> codes;
    // A set, so a code that occurs twice among the contracts is handed to calendarPayments once.
    for (const contracts::CalendarContract& c : shown)
        codes.insert(c.code);
    // Allows two steps per contract, so 30 contracts give a range of 0 to 60; the callback given
    // to writeCalendarReport advances the bar by one per call.
    ProgressBar1->setRange(0, 2 * int(shown.size()));
    ProgressBar1->setValue(0);
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(db, QStringLiteral("agdg.xls")));
    const QHash<qint64, contracts::MonthSums> paid = contracts::calendarPayments(db, archives, from, filter, codes);
    contracts::writeCalendarReport(book, from, to, int(archives.size()), filter, shown, paid,
                                   [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
    ProgressBar1->setValue(0);
    const QString folder = files::join(db, QStringLiteral("excel"));
    QDir().mkpath(folder);
    // The template stays in the database folder and the result goes to its excel subfolder, so
    // saving doesn't overwrite agdg.xls.
    const QString out = sheet::xlsxPath(files::join(folder, QStringLiteral("AGDG.xls")));
    book.save(out);
    dialogs().message(QStringLiteral("Отчет в EXCEL сформирован в файле ") + QDir::toNativeSeparators(out));
}
