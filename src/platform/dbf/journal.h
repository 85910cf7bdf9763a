// The rollback journal of a transaction: its file format, the check a copy makes before it trusts a table, and
// the rollback of a journal whose owner is gone. Inside of the engine; Transaction and Table use it.
//
// A transaction's journal is the file "journal/<id>.jnl" beside the first table it writes. It starts with a
// header (magic, id) and grows by segments, each a length, entries and a checksum over the id and the entries:
// a table named by its path relative to the journal's table folder, the before-image of a record (number and raw
// bytes, deletion mark included) and a run of records the transaction appended. A segment is synced before any
// table write it covers; a segment cut short or with a bad checksum ends the journal, since no write relied on
// it. Tables of other folders get a link "journal/<id>.lnk" there, naming the journal, so that a copy looking at
// those tables finds it. The owner holds the write lock of byte ownerLockByte of the journal and of each link
// for the transaction's life; whoever rolls back a journal takes rollbackLockByte first, then ownerLockByte.
// A table appended to in a folder the transaction holds has its shape noted too, in a segment after its appended run
// (a copy of an earlier version stops reading there, with all it needs to mark the run deleted).
// A file outside the tables (a bank's file) is named by its path too, with whether the transaction places new
// content there, and, where its folder's file system makes no hard links, that the new content is being renamed into
// place; its folder gets a link like a table's (outside_files.h tells how such a journal ends).
#pragma once

#include "platform/dbf/error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

namespace dbf::detail {

constexpr off_t ownerLockByte = off_t(1) << 40;
constexpr off_t rollbackLockByte = ownerLockByte + 1;

// The folder of the journals of the tables of `tableFolder`.
QString journalFolder(const QString& tableFolder);

// Writes all `n` bytes at `at`, again after an interrupted or short write; false when the file refuses, errno set
// by the call that failed (a write the full disk cut short is gone on with until the disk says why).
bool writeAt(int fd, const char* p, size_t n, off_t at);
// The same for the pieces `parts`, one after the other from `at`, in one call where the disk takes them whole.
bool writeAt(int fd, std::span<const iovec> parts, off_t at);

// The whole of the open journal, link or record `fd` of the journals of `tableFolder`. Throws Error naming the folder
// and the cause when the disk refuses to give it whole: what a part of it says is never acted on.
QByteArray readJournalFile(int fd, const QString& tableFolder);

// What a table was like before a transaction first appended to it in a folder it holds (holdFolder), where no other
// copy of the program appends meanwhile: its length, the fixed part of its header (date, record count, flags) and its
// bytes from the first appended record's place on (the end-of-file mark). Put back, it leaves the file byte for byte as
// it was, unless something was appended after the transaction's records.
struct TableShape {
    qint64 firstAppended = 0;
    qint64 length = 0;
    QByteArray header;
    QByteArray tail; // from the first appended record's place to `length`
};
// The fixed part of a table's header that a shape keeps.
constexpr int shapeHeaderSize = 32;

// Puts `shape` back in the table open at `fd` (header and record sizes as its header gives them), whose records from
// shape.firstAppended to lastAppended the transaction appended: true when done or when something else was appended
// after them (those records then stay, marked deleted); false when the disk refuses (errno tells why).
bool putShapeBack(int fd, const TableShape& shape, qint64 lastAppended, int headerSize, int recordSize);

// Entries of a journal segment, in the order they are written.
class SegmentWriter {
public:
    void table(uint16_t index, const QString& relativePath);
    void image(uint16_t index, qint64 recNo, const char* bytes, int size);
    void appended(uint16_t index, qint64 firstRecNo, qint64 count);
    void file(uint16_t index, bool placing, const QString& relativePath);
    void renamed(uint16_t fileIndex);
    void shape(uint16_t index, const TableShape& shape);
    bool isEmpty() const { return body_.isEmpty(); }
    // The segment as written: length, entries, checksum bound to the journal's id. Empties the writer.
    QByteArray take(quint64 id);

private:
    QByteArray body_;
};

QByteArray journalHeader(quint64 id);
// The id as it is written in the names of the journal, its links and the scratch names of its files.
QString journalIdText(quint64 id);
QByteArray linkContent(quint64 id, const QString& journalPathFromLinkFolder);

// What the whole segments of a journal say, per table.
struct JournalTable {
    QString relativePath;
    std::vector<std::pair<qint64, QByteArray>> images;
    std::vector<std::pair<qint64, qint64>> appended; // first record, count
    std::optional<TableShape> shape;                 // the first noted: the table before the transaction
};
// A file outside the tables: placed anew at commit (placing) or only taken away.
struct JournalFile {
    uint16_t index = 0;
    bool placing = false;
    bool renamed = false; // its new content renamed into place (or about to be), not linked
    QString relativePath;
};
struct JournalContent {
    quint64 id = 0;
    std::vector<JournalTable> tables;
    std::vector<JournalFile> files;
};
// Nothing (id 0, no tables) for a file too short or with a bad header: it was never relied on.
JournalContent parseJournal(const QByteArray& bytes);

// What a copy that opened the journal or link file `fd` at `path` may do with it: leave it while its owner lives
// (Live) or another copy rolls it back (RollingBack); leave it when the name no longer leads to this file (Ended:
// its owner ended the transaction and removed the file after it was opened here, and then let its lock go); roll it
// back when its owner is gone (Hot: both locks are then taken).
enum class JournalState { Live, RollingBack, Ended, Hot };
JournalState takeJournal(int fd, const QString& path);

// Whether the journals folder `journalDir` (native path) holds a journal or link whose owner is gone, or one that
// another copy is rolling back. An empty or missing folder costs one failed open or one short listing.
bool needsRecovery(const QByteArray& journalDir);

// Rolls back every journal of `tableFolder` whose owner is gone (the records restored and the appended ones marked
// deleted, under their locks, synced, then the journal removed), and waits up to waitMs for those another copy is
// rolling back. Throws Error (recordLockedText) when a record stays locked or a rollback does not end in time, and
// UnfinishedOperation when the disk refuses the rollback (the journal then stays).
void recoverFolder(const QString& tableFolder, int waitMs);

// Whether a journal (of a live transaction or one that could not be rolled back) in the table's folder names the
// table file at `tablePath`.
bool namedByJournal(const QString& tablePath);

// Syncs a folder, so that the files made, renamed or removed in it stay so after a power cut. Throws Error naming the
// folder as a folder when the disk refuses.
void syncFolder(const QString& folder);
// The same for the journals folder of the tables of `tableFolder`; the refusal (journalFault) names the tables' folder,
// for the journals' own names mean nothing to whoever must free the disk or give the right to write.
void syncJournalFolder(const QString& tableFolder);
// A journal of the tables of `tableFolder` the disk refused (`err`): "<what> в папке <tableFolder>: <cause>".
dbf::Error journalFault(const QString& tableFolder, int err, const char* what = "Не удалось записать журнал операции");

// The refusal of a table (or memo file) at `path` whose data the disk did not confirm (`err`), naming the cause.
dbf::Error tableNotOnDisk(const QString& path, int err);
// The refusal of a write into the table at `path` (of its record `record`, 0 for its header) that the disk refused
// (`err`), naming the cause.
dbf::Error tableWriteFault(const QString& path, int err, qint64 record = 0);

} // namespace dbf::detail
