// The receipts window's exchange files: the export for the budgeting and accounting systems with its copies,
// the finance department file and the plain list.
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "shell/export_copies.h"
#include "shell/export_mode_dialog.h"
#include "shell/main_window.h"
#include "statements/receipt_exports.h"
#include "statements/receipts.h"
#include "statements/twnd_pos.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

// "В текст.файл".
void Twnd_pos::Button7Click()
{
    if (!table || !dialogs().confirm(QStringLiteral("ФОРМИРУЕМ файл документов поступлений ?")))
        return;
    const QString path = files::join(ws.state.local_db_dir, QStringLiteral("postypl.txt"));
    const int count = statements::writeReceiptList(*table, path);
    reread(table->recNo());
    dialogs().message(QStringLiteral("В файл ") + path + QStringLiteral(" выгружено ") + QString::number(count) +
                      QStringLiteral(" документов"));
}

// "В фин.деп.".
void Twnd_pos::Button12Click()
{
    if (!table)
        return;
    statements::appendFinanceRows(*table, ws.state.db_path);
    reread();
    dialogs().message(QStringLiteral("Завершена выгрузка поступлений"));
}

// "-> ВИРС".
void Twnd_pos::Button14Click()
{
    // outsim1 takes the target system from this flag, so it is set before the call.
    ws.state.export_for_accounting = false;
    outsim1();
}

// "-> БУХ".
void Twnd_pos::Button17Click()
{
    ws.state.export_for_accounting = true;
    outsim1();
}

// Runs the export for both buttons: asks for the mode, builds the names, writes the file, makes
// the copies, then logs and reports. Without an open table or one of the two windows it returns
// before asking.
void Twnd_pos::outsim1()
{
    auto& st = ws.state;
    // Cleared ahead of the early returns, so a cancelled export leaves no message or status from
    // the one before.
    st.exp_message.clear();
    st.exp_status.clear();
    if (!table || !ws.wnd_esim || !ws.wnd_main)
        return;
    if (dialogs().runModal(*ws.wnd_esim) != ui::ModalResult::Ok)
        return;
    // Index 1 turns the restriction to new receipts off; any other index leaves it on.
    const bool onlyNew = ws.wnd_esim->rg1->itemIndex() != 1;
    const bool accounting = st.export_for_accounting;
    // The export reads the table itself, so an edit still open in the data source is settled
    // first.
    Tabpos->settle();
    const shell::ExportNames names = shell::freeExportNames(text::now(), [&](const QDateTime& moment) {
        const statements::ReceiptExportName n =
            statements::receiptExportName(onlyNew, periodStart(), periodEnd(), moment, st.user_deps);
        // The three names are read back from the shared state right after this call, before names
        // for another moment can replace them.
        ws.wnd_main->nfilesim(n.name, n.archiveName);
        return shell::ExportNames{st.exp_file, st.exp_send_copy, st.exp_archive_copy};
    });
    statements::ReceiptExportOptions o;
    o.accounting = accounting;
    o.onlyNew = onlyNew;
    o.luma = st.luma_mode;
    o.articles0305 = st.right_articles_0305;
    o.extraValues = st.extra_values;
    o.activityCode = [this, accounting](const QString& code) { return ws.wnd_main->sap_vd0(code, accounting); };
    // Taken before the export gets the table, so reread can return to the receipt that was current
    // whatever the writing does to the table's position.
    const qint64 at = table->recNo();
    const int count = statements::writeReceiptExport(*table, o, names.file);
    reread(at);
    const shell::ExportCopies copies = shell::copyExport(names, accounting);
    st.exp_message = statements::receiptExportMessage(accounting, count) + copies.message;
    st.exp_status = copies.status;
    ws.wnd_main->lgop(QStringLiteral("OUT ") + copies.status, names.file + u' ' + QString::number(count) +
                                                                 QStringLiteral("шт"));
    dialogs().message(st.exp_message);
    // A kept local file gets its own log line and a warning naming it, after the general message.
    if (copies.localKept) {
        ws.wnd_main->lgop(QStringLiteral("Копия эксп.файла "), names.file);
        dialogs().message(QStringLiteral("Копия файла сохранена в ") + names.file, ui::MessageKind::Warning);
    }
}
