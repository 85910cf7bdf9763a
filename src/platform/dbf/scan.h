// Fast read-only walk over every record of a table as raw bytes; decode only what you use.
#pragma once

#include "platform/dbf/table.h"

#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"

#include <QString>
#include <algorithm>
#include <memory>

namespace dbf {

class Memo;

// A scan comes in two kinds, chosen when it is opened:
// - mapped (the default): the file is mapped on the first walk or record() and stays mapped while the scan lives,
//   so every RecordView and every string_view taken from one (raw, trimmed, bytes) stays valid as long as the
//   scan does, also after the walk that gave it;
// - streamed (the Streamed tag): walks only, no record(); each walk reads the records in chunks into a buffer of
//   its own used again, so a view is valid only inside the call of fn that got it: copy what must outlive it.
//   On the virtual machines the tables live on, faulting in and missing the TLB on every page of a mapped file
//   costs several times more than copying the bytes, and nothing of a large archive stays resident.
class Scan {
public:
    // Opens the table `name` (letter case ignored, ".dbf" added when missing) in `folder` for reading.
    // Holds the table open as a shared user (no exclusive pack or zap meanwhile) but locks no record:
    // records appended after the scan opened are not seen. Throws Error on a missing, bad or exclusively held file.
    Scan(const QString& folder, const QString& name);
    explicit Scan(const QString& path);
    // Maps the file of a table this process holds open, shared or exclusive, under that table's own open lock.
    explicit Scan(const Table& table);
    // The same, streamed: views live only inside the call of fn that got them.
    struct Streamed {};
    Scan(const QString& folder, const QString& name, Streamed);
    Scan(const QString& path, Streamed);
    Scan(const Table& table, Streamed);
    ~Scan();
    Scan(Scan&&) noexcept;
    Scan& operator=(Scan&&) noexcept;

    const Layout& layout() const { return layout_; }
    const QString& path() const { return path_; }
    qint64 recordCount() const { return layout_.recordCount(); }
    // Position of the field `name` (letter case ignored); throws Error naming the file and the field when absent.
    int fieldIndex(QStringView name) const;

    // True for a scan opened with the Streamed tag.
    bool streamed() const { return !mapping_; }

    // Record recNo (1-based), deleted or not; maps the file the first time (from any thread); not for a streamed
    // scan. Throws Error when the file cannot be mapped or the record does not start with its deletion mark.
    RecordView record(qint64 recNo) const
    {
        const char* p = mapped() + layout_.headerSize() + (recNo - 1) * layout_.recordSize();
        if (!isDeletionMark(*p))
            refuseRecord(recNo, *p);
        return RecordView(&layout_, p, recNo, &path_, memo_.get());
    }

    // Calls fn(const RecordView&) for every record not deleted, in file order. When fn returns bool,
    // false stops the walk. Throws Error when the file cannot be mapped or, streamed, ends before its last record,
    // and at a record that does not start with its deletion mark (' ' or '*').
    template <class Fn> void forEach(Fn&& fn) const { forEachIn(1, recordCount(), fn); }
    // The same for records first .. last; several threads may walk ranges of one scan at once.
    template <class Fn> void forEachIn(qint64 first, qint64 last, Fn&& fn) const
    {
        const qint64 count = last - first + 1;
        if (count <= 0)
            return;
        if (!streamed()) {
            walk(mapped() + layout_.headerSize() + (first - 1) * layout_.recordSize(), first, count, fn);
            return;
        }
        const qint64 chunk = chunkRecords();
        std::unique_ptr<char[]> buffer(new char[size_t(std::min(chunk, count) * layout_.recordSize())]);
        for (qint64 at = first; at <= last; at += chunk) {
            const qint64 n = std::min(chunk, last - at + 1);
            readRecords(at, n, buffer.get());
            if (!walk(buffer.get(), at, n, fn))
                return;
        }
    }

private:
    // Records first .. first + count - 1 at p; false when fn stopped the walk.
    template <class Fn>
    bool walk(const char* p, qint64 first, qint64 count, Fn& fn) const
    {
        const qint64 step = layout_.recordSize();
        for (qint64 i = first; i < first + count; ++i, p += step) {
            if (*p == '*')
                continue;
            if (*p != ' ')
                refuseRecord(i, *p);
            RecordView r(&layout_, p, i, &path_, memo_.get());
            if constexpr (std::is_same_v<decltype(fn(r)), bool>) {
                if (!fn(r))
                    return false;
            } else {
                fn(r);
            }
        }
        return true;
    }
    void readRecords(qint64 first, qint64 count, char* to) const;   // Error when the file ends early
    // A record whose first byte is no deletion mark: the header does not describe the records (Error).
    [[noreturn]] void refuseRecord(qint64 recNo, char first) const;
    qint64 chunkRecords() const;
    const char* mapped() const;
    void openPath(const QString& path, bool mappable = true);
    void openTable(const Table& table, bool mappable);
    void readLayout();
    void release();

    QString path_;
    Layout layout_;
    qint64 size_ = 0; // the bytes the header was checked against
    int fd_ = -1;
    std::unique_ptr<Memo> memo_;
    struct Mapping;
    std::unique_ptr<Mapping> mapping_; // none for a streamed scan
};

} // namespace dbf
