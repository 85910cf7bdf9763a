// One operation's changes to records of one or more tables, all or nothing, also when the program is killed, the
// machine loses power or the network share drops between two writes: a rollback journal under the tables.
#pragma once

#include "platform/dbf/kept_files.h"
#include "platform/dbf/table.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace dbf {

namespace detail {
class TxState;
}

// While a Transaction lives, every record its thread writes through any Table (edit and post, append, remove,
// appendRecords) belongs to it:
// - a record is locked when first edited, removed or appended and stays locked until the transaction ends
//   (two cursors of this thread may then edit it one after the other; a second edit while the first is open is
//   refused as a lock held elsewhere);
// - its before-image (or, for an append, its number) goes to the journal beside the table, which is synced
//   before the record is written; records locked first and written after cost one journal sync together;
// - commit() syncs the tables written, removes the journal, then lets every lock go.
// Ended without commit() (an exception), it writes every record back as it was and marks its appended records
// deleted; in a folder it holds (holdFolder), where no other copy appends meanwhile, a table it appended to gets back
// its length and header byte for byte. Killed before, the journal is left with its owner's lock gone: the next copy
// that opens one of its tables or locks a record there rolls it back first, under the records' locks
// (recoverJournals at start-up). Where the disk refuses that undoing (a write or a sync), the journal stays just as
// it would after a kill, and the operation is unfinished (takeUnfinished): nothing undone is ever taken as done.
// A Transaction begun while another lives in the thread is a savepoint of it: its commit() keeps the changes
// for the outer one, its end without commit() undoes only what was written since it began; what the disk refused
// to undo then stays to be undone by the outer one, which can no longer commit.
// Files outside the tables (a bank's file, an export file) join it through writeFile and removeFile
// (outside_files.h tells how they are written and how a journal naming them ends).
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws Error when a table cannot be synced (the changes are then undone, or left to the journal when
    // even that fails), when a cursor still edits a record of the transaction, or when a savepoint of it could not
    // undo what it wrote (the disk refused).
    void commit();

    // Locks the records `recs` of the table and notes their before-images now, so that writing them afterwards
    // needs no journal sync of its own (a batch of many records then costs one). Throws Error recordLockedText
    // after the table's lock wait, or for a deleted record.
    void lock(Table& table, std::span<const qint64> recs);

    // The file at `path` made anew when the transaction commits: `content` is handed what stood there (nothing when
    // no file did) and writes the whole new file in pieces. The lock of the outside files of its folder is taken
    // within waitMs (other copies writing there wait for the end of this transaction) and the file taken aside at
    // once; the new file is written now and linked into place at commit (renamed where the folder's file system makes
    // no hard links), and that placement is the moment the whole transaction happens. One such file per transaction.
    // Throws files::Error when the folder stays locked by another copy ("Файл ... занят другой копией программы ...")
    // or a file cannot be written or moved (the commit then with its reason, everything as it was; where another
    // program made a file at the name meanwhile, what stood there is kept beside it and the refusal, a
    // KeptBesideRefusal, names both), Error when the journal cannot be written.
    using FileContent = std::function<void(std::optional<std::string_view> existing,
                                           const std::function<void(std::string_view)>& write)>;
    void writeFile(const QString& path, const FileContent& content, int waitMs = 10000);

    // The file at `path` taken away now and gone for good at commit (its folder synced before the commit is done);
    // put back when the transaction ends otherwise.
    // False when there is no file, its folder stays locked by another copy, or it cannot be moved. Throws Error
    // when the journal cannot be written.
    bool removeFile(const QString& path, int waitMs = 10000);

    // Holds the lock of the outside files of `folder` to the end of the transaction, as writeFile does for its file's
    // folder, after rolling back what stopped copies left there: every copy that writes a file or a table of that
    // folder under this lock waits meanwhile. Throws files::Error when another copy keeps it within waitMs or it
    // cannot be taken (the folder named with the cause).
    void holdFolder(const QString& folder, int waitMs = 10000);

    // The table at `path` (with its companion files) was just made for this transaction, in a folder it holds
    // (holdFolder): it is taken away again when the transaction, or this savepoint, ends otherwise than by commit, so
    // that a refused operation leaves the folder as it found it. A copy that stops first leaves it as made.
    void madeTable(const QString& path);

    // Whether a transaction lives in this thread.
    static bool active();

    // What the user is to be told of the last operation of this thread that ended unfinished, and forgets it: ended
    // without commit, its undoing refused by the disk or the share, so that its journal stays and the next start of
    // the program (or the next copy that opens its tables) undoes it. The text says that the operation is not
    // finished, names the file or folder refused and the cause, and what to do. Empty when none did since the last
    // call. The whenEnded steps of such an operation are dropped: they tell a refusal as if nothing had changed.
    static QString takeUnfinished();

    // Runs `step` once the outermost transaction of this thread has committed (at once when none lives), and
    // drops it when that ends otherwise: what is told to the user about the changes waits until no lock is held.
    static void whenDone(std::function<void()> step);
    // Runs `step` once the outermost transaction of this thread has ended, committed or rolled back (at once when
    // none lives): a refusal or a notice waits so until no lock of the operation keeps other copies waiting. After a
    // commit it runs after the whenDone steps. A step that throws is dropped.
    static void whenEnded(std::function<void()> step);

private:
    detail::TxState* state_;
    size_t mark_;
    size_t fileMark_;
    bool outermost_;
    bool done_ = false;
};

// Appends whole raw records of the table's layout, each with its deletion byte, in one write under the header
// lock (records first, the count after); the cursor ends on the last one. Not for tables with memo fields. Under
// a Transaction the run costs one journal sync however long it is. Throws Error when the table refuses.
void appendRecords(Table& table, const QByteArray& records);

// Several records of one table rewritten all or nothing through the one cursor `table` (in Browse): every record
// of `recs` is locked and noted first, then each is read again, `change(rec)` sets its new values through
// table.field(...) as in an edit, and it is written; one transaction (or a savepoint of the running one). A lock
// not had (recordLockedText), a deleted record, a change that throws or a write that fails leaves the table as it
// was. The cursor is back on the record it stood on before.
void rewriteRecords(Table& table, std::span<const qint64> recs, const std::function<void(qint64 rec)>& change);

// Rolls back every journal beside the tables of `folder` whose owner is gone (start-up does this for the
// database folder; opening a table does it for the table's folder). Throws Error when one cannot be rolled back
// now (a record held elsewhere), UnfinishedOperation when the disk or the share refuses its rollback; it is then
// tried again by the next copy.
void recoverJournals(const QString& folder);

// Removes the scratch names of outside files in `folder` that transactions of stopped copies left after their
// journal was gone (start-up does this in every folder the program writes such files into). Returns how many.
int removeAbandonedFiles(const QString& folder);

// Whether a journal of an operation under way, or of one that could not yet be rolled back, names the table:
// packing or replacing it would renumber or take away the records the journal names.
bool namedByJournal(const QString& folder, const QString& table);

namespace detail {
enum class IoStep {
    JournalWrite,
    JournalSync,
    FolderSync,
    JournalRemove,
    TableWrite,
    TableSync,
    FileWrite,
    FileSync,
    FileRename
};
// A step reached, with what it is about where that is named: the folder a FolderSync syncs, the name a FileRename
// makes or removes, the file a JournalRemove removes. It stands for its kind, so a hook may take either.
struct IoPoint {
    IoStep step;
    QString path;
    operator IoStep() const { return step; }
};
// Called before every write and sync of tables, journals and outside files (FileRename: each rename, link and
// removal of a name) when set: tests end the process there, or note the order of the steps (never set in the program
// itself).
extern std::function<void(const IoPoint&)> ioHook;
// Tests that end processes (not machines) may skip waiting for the disk; the program never does.
extern bool syncToDisk;
// Tests play a disk that refuses the writes and syncs this picks while it is set (a failing disk, a full one, a share
// gone): the error number the disk answers (EIO, ENOSPC...), 0 where it takes them. The program never sets it.
extern std::function<int(const IoPoint&)> diskRefuses;
void reached(IoStep step, const QString& path = {});
// A write or sync of `step` reached (the hook called): false, errno set, when the disk a test plays refuses it.
bool diskTakes(IoStep step, const QString& path = {});
// fdatasync (or fsync for a folder) unless syncToDisk is off; false when the disk refuses (errno tells why).
bool syncData(int fd, IoStep step = IoStep::TableSync, const QString& path = {});
} // namespace detail

} // namespace dbf
