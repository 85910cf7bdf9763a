// Shared services of the exports to the accounting and finance systems: the names of an export file and its
// two copies, the accounting system's activity codes, the extract of paid documents for the accounting
// export, and the transfer of a file through the mail module.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace dbf {
class Table;
}

namespace shell {

// --- export file names (Twnd_main.nfilesim) ---

struct ExportNames {
    QString file;         // written in the local folder
    QString sendCopy;     // for the receiving system
    QString archiveCopy;  // its archive copy
};

// `name` and `archiveName` begin with "\" and may hold folders written with "\" ("\arh\zay.txt" lands in
// the subfolder arh). The copies go to `accountingDir` when `forAccounting`, else to `exchangeDir`.
ExportNames exportNames(const QString& localDbDir, const QString& accountingDir, const QString& exchangeDir,
                        bool forAccounting, const QString& name, const QString& archiveName);

// --- activity codes (Twnd_main.sap_vd0) ---

// The accounting system's four-digit code of an activity kind when `forAccounting`; any code it has no
// counterpart for, and every code without the flag, is returned unchanged.
QString accountingActivityCode(const QString& code, bool forAccounting);

// --- accounting extract (Twnd_main.getdoc_sap) ---

// Appends to `extract` every document of the `archives` (tables of `dbPath`) paid from `from` to `to`
// inclusive, copying field values by position. Returns how many were appended. Throws dbf::Error.
qint64 appendPaidDocuments(dbf::Table& extract, const QString& dbPath, const QStringList& archives, QDate from,
                           QDate to);

// --- transfer through the mail module (Twnd_main.outr3, ToutTimer) ---

// The mail module: rfc.bat of the mail folder, on this system the shell script rfc.sh beside it.
QString mailScript(const QString& mailDir);
QString transferLog(const QString& mailDir);

// The note of a finished transfer, once the mail module has left its log; nothing while it has not. A log of
// more than one byte is a failure and keeps the file; otherwise the sent file is deleted.
std::optional<QString> finishTransfer(const QString& mailDir, const QString& file);
// The operation log's text and the message shown for a finished transfer.
QString transferLogText(const QString& note, const QString& file);
QString transferResultMessage(const QString& note, const QString& file);

inline constexpr char16_t kTransferLogBusy[] = u"Ошибка отправки файла в систему БУ(занят файл протокола)";
inline constexpr char16_t kTransferFailedNote[] = u"\n( ОШИБКА ПЕРЕДАЧИ ФАЙЛА )";
inline constexpr char16_t kTransferDeletedNote[] = u"\n( переданный файл удален )";

} // namespace shell
