// The exchange of prepared payment requests and account data between an enterprise-level branch and the
// regional branch: the exchange tables, the archiver scripts, the checks of a received table and the run logs.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace planning {

// The request number a branch sends: the number up to and including its first "/", then "z" and the branch's
// code ("15/0312" from branch 0312 -> "15/z0312"; a number without "/" becomes "z0312").
QString branchRequestNumber(const QString& number, const QString& code);
// The exchange table of a branch: "docz" + code, in the temporary folder.
QString exchangeTableName(const QString& code);
// The archive of a branch's requests without its extension: <inout>/z<cc>_<mmdd>, cc the code's characters
// 3 and 4, mmdd the month and day of `today`.
QString exchangeArchiveBase(const QString& inoutDir, const QString& code, const QDate& today);
// Whether both dates lie in the same calendar month; only the month is compared, as the export asks.
bool sameExportMonth(const QDate& first, const QDate& last);

// What an export or an import wrote into the run's text, line by line, and how many records it handled.
struct ExchangeRun {
    QStringList lines;
    int count = 0;
};

// Makes the exchange table of branch `code` in `tmpDir` anew from the template etdoc of `dbPath` and copies into
// it the prepared requests of docz marked for the branch (KVIT "А", Z "1") with the branch's number, author and
// note. docz is not changed. Throws dbf::Error.
ExchangeRun exportRequests(const QString& dbPath, const QString& tmpDir, const QString& code);

// Makes kor_<code> in `tmpDir` anew and copies every account of koracc into it by position, as text, with
// "ЦФО <code> " before the name and R1 "1". Throws dbf::Error.
ExchangeRun exportAccounts(const QString& dbPath, const QString& tmpDir, const QString& code);
// The field list of kor_<code>.
QStringList branchAccountFieldNames();

// A chosen archive's file name as the unpacking script may get it; a Russian refusal naming the file when it
// begins with "-" or holds a path separator, else empty.
QString archiveNameRefusal(const QString& fileName);

// Checks a received exchange table before anything is taken from it: its fields must have the names and types
// of etdoc's in the same order (widths may differ) and every record must be readable. Returns a Russian
// message naming the file, record or field, or empty when the table can be taken.
QString receivedTableFault(const QString& dbPath, const QString& tmpDir, const QString& table);
// Request numbers of the received table that docz already holds, in the table's order.
QStringList requestsAlreadyTaken(const QString& dbPath, const QString& tmpDir, const QString& table);
// Moves every record of the received table into docz (each move safe against a stop: a repeat finishes an
// interrupted run without doubling a record), skipping those whose numbers are in `skip`; then deletes the
// received table. Throws dbf::Error; the records moved before stay moved.
ExchangeRun takeRequests(const QString& dbPath, const QString& tmpDir, const QString& table,
                         const QStringList& skip = {});

// The archiver scripts of the database folder (ARH.bat and ARH_IN.bat stand for ARH.sh and ARH_IN.sh), run
// with their arguments and waited for. True only when the script ended with code 0 and left what it must:
// the archive `archiveBase` + ".arj", or the exchange table in the temporary folder.
bool packArchive(const QString& dbPath, const QString& archiveBase, const QString& tablePath);
bool unpackArchive(const QString& dbPath, const QString& archivePath, const QString& tmpDir,
                   const QString& expectedTable);

// Run logs in the folder log of the database folder, named by the kind and the moment: "" export done, "err_"
// export failed, "z<code>_" import done, "err_z<code>_" import failed, then yymmddhhnnss and ".txt".
QString exchangeLogName(const QString& prefix, const QDateTime& moment);
// Writes the text in code page 1251 with CR LF lines; returns the file's path. Throws files::Error when the
// file cannot be written.
QString saveExchangeLog(const QString& dbPath, const QString& name, const QString& text);

} // namespace planning
