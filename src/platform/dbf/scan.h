// Fast read-only walk over every record of a table as raw bytes (memory-mapped); decode only what you use.
#pragma once

#include "platform/dbf/table.h"

#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"

#include <QString>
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

    // Record recNo (1-based), deleted or not.
    RecordView record(qint64 recNo) const
    {
        return RecordView(&layout_, base_ + layout_.headerSize() + (recNo - 1) * layout_.recordSize(), recNo,
                          &path_, memo_.get());
    }

    // Calls fn(const RecordView&) for every record not deleted, in file order. When fn returns bool,
    // false stops the walk.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        const qint64 n = recordCount();
        const char* p = base_ + layout_.headerSize();
        const qint64 step = layout_.recordSize();
        for (qint64 i = 1; i <= n; ++i, p += step) {
            if (*p == '*')
                continue;
            RecordView r(&layout_, p, i, &path_, memo_.get());
            if constexpr (std::is_same_v<decltype(fn(r)), bool>) {
                if (!fn(r))
                    return;
            } else {
                fn(r);
            }
        }
    }

private:
    void openPath(const QString& path);
    void mapOpenFile();
    void release();

    QString path_;
    Layout layout_;
    const char* base_ = nullptr;
    size_t mapped_ = 0;
    int fd_ = -1;
    std::unique_ptr<Memo> memo_;
};

} // namespace dbf
