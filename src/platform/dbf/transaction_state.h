// Inside of dbf::Transaction: the running transaction of a thread, its tables, locks, journal and undo list, and
// the calls through which the cursor's writes join it.
#pragma once

#include "platform/dbf/journal.h"
#include "platform/dbf/kept_files.h"
#include "platform/dbf/table_impl.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace dbf::detail {

// Takes a lock with `take`, then makes sure that no journal beside the tables of `tableFolder` waits to be rolled
// back; when one does, the lock is let go (`letGo`), the journal rolled back and the lock taken again. False when
// the lock is not had; throws Error when a rollback fails or does not end within waitMs.
bool lockSettled(const QString& tableFolder, const QByteArray& journalDir, int waitMs,
                 const std::function<bool()>& take, const std::function<void()>& letGo);
// Rolls back what the journals folder holds for a copy that stopped, when it holds anything (one short listing
// when it does not).
void settleFolder(const QString& tableFolder, const QByteArray& journalDir, int waitMs);

// One table file the transaction touched. Its own open file description holds the transaction's record locks
// (so they outlive the cursors that asked for them) and serves the syncs.
struct TxTable {
    QString path;
    QString folder;
    QByteArray journalDir;
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    int index = -1; // in the journal; -1 while not named there
    bool written = false;
    bool memoWritten = false;
    std::unordered_set<qint64> held;    // record locks
    std::unordered_set<qint64> noted;   // before-image in the journal (or going there), or appended here
    std::unordered_set<qint64> editing; // records a cursor of this thread has open in Edit
    std::optional<TableShape> shape;    // to put back when the appends are undone
    bool shapeJournaled = false;        // the journal has the shape the table had when the transaction began
    qint64 lastAppended = 0;
};

// A file outside the tables that the transaction writes anew (placing) or takes away.
struct TxFile {
    QString path;
    QString folder;
    int index = -1; // in the journal
    bool placing = false;
    int lockFd = -1; // the lock of the folder's outside files, held to the end (by the first file of a folder)
    QString scratch; // the new content, linked (or renamed) at `path` at commit (placing)
    QString aside;   // what stood at `path`, taken away
    bool tookAside = false;
    bool renamed = false; // placed by rename: the folder's file system makes no hard links
    bool made = false;    // a table made for the transaction at `path`: taken away when it is undone
    bool holding = false; // only the lock of `folder` (holdFolder), no file
};

class TxState {
public:
    TxState();
    ~TxState();
    TxState(const TxState&) = delete;
    TxState& operator=(const TxState&) = delete;

    static TxState* current();
    static void setCurrent(TxState* state);

    TxTable& table(const Table::Impl& d);
    // Record r of the table locked by the transaction (see lockSettled); true at once when it holds it already.
    bool lock(TxTable& t, qint64 r, int waitMs);
    // Record r, just appended under the header lock, locked by the transaction; false when someone holds it.
    bool lockNew(TxTable& t, qint64 r);
    // Lets go of a lock `lock` took a moment ago, before anything of the record was noted.
    void unlock(TxTable& t, qint64 r);
    // The record's bytes before the transaction changes it, for the journal (once per record).
    void note(TxTable& t, qint64 r, const char* bytes, int size);
    // Records first..first+count-1 are being appended: named in the journal, which is synced.
    void appending(TxTable& t, qint64 first, qint64 count);
    // Record r is about to be written; `before` is what it holds now. Syncs the journal first when needed.
    void writing(TxTable& t, qint64 r, const QByteArray& before);

    void addEditor(Table::Impl* d);
    std::vector<std::function<void()>> done;  // Transaction::whenDone, run after the commit
    std::vector<std::function<void()>> ended; // Transaction::whenEnded, run after the commit or the rollback
    void removeEditor(Table::Impl* d);

    size_t undoSize() const { return undo_.size(); }
    size_t fileCount() const { return files_.size(); }

    // An outside file taken up (its folder's lock held, the journals of its folder settled, named in the journal and
    // the file taken aside); nullptr when the folder's lock stays held by another copy.
    TxFile* takeUp(const QString& path, bool placing, int waitMs);
    // The lock of the outside files of `folder` held to the end (once per transaction), the folder settled.
    void holdFolder(const QString& folder, int waitMs);
    // A table made for the transaction, taken away by undoFiles.
    void madeTable(const QString& path);
    // Puts back what the files from `mark` on took away and removes their new content, or hands the new content's
    // scratch names to `scratchLeft` to be removed once the journal is gone; false when one could not be moved. One
    // whose name another program took meanwhile is kept beside it, and the user told (putBackOrKeepBeside). A file
    // moved back is on disk (its folder synced) before this returns, ahead of the journal's removal; one that could not
    // be made so keeps the journal to the end of the transaction, whatever ends it (a savepoint's undo included).
    // With `locksLeft`, the folders' locks are handed there to be let go later instead of at once.
    bool undoFiles(size_t mark, std::vector<QString>* scratchLeft = nullptr,
                   std::vector<int>* locksLeft = nullptr) noexcept;
    const std::vector<std::unique_ptr<TxTable>>& tables() const { return tables_; }
    void commit();
    // Writes back what was written since undo entry `mark`; false when the disk refused a write: that entry and those
    // before it stay to be undone by the outer transaction (or, once that ends, by the journal), and no commit passes.
    bool undoTo(size_t mark) noexcept;
    // The end of the outermost transaction without commit: undone, synced, journal removed, locks let go. False when
    // the disk or the share refused part of that and the journal stays for the next copy (unfinishedText says so).
    bool rollBack() noexcept;
    // What the user is told of a rollBack that could not finish.
    QString unfinishedText() const;

private:
    struct Undo {
        TxTable* table;
        qint64 rec;        // 0: the table's shape (TxTable::shape) put back
        QByteArray before; // empty: the record was appended
    };
    bool undo(const Undo& u);
    // The first refusal of the disk that keeps the operation from being undone, with its cause (files::reasonOf).
    void refused(const QString& text, const QString& reason);
    void takeShape(TxTable& t, qint64 first);

    void name(TxTable& t);
    void name(TxFile& f);
    // Where a file of the transaction kept beside another program's file is recorded: beside the journal.
    KeptRecordPlace keptPlace(const TxFile& f) const;
    QString relativeToPrimary(const QString& path) const;
    void syncTakenAway();
    void placeFile();
    void finishFiles() noexcept;
    void flush();
    void createJournal();
    void createLink(const QString& folder);
    void removeJournal();
    void letGo() noexcept;

    std::vector<std::unique_ptr<TxTable>> tables_;
    std::vector<Table::Impl*> editors_;
    std::vector<Undo> undo_;
    SegmentWriter pending_;
    QString primaryFolder_; // the folder of the first table named: its journals folder holds the journal
    quint64 id_ = 0;
    QString journalPath_;
    int journalFd_ = -1;
    off_t journalEnd_ = 0;
    std::map<QString, int> links_; // table folder -> link file descriptor
    std::vector<std::unique_ptr<TxFile>> files_;
    int filesNamed_ = 0;
    bool placed_ = false; // the new file is in place: the transaction has happened
    // Why a file of the transaction, moved back, is not sure to be on disk (its folder's sync refused): the journal,
    // which repeats the move, then stays for the next copy, and a commit is refused with this.
    std::exception_ptr unsettled_;
    // Why records written are not sure to be undone (a write of the undo refused): no commit passes, and the journal
    // stays unless the outer transaction's rollback undoes them.
    bool undoRefused_ = false;
    QString refusal_;       // the first such refusal, as the user is told it
    QString refusalReason_; // its cause
};

} // namespace dbf::detail
