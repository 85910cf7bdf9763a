// Inside of dbf::Table: the open file, the cursor position, the edit buffer and the in-memory order.
#pragma once

#include "platform/dbf/memo.h"
#include "platform/dbf/table.h"

#include <QDate>
#include <sys/types.h>

#include <map>
#include <memory>
#include <vector>

namespace dbf {

namespace detail {
class TxState;
struct TxTable;
}

// One key field's value: blank sorts first; numbers, dates (Julian day) and logicals compare as numbers.
struct KeyPart {
    bool blank = true;
    double num = 0;
    QString str;
};
using Key = std::vector<KeyPart>;

struct Order {
    IndexKey key;
    std::vector<int> fields;
    std::vector<Key> keys;        // sorted
    std::vector<qint64> recs;     // recs[i] has keys[i]
    qint64 lo = 0, hi = 0;        // positions the range leaves visible
};

struct Table::Impl {
    QString path;
    int fd = -1;
    dev_t dev = 0;            // the file's identity: the cursors of one table share a transaction's locks
    ino_t ino = 0;
    QString folder;           // absolute folder of the table
    QByteArray journalDir;    // native path of the journals folder beside it
    bool txEdit = false;      // the lock of the record in Edit belongs to the running transaction
    OpenMode mode = OpenMode::Shared;
    bool writable = true;
    Layout layout;
    std::unique_ptr<Memo> memo;
    int lockWait = 2000;
    bool appendsHeld = false;   // the header lock is held until releaseAppends (holdAppends)

    // Cursor: rec is the current physical record (0: none); pos its place in the order when there is one.
    qint64 rec = 0;
    qint64 pos = -1;
    bool eof = true;
    bool bof = true;
    QByteArray buf;
    QByteArray blank;   // a record with every field blank: new records start so; read when there is no record

    State state = State::Browse;
    QByteArray saved;
    qint64 savedRec = 0;
    std::map<int, QByteArray> memoPending;   // memo texts set while editing, written on post

    Predicate filter;
    std::unique_ptr<Order> order;
    bool ranged = false;
    Key rangeLow, rangeHigh;

    // Block of records read ahead for walks in file order.
    QByteArray cache;
    qint64 cacheFirst = 0, cacheCount = 0;

    ~Impl();

    [[noreturn]] void fail(const QString& fault, qint64 record = 0, const QString& field = {}) const;
    RecordView view(const char* data, qint64 r) const { return RecordView(&layout, data, r, &path, memo.get()); }
    off_t recordOffset(qint64 r) const { return off_t(layout.headerSize()) + off_t(r - 1) * layout.recordSize(); }

    void readExact(char* into, size_t n, off_t at, qint64 r) const;
    void writeExact(const char* from, size_t n, off_t at, qint64 r) const;
    uint32_t readCount() const;
    void refreshCount();
    void dropCache() { cacheCount = 0; }
    const char* fetch(qint64 r, bool ahead);
    bool accepts(const char* data, qint64 r) const;

    // Navigation helpers (file order or order positions).
    bool seekForward(qint64 from);
    bool seekBackward(qint64 from);
    void settle(qint64 r, qint64 p, const char* data);
    void requireEditing(const Field& f) const;

    // Order helpers.
    Key keyOf(const RecordView& r) const;
    Key keyOfValues(const QVariantList& values) const;
    static int compare(const Key& a, const Key& b, size_t parts);
    void buildOrder();
    void applyRange();
    qint64 firstAtOrAfter(const Key& key) const;   // first place in the range whose key is not below `key`
    qint64 orderPosition(qint64 r) const;   // place of record r in the order, -1 when not there
    void orderErase(qint64 r);
    void orderInsert(qint64 r);

    QDate stamped;   // the date of last update this cursor last wrote into the header
    void stampHeader(const QDate& date, uint32_t count);
    void stampHeader();

    void lockHeader();
    // Record r locked for writing (by the running transaction, which keeps it, or by this cursor), after
    // journals that copies which stopped left beside the table were rolled back. Throws recordLockedText.
    void lockRecord(qint64 r);
    // Notes where the file is (identity, folder, journals folder) after it was opened or replaced.
    void noteFile();
    void refuseJournaled() const;   // throws Error when a journal names the table (pack, zap, replace)
    void clearIndexMark();
    void writeMemos();
    // Post of an edited record in two steps: the record written (lock held), then the lock let go and the
    // cursor back in Browse.
    void writeEdited();
    void finishEdit();
    void releaseEdit();   // the record's lock goes, unless the transaction keeps it
    void adoptEdit(detail::TxState& tx, detail::TxTable& t);
    void removeInTransaction(detail::TxState& tx);
    // Records first..first+count-1 about to be appended, held by the header lock: under a transaction they are
    // locked and named in its journal (synced) before they are written.
    void joinAppend(qint64 first, qint64 count);
};

QByteArray blankRecord(const Layout& layout);

// The engine's way into a cursor's inside (fields, transactions).
struct FieldAccess {
    static Table::Impl& d(Table* t) { return *t->d_; }
};

} // namespace dbf
