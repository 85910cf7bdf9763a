// A disk that refuses what is written or made under one folder, as a full disk or a folder without the right to write
// does, played through the seam of platform/files: tests run as root, for whom no mode refuses anything.
#pragma once

#include "platform/files/error.h"

#include <QString>
#include <cerrno>

namespace testsupport {

enum class DiskFault {
    Full, // what is written into a file there refused (ENOSPC); new names taken, as an empty file needs no room
    NoRightToWrite, // nothing made there (EACCES): no file, no folder
    ReadOnlyFiles   // its files written into by nobody (EACCES): a table there opens for reading only
};

// Plays `fault` under `folder` (its subfolders included) while it lives, in this process and the children it forks.
class PlayedDisk {
public:
    PlayedDisk(const QString& folder, DiskFault fault)
    {
        folder_ = folder;
        fault_ = fault;
        files::detail::playedDisk = [](const QString& path, bool making) {
            if (path != folder_ && !path.startsWith(folder_ + u'/'))
                return 0;
            switch (fault_) {
            case DiskFault::Full:
                return making ? 0 : ENOSPC;
            case DiskFault::NoRightToWrite:
                return making ? EACCES : 0;
            case DiskFault::ReadOnlyFiles:
                return making ? 0 : EACCES;
            }
            return 0;
        };
    }
    ~PlayedDisk() { files::detail::playedDisk = nullptr; }
    PlayedDisk(const PlayedDisk&) = delete;
    PlayedDisk& operator=(const PlayedDisk&) = delete;

private:
    static inline QString folder_;
    static inline DiskFault fault_ = DiskFault::Full;
};

} // namespace testsupport
