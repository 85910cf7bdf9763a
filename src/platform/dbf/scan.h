// Fast read-only walk over every record of a table as raw bytes (memory-mapped); decode only what you use.
#pragma once

#include "platform/dbf/table.h"

#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"

#include <QString>
#include <algorithm>
#include <memory>

namespace dbf {

class Memo;

class Scan {
public:
    // Opens the table `name` (letter case ignored, ".dbf" added when missing) in `folder` for reading.
    // Holds the table open as a shared user (no exclusive pack or zap meanwhile) but locks no record:
    // records appended after the scan opened are not seen. Throws Error on a missing, bad or exclusively held file.
    Scan(const QString& folder, const QString& name);
    explicit Scan(const QString& path);
    // The same for one walk in file order (forEach only, no record()): the file is not mapped but read in chunks
    // of about a megabyte into one buffer used again; a single pass over a large archive costs less so than
    // faulting its pages in.
    struct Streamed {};
    Scan(const QString& folder, const QString& name, Streamed);
    // Maps the file of a table this process holds open, shared or exclusive, under that table's own open lock.
    explicit Scan(const Table& table);
    ~Scan();
    Scan(Scan&&) noexcept;
    Scan& operator=(Scan&&) noexcept;

    const Layout& layout() const { return layout_; }
    const QString& path() const { return path_; }
    qint64 recordCount() const { return layout_.recordCount(); }
    // Position of the field `name` (letter case ignored); throws Error naming the file and the field when absent.
    int fieldIndex(QStringView name) const;

    // Record recNo (1-based), deleted or not; not for a streamed scan.
    RecordView record(qint64 recNo) const
    {
        Q_ASSERT(base_);
        return RecordView(&layout_, base_ + layout_.headerSize() + (recNo - 1) * layout_.recordSize(), recNo,
                          &path_, memo_.get());
    }

    // Calls fn(const RecordView&) for every record not deleted, in file order. When fn returns bool,
    // false stops the walk.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        if (base_) {
            walk(base_ + layout_.headerSize(), 1, recordCount(), fn);
            return;
        }
        const qint64 chunk = std::max<qint64>(1, (qint64(1) << 20) / std::max(1, layout_.recordSize()));
        std::unique_ptr<char[]> buffer(new char[size_t(std::min(chunk, recordCount()) * layout_.recordSize())]);
        for (qint64 first = 1; first <= recordCount(); first += chunk) {
            const qint64 count = std::min(chunk, recordCount() - first + 1);
            readRecords(first, count, buffer.get());
            if (!walk(buffer.get(), first, count, fn))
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
    void openPath(const QString& path, bool map = true);
    void mapOpenFile();
    void openMemo();
    void release();

    QString path_;
    Layout layout_;
    const char* base_ = nullptr;
    size_t mapped_ = 0;
    int fd_ = -1;
    std::unique_ptr<Memo> memo_;
};

} // namespace dbf
