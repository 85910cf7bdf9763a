// A disk that refuses what is written, made or read under one folder, as a full disk or a folder without the right to
// write does, played through the seam of platform/files: tests run as root, for whom no mode refuses anything.
#pragma once

#include "platform/files/error.h"

#include <QString>
#include <atomic>
#include <cerrno>

namespace testsupport {

enum class DiskFault {
    Full, // what is written into a file there refused (ENOSPC); new names taken, as an empty file needs no room
    NoRightToWrite, // nothing made there (EACCES): no file, no folder
    ReadOnlyFiles,  // its files written into by nobody (EACCES): a table there opens for reading only
    Unreadable      // its files read by nobody (EACCES)
};

// Plays `fault` under `folder` (its subfolders included; or on the one file `folder` names) while it lives, in this
// process and the children it forks.
// A full disk may first take `fromCall` - 1 writes of files there (each write, sync, and open of a table for writing
// counted from the start), as a disk that fills while a file is written.
class PlayedDisk {
public:
    PlayedDisk(const QString& folder, DiskFault fault, int fromCall = 1)
    {
        folder_ = folder;
        fault_ = fault;
        fromCall_ = fromCall;
        calls_ = 0;
        files::detail::playedDisk = [](const QString& path, files::detail::DiskUse use) {
            using files::detail::DiskUse;
            if (path != folder_ && !path.startsWith(folder_ + u'/'))
                return 0;
            switch (fault_) {
            case DiskFault::Full:
                return use == DiskUse::Writing && ++calls_ >= fromCall_ ? ENOSPC : 0;
            case DiskFault::NoRightToWrite:
                return use == DiskUse::Making ? EACCES : 0;
            case DiskFault::ReadOnlyFiles:
                return use == DiskUse::Writing ? EACCES : 0;
            case DiskFault::Unreadable:
                return use == DiskUse::Reading ? EACCES : 0;
            }
            return 0;
        };
    }
    ~PlayedDisk() { files::detail::playedDisk = nullptr; }
    PlayedDisk(const PlayedDisk&) = delete;
    PlayedDisk& operator=(const PlayedDisk&) = delete;

    // The writes of files there so far, refused or not (a full disk counts them).
    static int calls() { return calls_; }

private:
    static inline QString folder_;
    static inline DiskFault fault_ = DiskFault::Full;
    static inline int fromCall_ = 1;
    static inline std::atomic<int> calls_ = 0;
};

} // namespace testsupport
