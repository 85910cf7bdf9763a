// The main window's exchange-file routines and the transfer of a file to the accounting system through the
// mail module, whose result the timer Tout waits for.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/files/programs.h"
#include "shell/exchange_files.h"
#include "tables/archive_names.h"
#include "ui/workstation.h"

#include <QTimer>

void Twnd_main::nfilesim(const QString& name, const QString& archiveName)
{
    auto& st = ws.state;
    const shell::ExportNames names = shell::exportNames(st.local_db_dir, st.accounting_dir, st.exchange_dir,
                                                        st.export_for_accounting, name, archiveName);
    st.exp_file = names.file;
    st.exp_send_copy = names.sendCopy;
    st.exp_archive_copy = names.archiveCopy;
}

QString Twnd_main::sap_vd0(const QString& code, bool forAccounting) const
{
    return shell::accountingActivityCode(code, forAccounting);
}

bool Twnd_main::getdoc_sap(const QDate& start, const QDate& end)
{
    const QString folder = ws.state.local_db_dir;
    const QString path = files::join(folder, QStringLiteral("doc_sap.dbf"));
    Tsap1.reset();
    // The previous extract goes first (refused while another copy reads it), so that a template that cannot
    // be copied leaves no extract rather than the old one.
    dbf::Table::remove(folder, QStringLiteral("doc_sap"));
    try {
        dbf::Table::copy(ws.state.db_path, QStringLiteral("etdoc"), folder, QStringLiteral("doc_sap"));
    } catch (const dbf::Error&) {
        // reported below as the extract not made
    }
    if (!dbf::Table::exists(folder, QStringLiteral("doc_sap"))) {
        dialogs().message(QStringLiteral("ошибка создания ") + path, ui::MessageKind::Warning);
        return false;
    }
    Tsap1 = std::make_unique<dbf::Table>(dbf::Table::open(folder, QStringLiteral("doc_sap")));
    const QDate after = end.addDays(1);
    const QStringList archives = tables::archiveListNames(datsql(true, start, after));
    shell::appendPaidDocuments(*Tsap1, ws.state.db_path, archives, start, end);
    return false;
}

// --- transfer ---

void Twnd_main::chooseTransferFile()
{
    if (transferAwaited())
        return;
    const std::optional<QString> file = dialogs().openFile(QStringLiteral("Выберите файл для передачи"),
                                                           QStringLiteral("*.txt (*.txt)"), ws.state.accounting_dir);
    if (!file)
        return;
    ws.state.transfer_file = *file;
    outr3();
}

// One transfer at a time: a second one would restart the wait, and the first one's log would then pass for
// the second file's result.
bool Twnd_main::transferAwaited()
{
    if (!Tout->isActive())
        return false;
    dialogs().message(QStringLiteral("Передача файла %1 еще не завершена. Дождитесь ее результата")
                          .arg(ws.state.transfer_file),
                      ui::MessageKind::Warning);
    return true;
}

void Twnd_main::outr3()
{
    if (transferAwaited())
        return;
    const QString mailDir = ws.state.mail_dir;
    const QString script = shell::mailScript(mailDir);
    if (mailDir.trimmed().isEmpty() || !files::exists(script)) {
        dialogs().message(QStringLiteral("Не найден модуль отправки файла %1").arg(script), ui::MessageKind::Warning);
        return;
    }
    const QString log = shell::transferLog(mailDir);
    if (files::exists(log) && !files::removeFile(log)) {
        dialogs().message(QString::fromUtf16(shell::kTransferLogBusy), ui::MessageKind::Warning);
        return;
    }
    if (!files::run(script, {ws.state.transfer_file}, false, mailDir).started) {
        dialogs().message(QStringLiteral("Не удалось запустить модуль отправки файла %1").arg(script),
                          ui::MessageKind::Warning);
        return;
    }
    Tout->start();
}

void Twnd_main::ToutTimer()
{
    const QString file = ws.state.transfer_file;
    const std::optional<QString> note = shell::finishTransfer(ws.state.mail_dir, file);
    if (!note)
        return;
    Tout->stop();
    lgop(QStringLiteral("POST r3 "), shell::transferLogText(*note, file));
    dialogs().message(shell::transferResultMessage(*note, file));
}
