// Start-up's pass over the shared folders for what stopped copies left.
#include "shell/interrupted_work.h"

#include "platform/dbf/kept_files.h"
#include "platform/dbf/transaction.h"
#include "platform/files/local_folder.h"
#include "platform/message_error.h"
#include "tables/bank_folders.h"
#include "tables/table_once.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <optional>

namespace shell {

namespace {

// Adds `folder` (once, as its real path) when it is one.
void addFolder(QStringList& out, const QString& folder)
{
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.isDir() && !out.contains(info.canonicalFilePath()))
        out << info.canonicalFilePath();
}

// `root` and the folders directly under it; a journals folder itself holds no tables or files of ours.
void addWithSubfolders(QStringList& out, const QString& root)
{
    if (root.isEmpty())
        return;
    addFolder(out, root);
    for (const QFileInfo& sub : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (sub.fileName().compare(QLatin1String("journal"), Qt::CaseInsensitive) != 0)
            addFolder(out, sub.filePath());
}

// Every folder a stopped copy may have left something in.
QStringList foldersOfStoppedWork(const ui::WorkingState& st)
{
    QStringList folders = sharedTableFolders(st);
    for (const QString& folder : bankAndExportFolders(st))
        if (!folders.contains(folder))
            folders << folder;
    return folders;
}

// The record goes only once the user has seen the message.
void tellKeptFile(ui::Dialogs& dialogs, dbf::KeptFile& kept)
{
    dialogs.message(kept.text(), ui::MessageKind::Warning);
    kept.told();
}

} // namespace

QStringList sharedTableFolders(const ui::WorkingState& st)
{
    QStringList out;
    for (const QString& root : {st.db_path, st.inplan_dir, st.plan_db_path})
        addWithSubfolders(out, root);
    addFolder(out, st.local_db_dir);
    return out;
}

QStringList bankAndExportFolders(const ui::WorkingState& st)
{
    QStringList out;
    // The bank's own folders are left alone: only the one its files are written into.
    try {
        for (const QString& folder : tables::bankClientFolders(st.db_path))
            addFolder(out, folder);
    } catch (const platform::MessageError&) {
        // the accounts unreadable now: their folders wait for the next start
    }
    addFolder(out, QDir(files::localFolder()).filePath(QStringLiteral("1")));
    for (const QString& root : {st.out_sbud_dir, st.exchange_dir, st.accounting_dir, st.inout_dir})
        addWithSubfolders(out, root);
    return out;
}

QStringList recoverInterruptedWork(const ui::WorkingState& st)
{
    const QStringList folders = foldersOfStoppedWork(st);
    // Every journal first: a journal rolled back puts back what its copy took aside in any of these folders.
    QStringList failures;
    std::optional<dbf::UnfinishedOperation> unfinished;
    for (const QString& folder : folders) {
        try {
            dbf::recoverJournals(folder);
        } catch (const dbf::UnfinishedOperation& e) {
            if (!unfinished)
                unfinished = e;
        } catch (const platform::MessageError& e) {
            failures << e.message();
        }
    }
    for (const QString& folder : folders) {
        tables::removeAbandonedScratch(folder);
        dbf::removeAbandonedFiles(folder);
    }
    if (unfinished)
        throw *unfinished;
    return failures;
}

QString unfinishedAtStartText(const dbf::UnfinishedOperation& e)
{
    return QStringLiteral("Не удалось завершить операцию, прерванную при прошлой работе программы: %1.\n"
                          "Программа закрывается, чтобы не показывать наполовину записанные данные. Запустите ее "
                          "снова, когда диск или сетевая папка будут доступны.")
        .arg(e.cause());
}

std::unique_ptr<QObject> tellKeptFilesLater(ui::Dialogs& dialogs)
{
    auto teller = std::make_unique<QObject>();
    dbf::whenFileKeptBeside([teller = QPointer<QObject>(teller.get()), &dialogs](std::shared_ptr<dbf::KeptFile> kept) {
        // Dropped untold with the teller (the program ending first): its record stays for the next start.
        if (teller)
            QMetaObject::invokeMethod(
                teller, [&dialogs, kept] { tellKeptFile(dialogs, *kept); }, Qt::QueuedConnection);
    });
    return teller;
}

void tellKeptFiles(const ui::WorkingState& st, ui::Dialogs& dialogs)
{
    for (const QString& folder : foldersOfStoppedWork(st))
        for (const std::shared_ptr<dbf::KeptFile>& kept : dbf::keptFilesToTell(folder))
            tellKeptFile(dialogs, *kept);
}

} // namespace shell
